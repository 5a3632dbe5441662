// The runner half of CGlobalPlugins: starting QML plug-ins in their docks,
// the loader's notifications, and text for the plug-ins' runCmd.

#include "app/hub/mainservices.h"
#include "contest/globalplugins.h"
#include "country/locator.h"
#include "country/resolver.h"
#include "platform/folders.h"
#include "platform/progresscontract.h"
#include "platform/userprompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSettings>
#include <QThread>

namespace {

Q_LOGGING_CATEGORY(lcPluginRunner, "kova.contest.plugins")

const QString kGeometryGroup = QStringLiteral("PluginInfo");
const QString kGeometryKey = QStringLiteral("geometry");
// Signatures in the meta-object are in normalized form, without spaces, so this text has to be
// written the same way.
const char kCommandSignature[] = "runCmd(QVariant)";

QString runnerText(const char *pszText)
{
    return QCoreApplication::translate("CGlobalPlugins", pszText);
}

} // namespace

const char CGlobalPlugins::kLoaderUrl[] = "qrc:///res/qml/qmlLoader.qml";
int CGlobalPlugins::s_iLoadingTimeoutMs = CGlobalPlugins::kLoadingTimeoutMs;

// The text of this URL is also the key by which loadedQML and closeQML find a record, so a change
// of its form here changes what they compare with.
QUrl CGlobalPlugins::pluginUrl(const QString &stPathFileName)
{
    return QUrl::fromLocalFile(QDir(userPluginDir()).absoluteFilePath(stPathFileName));
}

// The suffix is added to the whole name: "x.qml" gets "x.qml.ini" beside it, so the settings of
// two plug-ins in one folder stay apart.
QString CGlobalPlugins::windowFileOf(const QString &stPathFileName)
{
    return QDir(userPluginDir()).absoluteFilePath(stPathFileName) + QStringLiteral(".ini");
}

// Group and key must stay those that runPluginAt reads when it builds the dock again.
void CGlobalPlugins::saveGeometryOf(const SPluginRecord &record, const QByteArray &baGeometry)
{
    QSettings ini(windowFileOf(record.stPathFileName), QSettings::IniFormat);
    ini.beginGroup(kGeometryGroup);
    ini.setValue(kGeometryKey, baGeometry);
    ini.endGroup();
}

void CGlobalPlugins::dropLoadingDialog()
{
    if (QObject *pDlg = m_pLoadingDlg.data()) {
        progressInvoke(pDlg, kProgressClose);
        pDlg->deleteLater();
    }
    // deleteLater leaves the object alive until the event loop runs; without this line runPluginAt
    // could take the closing dialog for one it can go on using.
    m_pLoadingDlg = nullptr;
}

void CGlobalPlugins::failStart(int iIndex, const QString &stError)
{
    dropLoadingDialog();
    // Ends the wait for this record: waitForLoading would otherwise stay on it until the timeout.
    m_plugins[iIndex].bLoading = false;
    qCWarning(lcPluginRunner).noquote() << "plug-in" << m_plugins.at(iIndex).stPathFileName
                                        << "not started:" << stError;
    UserPrompt::instance()->warning(QCoreApplication::applicationName(), stError);
}

QQuickView *CGlobalPlugins::runPlugin(SPluginRecord &record)
{
    // The record is turned into its index, which is what runPluginAt needs. Unlike startPlugin,
    // this neither stores the view in the record nor waits for loading.
    for (int i = 0; i < m_plugins.size(); ++i) {
        if (&m_plugins[i] == &record)
            return runPluginAt(i);
    }
    // Not one of ours: the registered record of that path, if any.
    for (int i = 0; i < m_plugins.size(); ++i) {
        if (m_plugins.at(i).stPathFileName == record.stPathFileName)
            return runPluginAt(i);
    }
    return nullptr;
}

// Records are never removed and only appended, so an index stays valid
// across the nested event loops below while a reference might not.
QQuickView *CGlobalPlugins::runPluginAt(int iIndex)
{
    // May be null: the plug-in then runs without a progress window and dock, and its context gets
    // null for the main window and the earth view.
    CMainServices *pServices = CMainServices::instance();
    if (m_plugins.at(iIndex).stPluginType != QLatin1String("QML")) {
        qCWarning(lcPluginRunner).noquote() << "plug-in" << m_plugins.at(iIndex).stPathFileName << "is no QML plug-in";
        UserPrompt::instance()->warning(
            QCoreApplication::applicationName(),
            runnerText("%1\nis no QML plug-in and is not started.").arg(m_plugins.at(iIndex).stPathFileName));
        return nullptr;
    }

    if (!m_pLoadingDlg && pServices) {
        m_pLoadingDlg = pServices->createProgressWindow();
        if (QObject *pDlg = m_pLoadingDlg.data()) {
            progressInvoke(pDlg, kProgressSetValue, Q_ARG(int, 0));
            progressInvoke(pDlg, kProgressSetRangeStep, Q_ARG(int, 0), Q_ARG(int, 1), Q_ARG(int, 1));
            progressInvoke(pDlg, kProgressActionInfo, Q_ARG(QString, runnerText("Loading")));
            progressInvoke(pDlg, kProgressStatusInfo, Q_ARG(QString, runnerText("please wait ....")));
            QCoreApplication::processEvents();
        }
    }
    m_plugins[iIndex].bLoading = true;

    // A copy, because the event loops below may append records and move the list's storage.
    const SPluginRecord record = m_plugins.at(iIndex);
    auto *pEngine = new QQmlEngine;
    QStringList lImports = pEngine->importPathList();
    const QString stAppDir = QDir(QCoreApplication::applicationDirPath()).absolutePath();
    lImports << stAppDir + QStringLiteral("/QtQml") << stAppDir + QStringLiteral("/QtQuick")
             << stAppDir + QStringLiteral("/QtQuick.2");
    pEngine->setImportPathList(lImports);
    QQmlContext *pContext = pEngine->rootContext();
    // The context is filled before the first component is created, since the plug-in's bindings
    // and start-up code may read these names during creation.
    pContext->setContextProperty(QStringLiteral("mainwindow"), pServices ? pServices->mainWindowObject() : nullptr);
    pContext->setContextProperty(QStringLiteral("parentObj"), this);
    pContext->setContextProperty(QStringLiteral("earthView"), pServices ? pServices->earthViewObject() : nullptr);
    const QUrl url = pluginUrl(record.stPathFileName);
    pContext->setContextProperty(QStringLiteral("workingDir"), QFileInfo(url.toLocalFile()).absolutePath());
    pContext->setContextProperty(QStringLiteral("Params"), record.stParams);

    // A trial instance shows compile and start-up errors before any window
    // exists.
    QString stError;
    {
        // The inner scope destroys the component before the engine is deleted on an error.
        QQmlComponent component(pEngine, url);
        while (component.isLoading())
            QCoreApplication::processEvents();
        if (component.isReady()) {
            // The trial object has no parent and belongs to this function. Its start-up code runs
            // here, before the view's loader comes into play.
            QObject *pTrial = component.create();
            if (pTrial)
                delete pTrial;
            else
                stError = component.errorString();
        } else if (component.isError()) {
            stError = component.errorString();
        } else {
            // Reached when the component is neither loading, ready nor in error, which is its null
            // state.
            stError = runnerText("This QmlComponent has no data");
        }
    }
    if (!stError.isEmpty()) {
        // No view exists yet to take the engine along, so it is deleted by hand.
        delete pEngine;
        failStart(iIndex, stError);
        return nullptr;
    }

    // Set again because loadedQML can have cleared it during the trial or its event loops; the
    // check after setSource must speak for the loader's run alone.
    m_plugins[iIndex].bLoading = true;
    m_plugins[iIndex].bNeedToValidate = false;
    pContext->setContextProperty(QStringLiteral("targetQML"), url);
    // Drops what the trial compiled, so that the loader's run does not reuse it.
    pEngine->clearComponentCache();
    auto *pView = new QQuickView(pEngine, nullptr);
    // Entries are guarded pointers that turn null when their engine is deleted; those of ended
    // plug-ins are swept out here.
    m_lEngines.removeAll(nullptr);
    m_lEngines << pEngine;
    // The engine is the view's alone: it goes once the view has gone.
    connect(pView, &QObject::destroyed, pEngine, &QObject::deleteLater);
    // The loader is synchronous: the plug-in has reported itself loaded by
    // the time setSource returns, or it never will. What went wrong inside
    // the loader reaches the engine's warnings only.
    QStringList lErrors;
    const QMetaObject::Connection warnings =
        connect(pEngine, &QQmlEngine::warnings, this, [&lErrors](const QList<QQmlError> &lWarnings) {
            for (const QQmlError &warning : lWarnings)
                lErrors << warning.toString();
        });
    pView->setSource(QUrl(QString::fromLatin1(kLoaderUrl)));
    // The lambda holds a reference to the local list, so the connection must not outlive this
    // function.
    disconnect(warnings);
    // loadedQML clears the flag for this URL; if it is still set, no report came during setSource.
    if (m_plugins.at(iIndex).bLoading) {
        for (const QQmlError &error : pView->errors())
            lErrors << error.toString();
        if (lErrors.isEmpty())
            lErrors << runnerText("The plug-in %1 did not load.").arg(url.toLocalFile());
        // The engine follows through the destroyed connection, and only later from the event loop,
        // so it outlives the view that uses it.
        delete pView;
        failStart(iIndex, lErrors.join(QLatin1Char('\n')));
        return nullptr;
    }

    QObject *pDock = pServices ? pServices->createPluginDock(pView, record.stPluginName) : nullptr;
    if (pDock) {
        QSettings ini(windowFileOf(record.stPathFileName), QSettings::IniFormat);
        ini.beginGroup(kGeometryGroup);
        const QByteArray baGeometry = ini.value(kGeometryKey).toByteArray();
        ini.endGroup();
        // Nothing is stored before the first save, and the dock then keeps the geometry it was
        // created with.
        if (!baGeometry.isEmpty())
            pServices->restoreDockGeometry(pDock, baGeometry);
        // Lets eventFilter store the geometry when the dock is closed.
        pDock->installEventFilter(this);
    }
    // Stored even when null; a view without a dock still counts as started.
    m_plugins[iIndex].pDock = pDock;
    return pView;
}

void CGlobalPlugins::forgetViews()
{
    // Plug-ins may outlive this object, so parentObj becomes null in each engine that still exists
    // and their code can no longer reach it. The views themselves are left alone.
    for (const QPointer<QObject> &pEngine : qAsConst(m_lEngines)) {
        if (auto *pQml = qobject_cast<QQmlEngine *>(pEngine.data()))
            pQml->rootContext()->setContextProperty(QStringLiteral("parentObj"), nullptr);
    }
    m_lEngines.clear();
}

void CGlobalPlugins::startPlugin(const SPluginRecord &record)
{
    for (int i = 0; i < m_plugins.size(); ++i) {
        if (m_plugins.at(i).stPathFileName != record.stPathFileName)
            continue;
        QQuickView *pView = runPluginAt(i);
        // A failed start stores null here, and the search goes on to a further record with the
        // same path.
        m_plugins[i].pView = pView;
        if (pView) {
            waitForLoading();
            return;
        }
    }
}

void CGlobalPlugins::waitForLoading()
{
    // All records are waited for, not just the one started, and each gets a timer of its own: with
    // two stuck records the wait can last twice the timeout.
    for (int i = 0; i < m_plugins.size(); ++i) {
        QElapsedTimer timer;
        timer.start();
        while (m_plugins.at(i).bLoading) {
            if (timer.elapsed() >= s_iLoadingTimeoutMs) {
                // Gives up on the record for good: a loadedQML report that arrives later finds the
                // flag cleared and does not mark the plug-in loaded.
                m_plugins[i].bLoading = false;
                qCWarning(lcPluginRunner).noquote()
                    << "plug-in" << m_plugins.at(i).stPathFileName << "still loading after" << s_iLoadingTimeoutMs
                    << "ms; no longer waited for";
                break;
            }
            // Handles events for at most 20 ms before the timer is looked at again; the short
            // sleep keeps the loop from using a whole core.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
    }
}

bool CGlobalPlugins::runPluginMacro(const QString &stText)
{
    for (int i = 0; i < m_plugins.size(); ++i) {
        const SPluginRecord &record = m_plugins.at(i);
        // An empty alias would match every text. The first match wins: with "AB" registered before
        // "ABC", the text "ABC 5" goes to "AB".
        if (record.stAliasName.isEmpty() || !stText.startsWith(record.stAliasName))
            continue;
        // A plug-in that is not loaded, or does not take the command, is started instead. True
        // therefore means either that the text was delivered or that the plug-in was started.
        if (record.bLoaded && runCmd(m_plugins[i], stText))
            return true;
        // The record reference above is not used from here on, since this call may append records.
        QQuickView *pView = runPluginAt(i);
        m_plugins[i].pView = pView;
        if (pView)
            waitForLoading();
        return pView != nullptr;
    }
    return false;
}

QObject *CGlobalPlugins::findCommandObject(QObject *pObject)
{
    if (!pObject)
        return nullptr;
    const QMetaObject *pMeta = pObject->metaObject();
    int iMatches = 0;
    // Counting from methodOffset leaves inherited methods out; only those the object's own type
    // adds are looked at.
    for (int i = pMeta->methodOffset(); i < pMeta->methodCount(); ++i) {
        if (pMeta->method(i).methodSignature().contains(kCommandSignature))
            ++iMatches;
    }
    // Exactly one match is required. With none or several the search goes on through the children,
    // depth first, and the first hit ends it.
    if (iMatches == 1)
        return pObject;
    for (QObject *pChild : pObject->children()) {
        if (QObject *pFound = findCommandObject(pChild))
            return pFound;
    }
    return nullptr;
}

bool CGlobalPlugins::runCmd(SPluginRecord &record, const QString &stText)
{
    if (!record.pView)
        return false;
    QObject *pTarget = findCommandObject(record.pView->rootObject());
    if (!pTarget)
        return false;
    // A QML function returns a QVariant, and the call has to name that return type. The value is
    // dropped; the result of runCmd says only whether the call could be made.
    QVariant vResult;
    return QMetaObject::invokeMethod(pTarget, "runCmd", Q_RETURN_ARG(QVariant, vResult),
                                     Q_ARG(QVariant, QVariant(stText)));
}

void CGlobalPlugins::loadedQML(QString strCmd)
{
    for (SPluginRecord &record : m_plugins) {
        if (pluginUrl(record.stPathFileName).toString() != strCmd)
            continue;
        // Only a plug-in still being waited for becomes loaded; a repeated or late report changes
        // nothing.
        if (record.bLoading) {
            record.bLoaded = true;
            record.bLoading = false;
        }
        break;
    }
    // Also runs when no record matched, so an unknown URL still closes the dialog.
    dropLoadingDialog();
}

void CGlobalPlugins::closeQML(QString strCmd)
{
    for (SPluginRecord &record : m_plugins) {
        if (pluginUrl(record.stPathFileName).toString() != strCmd)
            continue;
        // The first report clears this flag, so a second one for the same plug-in ends here and
        // cannot touch the stored geometry.
        if (!record.bLoaded)
            return;
        // While the dock is torn down it may no longer tell its geometry;
        // the close event has kept it then.
        CMainServices *pServices = CMainServices::instance();
        if (record.pDock && pServices) {
            const QByteArray baGeometry = pServices->dockGeometry(record.pDock);
            if (!baGeometry.isEmpty())
                saveGeometryOf(record, baGeometry);
        }
        // Cleared after the geometry was read, which needs the dock. From now on runCmd finds no
        // view, and a macro starts the plug-in anew.
        record.pView = nullptr;
        record.pDock = nullptr;
        record.bLoaded = false;
        record.bLoading = false;
        dropLoadingDialog();
        return;
    }
}

bool CGlobalPlugins::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pEvent->type() == QEvent::Close) {
        CMainServices *pServices = CMainServices::instance();
        for (const SPluginRecord &record : m_plugins) {
            if (record.pDock == pWatched && pServices) {
                // At the close event the dock can still tell its geometry, which it may not when
                // closeQML asks.
                const QByteArray baGeometry = pServices->dockGeometry(pWatched);
                if (!baGeometry.isEmpty())
                    saveGeometryOf(record, baGeometry);
                break;
            }
        }
    }
    // The event is only watched here; whether it goes on to the dock is left to the base class.
    return CGlobalObject::eventFilter(pWatched, pEvent);
}

void CGlobalPlugins::slotLogBarCallChanged(QObject *sender, QString call)
{
    Q_UNUSED(sender)
    for (int i = 0; i < m_plugins.size(); ++i) {
        // The lookup below is done for loaded plug-ins only, once for each.
        if (!m_plugins.at(i).bLoaded)
            continue;
        DxccInfoData info;
        lookupDxccInfo(call, info);
        QJsonObject message;
        message.insert(QStringLiteral("type"), QStringLiteral("call"));
        // A call that is not valid, such as a half-typed one, is sent as an empty string, so
        // plug-ins still hear of the change. The bearings come from the lookup of the text as
        // typed.
        message.insert(QStringLiteral("call"), isValidCallCached(call) ? call : QString());
        message.insert(QStringLiteral("bearX"), info.BearX);
        message.insert(QStringLiteral("bearY"), info.BearY);
        message.insert(QStringLiteral("az"), info.Direction);
        // Uses the same entry point as the macros, so a plug-in's runCmd has to tell this JSON
        // object from macro text. A plug-in without that function is passed over, as the result is
        // not checked.
        runCmd(m_plugins[i], QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Indented)));
    }
}
