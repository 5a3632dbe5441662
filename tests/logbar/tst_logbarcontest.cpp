// The contest page of the log bar: its form, the key workflow typed into
// its input lines, the partial-check list over the MASTER.SCP list, the
// state colouring by a fake contest engine, saving, the radio and spot
// coupling, the clock and send-as-you-type against a pulling thread.

#include "app/hub/managerslotsignal.h"
#include "config/generalsettings.h"
#include "contest/contestmode.h"
#include "contest/globalsettings.h"
#include "logbar/lineedit.h"
#include "logbar/logbar.h"
#include "logbar/logbarcontest.h"
#include "logbar/partialcheck.h"
#include "modehost/kovmode.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "tests/common/cutwidgets.h"
#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/typingprompt.h"
#include "tests/logbar/fakecontest.h"
#include "tests/logbar/logbartesthelpers.h"
#include "tests/textviews/rxviewfixture.h"
#include "textviews/txview.h"

#include <QFontDialog>
#include <QLCDNumber>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <atomic>

namespace {

// One rule for each styled widget, picked by object name: 10pt for the list, clock and date, 37pt
// for the input lines. The tests compare it character for character, so a changed blank or another
// order of the rules fails them.
const char kDefaultSheet[] =
    "QTextEdit#labelPartial { background-color: #fffee2; font: 100 10pt \"MS Shell Dlg 2\"; color:#000000; }"
    "QLCDNumber#lcdNumber { background-color: #fffee2; font: 100 10pt \"MS Shell Dlg 2\"; color:#000000; }"
    "QLabel#label_TextLebel { background-color: #fffee2; font: 100 10pt \"MS Shell Dlg 2\"; color:#000000; }"
    "QLineEdit#editCall { background-color: #fffee2; font: 100 37pt \"MS Shell Dlg 2\"; color:#000000; }"
    "QLineEdit#editRst { background-color: #fffee2; font: 100 37pt \"MS Shell Dlg 2\"; color:#000000; }"
    "QLineEdit#editExchg { background-color: #fffee2; font: 100 37pt \"MS Shell Dlg 2\"; color:#000000; }"
    "QLineEdit#editExchgExt { background-color: #fffee2; font: 100 37pt \"MS Shell Dlg 2\"; color:#000000; }";

} // namespace

// init() builds fresh fakes for each test function and data row, and makeBar() puts a bar on top
// of them. Tests that need a bar in another state build it themselves, but still leave it in
// m_pBar for cleanup().
class TstLogbarContest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void formLayout();
    void typedPartialList_data();
    void typedPartialList();
    void workedCallsColouredFirst();
    void upAndDownStepThroughTheList();
    void savedCallFoundByItsTail();
    void enterInCallField_data();
    void enterInCallField();
    void slashFeedsNothing();
    void spaceAsSpace();
    void saveFillsDefaultReports_data();
    void saveFillsDefaultReports();
    void saveKeepsStationFields();
    void refusedSaveKeepsEverything();
    void engineEchoNotAppendedTwice();
    void stateQueryMarker();
    void tuningAway_data();
    void tuningAway();
    void firstDialReportSwitchesToSp();
    void buttonSheets();
    void stopAsksToLeave();
    void clockShowsUtc();
    void fieldsHoldTheirContents_data();
    void fieldsHoldTheirContents();
    void sendSpot();
    void chosenSpot_data();
    void chosenSpot();
    void grabbedText_data();
    void grabbedText();
    void sendAsYouType();
    void defaultAppearance();
    void fontDialogCancelled();
    void fontDialogAccepted();
    void stateColourKeepsFontAndBackground();
    void styleGetters();
    void storedTextColoursReachTheGlobalTable();
    void callThroughTransmitView();
    void callEndsWhenTheContestEnds();
    void sendAsYouTypeAgainstPullingThread();

private:
    CLogbarContest *makeBar();
    void type(const QString &stKeys);
    // Looks the input line up by its object name in the current bar, so m_pBar must be set first.
    // An unknown name gives a null pointer.
    LineEdit *line(const char *pszName) const { return m_pBar->findChild<LineEdit *>(QLatin1String(pszName)); }
    QString partialText() const
    {
        // simplified() turns line breaks and runs of blanks into single blanks, so the list can be
        // compared as one line such as "DL0AB DL1A DL1AB".
        return m_pBar->findChild<QTextEdit *>(QStringLiteral("labelPartial"))->toPlainText().simplified();
    }

    logbartest::Environment m_env;
    CGlobalSettings *m_pGlobal = nullptr;
    FakeMainServices *m_pMain = nullptr;
    SGeneralSettings *m_pGeneral = nullptr;
    ScriptedUserPrompt *m_pPrompt = nullptr;
    kovatest::MessageRecorder *m_pRecorder = nullptr;
    FakeContest *m_pEngine = nullptr;
    // Owned by the test and deleted in cleanup(), except where the page belongs to a LogBar. Those
    // tests set it to null before they return.
    CLogbarContest *m_pBar = nullptr;
};

void TstLogbarContest::initTestCase()
{
    logtest::quietLogbookLog();
    QVERIFY(m_env.setUp());
    // The MASTER.SCP list as the data folder's master call list.
    QDir().mkpath(dataDir());
    // QFile::copy() does not overwrite an existing file, so a master.dat left in the data folder
    // would make the copy below fail.
    QFile::remove(dataDir() + "/master.dat");
    QVERIFY(QFile::copy(testdirs::testData("/country/master.scp"), dataDir() + "/master.dat"));
    m_pGlobal = new CGlobalSettings;
    // Set before the first bar is built and kept for the whole run, because the state colours and
    // their styles come from this table. A test that changes a colour has to restore it.
    globalSettings = m_pGlobal;
    m_pPrompt = new ScriptedUserPrompt;
    m_pRecorder = new kovatest::MessageRecorder;
}

void TstLogbarContest::cleanupTestCase()
{
    delete m_pRecorder;
    // The global pointer is cleared before the object goes, so nothing can reach the deleted
    // settings through it.
    globalSettings = nullptr;
    delete m_pGlobal;
    delete m_pPrompt;
}

void TstLogbarContest::init()
{
    m_pMain = new FakeMainServices;
    m_pGeneral = new SGeneralSettings;
    // The fake services only point at the settings and the engine made here. A test can therefore
    // change m_pGeneral or m_pEngine directly, and the bar sees the change on its next query.
    m_pMain->m_pSettings = m_pGeneral;
    m_pMain->m_stMyCall = QStringLiteral("DL9XYZ");
    m_pEngine = new FakeContest;
    m_pMain->m_pContestMode = m_pEngine;
}

void TstLogbarContest::cleanup()
{
    // The bar goes first because it works with the engine, the services and the settings deleted
    // after it. Deleting null is harmless, which covers the tests that gave the page to a LogBar.
    delete m_pBar;
    m_pBar = nullptr;
    delete m_pEngine;
    delete m_pMain;
    delete m_pGeneral;
    m_pRecorder->check();
}

CLogbarContest *TstLogbarContest::makeBar()
{
    // Gives the state that most tests start from: CW, 14,025 kHz, contest active, window shown.
    // Values such as "599", "20m" and 14025.0 further down follow from it.
    m_pBar = new CLogbarContest;
    m_pBar->setGeneralSettings(m_pGeneral);
    m_pBar->slotSetModeToLogBar(QStringLiteral("CW"), QString());
    m_pBar->slotSetFqToLogBar(14025000);
    m_pBar->setContestActive(true);
    // The set-up itself issues commands, for example "sp 1" on the first frequency report. They
    // are dropped here so that a test sees only what it caused.
    m_pMain->m_lCommands.clear();
    m_pBar->show();
    m_pBar->activateWindow();
    // Focus checks and key input need an active window. This only warns, because QVERIFY returns
    // without a value and so cannot be used in a function that returns a pointer.
    if (!QTest::qWaitForWindowActive(m_pBar))
        qWarning("contest bar not active");
    return m_pBar;
}

void TstLogbarContest::type(const QString &stKeys)
{
    LineEdit *pCall = line("editCall");
    for (QChar c : stKeys) {
        // Maps a character to its Qt key code: 'D' gives Key_A + 3, which is Key_D, '1' gives
        // Key_0 + 1, and other characters use their own code. Qt Test sends a letter key without
        // Shift as lower case, so the capitals the tests expect are made by the input line.
        const int iKey = c.isLetter()  ? Qt::Key_A + (c.toUpper().unicode() - 'A')
                         : c.isDigit() ? Qt::Key_0 + (c.unicode() - '0')
                                       : int(c.unicode());
        QTest::keyClick(pCall, Qt::Key(iKey), Qt::NoModifier);
    }
}

void TstLogbarContest::formLayout()
{
    makeBar();
    QCOMPARE(m_pBar->windowTitle(), QStringLiteral("Log"));
    for (const char *pszName : {"labelPartial", "editCall", "editRst", "editExchg", "lcdNumber", "label_TextLebel"})
        QVERIFY2(m_pBar->findChild<QWidget *>(QLatin1String(pszName)), pszName);
    // The sent report is already filled in because makeBar() has set CW, whose default report is
    // 599.
    QCOMPARE(m_pBar->findChild<QLineEdit *>("lineRstSent")->text(), QStringLiteral("599"));
    QCOMPARE(m_pBar->findChild<QLineEdit *>("lineRstSent")->toolTip(), QStringLiteral("RST sent"));
    // text() returns the raw label. Qt draws the doubled ampersand as a single one, where a lone
    // one would mark a shortcut key.
    QCOMPARE(m_pBar->findChild<QToolButton *>("toolButtonSP")->text(), QStringLiteral("S && P"));
    QCOMPARE(m_pBar->findChild<QToolButton *>("toolButtonStop")->toolTip(), QStringLiteral("Stop contest"));
    QVERIFY(!m_pBar->findChild<QToolButton *>("toolButtonStop")->icon().isNull());
    QVERIFY(!m_pBar->findChild<QPushButton *>("btnStyles")->icon().isNull());
    QCOMPARE(line("editCall")->placeholderText(), QStringLiteral("Call"));
    QCOMPARE(line("editExchg")->placeholderText(), QStringLiteral("Exch"));
    QCOMPARE(line("editRst")->placeholderText(), QStringLiteral("RST"));
}

void TstLogbarContest::typedPartialList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Each listed call is the typed one or differs from it by a single character: DL0AB has one
    // replaced, DL1A one dropped and DL1ABR one added.
    QTest::newRow("DL1AB") << "DL1AB"
                           << "DL0AB DL1A DL1AB DL1ABR DL1AG DL1AH DL1AI DL1AN DL1AS DL1AX DL1HB DL1ZB";
    QTest::newRow("JA1ABC") << "JA1ABC"
                            << "JA1AB JA1ABV JA1BBC JQ1ABC";
    // A single character is too little to search for, so the list stays empty.
    QTest::newRow("K") << "K"
                       << "";
    QTest::newRow("1ABC") << "1ABC"
                          << "";
}

void TstLogbarContest::typedPartialList()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    makeBar();
    type(typed);
    QCOMPARE(line("editCall")->text(), typed);
    QCOMPARE(partialText(), shown);
    const QString stHtml = m_pBar->findChild<QTextEdit *>("labelPartial")->toHtml();
    // The heading is expected only when the typed call is itself in the list. That holds for DL1AB
    // but not for JA1ABC, whose list has near matches only.
    if (!shown.isEmpty() && shown.split(' ').contains(typed))
        QVERIFY(stHtml.contains("<h3") && stHtml.contains(typed));
}

void TstLogbarContest::workedCallsColouredFirst()
{
    // State 0 marks both calls as worked. The fake engine answers from this map, so it is filled
    // before typing starts the queries.
    m_pEngine->states.insert("DL1AG", 0);
    m_pEngine->states.insert("DL1AX", 0);
    makeBar();
    type("DL1AB");
    // Worked calls move to the front in reverse order, DL1AX before DL1AG, and the others follow
    // in their former order.
    QVERIFY(partialText().startsWith("DL1AX DL1AG DL0AB DL1A DL1AB"));
    // The dupe colour, and the query of each listed call is the partial one.
    const QString stHtml = m_pBar->findChild<QTextEdit *>("labelPartial")->toHtml();
    QVERIFY(stHtml.contains("#ff0000"));
    const QsoData &probe = m_pEngine->queries.constLast();
    // The record number is unsigned, so the marker -60000 wraps round to 4294907296. It tells a
    // query for a listed call from one for the call being typed, which carries -40000.
    QCOMPARE(probe.uiRecId, uint(-60000));
    QCOMPARE(probe.stBand, QStringLiteral("20m"));
    QCOMPARE(probe.stMode, QStringLiteral("CW"));
}

void TstLogbarContest::upAndDownStepThroughTheList()
{
    makeBar();
    type("DL1AB");
    QTest::keyClick(line("editCall"), Qt::Key_Up);
    // With nothing chosen yet, Up goes to the end of the list: 12 calls, so index 11, which is
    // DL1ZB. Down from there wraps round to index 0.
    QCOMPARE(line("editCall")->text(), QStringLiteral("DL1ZB"));
    QCOMPARE(m_pBar->partialIndex(), 11);
    QTest::keyClick(line("editCall"), Qt::Key_Down);
    QCOMPARE(line("editCall")->text(), QStringLiteral("DL0AB"));
    QCOMPARE(m_pBar->partialIndex(), 0);
    // The list keeps all its calls while stepping.
    QCOMPARE(m_pBar->partialCalls().size(), 12);
}

// Stepping writes the chosen call into the input line but must not start a new search. Otherwise
// the list would change under the operator after the first step.
void TstLogbarContest::savedCallFoundByItsTail()
{
    makeBar();
    type("1ABC");
    QCOMPARE(partialText(), QString());
    // type() adds to what is in the field, so the field is emptied between the searches.
    line("editCall")->clear();
    type("DL1ABC");
    m_pBar->slotSaveQSO();
    m_pBar->clear(); // what the main window does once the QSO is stored
    type("1ABC");
    // The same fragment that found nothing before the save now finds the call, so saving has added
    // it to the partial-check data. Three characters, "ABC", are enough as well.
    QCOMPARE(partialText(), QStringLiteral("DL1ABC"));
    line("editCall")->clear();
    type("ABC");
    QCOMPARE(partialText(), QStringLiteral("DL1ABC"));
}

void TstLogbarContest::enterInCallField_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("macroRun");
    QTest::newRow("CW runs OnCR") << "CW" << true;
    QTest::newRow("RTTY runs OnCR") << "RTTY" << true;
    QTest::newRow("SSB moves on") << "SSB" << false;
}

void TstLogbarContest::enterInCallField()
{
    QFETCH(QString, mode);
    QFETCH(bool, macroRun);
    makeBar();
    m_pBar->slotSetModeToLogBar(mode, QString());
    line("editCall")->setFocus();
    type("DL1AB");
    // Return takes one of two paths. In CW and RTTY the bar only asks for the OnCR macro and keeps
    // the focus, while in SSB it commits the call at once and moves to the exchange.
    QTest::keyClick(line("editCall"), Qt::Key_Return);
    // Lets queued events run first, so that the focus is read after the key press has taken full
    // effect.
    QCoreApplication::processEvents();
    QCOMPARE(m_pMain->m_lCommands.contains("macroByName OnCR"), macroRun);
    QCOMPARE(line("editExchg")->hasFocus(), !macroRun);
    QCOMPARE(line("editCall")->hasFocus(), macroRun);
    if (!macroRun) {
        QCOMPARE(line("editRst")->text(), QStringLiteral("59"));
        // The expected exchange is offered as placeholder text, not typed into the field. Saving
        // with the field empty makes use of it.
        QCOMPARE(line("editExchg")->placeholderText(), QStringLiteral("14"));
        return;
    }
    // The macro engine finishes the step.
    m_pBar->commitContestCall();
    QCoreApplication::processEvents();
    QVERIFY(line("editExchg")->hasFocus());
    QCOMPARE(line("editRst")->text(), QStringLiteral("599"));
}

void TstLogbarContest::slashFeedsNothing()
{
    makeBar();
    type("DL1AB");
    // Starts sending with what is already in the field, so the buffer holds "DL1AB" before the
    // slash is typed.
    m_pBar->beginCallTransmit(true);
    const QString stBefore = partialText();
    QTest::keyClick(line("editCall"), Qt::Key_Slash);
    QCOMPARE(line("editCall")->text(), QStringLiteral("DL1AB/"));
    QCOMPARE(partialText(), stBefore);
    // The slash shows in the field but neither refreshes the list nor reaches the buffer. The next
    // character brings both along, so typing P takes the buffer from "DL1AB" to "DL1AB/P".
    QCOMPARE(m_pBar->callTxBuffer(), QStringLiteral("DL1AB"));
    type("P");
    QCOMPARE(m_pBar->callTxBuffer(), QStringLiteral("DL1AB/P"));
}

void TstLogbarContest::spaceAsSpace()
{
    makeBar();
    m_pBar->findChild<QToolButton *>("toolButtonSpaceNr")->click();
    QVERIFY(m_pBar->isSpaceAsSpace());
    type("DL1AB");
    LineEdit *pExch = line("editExchg");
    // The keys go straight to the exchange line, since type() writes to the call field only.
    QTest::keyClick(pExch, Qt::Key_5);
    QTest::keyClick(pExch, Qt::Key_Space);
    QTest::keyClick(pExch, Qt::Key_A);
    QTest::keyClick(pExch, Qt::Key_Space);
    QVERIFY(!m_pMain->m_lCommands.contains("macroByName OnCR"));
    // The first blank after a character is kept as text, giving "5 " and later "5 A ". A second
    // blank in a row acts like Return: it runs the macro, and the trailing blank is removed,
    // leaving "5 A".
    QTest::keyClick(pExch, Qt::Key_Space);
    QCOMPARE(pExch->text(), QStringLiteral("5 A"));
    QCOMPARE(m_pBar->currentQso()->stExchgRcvd, QStringLiteral("5 A"));
    QVERIFY(m_pMain->m_lCommands.contains("macroByName OnCR"));
}

void TstLogbarContest::saveFillsDefaultReports_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("rst");
    QTest::newRow("CW") << "CW"
                        << "599";
    QTest::newRow("digital") << "RTTY"
                             << "599";
    QTest::newRow("SSB") << "SSB"
                         << "59";
}

void TstLogbarContest::saveFillsDefaultReports()
{
    QFETCH(QString, mode);
    QFETCH(QString, rst);
    makeBar();
    m_pBar->slotSetModeToLogBar(mode, QString());
    // makeBar() has filled the sent report, so it is emptied here to show that saving puts the
    // mode's default back. The received report has not been touched and is empty too.
    m_pBar->findChild<QLineEdit *>("lineRstSent")->clear();
    QSignalSpy saved(m_pBar, &CLogbarBaseWidget::signalSaveQSOLogBar);
    type("DL1AB");
    m_pBar->slotSaveQSO();
    QCOMPARE(saved.count(), 1);
    // The QSO is taken from the signal, not from the bar, because the bar clears its current
    // record once the save has succeeded.
    const QsoData qso = saved.at(0).at(1).value<QList<QsoData>>().at(0);
    QCOMPARE(qso.stRstSent, rst);
    QCOMPARE(qso.stRstRcvd, rst);
    // Manual NR off: the empty exchange took the expected one.
    QCOMPARE(qso.stExchgRcvd, QStringLiteral("14"));
    QCOMPARE(qso.uiFqRx, 14025000u);
    QCOMPARE(qso.uiFqTx, 14025000u);
}

void TstLogbarContest::saveKeepsStationFields()
{
    makeBar();
    m_pBar->slotLogRstExhnageChanged(nullptr, QStringLiteral("001"), QString());
    // The same pointer is read again after the save, so the bar must reset its record in place and
    // not replace the object.
    QsoData *pQso = m_pBar->currentQso();
    pQso->stMyCall = QStringLiteral("DL9XYZ");
    type("DL1AB");
    line("editExchg")->setText("15");
    pQso->stName = QStringLiteral("Hans");
    m_pBar->slotSaveQSO();
    // Band, mode, own call, frequencies and the sent exchange belong to the station and carry over
    // to the next QSO. Call, name and received exchange belong to the contact and are emptied.
    QCOMPARE(pQso->stBand, QStringLiteral("20m"));
    QCOMPARE(pQso->stMode, QStringLiteral("CW"));
    QCOMPARE(pQso->stMyCall, QStringLiteral("DL9XYZ"));
    QCOMPARE(pQso->uiFqRx, 14025000u);
    QCOMPARE(pQso->uiFqTx, 14025000u);
    QCOMPARE(pQso->stExchgSent, QStringLiteral("001"));
    QCOMPARE(pQso->stCall, QString());
    QCOMPARE(pQso->stName, QString());
    QCOMPARE(pQso->stExchgRcvd, QString());
    QCOMPARE(m_pBar->findChild<QLineEdit *>("lineEditNrSent")->text(), QStringLiteral("001"));
    QCOMPARE(m_pBar->workedCalls().value("DL1AB").size(), 1);
    // The last saved QSO is a separate copy that keeps the call after the current record has been
    // emptied.
    QCOMPARE(m_pBar->lastSavedQso().stCall, QStringLiteral("DL1AB"));
}

void TstLogbarContest::refusedSaveKeepsEverything()
{
    makeBar();
    // Makes the fake logbook refuse the QSO while the bar goes through its normal save.
    m_pMain->m_bSaveFailed = true;
    type("DL1AC");
    line("editExchg")->setText("15");
    m_pBar->slotSaveQSO();
    QCOMPARE(line("editCall")->text(), QStringLiteral("DL1AC"));
    QCOMPARE(line("editExchg")->text(), QStringLiteral("15"));
    QCOMPARE(m_pBar->currentQso()->stCall, QStringLiteral("DL1AC"));
    // The worked calls and the partial-check data may change only after the logbook has accepted
    // the QSO. Otherwise a call that was never stored would show up as a dupe.
    QVERIFY(m_pBar->workedCalls().isEmpty());
    QVERIFY(!partialCheckIndex().lookupFragment("1AC").contains("DL1AC"));
    // The retry, once the logbook takes it.
    m_pMain->m_bSaveFailed = false;
    // Nothing is typed again before the retry: the contents kept by the refused save are enough to
    // store the QSO.
    m_pBar->slotSaveQSO();
    QCOMPARE(m_pBar->workedCalls().value("DL1AC").size(), 1);
    QVERIFY(partialCheckIndex().lookupFragment("1AC").contains("DL1AC"));
}

void TstLogbarContest::engineEchoNotAppendedTwice()
{
    makeBar();
    type("DL1AD");
    // The engine records the QSO while it is stored, and hands it back.
    connect(m_pBar, &CLogbarBaseWidget::signalSaveQSOLogBar, m_pBar,
            [this](QObject *, QList<QsoData> list) { m_pBar->addWorkedContestQso(list.at(0)); });
    // The lambda is connected directly within one thread, so the echo arrives while slotSaveQSO()
    // is still running. The bar has to recognise its own QSO there and keep a single entry.
    m_pBar->slotSaveQSO();
    QCOMPARE(m_pBar->workedCalls().value("DL1AD").size(), 1);
    // A QSO of the engine's own (another band) is appended.
    QsoData other = m_pBar->lastSavedQso();
    other.stBand = QStringLiteral("40m");
    m_pBar->addWorkedContestQso(other);
    QCOMPARE(m_pBar->workedCalls().value("DL1AD").size(), 2);
    // The check goes by band and mode as well as by call: the 40m CW entry just added is found,
    // while the same call on 40m in SSB is not.
    QVERIFY(m_pBar->checkCall(other));
    other.stMode = QStringLiteral("SSB");
    QVERIFY(!m_pBar->checkCall(other));
}

void TstLogbarContest::stateQueryMarker()
{
    m_pEngine->states.insert("DL1AB", 2);
    makeBar();
    // -1 stands for no state, both before a call is typed and after startNewQso().
    QCOMPARE(m_pBar->callState(), -1);
    type("DL1AB");
    QCOMPARE(m_pBar->callState(), 2);
    auto isStateQuery = [](const QsoData &q) { return q.uiRecId == uint(-40000); };
    // Searched from the newest query backwards, because queries for the listed calls, marked
    // -60000, may follow the one for the typed call.
    const auto it = std::find_if(m_pEngine->queries.crbegin(), m_pEngine->queries.crend(), isStateQuery);
    QVERIFY(it != m_pEngine->queries.crend());
    const QsoData &probe = *it;
    QCOMPARE(probe.stCall, QStringLiteral("DL1AB"));
    QCOMPARE(probe.stExchgRcvd, QStringLiteral("14")); // the placeholder
    QVERIFY(line("editCall")->styleSheet().startsWith(m_pBar->qsoStateStyle(2)));
    // No states at all: out of the contest's rules.
    m_pEngine->bAnswerNothing = true;
    type("C");
    QCOMPARE(m_pBar->callState(), 4);
    m_pBar->startNewQso();
    QCOMPARE(m_pBar->callState(), -1);
}

void TstLogbarContest::tuningAway_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("newQsoOnNewFq");
    QTest::addColumn<bool>("cleared");
    // The limit is 300 Hz in either direction and belongs to the range that keeps the call:
    // 14025300 keeps it, 14025301 and 14024699 clear it.
    QTest::newRow("300 Hz keeps") << 300 << true << false;
    QTest::newRow("301 Hz clears") << 301 << true << true;
    QTest::newRow("-301 Hz clears") << -301 << true << true;
    QTest::newRow("301 Hz without the setting keeps") << 301 << false << false;
}

void TstLogbarContest::tuningAway()
{
    QFETCH(int, offset);
    QFETCH(bool, newQsoOnNewFq);
    QFETCH(bool, cleared);
    m_pGeneral->m_bNewQsoOnNewFq = newQsoOnNewFq;
    makeBar();
    type("DL1AB");
    // Only the spots caused by the frequency change should count, so earlier ones are dropped.
    m_pMain->m_lSpots.clear();
    m_pBar->slotSetFqToLogBar(uint(14025000 + offset));
    QCOMPARE(line("editCall")->text().isEmpty(), cleared);
    // The call that is dropped leaves a spot behind at the frequency where it was typed, 14025000,
    // not at the new one. When the call stays, no spot is made.
    QCOMPARE(m_pMain->m_lSpots, cleared ? QStringList {"DL1AB|0|4|14025000|20m|CW"} : QStringList {});
}

void TstLogbarContest::firstDialReportSwitchesToSp()
{
    // Built without makeBar(), which would already have reported a frequency and then emptied the
    // command list.
    m_pBar = new CLogbarContest;
    m_pBar->slotSetFqToLogBar(7010000);
    QCOMPARE(m_pMain->m_lCommands, QStringList {"sp 1"});
    m_pBar->slotSetFqToLogBar(7010300);
    QCOMPARE(m_pMain->m_lCommands, QStringList {"sp 1"});
    m_pBar->slotSetFqToLogBar(7010301);
    // The distance is measured from the last switch at 7010000, not from the last report. 7010300
    // is exactly 300 Hz away and does nothing, and 7010301 is 301 Hz away and switches again,
    // although it is only 1 Hz from the report before.
    QCOMPARE(m_pMain->m_lCommands, (QStringList {"sp 1", "sp 1"}));
}

void TstLogbarContest::buttonSheets()
{
    makeBar();
    auto *pSp = m_pBar->findChild<QToolButton *>("toolButtonSP");
    auto *pRun = m_pBar->findChild<QToolButton *>("toolButtonCQ");
    // The two buttons show one state between them: whichever mode is on turns green and bold, the
    // other grey. The slot only restyles them and adds no command to the list compared at the end.
    m_pBar->slotSetSP(nullptr, true);
    QCOMPARE(pSp->styleSheet(), QStringLiteral("background-color: green; color:white; font: bold;"));
    QCOMPARE(pRun->styleSheet(), QStringLiteral("background-color: gray; color:white; font: normal;"));
    m_pBar->slotSetSP(nullptr, false);
    QCOMPARE(pRun->styleSheet(), QStringLiteral("background-color: green; color:white; font: bold;"));
    auto *pManual = m_pBar->findChild<QToolButton *>("toolButtonMNr");
    QCOMPARE(pManual->toolTip(), QStringLiteral("Manual NR OFF"));
    pManual->click();
    QVERIFY(m_pBar->isManualNr());
    QCOMPARE(pManual->styleSheet(), QStringLiteral("background-color: red; color:white; font: bold;"));
    QCOMPARE(pManual->toolTip(), QStringLiteral("Manual NR ON"));
    auto *pSpace = m_pBar->findChild<QToolButton *>("toolButtonSpaceNr");
    QCOMPARE(pSpace->toolTip(), QStringLiteral("Space as space NR OFF"));
    // A click asks for the matching macro, <SP:0> for run and <SP:1> for search and pounce. The
    // whole list is compared, so further commands or another order would fail.
    pRun->click();
    pSp->click();
    QCOMPARE(m_pMain->m_lCommands, (QStringList {"macroByName <SP:0>", "macroByName <SP:1>"}));
}

void TstLogbarContest::stopAsksToLeave()
{
    makeBar();
    QSignalSpy spy(m_pBar, &CLogbarBaseWidget::signalSetContestMode);
    m_pBar->findChild<QToolButton *>("toolButtonStop")->click();
    // The page does not end the contest itself: it emits the request with false, and its owner
    // acts on it.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toBool(), false);
}

void TstLogbarContest::clockShowsUtc()
{
    makeBar();
    // Replaces the system time with a fixed UTC moment, so that the time and the written-out date
    // can be compared exactly.
    m_pBar->setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(10, 15, 0), Qt::UTC); });
    // The display follows the clock on its next update, not at once, so the check repeats for up
    // to a second.
    QTRY_COMPARE_WITH_TIMEOUT(m_pBar->shownTime(), QStringLiteral("10:15:00"), 1000);
    QCOMPARE(m_pBar->findChild<QLabel *>("label_TextLebel")->text(), QStringLiteral("Thursday, 17 December 2026"));
}

void TstLogbarContest::fieldsHoldTheirContents_data()
{
    QTest::addColumn<QString>("fontStyle");
    QTest::addColumn<QString>("inputFontStyle");
    QTest::addColumn<bool>("formWidths");
    // The last column tells whether the widths of the form must stay. The bar's own 37pt input
    // font is already too large for that, so its row says false.
    QTest::newRow("the bar's own fonts") << QString() << QString() << false;
    QTest::newRow("larger fonts") << QStringLiteral("75 16pt \"DejaVu Sans\"")
                                  << QStringLiteral("75 48pt \"DejaVu Sans\"") << false;
    // Small enough for the form: its widths stay.
    QTest::newRow("small fonts") << QStringLiteral("50 7pt \"DejaVu Sans\"")
                                 << QStringLiteral("50 12pt \"DejaVu Sans\"") << true;
}

// The date and the received RST are shown whole in the fonts chosen for the
// bar, and never narrower than the form has them.
void TstLogbarContest::fieldsHoldTheirContents()
{
    QFETCH(QString, fontStyle);
    QFETCH(QString, inputFontStyle);
    QFETCH(bool, formWidths);
    {
        // The fonts have to be stored before makeBar(), because the bar reads them while it is
        // being built.
        Settings settings;
        if (!fontStyle.isEmpty())
            settings.setValue("Panels/ContestLogBar/FontStyle", fontStyle);
        if (!inputFontStyle.isEmpty())
            settings.setValue("Panels/ContestLogBar/InputFontStyle", inputFontStyle);
    }
    makeBar();
    // Removed as soon as the bar has read them, so that later tests start from the default fonts
    // again.
    Settings().remove("Panels/ContestLogBar");
    auto *pDate = m_pBar->findChild<QLabel *>("label_TextLebel");
    LineEdit *pRst = line("editRst");
    QDate day(2026, 12, 19);
    m_pBar->setClock([&day] { return QDateTime(day, QTime(10, 15, 0), Qt::UTC); });
    // The longest date of the year comes after one of the shortest.
    for (const QString &stDate :
         {QStringLiteral("Saturday, 19 December 2026"), QStringLiteral("Wednesday, 30 September 2026")}) {
        // The date is read back from the expected text, so the text is its only source. The C
        // locale gives English names, and the weekday has to fit the date or no valid date comes
        // out.
        day = QLocale::c().toDate(stDate, QStringLiteral("dddd, d MMMM yyyy"));
        QTRY_COMPARE_WITH_TIMEOUT(pDate->text(), stDate, 1000);
        // The label gets its new width some time after the text changes, so the check is repeated
        // until the text fits.
        QTRY_VERIFY2(pDate->width() >= pDate->sizeHint().width(), qPrintable(kovatest::describe(pDate, pDate->text())));
        QVERIFY(pDate->width() >= 140);
        if (formWidths)
            QVERIFY(pDate->width() <= 200);
    }
    QCOMPARE(pRst->placeholderText(), QStringLiteral("RST"));
    // The placeholder is drawn in the room a text has.
    for (const QString &stShown : {QStringLiteral("RST"), QStringLiteral("599")}) {
        pRst->setText(stShown);
        QVERIFY2(kovatest::lineEditShowsWhole(pRst), qPrintable(kovatest::describe(pRst, stShown)));
    }
    pRst->clear();
    // With small fonts the field keeps exactly the 100 pixels of the form. With the other fonts it
    // has to grow beyond them to show "599" whole.
    if (formWidths)
        QCOMPARE(pRst->width(), 100);
    else
        QVERIFY(pRst->width() > 100);
}

void TstLogbarContest::sendSpot()
{
    makeBar();
    QSignalSpy spy(m_pBar, &CLogbarContest::signalSendSpotDlg);
    type("DL1AB");
    m_pBar->findChild<QPushButton *>("toolButtonSendSpot")->click();
    QCOMPARE(spy.count(), 1);
    const CKovDxData spot = spy.at(0).at(1).value<CKovDxData>();
    QCOMPARE(spot.m_stCall, QStringLiteral("DL1AB"));
    // The spot carries kHz while the bar works in Hz: 14025000 becomes 14025.0.
    QCOMPARE(spot.m_iFq, 14025.0);
    // The spotter is the own call supplied by the fake main services, and the last entry is the
    // one checked.
    QCOMPARE(spot.spotters().constLast().m_stCallSpotter, QStringLiteral("DL9XYZ"));
    QCOMPARE(spot.spotters().constLast().m_stInfo, QStringLiteral("CQ WW CW"));
    QVERIFY(spot.m_dxQSOSource != DxSourceNone);
    // After a save with an empty field: the saved QSO at its frequency.
    m_pBar->slotSaveQSO();
    m_pBar->clear();
    // Tuned away on purpose: with the call field empty, the button offers the last saved QSO, and
    // it has to carry 14025.0 and not the dial's 14030.0.
    m_pBar->slotSetFqToLogBar(14030000);
    m_pBar->findChild<QPushButton *>("toolButtonSendSpot")->click();
    const CKovDxData saved = spy.at(1).at(1).value<CKovDxData>();
    QCOMPARE(saved.m_stCall, QStringLiteral("DL1AB"));
    QCOMPARE(saved.m_iFq, 14025.0);
}

// A spot or decoded station chosen while "DL1AB" stands in the call field
// at 14,025 kHz: spots carry kHz, the dial Hz.
void TstLogbarContest::chosenSpot_data()
{
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("call");
    QTest::addColumn<double>("kHz");
    QTest::addColumn<bool>("newQsoOnNewFq");
    QTest::addColumn<QString>("callField"); // afterwards
    QTest::addColumn<bool>("searchAndPounce"); // "<SP:1>" run
    // An invalid spot is ignored as a whole, even though it brings a call and a frequency that
    // would both change the bar.
    QTest::newRow("not valid: nothing") << false << "F5XYZ" << 7010.0 << true << "DL1AB" << false;
    QTest::newRow("call taken") << true << "F5XYZ" << 14025.0 << true << "F5XYZ" << true;
    QTest::newRow("no call, same frequency in kHz keeps") << true << "" << 14025.0 << true << "DL1AB" << false;
    // 14025.5 kHz is 500 Hz above the dial, beyond the 300 Hz that keep a call. Without a call in
    // the spot, the field is simply emptied and no macro runs.
    QTest::newRow("no call, other frequency clears") << true << "" << 14025.5 << true << "" << false;
    QTest::newRow("no call, other frequency, setting off") << true << "" << 7010.0 << false << "DL1AB" << false;
}

void TstLogbarContest::chosenSpot()
{
    QFETCH(bool, valid);
    QFETCH(QString, call);
    QFETCH(double, kHz);
    QFETCH(bool, newQsoOnNewFq);
    QFETCH(QString, callField);
    QFETCH(bool, searchAndPounce);
    m_pGeneral->m_bNewQsoOnNewFq = newQsoOnNewFq;
    makeBar();
    type("DL1AB");
    // Empties the command list just before the spot is chosen, so that a <SP:1> found afterwards
    // comes from the spot.
    m_pMain->m_lCommands.clear();
    CKovDxData spot;
    spot.setValid(valid);
    spot.m_stCall = call;
    spot.m_iFq = kHz;
    m_pBar->slotLogBarDxSelected(spot);
    QCoreApplication::processEvents();
    QCOMPARE(line("editCall")->text(), callField);
    QCOMPARE(m_pMain->m_lCommands.contains("macroByName <SP:1>"), searchAndPounce);
    if (searchAndPounce) {
        // Committed as if typed: the exchange field is next.
        QCOMPARE(m_pBar->currentQso()->stCall, call);
        QTRY_VERIFY(line("editExchg")->hasFocus());
    }
}

// Reports and exchanges grabbed from received text fill only empty fields
// of a QSO that has a call.
void TstLogbarContest::grabbedText_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("rst"); // in the field before
    QTest::addColumn<QString>("exchange"); // in the field before
    QTest::addColumn<QString>("rstAfter");
    QTest::addColumn<QString>("exchangeAfter");
    QTest::newRow("taken") << "DL1AB"
                           << ""
                           << ""
                           << "579"
                           << "15";
    QTest::newRow("no call: ignored") << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "";
    QTest::newRow("fields hold text: ignored") << "DL1AB"
                                               << "599"
                                               << "14"
                                               << "599"
                                               << "14";
}

void TstLogbarContest::grabbedText()
{
    QFETCH(QString, call);
    QFETCH(QString, rst);
    QFETCH(QString, exchange);
    QFETCH(QString, rstAfter);
    QFETCH(QString, exchangeAfter);
    makeBar();
    type(call);
    line("editRst")->setText(rst);
    line("editExchg")->setText(exchange);
    m_pBar->slotLogRstChanged(QStringLiteral("579"));
    m_pBar->slotLogExchChanged(QStringLiteral("15"));
    QCOMPARE(line("editRst")->text(), rstAfter);
    QCOMPARE(line("editExchg")->text(), exchangeAfter);
    // Only the row in which the values were taken checks the record as well: they must reach the
    // current QSO and not just the input lines.
    if (!call.isEmpty() && rst.isEmpty()) {
        QCOMPARE(m_pBar->currentQso()->stRstRcvd, rstAfter);
        QCOMPARE(m_pBar->currentQso()->stExchgRcvd, exchangeAfter);
    }
    // A grabbed call takes the field and the mode's report.
    m_pBar->slotLogCallChanged(QStringLiteral("OK1XYZ"));
    // Unlike a report or an exchange, a grabbed call replaces what is there. The received report
    // is set again too, so the 579 taken earlier becomes the 599 of CW.
    QCOMPARE(line("editCall")->text(), QStringLiteral("OK1XYZ"));
    QCOMPARE(line("editRst")->text(), QStringLiteral("599"));
}

void TstLogbarContest::sendAsYouType()
{
    makeBar();
    type("DL1");
    // The buffer starts with the text already typed, "DL1". Each call of nextCallTxChar() then
    // takes one character from its front, while typing adds at its end.
    m_pBar->beginCallTransmit(true);
    QCOMPARE(m_pBar->nextCallTxChar(), QChar('D'));
    QCOMPARE(m_pBar->nextCallTxChar(), QChar('L'));
    // D and L are gone and "1" still waits, so the buffer is now "1A" and the next character is
    // the "1".
    type("A"); // typed before the third went
    QCOMPARE(m_pBar->nextCallTxChar(), QChar('1'));
    type("BX");
    // After "BX" the buffer holds "ABX". Backspace shortens it to "AB", and the characters already
    // sent are not affected.
    QTest::keyClick(line("editCall"), Qt::Key_Backspace); // drops the unsent X only
    QCOMPARE(m_pBar->nextCallTxChar(), QChar('A'));
    QCOMPARE(m_pBar->nextCallTxChar(), QChar('B'));
    // With nothing left to send, 0xBB comes back as the end mark. This also closes the
    // transmission, so the "C" typed next reaches the field but not the buffer.
    QCOMPARE(m_pBar->nextCallTxChar(), QChar(0xBB));
    QCOMPARE(m_pBar->callTxSent(), QStringLiteral("DL1AB"));
    // Typed after the end: not sent.
    type("C");
    QCOMPARE(m_pBar->callTxBuffer(), QString());
    QCOMPARE(m_pBar->pendingCallText(), QStringLiteral("DL1ABC"));
}

void TstLogbarContest::sendAsYouTypeAgainstPullingThread()
{
    makeBar();
    const QString stCall = QStringLiteral("DL1ABC");
    // Repeated because the outcome depends on how the two threads happen to interleave. Each run
    // starts with an empty field and a new transmission.
    for (int iRun = 0; iRun < 1000; ++iRun) {
        line("editCall")->clear();
        m_pBar->beginCallTransmit(true);
        // Hold the end back until the first character is typed.
        type(stCall.left(1));
        // Written only by the pulling thread and read only after wait() has returned, so it needs
        // no lock of its own.
        QString stTaken;
        std::atomic<bool> bDone {false};
        QThread *pPuller = QThread::create([&] {
            for (;;) {
                const QChar c = m_pBar->nextCallTxChar();
                if (c == QChar(0xBB))
                    break;
                stTaken += c;
            }
            bDone = true;
        });
        pPuller->start();
        // Types the other five characters while the puller is already taking from the same buffer,
        // which is the overlap this test is about.
        type(stCall.mid(1));
        QVERIFY(pPuller->wait(5000));
        delete pPuller;
        QVERIFY(bDone);
        // The call ends once nothing waits: what went is the typed text's
        // beginning, each character once and in order, and nothing typed
        // before the end was left behind.
        QVERIFY(!stTaken.isEmpty());
        // The puller may reach the end mark early, for example after "DL1", so the length is left
        // open. What it took still has to be the start of the call.
        QCOMPARE(stTaken, stCall.left(stTaken.size()));
        QCOMPARE(m_pBar->callTxBuffer(), QString());
        QCOMPARE(m_pBar->callTxSent(), stTaken);
        // The field shows the whole call, however much of it was sent.
        QCOMPARE(line("editCall")->text(), stCall);
    }
}

void TstLogbarContest::defaultAppearance()
{
    // Built without makeBar(), so the sheet is compared as the constructor leaves it, before a
    // mode, a frequency or a call has had any effect.
    m_pBar = new CLogbarContest;
    QCOMPARE(m_pBar->styleSheet(), QString::fromLatin1(kDefaultSheet));
    for (const char *pszName : {"editCall", "editRst", "editExchg", "labelPartial", "lcdNumber", "label_TextLebel"})
        QCOMPARE(m_pBar->findChild<QWidget *>(QLatin1String(pszName))->styleSheet(),
                 QString::fromLatin1(kDefaultSheet));
    // The sent report is not among the styled widgets and has no sheet of its own.
    QCOMPARE(m_pBar->findChild<QLineEdit *>("lineRstSent")->styleSheet(), QString());
}

void TstLogbarContest::fontDialogCancelled()
{
    makeBar();
    {
        TypingPrompt prompt;
        prompt.m_stColor = "#123456";
        // Called with the dialog once it is open. It picks a colour first and then rejects, so
        // there is a change to be thrown away.
        prompt.m_fnDialog = [](QDialog *pDialog) {
            pDialog->findChild<QPushButton *>("btnDlgFontColor2")->click();
            pDialog->reject();
        };
        m_pBar->findChild<QPushButton *>("btnStyles")->click();
        QCOMPARE(prompt.m_iDialogs, 1);
        // Shows that the colour really was asked for. Without this, an unchanged sheet would prove
        // nothing about cancelling.
        QCOMPARE(prompt.count("color"), 1);
    }
    UserPrompt::setInstance(m_pPrompt);
    QCOMPARE(m_pBar->styleSheet(), QString::fromLatin1(kDefaultSheet));
    // Saving after the cancel has to write the old colour, which shows that the rejected one is
    // not kept in memory either.
    m_pBar->saveSettings();
    Settings settings;
    QCOMPARE(settings.value("Panels/ContestLogBar/FontColor").toString(), QStringLiteral("#000000"));
    settings.remove("Panels/ContestLogBar");
}

void TstLogbarContest::fontDialogAccepted()
{
    makeBar();
    {
        TypingPrompt prompt;
        prompt.m_stColor = "#123456";
        prompt.m_fnDialog = [](QDialog *pDialog) {
            // The editor's font picker is a font dialog of its own.
            if (auto *pFonts = qobject_cast<QFontDialog *>(pDialog)) {
                // Clicking btnDlgFont1 opens this dialog from inside the outer one, so the same
                // function is entered a second time. It has to finish here, as the buttons used
                // below belong to the outer dialog.
                pFonts->setCurrentFont(QFont("DejaVu Sans", 20, QFont::Bold));
                pFonts->accept();
                return;
            }
            pDialog->findChild<QPushButton *>("btnDlgFontColor2")->click();
            pDialog->findChild<QPushButton *>("btnDlgFont1")->click();
            pDialog->accept();
        };
        m_pBar->findChild<QPushButton *>("btnStyles")->click();
    }
    UserPrompt::setInstance(m_pPrompt);
    // Restyled at once, the ini file untouched until the next save; the font
    // text keeps QFont's weight number.
    const QString stInput = QStringLiteral("75 20pt \"DejaVu Sans\"");
    QVERIFY(m_pBar->styleSheet().contains("color:#123456; }"));
    QVERIFY(m_pBar->styleSheet().contains("QLineEdit#editCall { background-color: #fffee2; font: " + stInput));
    // The new sheet has to reach the input line too, because each styled widget holds its own
    // copy.
    QCOMPARE(line("editCall")->styleSheet(), m_pBar->styleSheet());
    QVERIFY(!Settings().contains("Panels/ContestLogBar/FontColor"));
    m_pBar->saveSettings();
    Settings settings;
    QCOMPARE(settings.value("Panels/ContestLogBar/FontColor").toString(), QStringLiteral("#123456"));
    QCOMPARE(settings.value("Panels/ContestLogBar/InputFontStyle").toString(), stInput);
    // A new bar reads them back.
    delete m_pBar;
    // The new bar goes into m_pBar so that cleanup() deletes it like the others.
    m_pBar = new CLogbarContest;
    QCOMPARE(m_pBar->styleFontEdit(), "font: " + stInput + "; ");
    settings.remove("Panels/ContestLogBar");
}

void TstLogbarContest::stateColourKeepsFontAndBackground()
{
    m_pEngine->states.insert("DL1AB", 0);
    makeBar();
    type("DL1AB");
    LineEdit *pCall = line("editCall");
    // The state's style is put in front of the line's own sheet, so font and background can stay
    // in force behind it.
    QVERIFY(pCall->styleSheet().startsWith(m_pBar->qsoStateStyle(0)));
    // A style sheet is applied when a widget is polished, so the font and palette are read only
    // after this call.
    pCall->ensurePolished();
    QCOMPARE(pCall->font().pointSize(), 37);
    QCOMPARE(pCall->palette().color(QPalette::Base), QColor("#fffee2"));
    // The text takes the state's colour from the global table, although the default sheet gives
    // the line black.
    QCOMPARE(pCall->palette().color(QPalette::Text), m_pGlobal->qsoStateColor(0));
}

void TstLogbarContest::styleGetters()
{
    makeBar();
    // No style has been set by hand, so this getter is empty, while the ones below report the
    // defaults.
    QCOMPARE(m_pBar->getStyleSheet(), QString());
    QCOMPARE(m_pBar->styleColorQso(), QStringLiteral("#000000"));
    QCOMPARE(m_pBar->styleColorDupe(), QStringLiteral("#ff0000"));
    QCOMPARE(m_pBar->styleColorMult(), QStringLiteral("#0000ff"));
    QCOMPARE(m_pBar->styleColorNotAllowed(), QStringLiteral("#997777"));
    QCOMPARE(m_pBar->styleFont(), QStringLiteral("font: 100 10pt \"MS Shell Dlg 2\"; "));
    // The font getters return a complete declaration with a semicolon and a blank at the end,
    // ready to be joined to further style text.
    QCOMPARE(m_pBar->styleFontEdit(), QStringLiteral("font: 100 37pt \"MS Shell Dlg 2\"; "));
}

// The transmit view of a receive window takes the call from the stacked bar
// while the mode pulls on a thread of its own: "DL1AB" is typed, the macro
// text asks for the call as typed, and a "C" typed before the fifth
// character went is sent as well.
void TstLogbarContest::callThroughTransmitView()
{
    QTemporaryDir scratch;
    const QString stProblem = rxtest::preparePlugins(scratch);
    QVERIFY2(stProblem.isEmpty(), qPrintable(stProblem));
    CRxView::setModeSwitchPauseMs(0);
    // Declared before the view, so it outlives the transmit view that is given a pointer to it.
    LogBar bar;
    bar.setGeneralSettings(m_pGeneral);
    bar.slotSetModeToLogBar(QStringLiteral("CW"), QString());
    bar.setContestMode(true);
    m_pBar = bar.contestPage();
    CRxView view(nullptr, QStringLiteral("PSK"));
    CTxView *pTx = view.txView();
    // The timer is stopped so that the view moves on only when the test calls
    // AsyncUpdateTimerTick() itself, which keeps the order of the steps fixed.
    pTx->updateTimer().stop();
    pTx->setLogBar(&bar);
    type("DL1AB");
    bar.beginCallTransmit(true); // what the call as typed in a macro does
    // Character 177 marks the place in the text where the call as typed goes in. The " TU" after
    // it has to wait until the call has ended.
    pTx->AddTxText(QString(QChar(177)) + QStringLiteral(" TU"), 0);
    pTx->AsyncUpdateTimerTick();
    pTx->AsyncUpdateTimerTick();

    std::atomic<bool> bTyped {false};
    std::atomic<int> iSent {0};
    QString stSent; // the mode thread's until it ends
    QThread *pMode = QThread::create([&] {
        // Nine characters are the length of "DL1ABC TU". The limit of 200 pulls ends the thread
        // even if they do not all arrive.
        for (int i = 0; i < 200 && stSent.size() < 9; ++i) {
            // Four characters, "DL1A", are out and the "B" still waits. The thread holds here
            // until the "C" has been typed, so the call cannot end too early.
            if (stSent.size() == 4) {
                while (!bTyped)
                    QThread::usleep(100);
            }
            uint32_t uData = 0;
            uint32_t uCommand = 0;
            pTx->slotGetData(&uData, &uCommand);
            // Zero means that this pull brought no character. It is skipped and does not end the
            // loop.
            if (uData)
                stSent += QChar(ushort(uData));
            iSent = stSent.size();
        }
    });
    pMode->start();
    // Typing has to wait until the fourth character has gone. The two atomics let the threads meet
    // here without touching stSent, which is read only after wait().
    QTRY_COMPARE_WITH_TIMEOUT(iSent.load(), 4, 2000);
    type("C");
    bTyped = true;
    QVERIFY(pMode->wait(5000));
    delete pMode;
    QCOMPARE(stSent, QStringLiteral("DL1ABC TU"));
    QCOMPARE(m_pBar->callTxSent(), QStringLiteral("DL1ABC"));
    m_pBar = nullptr; // the stacked bar owns it
}

// The contest ends while its call is on the air: the transmit side's next
// character ends the call, so the transmit view goes back to its own text.
void TstLogbarContest::callEndsWhenTheContestEnds()
{
    LogBar bar;
    bar.setGeneralSettings(m_pGeneral);
    bar.slotSetModeToLogBar(QStringLiteral("CW"), QString());
    bar.setContestMode(true);
    m_pBar = bar.contestPage();
    type("DL1AB");
    bar.beginCallTransmit(true);
    QCOMPARE(bar.nextCallTxChar(), QChar('D'));
    bar.setContestMode(false);
    // The end mark comes at once, although "L1AB" had not been sent yet. The rest of the call is
    // dropped with the contest.
    QCOMPARE(bar.nextCallTxChar(), QChar(0xBB));
    m_pBar = nullptr; // the stacked bar owns it
}

// Loading its settings, the bar builds its font editor, which reads the
// stored text colours into the global colour table.
void TstLogbarContest::storedTextColoursReachTheGlobalTable()
{
    // Written straight to the settings table before the bar is built, because the colours are read
    // while the bar loads its settings.
    QSqlQuery query;
    QVERIFY(query.prepare("INSERT INTO tbl_settings (sectionName, propertyName, propertyvalue) VALUES "
                          "('DlgTextSettings', 'QSO_color_0', '#123123')"));
    QVERIFY(query.exec());
    const QColor before = m_pGlobal->qsoStateColor(0);
    makeBar();
    const QColor after = m_pGlobal->qsoStateColor(0);
    // The colour table is shared with the other tests, so the old colour and the table row are put
    // back first. The compare comes last, as a failed QCOMPARE leaves the function at once.
    m_pGlobal->setQsoStateColor(0, before);
    m_pGlobal->notifyChanged();
    QVERIFY(query.exec("DELETE FROM tbl_settings WHERE sectionName = 'DlgTextSettings'"));
    QCOMPARE(after, QColor(QStringLiteral("#123123")));
}

QTEST_MAIN(TstLogbarContest)
#include "tst_logbarcontest.moc"
