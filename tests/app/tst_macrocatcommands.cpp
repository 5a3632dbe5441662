// A macro's raw CAT commands end to end: the main window runs the command
// tags, its CAT bar hands them to the FlexRadio driver library loaded as
// the host loads it, and the bytes arrive on a fake radio's
// pseudo-terminal.

#include "../catdrivers/catlibraryloader.h"
#include "../catdrivers/fakeradio.h"
#include "app/mainwindow.h"
#include "cathost/cattitlebar.h"
#include "config/settings.h"
#include "platform/installregistry.h"
#include "platform/scriptedprompt.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TstMacroCatCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void commandsReachTheRadio();

private:
    QTemporaryDir m_dirData;
    CatLibraryLoader m_loader;
    FakeRadio m_radio;
    CatMessageWatch m_watch;
};

void TstMacroCatCommands::initTestCase()
{
    QVERIFY(m_dirData.isValid());
    QVERIFY(m_radio.isValid());
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_dirData.path());
    setSettingsFile(m_dirData.filePath(QCoreApplication::applicationName() + QStringLiteral(".ini")));

    // Port 41 is the fake radio, a radio of the Kenwood-style command set
    // (its own polls never begin with "ZZ").
    QSettings ini(m_dirData.filePath(QCoreApplication::applicationName() + QStringLiteral(".ini")),
                  QSettings::IniFormat);
    ini.setValue(QStringLiteral("CatSerialPorts/COM41"), m_radio.slaveName());
    ini.sync();
    const QJsonArray settings {QJsonObject {{QStringLiteral("Flex"), QJsonObject {{QStringLiteral("imodelID"), 0},
                                                                                  {QStringLiteral("iComPort"), 41},
                                                                                  {QStringLiteral("iBaudRate"), 3}}}}};
    QFile file(m_dirData.filePath(QStringLiteral("RigFlexRadio.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject {{QStringLiteral("Settings"), settings}}).toJson());
    file.close();

    m_watch.start();
    // A main window without a logbook or a sound server says so.
    m_watch.recorder().allow(QStringLiteral("QSqlQuery::exec: database not open"));
    m_watch.recorder().allow(QStringLiteral("pa_context_connect() failed"));
    QVERIFY2(m_loader.load(QStringLiteral("RigFlexRadio.so")), qPrintable(m_loader.errorString()));
}

void TstMacroCatCommands::cleanupTestCase()
{
    m_watch.stop();
    m_loader.unload();
}

void TstMacroCatCommands::commandsReachTheRadio()
{
    ScriptedUserPrompt prompt;
    {
        MainWindow window;
        Settings settings;
        window.createCatDock(&settings, QStringLiteral("Flex"));
        CCatTitleBar *pBar = window.catTitleBar(QStringLiteral("Flex"));
        QVERIFY(pBar);
        bool bOpen = false;
        const quint32 uId = m_loader.connectCat(QStringLiteral("Flex"), pBar, &bOpen);
        QVERIFY(uId != 0);
        QVERIFY(bOpen);
        QCOMPARE(m_watch.connectWarnings(), QStringList());
        // The driver polls; the radio answers.
        QVERIFY(m_radio.waitFor("FA;"));
        m_radio.reply("FA00014074000;FB00007074000;MD2;FT0;");

        m_radio.m_baReceived.clear();
        window.runSingleMacro(QStringLiteral("<CATCMD:ZZFA00007074000;>"));
        QVERIFY2(m_radio.waitFor("ZZFA00007074000;"), m_radio.m_baReceived.constData());
        m_radio.m_baReceived.clear();
        window.runSingleMacro(QStringLiteral("<CATCMDHEX:5A5A46413B>"));
        QVERIFY2(m_radio.waitFor("ZZFA;"), m_radio.m_baReceived.constData());

        // Through the transmit pipeline's cut: a macro text with the tag.
        const QList<SMacroPart> parts = window.prepareMacroText(QStringLiteral("<CATCMD:ZZFB00003573000;>"));
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts.at(0).kind, int(SMacroPart::Command));
        m_radio.m_baReceived.clear();
        window.runSingleMacro(parts.at(0).text);
        QVERIFY2(m_radio.waitFor("ZZFB00003573000;"), m_radio.m_baReceived.constData());

        m_loader.exports().pfnDisconnect(uId);
    }
    m_watch.recorder().check();
}

QTEST_MAIN(TstMacroCatCommands)
#include "tst_macrocatcommands.moc"
