// A whole FT4 QSO from the operator's double click to the logbook file:
// FT4.so bound in a receive window of the real main window (DX log bar,
// temporary logbook), under a clock the test steps by hand, against a
// scripted partner. The partner's messages enter the receive path where
// the decoding threads hand theirs over; the partner hears this station's
// transmit audio through jt9 -5 and answers only what it decoded. The
// stored QSO is read back with the sqlite3 tool.

#include "logbar/logbar.h"
#include "logbar/logbardx.h"
#include "modehost/kovmode.h"
#include "platform/scriptedprompt.h"
#include "tests/app/modewindowtest.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/peertools.h"
#include "tests/ft4/ft4peer.h"
#include "tests/ft8/ft8enginetest.h"
#include "textviews/rxview.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

using ft8test::FakeClock;

namespace {

constexpr int kBlock = 600; // 50 ms at 12 kHz
constexpr int kSlotMs = 7500;
// When the partner's decodes reach the receive path: the slot hand-off's
// results of the slot it sent in.
constexpr int kDecodedAtMs = 6500;

// What the partner answers to what it heard; its CQ opens the script.
struct Reply
{
    const char *heard;
    const char *answer;
};
const char kPartnerCq[] = "CQ K1ABC FN42";
const Reply kScript[] = {
    {"K1ABC DL1TST JO62", "DL1TST K1ABC -07"},
    {"K1ABC DL1TST R-05", "DL1TST K1ABC RR73"},
};
constexpr double kPartnerHz = 1200.0;
constexpr double kPartnerSnr = -5.0;

} // namespace

class TstMainWindowFt4 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void qsoFromDoubleClickToLogbook();

private:
    QTemporaryDir m_scratch;
    kovatest::MessageRecorder *m_recorder = nullptr;
};

void TstMainWindowFt4::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft4.debug=false"));
    modewindowtest::prepare(m_scratch, QStringLiteral("FT4.so"));
    m_recorder = new kovatest::MessageRecorder;
    m_recorder->allow(QStringLiteral("PulseAudioService"));
}

void TstMainWindowFt4::cleanupTestCase()
{
    m_recorder->check();
    delete m_recorder;
}

void TstMainWindowFt4::qsoFromDoubleClickToLogbook()
{
    ScriptedUserPrompt prompt;
    // The clock outlives the window and with it the mode that reads it.
    FakeClock clock;
    modewindowtest::BoundMode bound;
    MainWindow window;
    bound.bind(window, m_scratch, QStringLiteral("FT4"), &clock);
    if (QTest::currentTestFailed())
        return;
    CRxView *view = bound.view;
    CKovMode *mode = bound.mode;
    QObject *transceiver = findObjectByClass(view, "FT4_Transceiver");
    QVERIFY(transceiver);
    auto *all = view->findChild<QListWidget *>(QStringLiteral("ListWidgetAllMessages"));
    QVERIFY(all);

    // The partner's text, decoded now, into the receive path.
    auto decode = [transceiver](const QString &text) {
        QVERIFY(QMetaObject::invokeMethod(transceiver, "slotOnNewMessage", Qt::DirectConnection, Q_ARG(QString, text),
                                          Q_ARG(double, kPartnerHz), Q_ARG(double, kPartnerSnr), Q_ARG(double, 1.0),
                                          Q_ARG(QString, QString())));
    };
    QTemporaryDir slotDir;
    QVERIFY(slotDir.isValid());
    std::vector<short> slotAudio; // this station's transmit audio of the present slot
    bool onAir = false;
    QList<int> aired; // the slots this station sent in
    QStringList heard; // what the partner decoded, in order
    QString answer; // the partner's next message
    auto slotOf = [&clock]() { return int(clock.Elapsed() / kSlotMs); };
    // One 50-ms step: the partner's decode when due, the slot clock's tick,
    // one block of transmit audio; at the end of a slot the partner listens.
    auto step = [&]() {
        const int slot = slotOf();
        if (!answer.isEmpty() && clock.Elapsed() % kSlotMs == kDecodedAtMs) {
            decode(answer);
            answer.clear();
        }
        QVERIFY(QMetaObject::invokeMethod(transceiver, "slotPreciseTimerTick", Qt::DirectConnection));
        short block[kBlock];
        mode->getTxSamples(block, kBlock);
        onAir = onAir || std::any_of(block, block + kBlock, [](short s) { return s != 0; });
        slotAudio.insert(slotAudio.end(), block, block + kBlock);
        QCoreApplication::processEvents();
        clock.Advance(50);
        if (slotOf() == slot)
            return;
        if (onAir) {
            aired << slot;
            const QString path =
                slotDir.filePath(QStringLiteral("000000_%1.wav").arg(slot + 1, 6, 10, QLatin1Char('0')));
            QVERIFY(ft4test::writeWav(path, slotAudio, 12000));
            for (const auto &d : ft4test::jt9Decodes(path, slotDir.path())) {
                heard << d.first;
                for (const Reply &r : kScript) {
                    if (d.first == QLatin1String(r.heard))
                        answer = QLatin1String(r.answer);
                }
            }
        }
        slotAudio.clear();
        onAir = false;
    };

    // Slot 0: the partner calls CQ; its row appears in the decode list.
    while (clock.Elapsed() < kDecodedAtMs)
        step();
    decode(QLatin1String(kPartnerCq));
    QCoreApplication::processEvents();
    QListWidgetItem *cqRow = nullptr;
    for (int i = 0; i < all->count(); ++i) {
        if (all->item(i)->text().contains(QLatin1String(kPartnerCq)))
            cqRow = all->item(i);
    }
    QVERIFY(cqRow);
    QCOMPARE(cqRow->text().simplified(), QStringLiteral("22:14:06 -05 + 1200 CQ K1ABC FN42"));
    // The operator answers it with a double click (whose first click the
    // list sees as a press of the row).
    all->scrollToItem(cqRow);
    const QPoint at = all->visualItemRect(cqRow).center();
    QTest::mouseClick(all->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(all->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(view->findChild<QLineEdit *>(QStringLiteral("EditHisCall"))->text(), QStringLiteral("K1ABC"));

    // The QSO runs to the end of this station's last message; the log
    // dialog (opened by the 200-ms session timer, which runs on the real
    // clock) waits meanwhile.
    while (clock.Elapsed() < 6 * kSlotMs + 1000) {
        step();
        if (QTest::currentTestFailed())
            return;
    }
    const QStringList expectedHeard {QStringLiteral("K1ABC DL1TST JO62"), QStringLiteral("K1ABC DL1TST R-05"),
                                     QStringLiteral("K1ABC DL1TST 73")};
    QCOMPARE(heard, expectedHeard);
    QCOMPARE(aired, (QList<int> {1, 3, 5}));
    QDialog *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (dialog = qobject_cast<QDialog *>(findObjectByClass(view, "FT4_LogQSODialog"))) && dialog->isVisible(), 30000);
    // The call reached the log bar at once; the rest waits for the dialog.
    auto *call = window.logBar()->dxPage()->findChild<QLineEdit *>(QStringLiteral("edit_Call"));
    QVERIFY(call);
    QCOMPARE(call->text(), QStringLiteral("K1ABC"));
    QCOMPARE(peer::sqliteRows(modewindowtest::logFile(), QStringLiteral("SELECT count(*) FROM tbl_logQSO")),
             QStringList {"0"});
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    buttons->button(QDialogButtonBox::Ok)->click();

    // One QSO in the logbook file, as the sqlite3 tool reads it.
    const QString sql = QStringLiteral("SELECT stCall, stLOC, stRstSent, stRstRcvd, stMode FROM tbl_logQSO");
    QTRY_COMPARE_WITH_TIMEOUT(peer::sqliteRows(modewindowtest::logFile(), sql), QStringList {"K1ABC|FN42|-05|-07|FT4"},
                              30000);
    QVERIFY(call->text().isEmpty());
    // Nothing more follows.
    for (int i = 0; i < 200; ++i)
        step();
    QTest::qWait(300);
    QCOMPARE(peer::sqliteRows(modewindowtest::logFile(), QStringLiteral("SELECT count(*) FROM tbl_logQSO")),
             QStringList {"1"});
    QVERIFY(prompt.m_lEntries.isEmpty());
}

QTEST_MAIN(TstMainWindowFt4)
#include "tst_mainwindowft4.moc"
