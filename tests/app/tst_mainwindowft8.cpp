// A whole FT8 QSO from the operator's double click to the logbook file:
// FT8.so bound in a receive window of the real main window (DX log bar,
// temporary logbook), under a clock the test steps by hand, against a
// scripted partner. The partner's messages enter the receive path where
// the decoding threads hand theirs over; the partner hears this station's
// transmit audio through jt9 and answers only what it decoded. The stored
// QSO is read back with the sqlite3 tool.

#include "logbar/logbar.h"
#include "logbar/logbardx.h"
#include "modehost/kovmode.h"
#include "platform/scriptedprompt.h"
#include "tests/app/modewindowtest.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/peertools.h"
#include "tests/ft8/ft8enginetest.h"
#include "textviews/rxview.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

using namespace ft8test;

namespace {

constexpr int kBlock = 600; // 50 ms at 12 kHz
constexpr int kSlotMs = 15000;
// When the partner's decodes reach the receive path: the fast hand-off's
// results of the slot it sent in.
constexpr int kDecodedAtMs = 12500;

// What the partner answers to what it heard; its CQ opens the script.
struct Reply
{
    const char *pszHeard;
    const char *pszAnswer;
};
const char kPartnerCq[] = "CQ K1ABC FN42";
const Reply kScript[] = {
    {"K1ABC DL1TST JO62", "DL1TST K1ABC -07"},
    {"K1ABC DL1TST R-05", "DL1TST K1ABC RR73"},
};
constexpr double kPartnerHz = 1200.0;
constexpr double kPartnerSnr = -5.0;

} // namespace

class TstMainWindowFt8 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void qsoFromDoubleClickToLogbook();

private:
    QTemporaryDir m_scratch;
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TstMainWindowFt8::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft8.debug=false"));
    modewindowtest::prepare(m_scratch, QStringLiteral("FT8.so"));
    m_pRecorder = new kovatest::MessageRecorder;
    m_pRecorder->allow(QStringLiteral("PulseAudioService"));
}

void TstMainWindowFt8::cleanupTestCase()
{
    m_pRecorder->check();
    delete m_pRecorder;
}

void TstMainWindowFt8::qsoFromDoubleClickToLogbook()
{
    ScriptedUserPrompt prompt;
    // The clock outlives the window and with it the mode that reads it.
    FakeClock clock;
    modewindowtest::BoundMode bound;
    MainWindow window;
    bound.bind(window, m_scratch, QStringLiteral("FT8"), &clock);
    if (QTest::currentTestFailed())
        return;
    CRxView *pView = bound.view;
    CKovMode *pMode = bound.mode;
    QObject *pTransceiver = findObjectByClass(pView, "FT8V2_Transceiver");
    QVERIFY(pTransceiver);
    auto *pAll = qobject_cast<QTextEdit *>(pView->findChild<QWidget *>(QStringLiteral("ListWidgetAll")));
    QVERIFY(pAll);

    // The partner's text, decoded now, into the receive path.
    auto decode = [pTransceiver](const char *pszText) {
        QVERIFY(QMetaObject::invokeMethod(pTransceiver, "slotOnNewMessage", Qt::DirectConnection,
                                          Q_ARG(QString, QLatin1String(pszText)), Q_ARG(double, kPartnerHz),
                                          Q_ARG(double, kPartnerSnr), Q_ARG(double, 1.0), Q_ARG(QString, QString())));
    };
    QVector<short> slotAudio; // this station's transmit audio of the present slot
    bool bOnAir = false; // anything sent in it
    QList<int> aired; // the slots this station sent in
    QStringList heard; // what the partner decoded, in order
    QString stAnswer; // the partner's next message
    auto slotOf = [&clock]() { return int(clock.Elapsed() / kSlotMs); };
    // One 50-ms step: the partner's decode when due, the slot clock's tick,
    // one block of transmit audio; at the end of a slot the partner listens
    // to it.
    auto step = [&]() {
        const int iSlot = slotOf();
        if (!stAnswer.isEmpty() && clock.Elapsed() % kSlotMs == kDecodedAtMs) {
            decode(qPrintable(stAnswer));
            stAnswer.clear();
        }
        clock.Advance(50);
        QVERIFY(QMetaObject::invokeMethod(pTransceiver, "slotPreciseTimerTick", Qt::DirectConnection));
        short block[kBlock];
        pMode->getTxSamples(block, kBlock);
        bOnAir = bOnAir || std::any_of(block, block + kBlock, [](short s) { return s != 0; });
        slotAudio += QVector<short>(block, block + kBlock);
        QCoreApplication::processEvents();
        if (slotOf() == iSlot)
            return;
        if (bOnAir) {
            aired << iSlot;
            const QStringList texts = jt9Decodes(slotAudio);
            heard << texts;
            for (const Reply &r : kScript) {
                if (texts.contains(QLatin1String(r.pszHeard)))
                    stAnswer = QLatin1String(r.pszAnswer);
            }
        }
        slotAudio.clear();
        bOnAir = false;
    };

    // Slot 0: the partner calls CQ; its line appears in the band activity.
    while (clock.Elapsed() < kDecodedAtMs)
        step();
    decode(kPartnerCq);
    QCoreApplication::processEvents();
    QTextBlock cqLine;
    for (QTextBlock b = pAll->document()->firstBlock(); b.isValid(); b = b.next()) {
        if (b.text().contains(QLatin1String(kPartnerCq)))
            cqLine = b;
    }
    QVERIFY2(cqLine.isValid(), qPrintable(pAll->toPlainText()));
    QCOMPARE(cqLine.text().trimmed(), QStringLiteral("22:14:12  -05 ~  1200 CQ K1ABC FN42"));
    QVERIFY(pAll->isVisible());
    // The operator answers it with a double click.
    QTextCursor at(cqLine);
    at.setPosition(cqLine.position() + 25);
    QTest::mouseDClick(pAll->viewport(), Qt::LeftButton, {}, pAll->cursorRect(at).center());

    // The QSO runs to the end of this station's last message; the log
    // dialog asks (its 200-ms watch runs on the real clock, so it is waited
    // for in real time) and is accepted as filled in.
    while (clock.Elapsed() < 6 * kSlotMs + 1000) {
        step();
        if (QTest::currentTestFailed())
            return;
    }
    // This station answered in the odd slots, each message once and in turn.
    const QStringList expectedHeard {QStringLiteral("K1ABC DL1TST JO62"), QStringLiteral("K1ABC DL1TST R-05"),
                                     QStringLiteral("K1ABC DL1TST 73")};
    QCOMPARE(heard, expectedHeard);
    QCOMPARE(aired, (QList<int> {1, 3, 5}));
    QDialog *pDialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((pDialog = qobject_cast<QDialog *>(findObjectByClass(pView, "FT8V2_LogQSODialog")))
                                 && pDialog->isVisible(),
                             30000);
    // The call reached the log bar at once; the rest waits for the dialog.
    auto *pCall = window.logBar()->dxPage()->findChild<QLineEdit *>(QStringLiteral("edit_Call"));
    QVERIFY(pCall);
    QCOMPARE(pCall->text(), QStringLiteral("K1ABC"));
    QCOMPARE(peer::sqliteRows(modewindowtest::logFile(), QStringLiteral("SELECT count(*) FROM tbl_logQSO")),
             QStringList {"0"});
    auto *pButtons = pDialog->findChild<QDialogButtonBox *>();
    QVERIFY(pButtons);
    pButtons->button(QDialogButtonBox::Ok)->click();

    // One QSO in the logbook file, as the sqlite3 tool reads it.
    const QString stSql = QStringLiteral("SELECT stCall, stLOC, stRstSent, stRstRcvd, stMode FROM tbl_logQSO");
    QTRY_COMPARE_WITH_TIMEOUT(peer::sqliteRows(modewindowtest::logFile(), stSql),
                              QStringList {"K1ABC|FN42|-05|-07|FT8"}, 30000);
    // The saved page is cleared for the next QSO.
    QVERIFY(pCall->text().isEmpty());
    // Nothing more follows.
    for (int i = 0; i < 200; ++i)
        step();
    QTest::qWait(200);
    QCOMPARE(peer::sqliteRows(modewindowtest::logFile(), QStringLiteral("SELECT count(*) FROM tbl_logQSO")),
             QStringList {"1"});
    QVERIFY(prompt.m_lEntries.isEmpty());
}

QTEST_MAIN(TstMainWindowFt8)
#include "tst_mainwindowft8.moc"
