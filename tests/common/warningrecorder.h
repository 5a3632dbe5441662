#pragma once

// Records the Qt warnings (and critical messages) a test provokes, so that
// a failed connect, a layout set twice or a missing resource fails the test
// instead of scrolling by. Messages are still passed on to the test's own
// handler. The offscreen platform plug-in's notes on what it cannot do
// ("This plugin does not support ...") are not counted: they say nothing
// about the code under test.
//
// One recorder at a time: end the old one before making the next, and end it
// before checking, so that a failed check leaves no recorder behind:
//
//     void init() { m_pWarnings.reset(); m_pWarnings.reset(new WarningRecorder); }
//     void cleanup()
//     {
//         const QStringList lWarnings = WarningRecorder::finish(m_pWarnings);
//         QVERIFY2(lWarnings.isEmpty(), qPrintable(lWarnings.join('\n')));
//     }

#include <QString>
#include <QStringList>
#include <QtGlobal>

class WarningRecorder
{
public:
    WarningRecorder() : m_previous(qInstallMessageHandler(&WarningRecorder::handle)) { current() = this; }
    ~WarningRecorder()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    WarningRecorder(const WarningRecorder &) = delete;
    WarningRecorder &operator=(const WarningRecorder &) = delete;

    const QStringList &messages() const { return m_lMessages; }

    // Ends the recorder and gives what it recorded (nothing when there was none).
    template <class Holder> static QStringList finish(Holder &holder)
    {
        const QStringList lMessages = holder ? holder->messages() : QStringList();
        holder.reset();
        return lMessages;
    }

private:
    static WarningRecorder *&current()
    {
        static WarningRecorder *s_pCurrent = nullptr;
        return s_pCurrent;
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &stMessage)
    {
        WarningRecorder *pSelf = current();
        if (pSelf && (type == QtWarningMsg || type == QtCriticalMsg)
            && !stMessage.startsWith(QLatin1String("This plugin does not support")))
            pSelf->m_lMessages << stMessage;
        if (pSelf && pSelf->m_previous)
            pSelf->m_previous(type, context, stMessage);
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_lMessages;
};
