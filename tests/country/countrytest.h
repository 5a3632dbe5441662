#pragma once

#include "country/dxccdatabase.h"
#include "tests/common/testdirs.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Fixtures of the country tests: the hand-made files under tests/data/country
// and the real country file the program ships.
inline QString countryData(const QString &stName)
{
    return testdirs::testData("/country/") + stName;
}

inline QString shippedCtyPath()
{
    return testdirs::testData("/../../resources/data/cty.dat");
}

// Empties the process-wide tables and runs one load sequence over the files
// given (CTY files first, then an optional calls file).
inline void loadSequence(const QStringList &lCtyFiles, const QString &stCallsFile = QString())
{
    clearDxccTables();
    CDxccDatabase db;
    for (const QString &st : lCtyFiles)
        db.loadCtyFile(st);
    if (!stCallsFile.isEmpty())
        db.loadCallsFile(stCallsFile);
}

inline QString writeTextFile(const QTemporaryDir &dir, const QString &stName, const QByteArray &baText)
{
    const QString stPath = dir.filePath(stName);
    QFile f(stPath);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(baText);
    return stPath;
}
