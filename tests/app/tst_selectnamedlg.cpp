// The name prompt: what it returns when accepted, its browse button (through
// the scripted prompt) and the folder the file browser starts in.

#include "app/widgets/selectnamedlg.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "tests/common/messagerecorder.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
// Drives the name dialog through its child widgets, which the helpers find by object name, and
// compares what fileName() returns after OK, Cancel and a browse. The browse tests put a
// ScriptedUserPrompt in place before they click, so the file request is answered from its queue
// and recorded in m_lEntries. The dialog is shown only where keys are typed; elsewhere the buttons
// are clicked on a window that never opens. One message recorder serves the whole run and is
// checked after each test.
QLineEdit *lineEdit(SelectNameDlg &dlg)
{
    return dlg.findChild<QLineEdit *>(QStringLiteral("lineEdit"));
}

QPushButton *browseButton(SelectNameDlg &dlg)
{
    return dlg.findChild<QPushButton *>(QStringLiteral("pushButton"));
}

// click() runs the connected slots before it returns and needs no visible window, so callers can
// read result() and fileName() right after it.
void pressOk(SelectNameDlg &dlg)
{
    dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
}
} // namespace

class TstSelectNameDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_pWarnings = std::make_unique<kovatest::MessageRecorder>(); }
    // QtTest also calls this after each data row of browseStartFolder(), so messages are checked
    // row by row.
    void cleanup() { m_pWarnings->check(); }

    void defaultsAndGivenTexts();
    void typedNameIsReturned();
    void emptyLineReturnsEmptyName();
    void browseTakesTheChosenFile();
    void cancelledBrowseEmptiesTheLine();
    void withoutBrowseOnlyTypedText();
    void browseStartFolder_data();
    void browseStartFolder();
    void cancelRejects();

private:
    std::unique_ptr<kovatest::MessageRecorder> m_pWarnings;
};

void TstSelectNameDlg::defaultsAndGivenTexts()
{
    SelectNameDlg plain(QString(), QString(), QString(), true);
    QCOMPARE(plain.objectName(), QStringLiteral("SelectName"));
    QCOMPARE(plain.windowTitle(), QStringLiteral("Select name"));
    QCOMPARE(plain.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Enter name"));
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false for any
    // child here, because the dialog is never shown.
    QVERIFY(plain.checkBox()->isHidden());
    QCOMPARE(plain.checkBox()->text(), QStringLiteral("Replace existed"));
    QVERIFY(!browseButton(plain)->isHidden());
    QCOMPARE(browseButton(plain)->text(), QStringLiteral("..."));
    QVERIFY(lineEdit(plain)->isClearButtonEnabled());

    SelectNameDlg given(QStringLiteral("Macro file"), QStringLiteral("File:"), QStringLiteral("Macros.json"), true);
    QCOMPARE(given.windowTitle(), QStringLiteral("Macro file"));
    QCOMPARE(given.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("File:"));
    QCOMPARE(lineEdit(given)->text(), QStringLiteral("Macros.json"));
    // Nothing is accepted yet.
    QVERIFY(given.fileName().isEmpty());
}

void TstSelectNameDlg::typedNameIsReturned()
{
    SelectNameDlg dlg(QStringLiteral("Export"), QString(), QStringLiteral("old.adi"), true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Without this the keys would go in beside the given "old.adi" instead of replacing it.
    lineEdit(dlg)->clear();
    QTest::keyClicks(lineEdit(dlg), QStringLiteral("/tmp/log.adi"));
    dlg.checkBox()->setText(QStringLiteral("Replace existing"));
    // The check box starts hidden, so it is shown before the mouse click that ticks it.
    dlg.checkBox()->show();
    QTest::mouseClick(dlg.checkBox(), Qt::LeftButton);
    pressOk(dlg);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.fileName(), QStringLiteral("/tmp/log.adi"));
    QVERIFY(dlg.checkBox()->isChecked());
}

void TstSelectNameDlg::emptyLineReturnsEmptyName()
{
    SelectNameDlg dlg(QString(), QString(), QStringLiteral("something"), false);
    // The given text is no fall-back: an emptied line is accepted and gives an empty name, so a
    // caller has to test the name as well as the result.
    lineEdit(dlg)->clear();
    pressOk(dlg);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(dlg.fileName().isEmpty());
}

void TstSelectNameDlg::browseTakesTheChosenFile()
{
    ScriptedUserPrompt prompt;
    // Queued before the click, because the click asks for the file at once and an empty queue
    // counts as a cancelled browser.
    prompt.m_qFiles.enqueue(QStringLiteral("/data/logs/contest.adi"));
    SelectNameDlg dlg(QString(), QString(), QStringLiteral("x.adi"), true, nullptr,
                      QStringLiteral("ADIF files (*.adi)"), QStringLiteral("/data/logs"));
    QTest::mouseClick(browseButton(dlg), Qt::LeftButton);
    QCOMPARE(prompt.count(QStringLiteral("file")), 1);
    const ScriptedUserPrompt::Entry &e = prompt.m_lEntries.constLast();
    QVERIFY(e.stTitle.isEmpty());
    // For a file request the entry holds the start folder in stText.
    QCOMPARE(e.stText, QStringLiteral("/data/logs"));
    QCOMPARE(e.stFilter, QStringLiteral("ADIF files (*.adi)"));
    QCOMPARE(lineEdit(dlg)->text(), QStringLiteral("/data/logs/contest.adi"));
    // Browsing sets the name before any accept.
    QCOMPARE(dlg.fileName(), QStringLiteral("/data/logs/contest.adi"));
    pressOk(dlg);
    QCOMPARE(dlg.fileName(), QStringLiteral("/data/logs/contest.adi"));
}

void TstSelectNameDlg::cancelledBrowseEmptiesTheLine()
{
    ScriptedUserPrompt prompt; // no queued answer: the browser is cancelled
    SelectNameDlg dlg(QString(), QString(), QStringLiteral("Macros.json"), true, nullptr,
                      QStringLiteral("Macro files (*.json)"));
    QCOMPARE(lineEdit(dlg)->text(), QStringLiteral("Macros.json"));
    QTest::mouseClick(browseButton(dlg), Qt::LeftButton);
    QCOMPARE(prompt.count(QStringLiteral("file")), 1);
    // The cancelled browser's empty answer replaces "Macros.json"; the old text is not kept, and
    // OK then returns an empty name.
    QVERIFY(lineEdit(dlg)->text().isEmpty());
    pressOk(dlg);
    QVERIFY(dlg.fileName().isEmpty());
}

void TstSelectNameDlg::withoutBrowseOnlyTypedText()
{
    ScriptedUserPrompt prompt;
    SelectNameDlg dlg(QStringLiteral("Debug"), QStringLiteral("Value"), QString(), false);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(browseButton(dlg)->isHidden());
    QVERIFY(!browseButton(dlg)->isVisible());
    QTest::keyClicks(lineEdit(dlg), QStringLiteral("0x40"));
    pressOk(dlg);
    QCOMPARE(dlg.fileName(), QStringLiteral("0x40"));
    // The prompt is there only to show that typing and accepting never ask it for anything.
    QCOMPARE(prompt.m_lEntries.size(), 0);
}

// The rows fix the rule for the start folder. A given folder wins whatever the filter says.
// Without one, a filter with lower-case "json" after its first character leads to macrosDir(): in
// "Macro files (*.json)" it is found at index 15. In "json (*.*)" it is at index 0, and that row
// expects the home folder, as does the one with "JSON" in capitals.
void TstSelectNameDlg::browseStartFolder_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("expected");
    const QString stGiven = QStringLiteral("/srv/kova/exports");
    QTest::newRow("json filter, no folder") << "Macro files (*.json)" << QString() << macrosDir();
    QTest::newRow("txt filter, no folder") << "TXT files (*.txt)" << QString() << QDir::homePath();
    QTest::newRow("no filter, no folder") << QString() << QString() << QDir::homePath();
    QTest::newRow("json at the very start") << "json (*.*)" << QString() << QDir::homePath();
    QTest::newRow("JSON in capitals") << "Macro files (*.JSON)" << QString() << QDir::homePath();
    QTest::newRow("json filter and a folder") << "Macro files (*.json)" << stGiven << stGiven;
    QTest::newRow("txt filter and a folder") << "Text files (*.txt);; All files (*.*)" << stGiven << stGiven;
}

void TstSelectNameDlg::browseStartFolder()
{
    QFETCH(QString, filter);
    QFETCH(QString, directory);
    QFETCH(QString, expected);
    ScriptedUserPrompt prompt;
    SelectNameDlg dlg(QString(), QString(), QString(), true, nullptr, filter, directory);
    // browseFolder() is compared first and then the folder the prompt received, so the two cannot
    // drift apart. The queue is empty, so the click ends as a cancelled browse, which does not
    // matter here.
    QCOMPARE(dlg.browseFolder(), expected);
    QTest::mouseClick(browseButton(dlg), Qt::LeftButton);
    QCOMPARE(prompt.count(QStringLiteral("file")), 1);
    QCOMPARE(prompt.m_lEntries.constLast().stText, expected);
    QCOMPARE(prompt.m_lEntries.constLast().stFilter, filter);
}

void TstSelectNameDlg::cancelRejects()
{
    SelectNameDlg dlg(QString(), QString(), QStringLiteral("typed"), true);
    dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    // The line holds "typed" the whole time, yet the name stays empty: text in the line counts
    // only once OK is pressed.
    QVERIFY(dlg.fileName().isEmpty());
}

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstSelectNameDlg)
#include "tst_selectnamedlg.moc"
