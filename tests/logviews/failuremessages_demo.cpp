// Not a test: the messages the operator reads when an online service fails
// and the passphrase prompts of the secret store, each grabbed into a PNG
// of the folder given as the first argument. The real clients run against
// local servers that misbehave; a prompt shows each message as the
// program's own prompt does (a message box, the passphrase dialog) and
// grabs it. Run it in a temporary home (tests/run-isolated).
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "logbook/qsodata.h"
#include "logviews/searchresultsdlg.h"
#include "platform/installregistry.h"
#include "platform/passphrasedialog.h"
#include "platform/secretstore.h"
#include "platform/userprompt.h"
#include "services/clublogmanager.h"
#include "services/qslsettings.h"
#include "services/searchcallbookdata.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"
#include "services/sqslmanager.h"

#include "../common/demolook.h"
#include "../common/fakemainservices.h"
#include "../common/testhttpsserver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

#include <cstdio>

namespace {

// Shows each message as QtUserPrompt does, grabs it under the next name.
class GrabbingPrompt final : public UserPrompt
{
public:
    // Joined with a slash and the picture's name in grab(). The folder has to exist by then,
    // because saving a pixmap does not create folders; main makes it before the first message can
    // come.
    QString m_stDir;
    // Stays in force until the caller sets another, so a second message under the same name
    // overwrites the first picture.
    QString m_stName; // the next picture's name
    QString m_stPassphrase; // the answer to passphrase questions

    // Works without a modal loop: the widget is shown, the event queue is run five times so that
    // layout and painting can settle, and the widget is then rendered into a pixmap. It stays
    // owned by the caller, so dialogs on the stack and the main window of the callbook step can
    // both be passed.
    void grab(QWidget *pWidget)
    {
        pWidget->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const QString stFile = m_stDir + QLatin1Char('/') + m_stName + QStringLiteral(".png");
        pWidget->grab().save(stFile);
        std::printf("%s\n", qPrintable(stFile));
    }
    // The box is not executed, so nobody has to click and the client that raised the message
    // carries on at once. It is destroyed on return, after its picture is taken.
    void box(QMessageBox::Icon eIcon, const QString &stTitle, const QString &stText,
             QMessageBox::StandardButtons buttons = QMessageBox::Ok)
    {
        QMessageBox messageBox(eIcon, stTitle, stText, buttons);
        grab(&messageBox);
    }
    void information(const QString &t, const QString &s) override { box(QMessageBox::Information, t, s); }
    void warning(const QString &t, const QString &s) override { box(QMessageBox::Warning, t, s); }
    void critical(const QString &t, const QString &s) override { box(QMessageBox::Critical, t, s); }
    // The answer is No whatever is asked, so a caller asking for leave to do something is refused
    // after the picture is taken.
    bool question(const QString &t, const QString &s) override
    {
        box(QMessageBox::Question, t, s, QMessageBox::Yes | QMessageBox::No);
        return false;
    }
    // An empty name is also what Qt's own file dialogs give when cancelled. The file questions and
    // runDialog take no picture.
    QString getOpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString getFileName(const QString &, const QString &, const QString &) override { return {}; }
    bool runDialog(QObject *) override { return false; }
    // What the picture shows and what the caller gets are separate: the field holds "station",
    // while the return value is m_stPassphrase. The dialog is not run, so its own handling of OK
    // plays no part in the answer.
    QString getPassphrase(const QString &stTitle, const QString &stText, bool bNew) override
    {
        CPassphraseDialog dialog(stTitle, stText, bNew);
        // Typed in part, as the operator sees it while typing.
        dialog.findChild<QLineEdit *>(QStringLiteral("editPassphrase"))->setText(QStringLiteral("station"));
        grab(&dialog);
        return m_stPassphrase;
    }
};

// A store of the file backend in its own folder, with the given files.
SecretStore::Options storeWithFiles(const QString &stDir, const QList<QPair<QString, QByteArray>> &lFiles)
{
    QDir().mkpath(stDir);
    for (const auto &file : lFiles) {
        QFile out(stDir + QLatin1Char('/') + file.first);
        out.open(QIODevice::WriteOnly);
        out.write(file.second);
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    SecretStore::Options options;
    // With the keyring off, the store has to work from the folder filled above instead of the
    // desktop's password service.
    options.bUseKeyring = false;
    options.stFileDir = stDir;
    return options;
}

// Polls the condition while handling events, in slices of at most 20 ms, so that network replies
// and timers can arrive. It returns in the same way on success and on timeout; a caller that cares
// has to look at the condition again. The limit must stay longer than the transfer limits set in
// main, or a client would be cut off before it reports its failure.
void waitFor(const std::function<bool()> &done, int iMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < iMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

// The steps share one home, one server and one prompt, and their order matters: passwords are
// saved before the services use them, and the Club Log key is added only after the step that needs
// it absent. Each step sets the picture's name before it starts the client, since the message may
// come up inside the call. Returns 2 without a folder argument and 1 if the logbook or the server
// cannot be opened.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    kovatest::applyDemoLook(app);
    if (argc < 2)
        return 2;
    GrabbingPrompt prompt;
    prompt.m_stDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(prompt.m_stDir);
    // Installed by pointer while the object lives on this stack, so it has to be taken out again
    // before main returns.
    UserPrompt::setInstance(&prompt);
    const QString stHome = QDir::homePath();
    // This file and the logbook below are opened in the home folder, so a run in a real home would
    // work on the operator's own data.
    setSettingsFile(stHome + QStringLiteral("/Kova4.ini"));
    if (!CDBQuorvel::instance()->openFile(stHome + QStringLiteral("/quorvel.db3")))
        return 1;
    FakeMainServices mainWindow;
    mainWindow.m_stMyCall = QStringLiteral("DL1ABC");

    kovatest::TestHttpsServer server;
    if (!server.start())
        return 1;
    // The clients have to accept the local server's certificate; otherwise they would fail at the
    // TLS handshake, before the misbehaviour that each picture is about.
    ServiceNetwork::addTestCaCertificates({server.certificate()});
    for (auto eService :
         {ServiceAddresses::Service::EQsl, ServiceAddresses::Service::ClubLog, ServiceAddresses::Service::QrzCom})
        ServiceAddresses::setAddress(eService, server.url().toString());
    // Two limits for two kinds of failure. Qt's transfer timeout starts again whenever bytes
    // arrive, so it ends a silent connection but can be outlasted by an answer that trickles in;
    // the deadline is there for that case.
    ServiceNetwork::setTestTransferTimeout(1000);
    ServiceNetwork::setTestTransferDeadline(2500);

    // A new passphrase is asked at the first password saved.
    prompt.m_stName = QStringLiteral("passphrase-new");
    prompt.m_stPassphrase = QStringLiteral("station passphrase");
    SQslSettings settings;
    settings.bUseQslService = true;
    settings.stLoginEQsl = QStringLiteral("DL1ABC");
    settings.pwdEQsl.edit(QStringLiteral("demo-password"));
    settings.bUseClubLogService = true;
    settings.stLoginClubLog = QStringLiteral("op@example.org");
    settings.pwdClubLog.edit(QStringLiteral("demo-password"));
    // The passphrase question comes up inside this call, so the picture's name and the answer have
    // to be set before it.
    settings.save(*CDBQuorvel::instance());

    prompt.m_stName = QStringLiteral("eqsl-upload-error-page");
    server.addAnswer(kovatest::TestHttpsServer::misbehaving(
        QStringLiteral("page"), 500,
        "<html><body><h1>Error</h1><p>Database maintenance until 12:00 UTC</p></body></html>"));
    {
        CSQSLManager eQsl(nullptr, true);
        QsoData qso;
        qso.stCall = QStringLiteral("OK1XYZ");
        eQsl.setQsoList(qso);
        // No wait follows and the manager is destroyed at the end of the block, so the picture
        // depends on the upload having reported its failure by the time it returns. The Club Log
        // uploads below rely on the same.
        eQsl.uploadToEqsl();
    }

    prompt.m_stName = QStringLiteral("clublog-nothing-sent");
    {
        CClubLogManager clubLog; // no application key in this home
        // The text is an ADIF end-of-header mark with no QSO after it, enough to call the upload.
        // No answer is added to the server for this step.
        clubLog.uploadLog(QStringLiteral("<EOH>"), false);
    }
    // Has to come after the step above, which shows what happens without a key. The uploads below
    // each use a new manager made after this point.
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("ClubLogApiKey"),
                              QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
    prompt.m_stName = QStringLiteral("clublog-trickling-answer");
    server.addAnswer(kovatest::TestHttpsServer::misbehaving(QStringLiteral("trickle")));
    {
        CClubLogManager clubLog;
        clubLog.uploadLog(QStringLiteral("<EOH>"), false);
    }
    prompt.m_stName = QStringLiteral("clublog-huge-answer");
    server.addAnswer(kovatest::TestHttpsServer::misbehaving(QStringLiteral("huge")));
    {
        CClubLogManager clubLog;
        clubLog.uploadLog(QStringLiteral("<EOH>"), false);
    }

    prompt.m_stName = QStringLiteral("eqsl-inbox-no-answer");
    server.addAnswer(kovatest::TestHttpsServer::misbehaving(QStringLiteral("silent")));
    {
        SearchResultsDlg list(nullptr, QString());
        list.show();
        list.onDownloadQSL();
        // The download goes on in the event loop after onDownloadQSL returns, so the window must
        // live until no request is left, which 0 stands for. Without the wait it would be
        // destroyed before the failure is shown.
        waitFor([&]() { return list.qslRequest() == 0; });
    }
    prompt.m_stName = QStringLiteral("eqsl-inbox-empty-page");
    // Status 200 with nothing in it: the HTTP status reports success, so the failure has to be
    // noticed from the content.
    server.addAnswer({200, {}, {}});
    {
        SearchResultsDlg list(nullptr, QString());
        list.show();
        list.onDownloadQSL();
        waitFor([&]() { return list.qslRequest() == 0; });
    }

    // The callbook: told under the log bar, in the main window's status bar.
    {
        CDBQuorvel &db = *CDBQuorvel::instance();
        db.beginGroup(QStringLiteral("callBookSettingsDlg"));
        db.setValue(QStringLiteral("bUseCallbok"), QStringLiteral("1"));
        db.setValue(QStringLiteral("siteName"), QStringLiteral("qrz"));
        db.setValue(QStringLiteral("loginQRZ"), QStringLiteral("DL1ABC"));
        db.endGroup();
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Kova4"));
        auto *pLogBar = new QLabel(QStringLiteral("  Call: DL1ABC     Name:        QTH:        Locator:"), &window);
        pLogBar->setMinimumSize(720, 60);
        window.setCentralWidget(pLogBar);
        CSearchCallBookData callbook(nullptr, &db);
        // This failure arrives as a signal and not through the prompt, which is why the window is
        // grabbed by hand below. The text stays for 15 seconds, longer than the 10 seconds waitFor
        // may take, so it is still there for the picture.
        QObject::connect(&callbook, &CSearchCallBookData::signalLookupFailed, &window,
                         [&window](const QString &stText) { window.statusBar()->showMessage(stText, 15000); });
        server.addAnswer(kovatest::TestHttpsServer::misbehaving(QStringLiteral("silent")));
        callbook.OnCallChanged(pLogBar, QStringLiteral("DL1ABC"));
        window.show();
        waitFor([&]() { return !window.statusBar()->currentMessage().isEmpty(); });
        prompt.m_stName = QStringLiteral("callbook-lookup-failed");
        prompt.grab(&window);
    }

    // The next session: the passphrase of the sealed file.
    prompt.m_stName = QStringLiteral("passphrase-enter");
    {
        SecretStore::Options options;
        options.bUseKeyring = false;
        // A new store object with the default folder stands for a restarted program. The prompt
        // still holds "station passphrase" from the first step, the same answer the file was
        // sealed with.
        SecretStore nextSession(options);
        QString stSecret;
        nextSession.read(SQslSettings::entryName(SQslSettings::eQslSection(), QStringLiteral("pwdEQSL")), stSecret);
    }
    // A damaged file: told, and asked before it is replaced.
    {
        // The JSON breaks off inside a key, so it cannot be parsed.
        SecretStore damaged(storeWithFiles(stHome + QStringLiteral("/damaged-secrets"),
                                           {{QStringLiteral("secrets.json"), "{\"format\": 2, \"kdf\": {\"algo"}}));
        prompt.m_stName = QStringLiteral("secrets-damaged-told");
        QString stSecret;
        damaged.read(QStringLiteral("QSLSettingsDlg/pwdEQSL"), stSecret);
        // Renamed between the two calls because reading and writing each raise a message of their
        // own. The prompt answers the question with No, so the replacement is declined.
        prompt.m_stName = QStringLiteral("secrets-damaged-replace");
        damaged.write(QStringLiteral("QSLSettingsDlg/pwdEQSL"), QStringLiteral("demo-password"));
    }
    // An older store with its key file beside it: sealed anew.
    {
        SecretStore older(storeWithFiles(stHome + QStringLiteral("/older-secrets"),
                                         {{QStringLiteral("secret.key"), QByteArray(32, 'k')},
                                          {QStringLiteral("secrets.json"), "{\"QSLSettingsDlg/pwdEQSL\": \"AAAA\"}"}}));
        prompt.m_stName = QStringLiteral("passphrase-older-store");
        // The dialog is still pictured, but the store gets an empty passphrase back.
        prompt.m_stPassphrase.clear();
        QString stSecret;
        older.read(QStringLiteral("QSLSettingsDlg/pwdEQSL"), stSecret);
    }
    // Done while the prompt still exists, so that no pointer to a destroyed object stays behind.
    UserPrompt::setInstance(nullptr);
    return 0;
}
