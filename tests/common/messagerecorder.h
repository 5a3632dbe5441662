#pragma once

// Records the messages of a test and fails it on Qt's own warnings: a
// "No such slot" or "No such signal" of a connect by text, "QObject::connect:
// Cannot connect ...", "QMetaObject::invokeMethod: No such method ...", and
// every other warning or critical message outside the program's own log
// categories ("kova.*", which tests read and judge themselves through
// texts()).
//
// Create it after QtTest has started logging, that is in initTestCase() or
// in a test function, never in the test object's constructor: QtTest's own
// handler, installed later, would not pass messages on. Every message is
// also passed on to the handler found at construction (QtTest's, so the
// output and QTest::ignoreMessage work as before), except those of the
// categories given to quiet().
//
// Two ways of use:
// - for one test function: a MessageRecorder on the function's stack; its
//   destructor fails the function on a warning it did not allow;
// - for the whole test: one made in initTestCase() and destroyed in
//   cleanupTestCase(), with check() called in cleanup() (or where the test
//   wants); allow() then lasts until that check.
//
// A warning a test provokes on purpose is allowed with allow() (a part of
// its text or a regular expression); a warning that QTest::ignoreMessage()
// swallows reaches the recorder first and needs allow() as well. Messages
// may come from any thread. One recorder at a time. The offscreen platform's
// notes on what it does not support, and Qt Multimedia's on a missing sound
// card, are always allowed.

#include <QList>
#include <QMessageLogContext>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <algorithm>

namespace kovatest {

struct SRecordedMessage
{
    QtMsgType eType;
    QString stCategory;
    QString stText;
};

class MessageRecorder
{
public:
    MessageRecorder()
    {
        QMutexLocker lock(&s_mutex);
        if (s_pActive)
            qFatal("MessageRecorder: one recorder at a time");
        s_pActive = this;
        // The offscreen platform's notes ("This plugin does not support
        // propagateSizeHints()") say what a headless run cannot do, not what
        // went wrong.
        m_listAllowedAlways << QRegularExpression(QStringLiteral("^This plugin does not support "));
        // Qt Multimedia's note when a run has no sound card behind the
        // listed devices (a spectrum restored at start binds one).
        m_listAllowedAlways << QRegularExpression(QStringLiteral("^using null (input|output) device, none available$"));
        s_pPrevious = qInstallMessageHandler(&MessageRecorder::handle);
    }

    ~MessageRecorder()
    {
        {
            QMutexLocker lock(&s_mutex);
            qInstallMessageHandler(s_pPrevious);
            s_pActive = nullptr;
            s_pPrevious = nullptr;
        }
        if (QTest::currentTestFunction() && !QTest::currentTestFailed())
            check();
    }

    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    // Lets a warning whose text contains stPart, or matches re, pass until
    // the next check().
    void allow(const QString &stPart) { allow(QRegularExpression(QRegularExpression::escape(stPart))); }
    void allow(const QRegularExpression &re)
    {
        QMutexLocker lock(&s_mutex);
        m_listAllowed << re;
    }
    // The same for the recorder's whole life.
    void allowAlways(const QString &stPart)
    {
        QMutexLocker lock(&s_mutex);
        m_listAllowedAlways << QRegularExpression(QRegularExpression::escape(stPart));
    }

    // Records the messages of a category without passing them on.
    void quiet(const char *pszCategory)
    {
        QMutexLocker lock(&s_mutex);
        m_listQuiet << QString::fromLatin1(pszCategory);
    }

    QList<SRecordedMessage> messages() const
    {
        QMutexLocker lock(&s_mutex);
        return m_listMessages;
    }

    // The texts of every message so far, or of those of one category.
    QStringList texts(const char *pszCategory = nullptr) const
    {
        QMutexLocker lock(&s_mutex);
        QStringList l;
        for (const SRecordedMessage &m : m_listMessages) {
            if (!pszCategory || m.stCategory == QLatin1String(pszCategory))
                l << m.stText;
        }
        return l;
    }

    // The warnings so far that fail the test.
    QStringList unexpected() const
    {
        QMutexLocker lock(&s_mutex);
        QStringList l;
        for (const SRecordedMessage &m : m_listMessages) {
            if (fails(m))
                l << m.stText;
        }
        return l;
    }

    // Forgets the messages so far, or those of one category (not what is
    // allowed).
    void clear(const char *pszCategory = nullptr)
    {
        QMutexLocker lock(&s_mutex);
        if (!pszCategory) {
            m_listMessages.clear();
            return;
        }
        const QString stCategory = QString::fromLatin1(pszCategory);
        m_listMessages.erase(
            std::remove_if(m_listMessages.begin(), m_listMessages.end(),
                           [&stCategory](const SRecordedMessage &m) { return m.stCategory == stCategory; }),
            m_listMessages.end());
    }

    // Fails the running test function when a warning came that was not
    // allowed, naming them; then forgets the messages and what allow()
    // allowed. True when none came.
    bool check(const char *pszFile = __builtin_FILE(), int iLine = __builtin_LINE())
    {
        const QStringList l = unexpected();
        {
            QMutexLocker lock(&s_mutex);
            m_listMessages.clear();
            m_listAllowed.clear();
        }
        if (l.isEmpty())
            return true;
        const QString st = QStringLiteral("unexpected warnings:\n  ") + l.join(QStringLiteral("\n  "));
        QTest::qFail(qPrintable(st), pszFile, iLine);
        return false;
    }

private:
    // Called with s_mutex held.
    bool fails(const SRecordedMessage &m) const
    {
        if (m.eType != QtWarningMsg && m.eType != QtCriticalMsg && m.eType != QtFatalMsg)
            return false;
        if (m.stCategory.startsWith(QLatin1String("kova.")))
            return false;
        for (const QList<QRegularExpression> *pList : {&m_listAllowed, &m_listAllowedAlways}) {
            for (const QRegularExpression &re : *pList) {
                if (re.match(m.stText).hasMatch())
                    return false;
            }
        }
        return true;
    }

    static void handle(QtMsgType eType, const QMessageLogContext &context, const QString &stText)
    {
        QtMessageHandler pForward = nullptr;
        {
            QMutexLocker lock(&s_mutex);
            if (!s_pActive)
                return;
            const QString stCategory = QString::fromLatin1(context.category ? context.category : "default");
            s_pActive->m_listMessages.append({eType, stCategory, stText});
            if (!s_pActive->m_listQuiet.contains(stCategory))
                pForward = s_pPrevious;
        }
        if (pForward)
            pForward(eType, context, stText);
    }

    QList<SRecordedMessage> m_listMessages;
    QList<QRegularExpression> m_listAllowed;
    QList<QRegularExpression> m_listAllowedAlways;
    QStringList m_listQuiet;

    static inline QMutex s_mutex;
    static inline MessageRecorder *s_pActive = nullptr;
    static inline QtMessageHandler s_pPrevious = nullptr;
};

} // namespace kovatest
