// The shared progress dialog: its slots against the contract table (the
// engines reach them by text), its form, the way its bar follows the calls,
// and the dialog driven by the callers that reach it by name: the country
// engines' relay and the whole-log scans.

#include "app/widgets/progressdlg.h"

#include "country/countrymirror.h"
#include "country/progressrelay.h"
#include "logbook/logdb.h"
#include "platform/progresscontract.h"
#include "platform/scriptedprompt.h"

#include "tests/common/messagerecorder.h"
#include "tests/country/countrytest.h"
#include "tests/logbook/logtesthelpers.h"

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QtTest>

#include <memory>

// Lets the pointer travel through QVariant, which test data columns and QFETCH need.
Q_DECLARE_METATYPE(const QMetaObject *)

using namespace logtest;

namespace {

QProgressBar *bar(const QDialog &dlg)
{
    return dlg.findChild<QProgressBar *>(QStringLiteral("progressBar"));
}

QString label(const QDialog &dlg, const char *pszName)
{
    // A missing label gives a text such as "<no lblStatusInfo>", so a comparison fails with the
    // name in its message instead of crashing on a null pointer.
    const QLabel *p = dlg.findChild<QLabel *>(QLatin1String(pszName));
    return p ? p->text() : QStringLiteral("<no %1>").arg(QLatin1String(pszName));
}

// What a dialog showed when its caller deleted it.
struct SFinalState
{
    // The defaults are values the finished scan cannot leave behind, so a dialog that was never
    // destroyed is not mistaken for a good run. bShownModal is filled when the dialog is shown,
    // the other fields when it is destroyed.
    bool bSeen = false;
    int iValue = -1;
    int iMinimum = -1;
    int iMaximum = -1;
    QString stText;
    QString stStatus;
    bool bShownModal = false;
};

// The real dialog, noting its last state when its caller deletes it.
// Every status line a caller gives the real dialog, in order.
class StatusRecordingDlg : public CProgressDlg
{
public:
    using CProgressDlg::CProgressDlg;
    QStringList lStatus;
    // Callers that invoke the slot by text end up here too: the base class's meta-object code
    // calls the function virtually, so this class needs no Q_OBJECT of its own.
    void updateStatusInfo(const QString &stText) override
    {
        lStatus << stText;
        CProgressDlg::updateStatusInfo(stText);
    }
};

class ObservedProgressDlg : public CProgressDlg
{
public:
    // Static, because the scan creates and deletes the dialog itself and the test can read the
    // state only after the object is gone.
    static SFinalState s_last;
    static int s_iLive;

    explicit ObservedProgressDlg(QWidget *pParent) : CProgressDlg(pParent) { ++s_iLive; }
    // The bar and the labels are still readable here: Qt deletes child widgets in the base class
    // destructors, which run after this body.
    ~ObservedProgressDlg() override
    {
        --s_iLive;
        const QProgressBar *p = bar(*this);
        s_last.bSeen = true;
        s_last.iValue = p->value();
        s_last.iMinimum = p->minimum();
        s_last.iMaximum = p->maximum();
        s_last.stText = p->text();
        s_last.stStatus = label(*this, "lblStatusInfo");
    }

protected:
    // Read at this moment because QDialog::exec() puts the modal attribute back before it returns,
    // so the destructor would be too late.
    void showEvent(QShowEvent *pEvent) override
    {
        s_last.bShownModal = isModal();
        CProgressDlg::showEvent(pEvent);
    }
};

// Keeps the state of the dialog destroyed last, so a test clears it before it starts its own run.
SFinalState ObservedProgressDlg::s_last;
int ObservedProgressDlg::s_iLive = 0;

} // namespace

class TestProgressDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void contractTable_data();
    void contractTable();
    void slotsInMetaObjectOrder();
    void form();
    void untouchedDialog();
    void stepsToTheEnd_data();
    void stepsToTheEnd();
    void rangeExcludingZeroLeavesBarReset();
    void storedStep();
    void textLines();
    void keyboardBackToItsWindow();
    void throughProgressRelay();
    void relayToObjectWithoutSlots();
    void throughLogScan();
    void throughCountryDataSequence();

private:
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TestProgressDlg::initTestCase()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    quietLogbookLog();
}

void TestProgressDlg::cleanupTestCase()
{
    m_pRecorder.reset();
}

void TestProgressDlg::cleanup()
{
    // Runs after every test function and data row. A test that provokes messages on purpose has to
    // allow them beforehand.
    m_pRecorder->check();
}

void TestProgressDlg::contractTable_data()
{
    QTest::addColumn<const QMetaObject *>("meta");
    QTest::addColumn<uint>("users");
    QTest::addColumn<QStringList>("missing");
    // The casts to uint match the column's type; QTestLib checks the type of each value streamed
    // into a row.
    QTest::newRow("dialog, every caller")
        << &CProgressDlg::staticMetaObject << uint(PROGRESS_USER_ALL) << QStringList();
    QTest::newRow("dialog, relay") << &CProgressDlg::staticMetaObject << uint(PROGRESS_USER_RELAY) << QStringList();
    QTest::newRow("dialog, scans") << &CProgressDlg::staticMetaObject << uint(PROGRESS_USER_SCAN) << QStringList();
    // A bare dialog has close() and exec() but none of the six.
    QTest::newRow("bare QDialog")
        << &QDialog::staticMetaObject << uint(PROGRESS_USER_ALL)
        << QStringList {"setProgressData(int,int,int)", "setProgressData(int,int)", "stepIt()", "setValue(int)",
                        "updateStatusInfo(QString)",    "updateActionInfo(QString)"};
    // The scans need just five of the methods, without stepIt() and the three-argument
    // setProgressData. Unlike a dialog, a plain object lacks close() and exec() as well.
    QTest::newRow("plain object, scans") << &QObject::staticMetaObject << uint(PROGRESS_USER_SCAN)
                                         << QStringList {"setProgressData(int,int)", "setValue(int)",
                                                         "updateStatusInfo(QString)", "close()", "exec()"};
}

void TestProgressDlg::contractTable()
{
    QFETCH(const QMetaObject *, meta);
    QFETCH(uint, users);
    QFETCH(QStringList, missing);
    // Lists are compared element by element, so the missing methods must also come in the expected
    // order.
    QCOMPARE(progressContractMissing(*meta, users), missing);
}

void TestProgressDlg::slotsInMetaObjectOrder()
{
    // Callers may reach the slots by index as well as by text: the six come
    // first and in the table's order, and the class declares nothing else.
    const QMetaObject &mo = CProgressDlg::staticMetaObject;
    // The offset is the number of inherited methods, so the difference counts what the class
    // declares itself; close() and exec() are inherited and not part of it.
    QCOMPARE(mo.methodCount() - mo.methodOffset(), kProgressDialogSlotCount);
    for (int i = 0; i < kProgressDialogSlotCount; ++i) {
        const char *pszSignature = kProgressMethods[i].pszSignature;
        QVERIFY2(kProgressMethods[i].uUsers & PROGRESS_USER_DIALOG, pszSignature);
        // indexOfSlot counts from the topmost base class, so the third table entry has to sit at
        // methodOffset() + 2. The signature is normalized first because the lookup compares text
        // exactly.
        QCOMPARE(mo.indexOfSlot(QMetaObject::normalizedSignature(pszSignature).constData()), mo.methodOffset() + i);
    }
}

// Closed, the progress hands the keyboard back to the window it stood over
// (the window system, without a window manager, leaves it with the hidden
// progress).
void TestProgressDlg::keyboardBackToItsWindow()
{
    QWidget owner;
    owner.show();
    owner.activateWindow();
    // The owner has to hold the keyboard first; otherwise there would be nothing to hand back.
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    CProgressDlg progress(&owner);
    progress.setWindowModality(Qt::WindowModal);
    progress.show();
    // Focus changes come from the window system through the event loop, so both checks poll
    // instead of comparing once.
    QTRY_COMPARE(QGuiApplication::focusWindow(), progress.windowHandle());
    progress.close();
    QTRY_COMPARE(QGuiApplication::focusWindow(), owner.windowHandle());
}

void TestProgressDlg::form()
{
    QWidget parent;
    CProgressDlg dlg(&parent);
    // The plug-in host test finds the loading window by this name, so renaming the form would make
    // its check for leftovers pass without meaning.
    QCOMPARE(dlg.objectName(), QStringLiteral("dlgProgress"));
    QCOMPARE(dlg.parentWidget(), &parent);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Dialog"));
    // Compared as a whole, so any additional window flag fails too.
    QCOMPARE(dlg.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
    QCOMPARE(dlg.windowModality(), Qt::WindowModal);
    QCOMPARE(dlg.size(), QSize(516, 88));
    // 0.95 * 255 is 242.25 and is kept as 242, which reads back as about 0.9490. The error of
    // about 0.0010 is below the tolerance of about 0.0020.
    QVERIFY(qAbs(dlg.windowOpacity() - 0.95) < 0.5 / 255); // Qt keeps it in 8 bits
    QVERIFY(!dlg.isSizeGripEnabled());
    QVERIFY(!dlg.autoFillBackground());
    QCOMPARE(dlg.locale(), QLocale(QLocale::English, QLocale::UnitedStates));
    const QString stStyle = dlg.styleSheet();
    // Looks for fragments and not the whole sheet, so rules may be added or reordered without
    // failing the test.
    for (const char *sz : {"background-color: rgba(79, 79, 79, 255)", "font: 75 10pt \"MS Shell Dlg 2\"",
                           "color: rgba(180, 205, 229, 255)"})
        QVERIFY2(stStyle.contains(QLatin1String(sz)), sz);

    // The bar and both labels sit in an inner layout within the outer one; their order here is
    // their order from top to bottom.
    const QLayout *pOuter = dlg.layout();
    QVERIFY(pOuter);
    QCOMPARE(pOuter->objectName(), QStringLiteral("verticalLayout_2"));
    QCOMPARE(pOuter->count(), 1);
    const QLayout *pInner = pOuter->itemAt(0)->layout();
    QVERIFY(pInner);
    QCOMPARE(pInner->objectName(), QStringLiteral("verticalLayout"));
    QCOMPARE(pInner->count(), 3);
    QCOMPARE(pInner->itemAt(0)->widget()->objectName(), QStringLiteral("progressBar"));
    QCOMPARE(pInner->itemAt(1)->widget()->objectName(), QStringLiteral("lblStatusInfo"));
    QCOMPARE(pInner->itemAt(2)->widget()->objectName(), QStringLiteral("lblActionInfo"));

    const QProgressBar *pBar = bar(dlg);
    QCOMPARE(pBar->orientation(), Qt::Horizontal);
    QVERIFY(pBar->isTextVisible());
    QVERIFY(!pBar->invertedAppearance());
    QCOMPARE(pBar->font().family(), QStringLiteral("MS Shell Dlg 2"));
    QCOMPARE(pBar->font().pointSize(), 10);
    QVERIFY(!pBar->font().bold());
    QVERIFY(!pBar->font().italic());
    const QPalette pal = pBar->palette();
    QCOMPARE(pal.color(QPalette::Active, QPalette::Text), QColor(180, 205, 229));
    QCOMPARE(pal.color(QPalette::Active, QPalette::WindowText), QColor(180, 205, 229));
    QCOMPARE(pal.color(QPalette::Active, QPalette::Base), QColor(79, 79, 79));
    QCOMPARE(pal.color(QPalette::Active, QPalette::Window), QColor(79, 79, 79));
}

void TestProgressDlg::untouchedDialog()
{
    // Shown without any call: 24 of 0 to 100 and two empty lines.
    CProgressDlg dlg(nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(bar(dlg)->minimum(), 0);
    QCOMPARE(bar(dlg)->maximum(), 100);
    QCOMPARE(bar(dlg)->value(), 24);
    QCOMPARE(bar(dlg)->text(), QStringLiteral("24%"));
    QCOMPARE(label(dlg, "lblStatusInfo"), QString());
    QCOMPARE(label(dlg, "lblActionInfo"), QString());
    dlg.close();
}

void TestProgressDlg::stepsToTheEnd_data()
{
    QTest::addColumn<int>("n");
    // Below 24 the new range resets the bar first; from 24 on the form's 24
    // stays inside it and the first steps are lost at the top.
    for (int n : {1, 2, 10, 23, 24, 25, 50, 100, 1000})
        QTest::addRow("1..%d", n) << n;
}

// For n = 10 the form's 24 is out of range, the bar resets to 0 and ten steps reach 10. For n =
// 1000 the bar starts at 24, reaches 1000 after 976 steps, and the remaining 24 change nothing.
void TestProgressDlg::stepsToTheEnd()
{
    QFETCH(int, n);
    CProgressDlg dlg(nullptr);
    dlg.setProgressData(1, n, 1);
    for (int i = 0; i < n; ++i)
        dlg.stepIt();
    QCOMPARE(bar(dlg)->value(), n);
    // For n = 1 the minimum equals the maximum; QProgressBar then reports 100% instead of dividing
    // by zero.
    QCOMPARE(bar(dlg)->text(), QStringLiteral("100%"));
    dlg.stepIt(); // past the end: ignored
    QCOMPARE(bar(dlg)->value(), n);
}

void TestProgressDlg::rangeExcludingZeroLeavesBarReset()
{
    CProgressDlg dlg(nullptr);
    // The form's 24 lies above 10, so the new range resets the bar, and a start value of 0 cannot
    // be set because it lies below 5.
    dlg.setProgressData(5, 10);
    QCOMPARE(bar(dlg)->minimum(), 5);
    QCOMPARE(bar(dlg)->maximum(), 10);
    QCOMPARE(bar(dlg)->value(), 4); // QProgressBar's reset: one below the minimum
    QCOMPARE(bar(dlg)->text(), QString()); // no progress shown
    // Outside 5 to 10, so QProgressBar ignores it and stays reset.
    dlg.setValue(11);
    QCOMPARE(bar(dlg)->value(), 4);
    dlg.setValue(7);
    // The percentage counts from the minimum: (7 - 5) / (10 - 5) is 40%.
    QCOMPARE(bar(dlg)->text(), QStringLiteral("40%"));
}

void TestProgressDlg::storedStep()
{
    CProgressDlg dlg(nullptr);
    dlg.setProgressData(0, 100, 10);
    // The form's 24 would fit this range, so the 0 shows that setProgressData also moves the bar
    // back to the start.
    QCOMPARE(bar(dlg)->value(), 0);
    dlg.stepIt();
    dlg.stepIt();
    QCOMPARE(bar(dlg)->value(), 20);
    dlg.setProgressData(0, 100); // step back to 1
    dlg.stepIt();
    QCOMPARE(bar(dlg)->value(), 1);
    // Through the interface the log operations use.
    CLogProgress &progress = dlg;
    // The step of 3 has to arrive through the base class as well. setValue moves the bar without
    // touching the step, so 3 plus one step gives 6.
    progress.setProgressData(0, 9, 3);
    progress.setValue(3);
    dlg.stepIt();
    QCOMPARE(bar(dlg)->value(), 6);
}

void TestProgressDlg::textLines()
{
    CProgressDlg dlg(nullptr);
    dlg.updateStatusInfo(QStringLiteral("please wait ...."));
    QCOMPARE(label(dlg, "lblStatusInfo"), QStringLiteral("please wait ...."));
    QCOMPARE(label(dlg, "lblActionInfo"), QString());
    CLogProgress &progress = dlg;
    progress.updateActionInfo(QStringLiteral("Export data to ADIF"));
    QCOMPARE(label(dlg, "lblActionInfo"), QStringLiteral("Export data to ADIF"));
    // An empty text clears the line; it does not leave the previous one standing.
    dlg.updateStatusInfo(QString());
    QCOMPARE(label(dlg, "lblStatusInfo"), QString());
}

void TestProgressDlg::throughProgressRelay()
{
    CProgressDlg dlg(nullptr);
    ProgressRelay relay(&dlg);
    QVERIFY(relay.present());
    relay.setRange(0, 20);
    QCOMPARE(bar(dlg)->maximum(), 20);
    QCOMPARE(bar(dlg)->value(), 0);
    // The relay passes absolute values, not steps, and they take effect at once: the bar is read
    // below without running the event loop.
    for (int i = 1; i <= 20; ++i)
        relay.setValue(i);
    relay.setStatus(QStringLiteral("Verifying data"));
    QCOMPARE(bar(dlg)->value(), bar(dlg)->maximum());
    QCOMPARE(bar(dlg)->text(), QStringLiteral("100%"));
    QCOMPARE(label(dlg, "lblStatusInfo"), QStringLiteral("Verifying data"));
    // The relay logs a call its object does not take, so an empty list means the dialog took them
    // all.
    QCOMPARE(m_pRecorder->texts("kova.country"), QStringList());
}

void TestProgressDlg::relayToObjectWithoutSlots()
{
    // Every call the object cannot take is logged; nothing else happens.
    m_pRecorder->allow(QStringLiteral("QMetaObject::invokeMethod: No such method"));
    m_pRecorder->allow(QStringLiteral("Candidates are"));
    QObject notADialog;
    ProgressRelay relay(&notADialog);
    relay.setRange(0, 5);
    relay.setValue(1);
    relay.setStatus(QStringLiteral("x"));
    const QStringList l = m_pRecorder->texts("kova.country");
    // One line per call, in the order of the calls. The two-argument setRange shows up under the
    // method that also takes a step.
    QCOMPARE(l.size(), 3);
    QVERIFY2(l.at(0).contains(QLatin1String(kProgressSetRangeStep)), qPrintable(l.at(0)));
    QVERIFY2(l.at(1).contains(QLatin1String(kProgressSetValue)), qPrintable(l.at(1)));
    QVERIFY2(l.at(2).contains(QLatin1String(kProgressStatusInfo)), qPrintable(l.at(2)));
}

void TestProgressDlg::throughLogScan()
{
    TempLog log;
    QVERIFY(log.open());
    const int kCalls = 300;
    {
        QSqlDatabase db = QSqlDatabase::database();
        // A single transaction spares SQLite a commit to disk for each of the 300 records.
        QVERIFY(db.transaction());
        const QDateTime t = utc("2024-03-01T10:00:00");
        for (int i = 0; i < kCalls; ++i) {
            // Both the call and the time differ from record to record, DL0KV at 10:00, DL1KV at
            // 10:01 and so on, so insertQsoIfNew finds each one new.
            QsoData q = makeQso(QStringLiteral("DL%1KV").arg(i), t.addSecs(60 * i));
            CLogDb logDb;
            QVERIFY(logDb.insertQsoIfNew(q));
        }
        QVERIFY(db.commit());
    }
    ObservedProgressDlg::s_last = {};
    // The scan creates its dialog through this factory and deletes it itself, so the test keeps no
    // pointer and reads the static state afterwards.
    CLogDb::setScanDialogFactory([](QWidget *pParent) { return new ObservedProgressDlg(pParent); });
    CLogDb scan;
    const bool bOk = scan.runVerifyCallsTask();
    // Put back before the first check, because a failing check returns at once and would leave the
    // factory set for later tests.
    CLogDb::setScanDialogFactory(nullptr);
    QVERIFY2(bOk, qPrintable(scan.lastError()));

    const SFinalState &seen = ObservedProgressDlg::s_last;
    QVERIFY(seen.bSeen);
    QCOMPARE(ObservedProgressDlg::s_iLive, 0); // deleted by the scan
    QVERIFY(seen.bShownModal); // exec() ran
    QCOMPARE(seen.iMinimum, 0);
    // With 300 calls the range ends at 600, and the scan has to bring the bar all the way there.
    QCOMPARE(seen.iMaximum, 2 * kCalls);
    QCOMPARE(seen.iValue, seen.iMaximum);
    QCOMPARE(seen.stText, QStringLiteral("100%"));
    // arg() replaces both places marked %1 at once, giving "DXCC procceded 300 from 300 calls".
    QCOMPARE(seen.stStatus, QStringLiteral("DXCC procceded %1 from %1 calls").arg(kCalls));
    QCOMPARE(m_pRecorder->texts("kova.logbook").filter(QStringLiteral("progress")), QStringList());
}

void TestProgressDlg::throughCountryDataSequence()
{
    // The start-up's country sequence, with the real dialog as its progress.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScriptedUserPrompt prompt;
    CDBQuorvel db;
    QVERIFY(db.openFile(dir.filePath(QStringLiteral("quorvel.db3"))));
    // Stops SQLite from waiting for the disk on each commit; a database that is thrown away after
    // the test does not need that.
    QSqlQuery(QSqlDatabase::database()).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    const QString stData = dir.filePath(QStringLiteral("Data"));
    QVERIFY(QDir().mkpath(stData));
    QVERIFY(QFile::copy(shippedCtyPath(), stData + QStringLiteral("/cty.dat")));
    // An empty prefix file does not shorten the sequence: both PfxInfo lines are still expected
    // below.
    writeTextFile(dir, QStringLiteral("Data/pfx.dat"), QByteArray());
    StatusRecordingDlg dlg(nullptr);
    // The database is new, so the tables have to be built and the result is Rebuilt.
    QCOMPARE(runCountryDataSequence(db, stData, &dlg, false), MirrorResult::Rebuilt);
    // The whole list is compared, so a line that is added, repeated or moved fails the test.
    QCOMPARE(dlg.lStatus,
             QStringList({QStringLiteral("Preparing DXCC table..."), QStringLiteral("Inserting DXCC entries"),
                          QStringLiteral("Preparing PfxInfo table..."), QStringLiteral("Inserting PfxInfo entries"),
                          QStringLiteral("Verifying data")}));
    QCOMPARE(bar(dlg)->value(), bar(dlg)->maximum());
    QCOMPARE(m_pRecorder->texts("kova.country").filter(QStringLiteral("did not take")), QStringList());
    // Empties the DXCC tables that the sequence filled, so nothing of them is left after this
    // test.
    clearDxccTables();
}

QTEST_MAIN(TestProgressDlg)
#include "tst_progressdlg.moc"
