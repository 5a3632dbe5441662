// Every driver library's settings dialog as the CAT host reaches it: the
// library loaded with QLibrary, one CAT connected on a socat
// pseudo-terminal, then CatSetup. The modal dialog is answered from a timer
// the way an operator would: read, choose a model and a port, OK or Cancel.
// OK writes the CAT's element of the driver's settings file and sends the
// CW settings to the host again; Cancel leaves the file byte for byte.

#include "platform/installregistry.h"

#include "catlibraryloader.h"
#include "dialogtools.h"
#include "fakecathost.h"
#include "hamlibtools.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What the operator saw in the dialog.
struct SSeen
{
    // The lists and style sheets are copied out while the dialog is open, so the test can compare
    // them after the dialog is gone.
    QString stTitle;
    QString stClass;
    QStringList listPorts;
    QStringList listPortTexts;
    QStringList listModels;
    QString stPictureBefore;
    QString stPictureAfter;
};

using catdialog::items;
using catdialog::pictureStyle;
using catdialog::shownDialog;

// Answers the next dialog that shows: chooses the model and the CAT port,
// then presses OK (or Cancel). Gives up after 10 s, so a missing dialog
// fails the test instead of blocking it.
class DialogAnswer : public QObject
{
public:
    // Create this before the call that opens the dialog. That call blocks until the dialog closes,
    // and the timer is served by the dialog's own event loop in the meantime.
    DialogAnswer(const QString &stModel, const QString &stPort, bool bOk)
        : m_stModel(stModel), m_stPort(stPort), m_bOk(bOk)
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &DialogAnswer::poll);
        m_timer.start();
        m_elapsed.start();
    }
    bool answered() const { return m_bAnswered; }
    const SSeen &seen() const { return m_seen; }

private:
    void poll()
    {
        QDialog *pDialog = shownDialog();
        if (!pDialog) {
            // Giving up just stops the polling. m_bAnswered stays false, which is what the test
            // checks once the setup call has returned.
            if (m_elapsed.elapsed() > 10000)
                m_timer.stop();
            return;
        }
        // Stopped before anything is clicked, so that a further timeout can't answer the same
        // dialog twice.
        m_timer.stop();
        m_seen.stTitle = pDialog->windowTitle();
        m_seen.stClass = QString::fromLatin1(pDialog->metaObject()->className());
        // findChild() compares object names exactly, so these strings have to match the spelling
        // used in the dialogs.
        auto *pPort = pDialog->findChild<QComboBox *>("comboPortNr");
        auto *pModel = pDialog->findChild<QComboBox *>("comboBoxModel");
        auto *pPicture = pDialog->findChild<QLabel *>("labelIamge");
        auto *pButtons = pDialog->findChild<QDialogButtonBox *>("buttonBox");
        if (!pPort || !pModel || !pPicture || !pButtons) {
            // Closing the dialog lets the blocked setup call return. As m_bAnswered is still
            // false, the test then fails instead of hanging.
            pDialog->reject();
            return;
        }
        // By number: each item shows "COMn" with the device behind it.
        for (int i = 0; i < pPort->count(); ++i) {
            m_seen.listPorts << QStringLiteral("COM%1").arg(pPort->itemData(i).toInt());
            m_seen.listPortTexts << pPort->itemText(i);
        }
        m_seen.listModels = items(pModel);
        m_seen.stPictureBefore = pPicture->styleSheet();
        pModel->setCurrentIndex(pModel->findText(m_stModel));
        // The port is found by the number stored with the item, not by its text: "COM42" without
        // its first three characters gives 42. A port or model that isn't listed gives index -1,
        // which clears the selection.
        pPort->setCurrentIndex(pPort->findData(m_stPort.mid(3).toInt()));
        // Read straight after the model change, without returning to the event loop, so the dialog
        // has to switch the picture within the change itself.
        m_seen.stPictureAfter = pPicture->styleSheet();
        // Set before the click, as the click ends the dialog and with it the call the test is
        // waiting in.
        m_bAnswered = true;
        QTest::mouseClick(pButtons->button(m_bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
    }

    QString m_stModel;
    QString m_stPort;
    bool m_bOk;
    bool m_bAnswered = false;
    SSeen m_seen;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
};

} // namespace

// The pseudo-terminals and the port mapping are set up once for the whole run, while each driver
// row writes its own settings file, loads its library, connects, answers the dialog and unloads
// again.
class TestCatSetupDialogs : public QObject
{
    Q_OBJECT

private:
    // Declared before the pty pairs and so destroyed after them: the folder they were given still
    // exists while they shut down.
    QTemporaryDir m_dirData;
    std::unique_ptr<hamlib::PtyPair> m_pPty41;
    std::unique_ptr<hamlib::PtyPair> m_pPty42;
    CatMessageWatch m_watch;

    QString settingsFile(const QString &stLibrary) const
    {
        // "RigIcom.so" becomes "RigIcom.json" in the data folder. The copy is needed because
        // replace() changes the string it is called on.
        return m_dirData.filePath(QString(stLibrary).replace(".so", ".json"));
    }
    // The driver's settings file with this CAT and one other; the other's
    // element must come through every save untouched.
    void writeSettings(const QString &stLibrary)
    {
        // The starting values are chosen to show what OK changes. Port 41 must become 42 and model
        // -1 the chosen id, while baud rate 3 and pitch 650 are left alone by the answer and must
        // come back unchanged.
        const QJsonArray settings {
            QJsonObject {
                {"Other CAT", QJsonObject {{"imodelID", 1}, {"iComPort", 7}, {"CatCommands", QJsonArray {"FA;"}}}}},
            QJsonObject {
                {"Radio", QJsonObject {{"imodelID", -1}, {"iComPort", 41}, {"iBaudRate", 3}, {"iCWPitch", 650}}}},
        };
        QFile file(settingsFile(stLibrary));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonObject {{"Settings", settings}}).toJson());
    }
    QByteArray readFile(const QString &stPath) const
    {
        QFile file(stPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QJsonObject element(const QString &stLibrary, const QString &stCat) const
    {
        const QJsonArray settings =
            QJsonDocument::fromJson(readFile(settingsFile(stLibrary))).object().value("Settings").toArray();
        // Returns the first entry that has the name. If the file or the entry is missing, the
        // result is an empty object whose numbers read as 0, which matches none of the model ids
        // or ports expected in setup().
        for (const QJsonValue &v : settings) {
            if (v.toObject().contains(stCat))
                return v.toObject().value(stCat).toObject();
        }
        return QJsonObject();
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole test class, so none of the functions below runs
        // without its ports.
        if (!peer::available("socat"))
            QSKIP("socat is not installed (scripts/install-deps)");
        QVERIFY(m_dirData.isValid());
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_dirData.path());
        m_pPty41 = std::make_unique<hamlib::PtyPair>(m_dirData.path(), "com41");
        m_pPty42 = std::make_unique<hamlib::PtyPair>(m_dirData.path(), "com42");
        QVERIFY(m_pPty41->isValid() && m_pPty42->isValid());
        QSettings ini(m_dirData.filePath(QCoreApplication::applicationName() + ".ini"), QSettings::IniFormat);
        ini.setValue("CatSerialPorts/COM41", m_pPty41->rigEnd());
        ini.setValue("CatSerialPorts/COM42", m_pPty42->rigEnd());
        // Writes the mapping to disk at once, so that it is there before the first driver library
        // is loaded.
        ini.sync();
        m_watch.start();
    }
    void cleanupTestCase()
    {
        m_watch.stop();
        // The pairs are closed here in reverse order, after the message watch has stopped, and not
        // left to the destructor.
        m_pPty42.reset();
        m_pPty41.reset();
    }
    // Qt Test calls this after each test function and data row, so an unexpected message is
    // reported against the row that caused it.
    void cleanup() { QVERIFY(m_watch.recorder().check()); }

    void setup_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("dialogClass");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("firstPicture");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("modelPicture");
        // The model column is the text picked from the list; this is the id the settings file must
        // hold for it after OK.
        QTest::addColumn<int>("modelId");
        QTest::newRow("FlexRadio") << "RigFlexRadio.so"
                                   << "CDlgRigFlexRadio"
                                   << "FlexRadio CAT settings - "
                                   << "flex_logo_dlg.png"
                                   << "3000 series"
                                   << "flex_3000_dlg.png" << 2;
        QTest::newRow("Kenwood") << "RigKenwood.so"
                                 << "CDlgRigKenwood"
                                 << "Kenwood CAT settings - "
                                 << "all_kenwood.png"
                                 << "TS-480"
                                 << "ts_480_dlg.png" << 3;
        QTest::newRow("Elecraft") << "RigElecraft.so"
                                  << "CDlgRigElecraft"
                                  << "Elecraft CAT settings - "
                                  << "k2_dlg.png"
                                  << "K3"
                                  << "k3_dlg.png" << 3;
        QTest::newRow("Icom") << "RigIcom.so"
                              << "CDlgRigIcom"
                              << "Icom CAT settings - "
                              << "icom_dlg.png"
                              << "IC-7300"
                              << "7300_dlg.png" << 63;
        QTest::newRow("Yaesu") << "RigYaesu.so"
                               << "CDlgRigYaesu"
                               << "Yaesu CAT settings - "
                               << "ft_990_dlg.png"
                               << "FT-817"
                               << "ft_817_dlg.png" << 8;
        // Here and in the JRC row the picture is the same before and after the choice, so it is
        // the stored id that shows the model was taken.
        QTest::newRow("TenTec") << "RigTenTec.so"
                                << "CDlgRigTenTec"
                                << "TenTec CAT settings - "
                                << "all_tentec.png"
                                << "Orion 565"
                                << "all_tentec.png" << 4;
        QTest::newRow("JRC") << "RigJrc.so"
                             << "CDlgRigJrc"
                             << "JRC CAT settings - "
                             << "all_jrc.png"
                             << "JST-135"
                             << "all_jrc.png" << 1;
    }
    // OK: the model and COM42 go into the CAT's element, the rest of the
    // file as it was; the host gets the CW settings once more.
    void setup()
    {
        QFETCH(QString, library);
        QFETCH(QString, dialogClass);
        QFETCH(QString, title);
        QFETCH(QString, firstPicture);
        QFETCH(QString, model);
        QFETCH(QString, modelPicture);
        QFETCH(int, modelId);
        // The file has to be in place before connectCat(), which comes with a CAT name that must
        // match the "Radio" element written here.
        writeSettings(library);
        CatLibraryLoader loader;
        QVERIFY2(loader.load(library), qPrintable(loader.errorString()));
        const QStringList models = loader.modelNames();
        FakeCatHost host;
        const quint32 uId = loader.connectCat("Radio", &host);
        QVERIFY(uId != 0);
        QCOMPARE(m_watch.connectWarnings(), QStringList());
        const QJsonObject otherBefore = element(library, "Other CAT");

        DialogAnswer answer(model, "COM42", true);
        // Connecting already sends events to the host. Their count is taken now, so that the
        // comparison at the end looks at those from the setup call alone.
        const int iEventsBefore = host.m_listEvents.size();
        loader.exports().pfnSetup(uId);
        QVERIFY(answer.answered());
        const SSeen &seen = answer.seen();
        QCOMPARE(seen.stClass, dialogClass);
        QCOMPARE(seen.stTitle, title);
        // Only these two ports are required, so other serial ports of the machine may be listed as
        // well.
        QVERIFY2(seen.listPorts.contains("COM41") && seen.listPorts.contains("COM42"),
                 qPrintable(seen.listPorts.join(',')));
        // Exactly one entry may match: the port number, a dash and a device path ending in
        // "com42-rig". This ties the number shown to the pseudo-terminal mapped in initTestCase().
        QVERIFY2(seen.listPortTexts.filter(QRegularExpression("^COM42 \u2014 /.*com42-rig$")).size() == 1,
                 qPrintable(seen.listPortTexts.join(',')));
        // The models sorted; the stored model's picture (the id the driver
        // made of -1, or the first name) shows until another is chosen.
        QCOMPARE(seen.listModels, models);
        QCOMPARE(seen.stPictureBefore, pictureStyle(firstPicture));
        QCOMPARE(seen.stPictureAfter, pictureStyle(modelPicture));

        const QJsonObject stored = element(library, "Radio");
        QCOMPARE(stored.value("imodelID").toInt(), modelId);
        QCOMPARE(stored.value("iComPort").toInt(), 42);
        QCOMPARE(stored.value("iBaudRate").toInt(), 3);
        QCOMPARE(stored.value("iCWPitch").toInt(), 650);
        QCOMPARE(element(library, "Other CAT"), otherBefore);
        // Exactly one event is expected, and its last number is the iCWPitch of 650 from
        // writeSettings().
        QCOMPARE(host.m_listEvents.mid(iEventsBefore), QStringList {"cw 0 0 0 650"});

        // Disconnect comes before unload, because pfnDisconnect points into the library's own
        // code.
        loader.exports().pfnDisconnect(uId);
        loader.unload();
    }

    // Cancel: the file byte for byte, nothing sent to the host.
    void cancel()
    {
        writeSettings("RigFlexRadio.so");
        const QByteArray baBefore = readFile(settingsFile("RigFlexRadio.so"));
        CatLibraryLoader loader;
        QVERIFY2(loader.load("RigFlexRadio.so"), qPrintable(loader.errorString()));
        FakeCatHost host;
        const quint32 uId = loader.connectCat("Radio", &host);
        QVERIFY(uId != 0);
        // A second copy taken after connecting separates two causes: comparing it with the final
        // file covers the dialog, and comparing it with the first copy covers the connection.
        const QByteArray baConnected = readFile(settingsFile("RigFlexRadio.so"));
        // Another model and port are chosen before Cancel is pressed, so there are real changes
        // for the dialog to discard.
        DialogAnswer answer("3000 series", "COM42", false);
        const int iEventsBefore = host.m_listEvents.size();
        loader.exports().pfnSetup(uId);
        QVERIFY(answer.answered());
        QCOMPARE(readFile(settingsFile("RigFlexRadio.so")), baConnected);
        QCOMPARE(baConnected, baBefore);
        QCOMPARE(host.m_listEvents.mid(iEventsBefore), QStringList());
        loader.exports().pfnDisconnect(uId);
        loader.unload();
    }
};

// The dialogs are widgets, so this test needs a full QApplication.
QTEST_MAIN(TestCatSetupDialogs)
#include "tst_catsetupdialogs.moc"
