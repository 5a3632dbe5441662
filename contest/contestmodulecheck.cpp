/*
 * Turns the QML files of the contests folder into engine objects that describe them, for a list of
 * modules to choose from. For each file the checksum of its bytes is compared with the one cached
 * in the settings section named after the file. On a match the description is rebuilt from that
 * section without running module code; otherwise the module is created once in a shared QML engine
 * under a watchdog, its root properties are read, and the section is rewritten. Modules that
 * declare themselves disabled are left out, while those that fail stay listed as kind 0 with the
 * reason as their info text.
 */
#include "contest/contestmodulecheck.h"

#include "contest/contestmode.h"
#include "contest/modulewatchdog.h"
#include "contest/refusingnetwork.h"
#include "logbook/cdbquorvel.h"
#include "platform/crc12.h"
#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJSValue>
#include <QMap>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSqlDatabase>
#include <QTextCodec>
#include <QUrl>
#include <QVariant>

namespace {

// Keys inside a module's settings section. Both the writing and the reading side use them, so
// renaming one makes the values already stored under the old name unreachable.
const QString kCacheCrc = QStringLiteral("crc");
const QString kCacheIsEnabled = QStringLiteral("isEnabled");
const QString kCacheVersion = QStringLiteral("contestVersion");
const QString kCacheInfo = QStringLiteral("contestInfo");
const QString kCacheName = QStringLiteral("contestName");
const QString kCacheUserDefined = QStringLiteral("userDefined");
const QString kCacheStart = QStringLiteral("startDateTime");
const QString kCacheEnd = QStringLiteral("endDateTime");
const QString kCacheBands = QStringLiteral("validBand");
const QString kCacheModes = QStringLiteral("validMode");
const QString kCacheExtFields = QStringLiteral("extFields");
const QString kCacheManualNr = QStringLiteral("mnr");
const QString kCacheSpaceNr = QStringLiteral("snr");
// Separates the captions within the one cached text: "A" and "B" are kept as "A::::B". A caption
// holding this sequence itself would come back as two.
const QString kCacheCaptionJoin = QStringLiteral("::::");

// A root property as a plain value: script arrays and objects unwrapped.
QVariant moduleProperty(const QObject *pRoot, const char *pszName)
{
    // A property the module doesn't declare gives an invalid variant; callers test isValid to tell
    // "absent" from "declared but false or empty".
    QVariant v = pRoot->property(pszName);
    if (v.userType() == qMetaTypeId<QJSValue>())
        v = v.value<QJSValue>().toVariant();
    return v;
}

// The decoder's state counts malformed sequences, and bytes of a sequence cut off at the end: a
// file ending in a lone 0xC3 leaves one remaining and is refused.
bool isValidUtf8(const QByteArray &data)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(data.constData(), data.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// Readers compare with "1", so a key missing from the cache counts as off.
QString switchText(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// Writes the cache values of one module into its section.
void storeSection(const QString &stSection, const QMap<QString, QString> &values)
{
    CDBQuorvel *pDb = CDBQuorvel::instance();
    if (!pDb->beginGroup(stSection))
        return;
    // One transaction per module instead of two commits per key.
    QSqlDatabase db = pDb->database();
    // Also keeps the checksum and the properties it vouches for together, as they are committed or
    // rolled back as one. If no transaction can be started, the values are still written, one by
    // one.
    const bool bTransaction = db.transaction();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        pDb->setValue(it.key(), it.value());
    if (bTransaction && !db.commit())
        db.rollback();
    pDb->endGroup();
}

// An empty map, whether the section is new or can't be opened, holds no checksum, so the caller
// treats the module as changed and loads it.
QMap<QString, QString> readSection(const QString &stSection)
{
    CDBQuorvel *pDb = CDBQuorvel::instance();
    if (!pDb->beginGroup(stSection))
        return {};
    const QMap<QString, QString> values = pDb->groupValues();
    pDb->endGroup();
    return values;
}

} // namespace

CContestModuleCheck::CContestModuleCheck(QObject *pEngineParent, QObject *pMainWindow)
    : m_pEngineParent(pEngineParent), m_pMainWindow(pMainWindow), m_pQml(std::make_unique<QQmlEngine>())
{
    // Set before any module is loaded, so network requests from module code get their access
    // manager from this factory.
    m_pQml->setNetworkAccessManagerFactory(CRefusingNetworkFactory::instance());
    // Load errors reach the operator through the component's error text instead, stored as the
    // module's info.
    m_pQml->setOutputWarningsToStandardError(false);
    // Extends the engine's own list, because setImportPathList replaces the whole of it.
    QStringList lPaths = m_pQml->importPathList();
    const QString stQt = QDir(qtPathDir()).absolutePath();
    lPaths << stQt + QStringLiteral("/QtQml") << stQt + QStringLiteral("/QtQuick")
           << stQt + QStringLiteral("/QtQuick.2");
    m_pQml->setImportPathList(lPaths);
    m_pWatchdog = new CModuleWatchdog(m_pQml.get());
}

CContestModuleCheck::~CContestModuleCheck() = default;

// Reverses the text form in which each name is followed by ";": "20M;40M;" gives two names, the
// empty part after the last ";" being dropped.
QVariantList CContestModuleCheck::namesOfText(const QString &st)
{
    QVariantList l;
    for (const QString &stName : st.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        l << stName;
    return l;
}

// The order, by name ignoring case, is also the order of the engines in the result. The contest
// list file is included on request only, so that the progress total matches what is handled.
QStringList CContestModuleCheck::listedFiles(bool bWithContestList)
{
    QStringList lFilters {QStringLiteral("*.qml")};
    if (bWithContestList)
        lFilters << QStringLiteral("contest.json");
    return QDir(contestsDir()).entryList(lFilters, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

// "default.qml" is listed and counted in the progress, but never loaded as a contest.
bool CContestModuleCheck::isModuleName(const QString &stName)
{
    return stName.contains(QLatin1String(".qml")) && stName != QLatin1String("default.qml");
}

// Either callback may be empty. Progress is told before each file is handled, counting from 1, so
// the last of three files reports 3 of 3 while its check is still to come.
QList<CContestMode *> CContestModuleCheck::checkFolder(const std::function<void(int, int, const QString &)> &progress,
                                                       const std::function<void()> &onContestList)
{
    QList<CContestMode *> engines;
    const QStringList lFiles = listedFiles(bool(onContestList));
    for (int i = 0; i < lFiles.size(); ++i) {
        const QString &stName = lFiles.at(i);
        if (progress)
            progress(i + 1, lFiles.size(), stName);
        if (isModuleName(stName)) {
            if (CContestMode *pEngine = checkModule(stName))
                engines << pEngine;
        } else if (stName.contains(QLatin1String("contest.json")) && onContestList) {
            onContestList();
        }
    }
    return engines;
}

// Answers null only for a module that declares itself disabled; a broken one gives an engine of
// kind 0. The engine is created with the common parent and deleted here when it isn't returned.
CContestMode *CContestModuleCheck::checkModule(const QString &stFileName)
{
    const QString stPath = QDir(contestsDir()).absoluteFilePath(stFileName);
    quint16 uiCrc = kUnreadableCrc;
    QString stUnreadable;
    QFile file(stPath);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();
        uiCrc = crc12(data.constData(), quint32(data.size()));
        if (!isValidUtf8(data))
            stUnreadable = QStringLiteral("The module file is not valid UTF-8 text.");
    } else {
        stUnreadable = QStringLiteral("The module file cannot be read: %1").arg(file.errorString());
    }
    // The section is read and written around the loading, never held while
    // module code runs: a module may reach the settings table itself.
    const QMap<QString, QString> cached = readSection(stFileName);
    // The checksum is cached as decimal text, so 291 is compared as "291". A checksum equal to the
    // unreadable marker never counts as a match, whatever the section holds.
    const bool bChanged = uiCrc == kUnreadableCrc || cached.value(kCacheCrc) != QString::number(uiCrc);

    // Must be in the context before the module is created, since its bindings and start-up
    // handlers may already use the name.
    if (m_pMainWindow)
        m_pQml->rootContext()->setContextProperty(QStringLiteral("mainwindow"), m_pMainWindow);
    auto *pEngine = new CContestMode(m_pEngineParent);
    bool bEnabled = true;
    if (!stUnreadable.isEmpty()) {
        // Listed with the reason and never cached, so it is read again next time.
        failed(pEngine, stFileName, stUnreadable);
    } else if (bChanged) {
        bEnabled = loadChanged(pEngine, stPath, stFileName, uiCrc);
    } else {
        // A disabled module is remembered as such, and isn't loaded again until its file changes.
        bEnabled = cached.value(kCacheIsEnabled) == QLatin1String("1");
        if (bEnabled)
            loadCached(pEngine, cached);
    }
    if (!bEnabled) {
        delete pEngine;
        return nullptr;
    }
    pEngine->setModuleFile(stFileName);
    return pEngine;
}

// Returns whether the module is enabled, not whether it loaded: both failure paths answer true so
// that the caller keeps the engine and lists the reason.
bool CContestModuleCheck::loadChanged(CContestMode *pEngine, const QString &stPath, const QString &stFileName,
                                      quint16 uiFileCrc)
{
    QMap<QString, QString> store;
    bool bEnabled = true;
    // The engine keeps what it compiled by URL; a changed file must be read anew.
    m_pQml->clearComponentCache();
    QQmlComponent component(m_pQml.get(), QUrl::fromLocalFile(stPath), QQmlComponent::PreferSynchronous);
    // User input is held back while waiting, so the operator can't start another action in the
    // middle of the check; other events still run.
    while (component.isLoading())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QObject *pRoot = nullptr;
    QString stError;
    if (component.isReady()) {
        // Creating the root object runs the module's bindings and completion handlers, hence the
        // watchdog around it.
        const CModuleWatchdog::Call call(m_pWatchdog);
        pRoot = component.create();
    }
    // Tested before pRoot, because a stopped call may leave an object whose properties can't be
    // relied on.
    if (m_pWatchdog->isTripped()) {
        // Listed with the reason, never cached; the engine reads the next
        // module again.
        {
            // Destroying the object can run module code again, so this too is guarded.
            const CModuleWatchdog::Call call(m_pWatchdog);
            delete pRoot;
        }
        failed(pEngine, stFileName, QStringLiteral("The module was stopped: %1.").arg(m_pWatchdog->reason()));
        // The reason has to be read before the reset. One watchdog serves all modules of this
        // checker, so it must be cleared before the next one.
        m_pWatchdog->reset();
        return true;
    }
    if (!pRoot)
        stError = component.isNull() ? QStringLiteral("This QmlComponent has no data") : component.errorString();

    if (pRoot) {
        const QVariant vEnabled = moduleProperty(pRoot, "isEnabled");
        // A module without the property counts as enabled.
        bEnabled = vEnabled.isValid() ? vEnabled.toBool() : true;
        store.insert(kCacheIsEnabled, switchText(bEnabled));
        if (bEnabled) {
            SContestSettings definition = pEngine->definition();
            const QVariant vVersion = moduleProperty(pRoot, "contestVersion");
            // Only the version falls back to "1.00"; the info text takes the declared value, so
            // without one it ends after the line break.
            const QString stVersion = vVersion.isValid() ? vVersion.toString() : QStringLiteral("1.00");
            const QString stInfo = moduleProperty(pRoot, "contestShortDescription").toString() + QStringLiteral("\r\n")
                                   + vVersion.toString();
            const QString stName = moduleProperty(pRoot, "contestName").toString();
            definition.setContestVerion(stVersion);
            definition.setContestInfo(stInfo);
            const QVariant vUser = moduleProperty(pRoot, "userDefined");
            if (vUser.isValid())
                definition.setUserDefined(vUser.toBool());
            const QVariant vManual = moduleProperty(pRoot, "mnr");
            if (vManual.isValid())
                definition.setManualNR(vManual.toBool());
            const QVariant vSpace = moduleProperty(pRoot, "snr");
            if (vSpace.isValid())
                definition.setSpaceNR(vSpace.toBool());
            // Has to come before the period, band and mode setters: they change the engine's own
            // definition, and storing this copy after them would undo their work.
            pEngine->setDefinition(definition);

            const QString stStart = moduleProperty(pRoot, "contestStartDateTime").toString();
            const QString stEnd = moduleProperty(pRoot, "contestEndDateTime").toString();
            if (!stStart.isEmpty())
                pEngine->setStartDate(stStart);
            if (!stEnd.isEmpty())
                pEngine->setEndDate(stEnd);
            const QVariant vBands = moduleProperty(pRoot, "validBand");
            if (vBands.isValid())
                pEngine->setValidBands(vBands.toList());
            const QVariant vModes = moduleProperty(pRoot, "validMode");
            if (vModes.isValid())
                pEngine->setValidModes(vModes.toList());
            const QVariant vFields = moduleProperty(pRoot, "extFields");
            if (vFields.isValid())
                pEngine->setExtFields(vFields.toList());

            pEngine->setModuleInfo(stInfo);
            pEngine->setContestName(stName);
            pEngine->setKind(1);
            // Every key is written, so a property the module dropped does
            // not live on from an older version of the file.
            store.insert(kCacheVersion, stVersion);
            store.insert(kCacheInfo, stInfo);
            store.insert(kCacheName, stName);
            store.insert(kCacheUserDefined, switchText(definition.bUserDefined()));
            // The module's raw text is cached, not the resulting date. "current", or an end of
            // "48", is thus worked out from today's date each time the cache is read.
            store.insert(kCacheStart, stStart);
            store.insert(kCacheEnd, stEnd);
            store.insert(kCacheBands, pEngine->validBands());
            store.insert(kCacheModes, pEngine->validModes());
            store.insert(kCacheExtFields, pEngine->extFieldCaptions().join(kCacheCaptionJoin));
            store.insert(kCacheManualNr, switchText(definition.bManualNR()));
            store.insert(kCacheSpaceNr, switchText(definition.bSpaceNR()));
        }
        delete pRoot;
    } else {
        // Nothing is stored: a module that did not load is tried again next
        // time, and a "crc" left by an older, working file matches only
        // when that file comes back, whose properties the section holds.
        failed(pEngine, stFileName, stError);
        return true;
    }
    // Stored for disabled modules too, whose section then gets just this and the enabled switch;
    // older values left there aren't read while the switch is off.
    store.insert(kCacheCrc, QString::number(uiFileCrc));
    storeSection(stFileName, store);
    return bEnabled;
}

// Puts the reason where the description would be and the file name where the contest name would
// be; kind 0 keeps the module from being started.
void CContestModuleCheck::failed(CContestMode *pEngine, const QString &stFileName, const QString &stReason)
{
    pEngine->setModuleInfo(stReason);
    pEngine->setContestName(stFileName);
    pEngine->setKind(0);
}

// Repeats the property steps of loadChanged from stored text, so a property added there needs its
// counterpart here. As there, the definition is set before the period, bands and modes.
void CContestModuleCheck::loadCached(CContestMode *pEngine, const QMap<QString, QString> &cached)
{
    SContestSettings definition = pEngine->definition();
    definition.setContestVerion(cached.value(kCacheVersion));
    definition.setContestInfo(cached.value(kCacheInfo));
    definition.setManualNR(cached.value(kCacheManualNr) == QLatin1String("1"));
    definition.setSpaceNR(cached.value(kCacheSpaceNr) == QLatin1String("1"));
    definition.setUserDefined(cached.value(kCacheUserDefined) == QLatin1String("1"));
    pEngine->setDefinition(definition);
    if (!cached.value(kCacheStart).isEmpty())
        pEngine->setStartDate(cached.value(kCacheStart));
    if (!cached.value(kCacheEnd).isEmpty())
        pEngine->setEndDate(cached.value(kCacheEnd));
    pEngine->setValidBands(namesOfText(cached.value(kCacheBands)));
    pEngine->setValidModes(namesOfText(cached.value(kCacheModes)));
    const QString stFields = cached.value(kCacheExtFields);
    QVariantList lFields;
    // Splitting an empty text would give one empty caption, and so an extra field the module never
    // declared.
    if (!stFields.isEmpty()) {
        for (const QString &stCaption : stFields.split(kCacheCaptionJoin))
            lFields << stCaption;
    }
    pEngine->setExtFields(lFields);
    pEngine->setModuleInfo(cached.value(kCacheInfo));
    pEngine->setContestName(cached.value(kCacheName));
    pEngine->setKind(1);
}
