/*
 * Watches an X11 display for key presses through the RECORD extension and signals Escape alone.
 * create() makes the source and open() starts the recording; after that a socket notifier lets
 * Xlib process the replies, which calls intercept(), and an Escape found there goes through
 * deliverKeyDown() to the keyDown signal. The data connection is taken up by the recording, so key
 * code lookups and the ending of the context use the control connection.
 */
#include "platform/globalkeysource.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>

namespace {

Q_LOGGING_CATEGORY(lcKeySource, "kova.platform.keys")

// The X RECORD watcher: a control connection that creates the recording
// context and a data connection on which the server sends what it records.
class XRecordKeySource final : public GlobalKeySource
{
public:
    XRecordKeySource() = default;
    ~XRecordKeySource() override { close(); }

    // After a failure, whatever was opened so far stays in the members. The destructor releases it
    // through close() when create() drops the object.
    bool open(const char *pszDisplay)
    {
        m_pControl = XOpenDisplay(pszDisplay);
        m_pData = XOpenDisplay(pszDisplay);
        if (!m_pControl || !m_pData) {
            qCInfo(lcKeySource) << "no global key source: the display cannot be opened";
            return false;
        }
        int iMajor = 0;
        int iMinor = 0;
        if (!XRecordQueryVersion(m_pControl, &iMajor, &iMinor)) {
            qCInfo(lcKeySource) << "no global key source: the display has no RECORD extension";
            return false;
        }
        XRecordRange *pRange = XRecordAllocRange();
        if (!pRange)
            return false;
        // Key presses only: releases, pointer events and requests are not
        // even sent to this program.
        pRange->device_events.first = KeyPress;
        pRange->device_events.last = KeyPress;
        XRecordClientSpec clients = XRecordAllClients;
        m_context = XRecordCreateContext(m_pControl, 0, &clients, 1, &pRange, 1);
        XFree(pRange);
        if (!m_context) {
            qCInfo(lcKeySource) << "no global key source: no recording context";
            return false;
        }
        // The context is created on one connection and enabled on the other. This round trip makes
        // sure the server has handled the creation before the data connection names the context.
        XSync(m_pControl, False);
        if (!XRecordEnableContextAsync(m_pData, m_context, &XRecordKeySource::intercept,
                                       reinterpret_cast<XPointer>(this))) {
            qCInfo(lcKeySource) << "no global key source: recording refused";
            return false;
        }
        m_pNotifier = new QSocketNotifier(ConnectionNumber(m_pData), QSocketNotifier::Read, this);
        connect(m_pNotifier, &QSocketNotifier::activated, this, [this] { XRecordProcessReplies(m_pData); });
        // Replies that Xlib has already read into its own buffer do not make the socket readable
        // again, so they are processed once here instead of waiting for the next key press.
        XRecordProcessReplies(m_pData);
        return true;
    }

private:
    void close()
    {
        // The notifier goes first, so that it does not watch a socket XCloseDisplay() has closed.
        delete m_pNotifier;
        m_pNotifier = nullptr;
        // The context must be released while the control connection is still open. After a failed
        // open() either display or the context can still be null, hence the tests.
        if (m_context && m_pControl) {
            XRecordDisableContext(m_pControl, m_context);
            XRecordFreeContext(m_pControl, m_context);
            XFlush(m_pControl);
        }
        m_context = 0;
        if (m_pData)
            XCloseDisplay(m_pData);
        if (m_pControl)
            XCloseDisplay(m_pControl);
        m_pData = nullptr;
        m_pControl = nullptr;
    }

    // Called by XRecordProcessReplies for each recorded protocol element.
    // The key code is turned into a key symbol on the spot; only Escape
    // leaves this function.
    static void intercept(XPointer pSelf, XRecordInterceptData *pData)
    {
        auto *pSource = reinterpret_cast<XRecordKeySource *>(pSelf);
        bool bEscape = false;
        // data_len counts units of 4 bytes, so a 32-byte xEvent needs a data_len of at least 8.
        // Other categories, such as the start-of-data record, are only freed.
        if (pData->category == XRecordFromServer && pData->data && pData->data_len * 4 >= sizeof(xEvent)) {
            const auto *pEvent = reinterpret_cast<const xEvent *>(pData->data);
            // The mask removes the top bit, which X sets on events made with XSendEvent().
            if ((pEvent->u.u.type & 0x7f) == KeyPress) {
                // Group 0 and level 0 are looked up, so a held Shift or another active layout
                // group does not change the result.
                const KeySym keySym = XkbKeycodeToKeysym(pSource->m_pControl, pEvent->u.u.detail, 0, 0);
                bEscape = keySym == XK_Escape;
            }
        }
        // The record has to be freed on every path. Nothing below may read pData or pEvent;
        // bEscape holds all that is still needed.
        XRecordFreeData(pData);
        if (bEscape)
            pSource->deliverKeyDown(kEscape);
    }

    Display *m_pControl = nullptr;
    Display *m_pData = nullptr;
    XRecordContext m_context = 0;
    QSocketNotifier *m_pNotifier = nullptr;
};

} // namespace

GlobalKeySource::GlobalKeySource(QObject *parent) : QObject(parent) {}

GlobalKeySource::~GlobalKeySource() = default;

std::unique_ptr<GlobalKeySource> GlobalKeySource::create(const QString &stPlatformName)
{
    if (stPlatformName != QLatin1String("xcb"))
        return nullptr;
    const QByteArray baDisplay = qgetenv("DISPLAY");
    auto pSource = std::make_unique<XRecordKeySource>();
    if (!pSource->open(baDisplay.isEmpty() ? nullptr : baDisplay.constData()))
        return nullptr;
    return pSource;
}

void GlobalKeySource::deliverKeyDown(quint32 uiVirtualKey)
{
    // This method is public, so the test keeps the Escape-only rule for direct callers too: 27 is
    // emitted, 65 is dropped.
    if (uiVirtualKey == kEscape)
        emit keyDown(uiVirtualKey);
}
