#pragma once

// Shared set-up of the log bar tests: an ini file and a logbook (for the
// band plan) in the test's temporary folder, the shipped country file, and
// access to the DX page's widgets by object name.

#include "config/settings.h"
#include "country/dxccdatabase.h"
#include "logbook/bandplan.h"
#include "tests/common/testdirs.h"
#include "tests/logbook/logtesthelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace logbartest {

inline QString shippedCtyFile()
{
    return testdirs::testData("/../../resources/data/cty.dat");
}

// The ini file, a logbook with the default band plan and the country data.
struct Environment
{
    QTemporaryDir dir;
    logtest::TempLog log;

    bool setUp()
    {
        if (!dir.isValid())
            return false;
        setSettingsFile(dir.filePath(QStringLiteral("Kova4.ini")));
        if (!log.open())
            return false;
        reloadBandLists();
        clearDxccTables();
        CDxccDatabase db;
        return db.loadCtyFile(shippedCtyFile());
    }
};

inline QLineEdit *edit(QWidget *pPage, const char *pszName)
{
    return pPage->findChild<QLineEdit *>(QLatin1String(pszName));
}

inline QLabel *label(QWidget *pPage, const char *pszName)
{
    return pPage->findChild<QLabel *>(QLatin1String(pszName));
}

} // namespace logbartest
