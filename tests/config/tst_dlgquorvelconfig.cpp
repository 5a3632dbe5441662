// The configuration dialog offscreen: its pages and start page, the
// personal data typed and saved (the two signals), Cancel, and its
// geometry in the ini file.

#include "config/configurationpage.h"
#include "config/dlgquorvelconfig.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "tests/common/messagerecorder.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

class TstDlgQuorvelConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pagesAndStartPage_data();
    void pagesAndStartPage();
    void saveAnnouncesThePersonalData();
    void cancelKeepsEverything();
    void saveTakesTheSettingsPage();
    void geometryIsKept();

private:
    static QLineEdit *edit(CDlgQuorvelConfig &dlg, const char *pszName)
    {
        return dlg.findChild<QLineEdit *>(QLatin1String(pszName));
    }
    static QPushButton *button(CDlgQuorvelConfig &dlg, QDialogButtonBox::StandardButton which)
    {
        auto *pBox = dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        return pBox ? pBox->button(which) : nullptr;
    }
    QTemporaryDir m_dir;
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TstDlgQuorvelConfig::initTestCase()
{
    QVERIFY(m_dir.isValid());
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    // The QSL page reads its logins from the logbook's settings table.
    QVERIFY(CDBQuorvel::instance()->openFile(m_dir.filePath(QStringLiteral("quorvel.db3"))));
}

void TstDlgQuorvelConfig::init()
{
    m_pRecorder = new kovatest::MessageRecorder;
    Settings settings;
    settings.remove(QStringLiteral("Personal data"));
    settings.setValue(QStringLiteral("Personal data/call"), QStringLiteral("DL1OLD"));
}

void TstDlgQuorvelConfig::cleanup()
{
    m_pRecorder->check();
    delete m_pRecorder;
    m_pRecorder = nullptr;
}

void TstDlgQuorvelConfig::pagesAndStartPage_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("page");
    QTest::newRow("first page") << 0 << 0;
    QTest::newRow("personal data") << 1 << 1;
    QTest::newRow("anything else") << 7 << 0;
}

void TstDlgQuorvelConfig::pagesAndStartPage()
{
    QFETCH(int, start);
    QFETCH(int, page);
    CDlgQuorvelConfig dlg(nullptr, start);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.objectName(), QStringLiteral("dlgQuorvelConfig"));
    QCOMPARE(dlg.pageNames(), (QStringList {"About", "Personal data", "Sound devices", "QSL settings", "Scheduler",
                                            "Plugin settings", "Settings", "Band map"}));
    QCOMPARE(dlg.currentPage(), page);
    auto *pList = dlg.findChild<QListWidget *>(QStringLiteral("listPages"));
    auto *pStack = dlg.findChild<QStackedWidget *>(QStringLiteral("stackPages"));
    QVERIFY(pList && pStack);
    QCOMPARE(pList->currentRow(), page);
    // The About page is the dialog's own first page; the list switches pages.
    QVERIFY(pStack->widget(0)->inherits("CAboutDlg"));
    QVERIFY(pStack->widget(1)->inherits("PersonalDataDlg"));
    QVERIFY(pStack->widget(2)->inherits("CDlgSoundDevice"));
    QVERIFY(pStack->widget(3)->inherits("CQSLSettingsDlg"));
    QVERIFY(pStack->widget(4)->inherits("CSchedulerLst"));
    QCOMPARE(pStack->findChildren<QWidget *>(QStringLiteral("CConfigurationPage")).size(), 1);
    QVERIFY(pStack->findChild<QWidget *>(QStringLiteral("CConfigurationPage"))->inherits("CConfigurationPage"));
    QCOMPARE(pStack->widget(0)->parentWidget(), pStack); // re-parented by the stack
    const QRect rect = pList->visualItemRect(pList->item(2));
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCOMPARE(dlg.currentPage(), 2);
    QVERIFY(pStack->widget(2)->isVisible());
    QVERIFY(button(dlg, QDialogButtonBox::Save) && button(dlg, QDialogButtonBox::Cancel));
}

void TstDlgQuorvelConfig::saveAnnouncesThePersonalData()
{
    CDlgQuorvelConfig dlg(nullptr, 1);
    SGeneralSettings settings;
    settings.m_iPortUDPServer = 4321;
    dlg.setGeneralSettings(settings);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QStringList personal; // the calls announced
    connect(&dlg, &CDlgQuorvelConfig::signalPersonalData, this,
            [&personal](const PersonalData &data) { personal << data.call; });
    QSignalSpy sound(&dlg, &CDlgQuorvelConfig::signalSoundCardConfiguration);
    QLineEdit *pCall = edit(dlg, "lineEditCall");
    QVERIFY(pCall);
    QCOMPARE(pCall->text(), QStringLiteral("DL1OLD"));
    pCall->clear();
    QTest::keyClicks(pCall, QStringLiteral("dl2new"));
    QTest::mouseClick(button(dlg, QDialogButtonBox::Save), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(personal, QStringList {"DL2NEW"});
    QCOMPARE(sound.size(), 1);
    QCOMPARE(dlg.generalSettings().m_iPortUDPServer, 4321);
    // The page saved the record.
    QCOMPARE(Settings().value(QStringLiteral("Personal data/call")).toString(), QStringLiteral("DL2NEW"));
}

void TstDlgQuorvelConfig::cancelKeepsEverything()
{
    {
        CDlgQuorvelConfig dlg(nullptr, 1);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        int iAnnounced = 0;
        connect(&dlg, &CDlgQuorvelConfig::signalPersonalData, this, [&iAnnounced] { ++iAnnounced; });
        QLineEdit *pCall = edit(dlg, "lineEditCall");
        pCall->clear();
        QTest::keyClicks(pCall, QStringLiteral("DL9XX"));
        QTest::mouseClick(button(dlg, QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(iAnnounced, 0);
    }
    QCOMPARE(Settings().value(QStringLiteral("Personal data/call")).toString(), QStringLiteral("DL1OLD"));
}

void TstDlgQuorvelConfig::saveTakesTheSettingsPage()
{
    CDlgQuorvelConfig dlg(nullptr, 0);
    SGeneralSettings settings;
    settings.m_iPortUDPServer = 5000;
    dlg.setGeneralSettings(settings);
    CConfigurationPage *pPage = dlg.configurationPage();
    QVERIFY(pPage);
    auto *pPort = pPage->findChild<QSpinBox *>(QStringLiteral("spinUdpPort"));
    QVERIFY(pPort);
    QCOMPARE(pPort->value(), 5000);
    pPort->setValue(6000);
    QCOMPARE(dlg.generalSettings().m_iPortUDPServer, 5000);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(button(dlg, QDialogButtonBox::Save), Qt::LeftButton);
    QCOMPARE(dlg.generalSettings().m_iPortUDPServer, 6000);
    QCOMPARE(Settings().value(SGeneralSettings::groupName() + QStringLiteral("/m_iPortUDPServer")).toInt(), 6000);
}

void TstDlgQuorvelConfig::geometryIsKept()
{
    {
        CDlgQuorvelConfig dlg(nullptr, 0);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.resize(700, 500);
    }
    QVERIFY(!Settings().value(QStringLiteral("QuorvelConfig/geometry")).toByteArray().isEmpty());
    CDlgQuorvelConfig again(nullptr, 0);
    QCOMPARE(again.size(), QSize(700, 500));
}

QTEST_MAIN(TstDlgQuorvelConfig)
#include "tst_dlgquorvelconfig.moc"
