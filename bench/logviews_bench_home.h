#pragma once

// The home of a QSO list bench: the prompt and main services the windows
// ask for, a settings file and a logbook of the fixture's N QSOs
// (tests/common/filledlogbook.h) in a temporary folder. Construct after the
// application object; ok() tells whether the fill worked (a failure is
// printed).
#include "../tests/common/fakemainservices.h"
#include "../tests/common/filledlogbook.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"

#include <QEvent>
#include <QObject>
#include <QTemporaryDir>

#include <cstdio>

class LogviewsBenchHome
{
public:
    explicit LogviewsBenchHome(int nQsos)
    {
        setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
        m_result = kovatest::openFilledLogbook(m_db, logFile(), nQsos);
        if (!ok())
            std::fprintf(stderr, "fill failed: %s\n", qPrintable(m_result.stError));
    }
    bool ok() const { return m_dir.isValid() && m_result.bOk; }
    // The fill time in milliseconds.
    qint64 fillMs() const { return m_result.iMs; }
    QString logFile() const { return m_dir.filePath(QStringLiteral("quorvel.db3")); }

private:
    // First, so that it goes last: settings written as the members below go
    // made the folder again and left it behind.
    QTemporaryDir m_dir;
    ScriptedUserPrompt m_prompt;
    FakeMainServices m_services;
    CDBQuorvel m_db;
    kovatest::SFixtureResult m_result;
};

// Notes a paint of the widgets it filters; m_bPainted is set again to
// false to wait for the next one.
class PaintWatch : public QObject
{
public:
    bool m_bPainted = false;
    bool eventFilter(QObject *pObject, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            m_bPainted = true;
        return QObject::eventFilter(pObject, pEvent);
    }
};
