// The contest page's input line: its key commands, its contest hot keys and
// the process-wide current and previous lines.

#include "logbar/lineedit.h"
#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {
// One emission of LineEdit::command. The text is kept as a QString because the signal hands over a
// bare char pointer, and the tests read the record only after the key has been handled.
struct SCommand
{
    QString stText;
    int iCode;
};
} // namespace

// Qt Test runs the private slots in the order they are declared. initTestCase(), cleanupTestCase()
// and cleanup() are hooks it finds by name, and keys_data() supplies the rows for keys(), so
// renaming one of these silently changes its role.
class TstLineEdit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void keys_data();
    void keys();
    void typingKeepsCapitals();
    void backspaceOnEmptyLine();
    void keysWithoutContestDoNothing();
    void currentAndPreviousLine();
    void styleSheet();

private:
    // Lives from initTestCase() to cleanupTestCase(), so that one recorder covers the whole run.
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TstLineEdit::initTestCase()
{
    m_pRecorder = new kovatest::MessageRecorder;
}

void TstLineEdit::cleanupTestCase()
{
    delete m_pRecorder;
}

// Runs after each test function and also after each row of keys(), so the recorder is checked row
// by row and a complaint points at the key that caused it.
void TstLineEdit::cleanup()
{
    m_pRecorder->check();
}

// Each row names a key with its modifiers, the command codes expected from the signal, the one hot
// key command expected at the main services (empty for none), and the text and cursor afterwards.
// The column names and types must match the QFETCH lines in keys().
void TstLineEdit::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("macro");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    // Rows with this empty list expect no signal at all: the key goes to the main services
    // instead.
    const QList<int> none;
    // The line holds "AB" with the cursor at the end before each key.
    QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << ctrl << none << "key 32 4000000"
                                << "AB" << 2;
    // Shift is dropped from the report: the expected command is the same as for Ctrl+Space. The
    // last number is the modifier in hexadecimal, 4000000 being Qt::ControlModifier.
    QTest::newRow("Ctrl+Shift+Space") << int(Qt::Key_Space) << (ctrl | shift) << none << "key 32 4000000"
                                      << "AB" << 2;
    // Without Ctrl the space bar is a command of the line itself, and no space gets into the text.
    QTest::newRow("Space") << int(Qt::Key_Space) << 0 << QList<int> {4} << ""
                           << "AB" << 2;
    QTest::newRow("*") << int(Qt::Key_Asterisk) << shift << none << "key 42 0"
                       << "AB" << 2;
    QTest::newRow("+") << int(Qt::Key_Plus) << 0 << none << "key 43 0"
                       << "AB" << 2;
    // Plus, minus and asterisk are reported with modifier 0 whatever is held down: Ctrl is pressed
    // here and Shift in the asterisk row, yet both commands end in 0.
    QTest::newRow("-") << int(Qt::Key_Minus) << ctrl << none << "key 45 0"
                       << "AB" << 2;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << QList<int> {3} << ""
                            << "AB" << 2;
    QTest::newRow("Shift+Tab") << int(Qt::Key_Tab) << shift << QList<int> {12} << ""
                               << "AB" << 2;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << QList<int> {2} << ""
                         << "AB" << 2;
    // Qt delivers Shift+Tab as Key_Backtab on many platforms, so both forms must give the same
    // code 12.
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << 0 << QList<int> {12} << ""
                             << "AB" << 2;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << shift << QList<int> {11} << ""
                                  << "AB" << 2;
    QTest::newRow("Shift+Ctrl+Enter") << int(Qt::Key_Enter) << (shift | ctrl) << QList<int> {11} << ""
                                      << "AB" << 2;
    // Return is reported under the number of Enter: 16777221 is 0x1000005, Qt::Key_Enter, while
    // Qt::Key_Return is 0x1000004.
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << ctrl << none << "key 16777221 4000000"
                                 << "AB" << 2;
    QTest::newRow("Return") << int(Qt::Key_Return) << 0 << QList<int> {1} << ""
                            << "AB" << 2;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << 0 << QList<int> {1} << ""
                           << "AB" << 2;
    // The arrow, page and Delete keys come out as their own Qt key values, 0x1000012 being
    // Qt::Key_Left. The cursor still moves, here from 2 to 1.
    QTest::newRow("Left") << int(Qt::Key_Left) << 0 << QList<int> {0x1000012} << ""
                          << "AB" << 1;
    QTest::newRow("Right") << int(Qt::Key_Right) << 0 << QList<int> {0x1000014} << ""
                           << "AB" << 2;
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << QList<int> {0x1000013} << ""
                        << "AB" << 2;
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << QList<int> {0x1000015} << ""
                          << "AB" << 2;
    QTest::newRow("PageUp") << int(Qt::Key_PageUp) << 0 << QList<int> {0x1000016} << ""
                            << "AB" << 2;
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << 0 << QList<int> {0x1000017} << ""
                              << "AB" << 2;
    // The key event carries a small "c" and the line must hold a capital. The signal has to come
    // after the edit, since its text is compared with the finished "ABC".
    QTest::newRow("letter") << int(Qt::Key_C) << 0 << QList<int> {10} << ""
                            << "ABC" << 3;
    QTest::newRow("digit") << int(Qt::Key_5) << 0 << QList<int> {10} << ""
                           << "AB5" << 3;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << QList<int> {5} << ""
                               << "A" << 1;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << QList<int> {0x1000007} << ""
                            << "AB" << 2;
    // Keys without a command of their own are still announced, with code 0, and keep their normal
    // effect: Home moves the cursor to 0, and the slash is inserted.
    QTest::newRow("Home") << int(Qt::Key_Home) << 0 << QList<int> {0} << ""
                          << "AB" << 0;
    QTest::newRow("slash") << int(Qt::Key_Slash) << 0 << QList<int> {0} << ""
                           << "AB/" << 3;
}

void TstLineEdit::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QList<int>, codes);
    QFETCH(QString, macro);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    // Stands in for the main window and collects the hot key commands in m_lCommands. It must
    // exist before the key is sent, and the contest flag must be on.
    FakeMainServices services;
    services.m_bContest = true;
    QWidget window;
    auto *pLayout = new QVBoxLayout(&window);
    auto *pLine = new LineEdit(&window);
    // Gives Tab somewhere to go. With only one field in the window, the focus check at the end
    // could not fail.
    auto *pOther = new QLineEdit(&window);
    pLayout->addWidget(pLine);
    pLayout->addWidget(pOther);
    window.show();
    window.activateWindow();
    // A widget gets keyboard focus only in an active window, so the test waits before it sets the
    // focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    pLine->setText(QStringLiteral("AB"));
    QList<SCommand> commands;
    // Connected after setText(), so that only what the key itself causes is recorded.
    connect(pLine, &LineEdit::command, this, [&commands](char *psz, int iCode) {
        commands.append({QString::fromLatin1(psz), iCode});
    });
    pLine->setFocus();
    // The key alone, without the presses of its modifier keys.
    const QString stText = key == Qt::Key_C          ? QStringLiteral("c")
                           : key == Qt::Key_5        ? QStringLiteral("5")
                           : key == Qt::Key_Slash    ? QStringLiteral("/")
                           : key == Qt::Key_Asterisk ? QStringLiteral("*")
                           : key == Qt::Key_Plus     ? QStringLiteral("+")
                           : key == Qt::Key_Minus    ? QStringLiteral("-")
                           : key == Qt::Key_Space    ? QStringLiteral(" ")
                                                     : QString();
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), stText);
    QApplication::sendEvent(pLine, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), stText);
    QApplication::sendEvent(pLine, &release);
    QList<int> emitted;
    // The number and order of the codes are compared below. In here each emission must already
    // carry the final text, for example "A" after Backspace on "AB".
    for (const SCommand &c : qAsConst(commands)) {
        emitted << c.iCode;
        QCOMPARE(c.stText, text);
    }
    QCOMPARE(emitted, codes);
    QCOMPARE(services.m_lCommands, macro.isEmpty() ? QStringList() : QStringList {macro});
    QCOMPARE(pLine->text(), text);
    QCOMPARE(pLine->cursorPosition(), cursor);
    // Tab moves no focus by itself.
    QVERIFY(pLine->hasFocus());
}

void TstLineEdit::typingKeepsCapitals()
{
    QWidget window;
    auto *pLine = new LineEdit(&window);
    window.show();
    QStringList texts;
    // A QCOMPARE in a lambda returns from the lambda only. The failure is still recorded, but the
    // text of that key is then missing from the list.
    connect(pLine, &LineEdit::command, this, [&texts](char *psz, int iCode) {
        QCOMPARE(iCode, 10);
        texts << QString::fromLatin1(psz);
    });
    QTest::keyClicks(pLine, QStringLiteral("dl1ab9"));
    QCOMPARE(pLine->text(), QStringLiteral("DL1AB9"));
    QCOMPARE(pLine->cursorPosition(), 6);
    QCOMPARE(texts, (QStringList {"D", "DL", "DL1", "DL1A", "DL1AB", "DL1AB9"}));
    // A capital inserted in the middle keeps the cursor there.
    pLine->setCursorPosition(2);
    // Setting the whole text again to make it upper case would throw the cursor to the end,
    // position 7. It must stand right after the inserted X, at 3.
    QTest::keyClicks(pLine, QStringLiteral("x"));
    QCOMPARE(pLine->text(), QStringLiteral("DLX1AB9"));
    QCOMPARE(pLine->cursorPosition(), 3);
}

// Backspace must be announced even when there is nothing to delete and the text does not change,
// so an implementation that relies on textChanged alone would fail here.
void TstLineEdit::backspaceOnEmptyLine()
{
    LineEdit line;
    QList<SCommand> commands;
    connect(&line, &LineEdit::command, this, [&commands](char *psz, int iCode) {
        commands.append({QString::fromLatin1(psz), iCode});
    });
    QTest::keyClick(&line, Qt::Key_Backspace);
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().iCode, 5);
    QVERIFY(commands.first().stText.isEmpty());
}

// Outside the main window (and so outside a contest) the hot keys insert
// nothing and run nothing.
void TstLineEdit::keysWithoutContestDoNothing()
{
    // Precondition of the test: the services object of keys() is a local there and must be gone by
    // now.
    QVERIFY(!CMainServices::instance());
    LineEdit line;
    line.setText(QStringLiteral("K1"));
    for (Qt::Key key : {Qt::Key_Asterisk, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Space})
        QTest::keyClick(&line, key);
    QCOMPARE(line.text(), QStringLiteral("K1"));
}

void TstLineEdit::currentAndPreviousLine()
{
    // The two pointers are shared by the whole process, so this also shows that the lines of the
    // earlier tests cleared them when destroyed.
    QVERIFY(!LineEdit::currentLine());
    QVERIFY(!LineEdit::previousLine());
    // Held by pointer so that the window and its lines can be destroyed in the middle of the test.
    auto pWindow = std::make_unique<QWidget>();
    auto *pLayout = new QVBoxLayout(pWindow.get());
    auto *pFirst = new LineEdit(pWindow.get());
    auto *pSecond = new LineEdit(pWindow.get());
    pLayout->addWidget(pFirst);
    pLayout->addWidget(pSecond);
    pWindow->show();
    pWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pWindow.get()));
    pFirst->setFocus();
    QCOMPARE(LineEdit::currentLine(), pFirst);
    pSecond->setFocus();
    QCOMPARE(LineEdit::currentLine(), pSecond);
    QCOMPARE(LineEdit::previousLine(), pFirst);
    // Deleting a line must clear the pointer to it, or previousLine() would dangle. The current
    // line is another object and stays.
    delete pFirst;
    QCOMPARE(LineEdit::previousLine(), nullptr);
    QCOMPARE(LineEdit::currentLine(), pSecond);
    // Destroys the layout and the second line along with the window, so pSecond must not be used
    // after this.
    pWindow.reset();
    QVERIFY(!LineEdit::currentLine());
    QVERIFY(!LineEdit::previousLine());
}

void TstLineEdit::styleSheet()
{
    LineEdit line;
    QCOMPARE(line.styleSheet(), QStringLiteral("background - color: rgb(79, 79, 79);font: 100 40px \"MS Shell Dlg 2\"; "
                                               "color: rgb(180, 205, 229);"));
}

// Supplies main() with a QApplication, which widgets need. The moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstLineEdit)
#include "tst_lineedit.moc"
