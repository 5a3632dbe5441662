/*
 * Runs a contest's QML module inside the program and keeps the description that the module and its
 * view work from. The description comes first, through takeRecord, copyDescription or the single
 * setters; startContest then test-compiles the module, makes a view, docks it and loads the host
 * page, and unloadContest takes it down. The QML engine and its watchdog are created by the first
 * qmlEngine() call, so code that uses them directly has to run after it. Just kinds 1 and 3 are
 * loaded, and they differ in who closes the dock. A module halted by the watchdog ends up in
 * moduleStopped.
 */
#include "contest/contestmode.h"
#include "contest/contestmodulecheck.h"

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "contest/contestresources.h"
#include "contest/refusingnetwork.h"
#include "platform/folders.h"
#include "platform/userprompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickView>
#include <QSize>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcContestMode, "kova.contest")

namespace {

// The dock that holds a frame: its nearest ancestor that is a dock widget.
QObject *dockAroundFrame(QObject *pFrame)
{
    // The search starts at the parent, so the frame itself is never the result; a null frame gives
    // null.
    for (QObject *p = pFrame ? pFrame->parent() : nullptr; p; p = p->parent()) {
        if (p->inherits("QDockWidget"))
            return p;
    }
    return nullptr;
}

} // namespace

CContestMode::CContestMode(QObject *parent) : QObject(parent)
{
    initContestResources();
    // Going through the setters brings the member texts and m_definition to the same empty state.
    setValidBands({});
    setValidModes({});
    connectHub();
}

// Creates the engine on first use. An object that only carries a description never gets one, and
// the destructor reads a null m_pQmlEngine as "nothing ever ran".
QQmlEngine *CContestMode::qmlEngine() const
{
    if (m_pQmlEngine)
        return m_pQmlEngine;
    auto *pSelf = const_cast<CContestMode *>(this);
    m_pQmlEngine = new QQmlEngine(pSelf);
    // Module warnings are told once each through the program's log, with
    // Qt's own text, instead of Qt's direct output.
    m_pQmlEngine->setOutputWarningsToStandardError(false);
    // Has to be set before the engine runs any QML, since Qt takes the factory into account from
    // then on.
    m_pQmlEngine->setNetworkAccessManagerFactory(CRefusingNetworkFactory::instance());
    connect(m_pQmlEngine, &QQmlEngine::warnings, pSelf, &CContestMode::reportQmlWarnings);
    m_pWatchdog = new CModuleWatchdog(m_pQmlEngine);
    connect(m_pWatchdog, &CModuleWatchdog::signalTripped, pSelf, &CContestMode::moduleStopped);

    // The folders are added to the engine's own list, so its default import paths keep working.
    QStringList lPaths = m_pQmlEngine->importPathList();
    const QString stQt = QDir(qtPathDir()).absolutePath();
    lPaths << stQt + QStringLiteral("/QtQml") << stQt + QStringLiteral("/QtQuick")
           << stQt + QStringLiteral("/QtQuick.2");
    m_pQmlEngine->setImportPathList(lPaths);

    // Module QML reaches this object under this name, so the name is part of the interface to the
    // modules.
    m_pQmlEngine->rootContext()->setContextProperty(QStringLiteral("mainwindow"), pSelf);
    return m_pQmlEngine;
}

// Meant to run once per object, from the constructor: Qt does not merge repeated connections, so a
// second call would deliver each notification twice.
void CContestMode::connectHub()
{
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    connect(pHub, &CManagerSlotSignal::signalContestSaveQSO, this, &CContestMode::slotContestSaveQSO);
    connect(pHub, &CManagerSlotSignal::signalSSCheckCall, this, &CContestMode::slotContestCheckCall);
    connect(pHub, &CManagerSlotSignal::signalSSCatBarbandChanged, this, &CContestMode::slotContestCatBarbandChanged);
    connect(pHub, &CManagerSlotSignal::signalSSCatBarModeChanged, this, &CContestMode::slotContestCatBarModeChanged);
    connect(this, &CContestMode::signalCheckCallResult, pHub, &CManagerSlotSignal::slotSSCheckCallResult);
    connect(this, &CContestMode::signalRstExchange, pHub, &CManagerSlotSignal::slotLogBarExchChanged);
    connect(pHub, &CManagerSlotSignal::signalChangeQSO, this, &CContestMode::slotContestChangeQSO);
    connect(pHub, &CManagerSlotSignal::signalContestDeleteQSO, this, &CContestMode::slotContestDeleteQSO);
    // Queued: a module that stops the contest from its own handler returns
    // before the receiver deletes this engine.
    connect(this, &CContestMode::signalStopContest, pHub, &CManagerSlotSignal::slotSetContestMode,
            Qt::QueuedConnection);
}

CContestMode::~CContestMode()
{
    if (!m_pQmlEngine)
        return; // never ran: no view either
    // The view goes later; until then nothing of it may reach this object.
    disconnect(m_pQmlEngine, nullptr, this, nullptr);
    // The context can outlive this object, so the name is cleared before its pointer goes stale.
    m_pQmlEngine->rootContext()->setContextProperty(QStringLiteral("mainwindow"), nullptr);
    unloadContest();
    // unloadContest moves a kind 1 view to m_pViewGoing but leaves a kind 3 view in m_pView, so
    // both are looked at. Making the view the engine's parent keeps the engine from being deleted
    // as a child of this object while the view's items still exist.
    const QPointer<QQuickView> pView = m_pView ? m_pView : m_pViewGoing;
    // The view's items were made by this QML engine: it goes with the view.
    if (pView)
        m_pQmlEngine->setParent(pView);
}

bool CContestMode::startContest()
{
    return loadContest(QStringLiteral("qrc:///res/qml/main.qml"));
}

// Compiles the module without creating anything, so none of its code runs yet. A missing file
// counts as fine here; false is kept for a file that exists and has errors.
bool CContestMode::moduleCompiles()
{
    const QString stPath = QUrl(getNameQML()).toLocalFile();
    if (!QFileInfo(stPath).isFile())
        return true;
    // Local and synchronous, so the errors are known on the next line.
    QQmlComponent component(qmlEngine(), QUrl::fromLocalFile(stPath), QQmlComponent::PreferSynchronous);
    if (!component.isError())
        return true;
    qCWarning(lcContestMode).noquote()
        << QStringLiteral("contest module %1 not loaded: %2").arg(stPath, component.errorString().trimmed());
    return false;
}

bool CContestMode::loadContest(const QString &stHostUrl)
{
    if (m_iKind != 1 && m_iKind != 3)
        return false;
    // This first qmlEngine() call also creates the watchdog, which the lines below use without a
    // test.
    qmlEngine()->rootContext()->setContextProperty(QStringLiteral("mainwindow"), this);
    // Without this a module file edited since the last load would still run in its cached,
    // compiled form.
    m_pQmlEngine->clearComponentCache();
    // Comes before the old view is given up, so a module that does not compile leaves that view in
    // place.
    if (!moduleCompiles())
        return false;
    // The old view lives on until control is back in the event loop, so a load started from its
    // own QML does not remove it under running code.
    if (m_pView)
        m_pView->deleteLater();
    m_pView = m_pWatchdog->makeView();

    const QString stTitle = m_iKind == 1 ? tr("Contest - ") + m_stContestName : m_stContestName;
    if (CMainServices *pMain = CMainServices::instance())
        m_pResultFrame = pMain->createContestStatDock(m_pView, m_iKind == 1, stTitle);

    // The names must be set before setSource below, because the page may read them while it loads.
    QQmlContext *pContext = m_pQmlEngine->rootContext();
    pContext->setContextProperty(QStringLiteral("parentWindow"), m_pView.data());
    // QML gets an address, not a copy, so the data that m_definition hands out must stay in place
    // while the module can read it.
    if (m_definition.bUserDefined())
        pContext->setContextProperty(QStringLiteral("userDefinedData"), &m_definition.userDefinedData());

    if (m_iKind == 1) {
        if (QObject *pDock = dockAroundFrame(m_pResultFrame))
            pDock->setProperty("windowTitle", tr("Contest - ") + m_stContestName);
    } else {
        // Remembered for kind 3 because unloadContest closes and deletes that dock itself; for
        // kind 1 it leaves the dock alone.
        m_pDock = dockAroundFrame(m_pResultFrame);
        if (m_pDock)
            m_pDock->setProperty("size", QSize(m_definition.viewWidth(), m_definition.viewHeight()));
    }

    {
        // Start-up code of the page runs inside setSource, so the guard is taken before it. The
        // block ends the guard before the reset and refresh below.
        const CModuleWatchdog::Call call(m_pWatchdog);
        m_pView->setSource(QUrl(stHostUrl));
    }

    if (m_iKind == 1) {
        resetContest();
        refreshResults();
    }
    // True means that the view was given its page; whether the page loaded well is not looked at.
    return true;
}

void CContestMode::unloadContest()
{
    if (m_iKind == 1 && m_pView) {
        m_pView->deleteLater();
        // Kept so that the destructor can still hand the engine to the dying view. With m_pView
        // null, the checks and commands return early from now on.
        m_pViewGoing = m_pView;
        m_pView = nullptr;
        clearContestTable();
    } else if (m_iKind == 3 && m_pResultFrame && m_pDock) {
        QMetaObject::invokeMethod(m_pResultFrame, "close");
        QMetaObject::invokeMethod(m_pResultFrame, "hide");
        m_pResultFrame->deleteLater();
        // m_pDock is held as a plain QObject, so the widget's slots are called by name.
        QMetaObject::invokeMethod(m_pDock, "close");
        QMetaObject::invokeMethod(m_pDock, "hide");
        m_pDock->deleteLater();
        if (m_pView)
            m_pView->deleteLater();
    }
    if ((m_iKind == 1 || m_iKind == 3) && m_pQmlEngine)
        m_pQmlEngine->clearComponentCache();
}

namespace {

// The period as the engine's setters read it.
const char kRecordDateFormat[] = "yyyy-MM-dd hh:mm:ss";

// setExtFields takes the variant list that QML would pass, so the captions are converted first.
QVariantList captionsAsVariants(const QStringList &l)
{
    QVariantList v;
    for (const QString &st : l)
        v << st;
    return v;
}

} // namespace

void CContestMode::takeRecord(const SContestSettings &record)
{
    const QString stFormat = QLatin1String(kRecordDateFormat);
    setModuleFile(record.FileName());
    // Must come before the dates, bands, modes and captions: their setters write into
    // m_definition, and a later setDefinition would overwrite them.
    setDefinition(record);
    setModuleInfo(record.ContestInfo());
    setContestName(record.Name());
    // A record always becomes kind 1, one of the two kinds that loadContest accepts.
    setKind(1);
    setStartDate(record.startDate().toString(stFormat));
    setEndDate(record.endDate().toString(stFormat));
    setValidBands(CContestModuleCheck::namesOfText(record.validBands()));
    setValidModes(CContestModuleCheck::namesOfText(record.validModes()));
    setExtFields(captionsAsVariants(record.extFields().values()));
}

// Copies what describes the contest and nothing that runs: the engine, view and watchdog stay with
// the other object, and the copy needs its own startContest. Unlike takeRecord, it also keeps the
// other's kind.
void CContestMode::copyDescription(const CContestMode &other)
{
    const QString stFormat = QLatin1String(kRecordDateFormat);
    setModuleFile(other.moduleFile());
    setDefinition(other.definition());
    setModuleInfo(other.moduleInfo());
    setContestName(other.contestName());
    setKind(other.kind());
    // The dates travel as text, to whole seconds. An unset date becomes an empty text, which the
    // setter reads back as an invalid date.
    setStartDate(other.startDate().toString(stFormat));
    setEndDate(other.endDate().toString(stFormat));
    setValidBands(CContestModuleCheck::namesOfText(other.validBands()));
    setValidModes(CContestModuleCheck::namesOfText(other.validModes()));
    setExtFields(captionsAsVariants(other.extFieldCaptions()));
}

QString CContestMode::versionText()
{
    // Read from the definition on every call, so a new definition takes effect at once.
    m_stVersionCache = m_definition.stContestVerion();
    return m_stVersionCache;
}

// A version that is no number counts as 1.0, which selects the direct QML function calls.
double CContestMode::versionNumber()
{
    bool bOk = false;
    const double d = versionText().toDouble(&bOk);
    return bOk ? d : 1.0;
}

void CContestMode::refreshResults()
{
    if (versionText() == QLatin1String("1.00")) {
        const CModuleWatchdog::Call call(m_pWatchdog);
        emit signalShowResults();
    }
}

void CContestMode::closeQML() {}

QString CContestMode::getNameQML()
{
    // The module file name is relative to the contests folder; an absolute name would be used as
    // it is, since filePath does not prepend the folder then.
    const QString stPath = QFileInfo(QDir(contestsDir()).filePath(m_stModuleFile)).absoluteFilePath();
    return QUrl::fromLocalFile(stPath).toString();
}

void CContestMode::reportQmlWarnings(const QList<QQmlError> &errors)
{
    QStringList lTexts;
    for (const QQmlError &e : errors)
        lTexts << e.toString();
    if (!lTexts.isEmpty())
        qCWarning(lcContestMode).noquote() << lTexts.join(QLatin1Char('\n'));
}

void CContestMode::moduleStopped(const QString &stReason)
{
    // The watchdog can trip again before the queued stop is carried out; the flag keeps that from
    // causing a second stop and a second message.
    if (m_bModuleStopped)
        return;
    m_bModuleStopped = true;
    qCWarning(lcContestMode).noquote() << QStringLiteral("contest module %1 stopped: %2").arg(m_stModuleFile, stReason);
    // Both texts are completed here and captured by value, so the delayed message needs nothing
    // from this object.
    const QString stTitle = tr("Contest module stopped");
    const QString stText = (m_iKind == 1 ? tr("The contest module %1 was stopped: %2.\nThe contest ends; its QSOs "
                                              "stay in the log.")
                                         : tr("The contest module %1 was stopped: %2.\nIts view closes."))
                               .arg(m_stModuleFile, stReason);
    // A contest ends through the hub, over the queued connection made in connectHub, so this
    // function returns before the receiver acts. For another kind the view is simply closed here.
    if (m_iKind == 1)
        emit signalStopContest(this, false);
    else
        unloadContest();
    // Told once the stop has been handled; this engine may be gone by then.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [stTitle, stText] { UserPrompt::instance()->warning(stTitle, stText); });
}

QString CContestMode::contestName() const
{
    return m_stContestName;
}

namespace {

// Today's date at 00:00 as a UTC clock value.
QDateTime todayMidnightUtc()
{
    // The date is the local calendar's, and its midnight is labelled UTC without a shift.
    return QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC);
}

// "yyyy-MM-dd hh:mm:ss" read as UTC clock values; parts are read apart so
// that a local clock's missing hour at a daylight-saving change still reads.
QDateTime utcFromDefinitionText(const QString &st)
{
    // Without a space there is no time part, so a date alone gives an invalid value.
    const int iSpace = st.indexOf(QLatin1Char(' '));
    if (iSpace < 0)
        return QDateTime();
    const QDate date = QDate::fromString(st.left(iSpace), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(st.mid(iSpace + 1), QStringLiteral("hh:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

// Each name gets a semicolon, the last one too: 20M and 40M give "20M;40M;", and an empty list
// gives an empty text.
QString joinedNames(const QVariantList &list)
{
    QString st;
    for (const QVariant &v : list)
        st += v.toString() + QLatin1Char(';');
    return st;
}

} // namespace

bool CContestMode::setStartDate(const QString &stStart)
{
    // A text containing "current" anywhere means today at 00:00. Anything unreadable replaces the
    // stored date with an invalid one, and false tells the caller so.
    const QDateTime dt =
        stStart.contains(QLatin1String("current")) ? todayMidnightUtc() : utcFromDefinitionText(stStart);
    m_definition.setStartDate(dt);
    return dt.isValid();
}

bool CContestMode::setEndDate(const QString &stEnd)
{
    bool bHours = false;
    const int iHours = stEnd.toInt(&bHours);
    // A whole number counts hours from today's midnight, not from the start date: "48" ends the
    // contest at 00:00 two days from today. Widening before the multiplication keeps a large
    // number of hours from overflowing an int.
    const QDateTime dt = bHours ? todayMidnightUtc().addSecs(qint64(iHours) * 3600) : utcFromDefinitionText(stEnd);
    m_definition.setEndDate(dt);
    return dt.isValid();
}

void CContestMode::setValidBands(const QVariantList &list)
{
    // The text is held here and in m_definition, so both have to be changed together, as in
    // setValidModes.
    m_stBands = joinedNames(list);
    m_definition.setValidBands(m_stBands);
}

void CContestMode::setValidModes(const QVariantList &list)
{
    m_stModes = joinedNames(list);
    m_definition.setValidModes(m_stModes);
}

void CContestMode::setExtFields(const QVariantList &list)
{
    // Cleared first, since the loop appends and a second call would otherwise add to the old
    // captions.
    m_lCaptions.clear();
    for (const QVariant &v : list)
        m_lCaptions << v.toString();
    m_definition.setExtFields(m_lCaptions);
}
