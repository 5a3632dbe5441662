// The general settings page offscreen: what each control shows of the
// record, what Save stores (the record and the ini group), the hidden data
// group, and the buttons that ask the main window or the desktop.

#include "config/configurationpage.h"
#include "config/settings.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <limits>

// Drives the settings page as an operator would: a test fills a record, builds the page from it,
// checks or changes the controls, and calls saveSettings(). It then compares two results, the
// record returned by generalSettings() and the value in the ini group. The tests share one
// temporary ini file, and init() empties the group before each run, so no stored value leaks from
// one data row into the next. Openers and signal spies stand in for the desktop and the main
// window.
class TstConfigurationPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void defaultCursorStoresTheFirstPicture();
    void cursorHotSpot_data();
    void cursorHotSpot();
    void optimalFrequencyIsCut();
    void keepLogs_data();
    void keepLogs();
    void wheelSteps_data();
    void wheelSteps();
    void portStaysInRange();
    void qsoDeltaTime_data();
    void qsoDeltaTime();
    void givenRecordWinsAndUnsavedControlsStayOut();
    void checkBoxesAndTextsReachTheRecord();
    void dataGroupIsNeverShown();
    void browseOpensTheRxLogFolder();
    void buttonsAskTheMainWindow();

private:
    // Finds a control by object name at any depth below the page. The names are therefore part of
    // what these tests depend on: renaming a control yields null here, and the warning tells which
    // name was looked for.
    template <class T> static T *child(CConfigurationPage &page, const char *pszName)
    {
        T *pWidget = page.findChild<T *>(QLatin1String(pszName));
        if (!pWidget)
            qWarning() << "no child" << pszName;
        return pWidget;
    }
    // Check boxes are found by their visible text instead of an object name, so a changed label
    // must be changed in the tests too. The comparison is exact, and the first match wins.
    static QCheckBox *checkBox(CConfigurationPage &page, const QString &stText)
    {
        for (QCheckBox *pBox : page.findChildren<QCheckBox *>())
            if (pBox->text() == stText)
                return pBox;
        qWarning() << "no check box" << stText;
        return nullptr;
    }
    // Reads the value through a fresh Settings object, independent of the page's record, under the
    // group name joined to the key, as in group/m_bEchoTX. A missing key gives an invalid
    // QVariant, which converts to 0, false or an empty string.
    static QVariant stored(const char *pszKey)
    {
        return Settings().value(SGeneralSettings::groupName() + QLatin1Char('/') + QLatin1String(pszKey));
    }
    // Holds the ini file for the whole run; the directory is removed with the test object.
    QTemporaryDir m_dir;
};

// The settings file must be redirected before the first Settings or record is created, otherwise
// the tests would work on the operator's own file.
void TstConfigurationPage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
}

// Qt Test calls this before each data row as well, so a record built at the start of a row begins
// with its defaults.
void TstConfigurationPage::init()
{
    Settings().remove(SGeneralSettings::groupName());
}

// A fresh record holds the default cursor name. The page shows its first entry for it, and Save
// replaces the name with the picture path of that entry.
void TstConfigurationPage::defaultCursorStoresTheFirstPicture()
{
    SGeneralSettings settings;
    QCOMPARE(settings.m_stCurWaterfallName, SGeneralSettings::defaultCursorName());
    CConfigurationPage page(settings);
    auto *pCursor = child<QComboBox>(page, "comboCursor");
    QVERIFY(pCursor);
    QCOMPARE(pCursor->count(), 3);
    QCOMPARE(pCursor->currentIndex(), 0);
    // The entries are pictures without text; the path that gets saved is kept as item data.
    QVERIFY(pCursor->itemText(0).isEmpty());
    QVERIFY(!pCursor->itemIcon(0).isNull());
    page.saveSettings();
    QCOMPARE(page.generalSettings().m_stCurWaterfallName, QStringLiteral(":/res/cursors/aero_arrow.png"));
    QCOMPARE(stored("m_stCurWaterfallName").toString(), QStringLiteral(":/res/cursors/aero_arrow.png"));
}

// The hot spot depends on the picture chosen: one picture is centred, the other two point with
// their top left corner.
void TstConfigurationPage::cursorHotSpot_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QPoint>("hotSpot");
    QTest::newRow("cross hair: the middle") << ":/res/cursors/aero_arrow.png" << QPoint(16, 16);
    QTest::newRow("arrow: the corner") << ":/res/cursors/fq1.png" << QPoint(0, 0);
    QTest::newRow("marker: the corner") << ":/res/cursors/cur00001.png" << QPoint(0, 0);
}

// Save must build the cursor itself and not just store its name. With a picture of 32 by 32 pixels
// the middle is (16, 16), which is why the size is checked along with the hot spot.
void TstConfigurationPage::cursorHotSpot()
{
    QFETCH(QString, picture);
    QFETCH(QPoint, hotSpot);
    SGeneralSettings settings;
    settings.m_stCurWaterfallName = picture;
    CConfigurationPage page(settings);
    QCOMPARE(child<QComboBox>(page, "comboCursor")->currentData().toString(), picture);
    page.saveSettings();
    const SGeneralSettings saved = page.generalSettings();
    QCOMPARE(saved.m_stCurWaterfallName, picture);
    QCOMPARE(saved.m_cursorWaterfall.hotSpot(), hotSpot);
    QCOMPARE(saved.m_cursorWaterfall.pixmap().size(), QSize(32, 32));
}

// The record holds a double but the spin box whole numbers: 1000.7 is shown as 1000, not rounded
// to 1001, and Save then writes 1000.0 back, so the fraction is lost for good.
void TstConfigurationPage::optimalFrequencyIsCut()
{
    SGeneralSettings settings;
    settings.m_dShiftTxOptimalAudioFq = 1000.7;
    CConfigurationPage page(settings);
    auto *pSpin = child<QSpinBox>(page, "spinOptimalTxFq");
    QVERIFY(pSpin);
    QCOMPARE(pSpin->value(), 1000);
    QCOMPARE(pSpin->maximum(), 22050);
    page.saveSettings();
    QCOMPARE(page.generalSettings().m_dShiftTxOptimalAudioFq, 1000.0);
    QCOMPARE(stored("m_dShiftTxOptimalAudioFq").toDouble(), 1000.0);
}

// Columns run from the stored index, through the index picked and the one shown, to the index and
// the age in days expected after Save.
void TstConfigurationPage::keepLogs_data()
{
    QTest::addColumn<int>("storedChoice");
    QTest::addColumn<int>("chosen"); // -1: left as shown
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("days");
    // "ever" is expressed as the largest 32-bit number of days, so code comparing ages needs no
    // special case for it.
    const int iEver = std::numeric_limits<qint32>::max();
    QTest::newRow("ever") << 3 << 8 << 3 << 8 << iEver;
    QTest::newRow("3 months") << 3 << 5 << 3 << 5 << 93;
    QTest::newRow("1 week") << 3 << 0 << 3 << 0 << 7;
    QTest::newRow("1 year") << 3 << 7 << 3 << 7 << 365;
    QTest::newRow("stored 6 months kept") << 6 << -1 << 6 << 6 << 183;
    // The list has indexes 0 to 8, so 12 selects nothing and is shown as -1. Save turns the
    // missing selection into 8, the choice that keeps logs longest.
    QTest::newRow("stored choice out of range") << 12 << -1 << -1 << 8 << iEver;
}

// Index and age are saved together and must agree, for example index 6 with 183 days. Both are
// checked in the record and in the ini group.
void TstConfigurationPage::keepLogs()
{
    QFETCH(int, storedChoice);
    QFETCH(int, chosen);
    QFETCH(int, shown);
    QFETCH(int, choice);
    QFETCH(int, days);
    SGeneralSettings settings;
    settings.m_iRxViewLogKeepMode = storedChoice;
    CConfigurationPage page(settings);
    auto *pList = child<QComboBox>(page, "comboKeepLogs");
    QVERIFY(pList);
    QCOMPARE(pList->count(), 9);
    QCOMPARE(pList->itemText(8), QStringLiteral("ever"));
    QCOMPARE(pList->currentIndex(), shown);
    // Rows with -1 skip this, so that Save is tested on the selection the page made by itself.
    if (chosen >= 0)
        pList->setCurrentIndex(chosen);
    page.saveSettings();
    QCOMPARE(page.generalSettings().m_iRxViewLogKeepMode, choice);
    QCOMPARE(page.generalSettings().m_iRxViewLogMaxAge_days, days);
    QCOMPARE(stored("m_iRxViewLogKeepMode").toInt(), choice);
    QCOMPARE(stored("m_iRxViewLogMaxAge_days").toInt(), days);
}

// The steps are doubles in the record but list entries on the page. A value that matches no entry
// falls back to 10, as 15 and 2.5 do, while 150 falls back to 100 in the Ctrl list.
void TstConfigurationPage::wheelSteps_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("ctrlStep");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("ctrlShown");
    QTest::newRow("15 is no item") << 15.0 << 150.0 << "10"
                                   << "100";
    QTest::newRow("2 and 1000") << 2.0 << 1000.0 << "2"
                                << "1000";
    QTest::newRow("2.5 is no item") << 2.5 << 20.0 << "10"
                                    << "20";
}

// The lists cannot be edited, so a stored step without an entry cannot survive: Save writes the
// entry shown, and 2.5 comes back as 10.
void TstConfigurationPage::wheelSteps()
{
    QFETCH(double, step);
    QFETCH(double, ctrlStep);
    QFETCH(QString, shown);
    QFETCH(QString, ctrlShown);
    {
        // Through the ini file, as the operator's stored values arrive.
        SGeneralSettings settings;
        settings.m_dWaterfallMouseWhellStep = step;
        settings.m_dWaterfallMouseCtrlWhellStep = ctrlStep;
    }
    // The record in the block above has gone out of scope by now and written its values; this one
    // reads them back on construction.
    SGeneralSettings loaded;
    CConfigurationPage page(loaded);
    auto *pStep = child<QComboBox>(page, "comboWheelStep");
    auto *pCtrlStep = child<QComboBox>(page, "comboCtrlWheelStep");
    QVERIFY(pStep && pCtrlStep);
    QVERIFY(!pStep->isEditable());
    QCOMPARE(pStep->currentText(), shown);
    QCOMPARE(pCtrlStep->currentText(), ctrlShown);
    page.saveSettings();
    QCOMPARE(page.generalSettings().m_dWaterfallMouseWhellStep, shown.toDouble());
    QCOMPARE(page.generalSettings().m_dWaterfallMouseCtrlWhellStep, ctrlShown.toDouble());
}

// Values set from code are pulled to the nearest limit: 80 becomes 1024 and 70000 becomes 65535.
void TstConfigurationPage::portStaysInRange()
{
    SGeneralSettings settings;
    CConfigurationPage page(settings);
    auto *pPort = child<QSpinBox>(page, "spinUdpPort");
    QVERIFY(pPort);
    QCOMPARE(pPort->value(), 2333);
    pPort->setValue(80);
    QCOMPARE(pPort->value(), 1024);
    pPort->setValue(70000);
    QCOMPARE(pPort->value(), 65535);
    // Typing takes another path than setValue(): the spin box checks the text key by key, so the
    // upper limit is tested once more with five nines.
    pPort->clear();
    QTest::keyClicks(pPort, QStringLiteral("99999"));
    QVERIFY(pPort->value() <= 65535);
    page.saveSettings();
    QVERIFY(page.generalSettings().m_iPortUDPServer >= 1024 && page.generalSettings().m_iPortUDPServer <= 65535);
}

// Text that gives no number counts as 0 minutes, the same as an empty field.
void TstConfigurationPage::qsoDeltaTime_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<uint>("minutes");
    QTest::newRow("number") << "25" << 25u;
    QTest::newRow("no number") << "abc" << 0u;
    QTest::newRow("empty") << "" << 0u;
}

// The field is a plain line edit, so the conversion to an unsigned number is tested here. It
// starts with the default of 10, which must be cleared before typing or the keys would be added to
// it.
void TstConfigurationPage::qsoDeltaTime()
{
    QFETCH(QString, typed);
    QFETCH(uint, minutes);
    SGeneralSettings settings;
    CConfigurationPage page(settings);
    auto *pEdit = child<QLineEdit>(page, "editQsoDeltaTime");
    QVERIFY(pEdit);
    QCOMPARE(pEdit->text(), QStringLiteral("10"));
    pEdit->clear();
    QTest::keyClicks(pEdit, typed);
    page.saveSettings();
    QCOMPARE(page.generalSettings().m_iQsoDeltaTime, quint32(minutes));
    QCOMPARE(stored("m_iQsoDeltaTime").toUInt(), minutes);
}

// Three values tell the sources apart: 700 is in the ini file, 900 in the record handed over, and
// 1200 only in the control.
void TstConfigurationPage::givenRecordWinsAndUnsavedControlsStayOut()
{
    {
        SGeneralSettings inIni;
        inIni.m_iTextBlockAmount = 700;
    }
    SGeneralSettings given;
    given.m_iTextBlockAmount = 900;
    {
        // The block ends the page's life before the ini group is read, while the record handed
        // over still exists.
        CConfigurationPage page(given);
        auto *pBlocks = child<QSpinBox>(page, "spinTextBlocks");
        QVERIFY(pBlocks);
        QCOMPARE(pBlocks->value(), 900);
        QCOMPARE(pBlocks->singleStep(), 5);
        QCOMPARE(pBlocks->suffix(), QStringLiteral(" blocks"));
        pBlocks->setValue(1200);
        // Moving the control does not touch the record; without saveSettings() it still holds 900.
        QCOMPARE(page.generalSettings().m_iTextBlockAmount, 900u);
    }
    // Destroyed without Save: the group holds what the page was built from.
    QCOMPARE(stored("m_iTextBlockAmount").toUInt(), 900u);
}

// Controls are changed away from the values they were given where these are known: the echo goes
// from on to off and the location format from off to on, so a control that is not read at Save
// shows up.
void TstConfigurationPage::checkBoxesAndTextsReachTheRecord()
{
    SGeneralSettings settings;
    settings.m_bEchoTX = true;
    settings.m_bStringLocationFormat = false;
    CConfigurationPage page(settings);
    QVERIFY(checkBox(page, QStringLiteral("TX echo"))->isChecked());
    checkBox(page, QStringLiteral("TX echo"))->setChecked(false);
    checkBox(page, QStringLiteral("Show flags of countries"))->setChecked(true);
    checkBox(page, QStringLiteral("Enable ADIF QSO broadcast receiption"))->setChecked(true);
    checkBox(page, QStringLiteral("Shift CAT frequency on TX"))->setChecked(true);
    QCOMPARE(checkBox(page, QStringLiteral("Enable system global hotkey"))->toolTip(),
             QStringLiteral("Key <ESC> will activate and popup Kova4"));
    // The radio button is looked up by its text, the format it stands for. It starts unchecked
    // because the record's flag was set to false above.
    QRadioButton *pString = nullptr;
    for (QRadioButton *pButton : page.findChildren<QRadioButton *>())
        if (pButton->text() == QStringLiteral("XDDD MM.MMM"))
            pString = pButton;
    QVERIFY(pString && !pString->isChecked());
    pString->setChecked(true);
    // The host is stored as typed, without a check of its form, so even text that cannot be a host
    // name must come back unchanged.
    auto *pHost = child<QLineEdit>(page, "editUdpHost");
    pHost->setText(QStringLiteral("not a host!"));
    page.saveSettings();
    const SGeneralSettings saved = page.generalSettings();
    QVERIFY(!saved.m_bEchoTX);
    QVERIFY(saved.m_bShowFlags);
    QVERIFY(saved.m_bEnableUDPService);
    QVERIFY(saved.m_bShiftTxEnabled);
    QVERIFY(saved.m_bStringLocationFormat);
    QCOMPARE(saved.m_strHostUDPServer, QStringLiteral("not a host!"));
    QCOMPARE(stored("m_bEchoTX").toBool(), false);
    QCOMPARE(stored("m_strHostUDPServer").toString(), QStringLiteral("not a host!"));
}

void TstConfigurationPage::dataGroupIsNeverShown()
{
    SGeneralSettings settings;
    CConfigurationPage page(settings);
    // The page has to be on screen first: in a page not yet shown, isVisible() is false for every
    // child and the check below would prove nothing.
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *pGroup = child<QGroupBox>(page, "groupKovaData");
    QVERIFY(pGroup);
    QCOMPARE(pGroup->title(), QStringLiteral("Kova data"));
    QVERIFY(!pGroup->isVisible());
    auto *pBuilder = child<QPushButton>(page, "btnReportsBuilder");
    QVERIFY(!pBuilder->isEnabled());
    // isHidden() asks about the button's own state, unlike isVisible(), which is also false when
    // just the group around it is hidden.
    QVERIFY(pBuilder->isHidden());
    QVERIFY(pBuilder->maximumWidth() <= 128);
    // The report builder opens through the main window's opener, on the page.
    QWidget *pParent = nullptr;
    // The slot is called directly since its button is disabled. The opener receives the page,
    // which lets the opened window use it as parent.
    page.setQueryBuilderOpener([&pParent](QWidget *p) { pParent = p; });
    page.slotOpenQueryBuilder();
    QCOMPARE(pParent, &page);
    // The image editor opens modally on a picture of the window.
    ScriptedUserPrompt prompt;
    page.slotOpenImageEditor();
    QCOMPARE(prompt.count(QStringLiteral("dialog")), 1);
    QCOMPARE(prompt.m_lEntries.last().stTitle, QStringLiteral("ImageEditor"));
}

// The opener set here takes the place of the desktop, so the click opens no file manager and the
// address can be compared with rxLogDir().
void TstConfigurationPage::browseOpensTheRxLogFolder()
{
    SGeneralSettings settings;
    CConfigurationPage page(settings);
    QList<QUrl> opened;
    page.setUrlOpener([&opened](const QUrl &url) { opened << url; });
    auto *pBrowse = child<QPushButton>(page, "btnBrowse");
    QVERIFY(pBrowse);
    QCOMPARE(pBrowse->text(), QStringLiteral("Browse ..."));
    QCOMPARE(pBrowse->toolTip(), QStringLiteral("Browse for RxView logs directory"));
    QTest::mouseClick(pBrowse, Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.first().isLocalFile());
    QCOMPARE(opened.first(), QUrl::fromLocalFile(rxLogDir()));
    // Browsing is no setting: a Save after it leaves the log switch as it was.
    page.saveSettings();
    QCOMPARE(page.generalSettings().m_bRxViewLogEnabled, settings.m_bRxViewLogEnabled);
}

// The page does neither job itself; it emits a signal, and one click must give exactly one.
void TstConfigurationPage::buttonsAskTheMainWindow()
{
    SGeneralSettings settings;
    CConfigurationPage page(settings);
    QSignalSpy layout(&page, &CConfigurationPage::signalResetLayout);
    QSignalSpy cty(&page, &CConfigurationPage::signalUpdateCty);
    auto *pRestore = child<QPushButton>(page, "btnRestoreLayout");
    auto *pCty = child<QPushButton>(page, "btnUpdateCty");
    QVERIFY(pRestore && pCty);
    QCOMPARE(pRestore->maximumWidth(), 100);
    QTest::mouseClick(pRestore, Qt::LeftButton);
    QCOMPARE(layout.size(), 1);
    // The layout signal carries an empty string, and the country one below carries false.
    // Receivers get these arguments, so they are checked along with the count.
    QCOMPARE(layout.first().first().toString(), QString());
    QCOMPARE(cty.size(), 0);
    QTest::mouseClick(pCty, Qt::LeftButton);
    QCOMPARE(cty.size(), 1);
    QCOMPARE(cty.first().first().toBool(), false);
}

// Supplies main() with an application object, which widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstConfigurationPage)
#include "tst_configurationpage.moc"
