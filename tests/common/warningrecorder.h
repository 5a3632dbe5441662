#pragma once

// Records every Qt warning, critical and fatal message from start() until it
// is destroyed, so that a test fails on "No such slot", a failed connect or
// a widget complaint instead of letting it scroll by. Messages still reach
// the previous handler (QtTest's own, so ignoreMessage keeps working).
// Start it in initTestCase: QtTest installs its handler when the run begins.
// One recorder at a time; GUI thread.
//
//   WarningRecorder m_warnings;                       // a member of the test object
//   void initTestCase() { m_warnings.start(); }
//   void cleanup() { QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.take())); }

#include <QStringList>
#include <QtGlobal>

class WarningRecorder
{
public:
    WarningRecorder() = default;
    ~WarningRecorder()
    {
        if (s_self == this) {
            qInstallMessageHandler(s_previous);
            s_self = nullptr;
        }
    }
    void start()
    {
        if (s_self)
            return;
        s_self = this;
        s_previous = qInstallMessageHandler(&WarningRecorder::handle);
    }
    WarningRecorder(const WarningRecorder &) = delete;
    WarningRecorder &operator=(const WarningRecorder &) = delete;

    bool isEmpty() const { return m_lMessages.isEmpty(); }
    QString text() const { return m_lMessages.join(QLatin1Char('\n')); }
    // The recorded text, and the record emptied for the next test function.
    QString take()
    {
        const QString st = text();
        m_lMessages.clear();
        return st;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &stMessage)
    {
        // The offscreen platform's own notes ("This plugin does not support
        // raise()") say what a headless run cannot do, not what went wrong.
        if (s_self && type != QtDebugMsg && type != QtInfoMsg
            && !stMessage.startsWith(QLatin1String("This plugin does not support")))
            s_self->m_lMessages << stMessage;
        if (s_previous)
            s_previous(type, context, stMessage);
    }

    QStringList m_lMessages;
    static inline QtMessageHandler s_previous = nullptr;
    static inline WarningRecorder *s_self = nullptr;
};
