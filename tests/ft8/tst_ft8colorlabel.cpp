// The colour picker label offscreen: clicks answered by the scripted
// prompt (chosen, cancelled, an answer that is no colour), the alpha kept
// in the colour but not in the style sheet, no style sheet before the
// first colour.

#include "plugins/weaksignal/ui/ft8colorlabel.h"

#include "platform/scriptedprompt.h"
#include "tests/common/messagerecorder.h"

#include <QSignalSpy>
#include <QtTest>

// Simulated mouse clicks drive the label, while a ScriptedUserPrompt created before the click
// answers in place of a person. An answer put in m_qColors travels through the prompt into the
// label's background colour and from there into its style sheet, which is compared as exact text.
// In the other direction, m_lEntries keeps the title and colour text that the label handed to the
// prompt. The tests share no state, as each builds its own label and queue.
class TestFt8ColorLabel : public QObject
{
    Q_OBJECT

private slots:
    void initial();
    void clicks_data();
    void clicks();
    void alphaKept();
};

void TestFt8ColorLabel::initial()
{
    kovatest::MessageRecorder recorder;
    FT8V2_ColorLabel label;
    QCOMPARE(label.minimumHeight(), 25);
    QCOMPARE(label.tableIndex, 0);
    QCOMPARE(label.backgroundColor(), QColor(Qt::transparent));
    QCOMPARE(label.textColour, QColor(Qt::black));
    QVERIFY(label.styleSheet().isEmpty());
    label.setBackgroundColor(QColor(0, 127, 255));
    QCOMPARE(label.styleSheet(), QStringLiteral("color: #000000; background-color: #007fff; padding-left: 10px;"));
    // Assigning textColour is a plain field write; the sheet is checked only after the next
    // setBackgroundColor, which has to pick up the new text colour.
    label.textColour = QColor(255, 255, 255);
    label.setBackgroundColor(QColor(170, 170, 0));
    QCOMPARE(label.styleSheet(), QStringLiteral("color: #ffffff; background-color: #aaaa00; padding-left: 10px;"));
}

void TestFt8ColorLabel::clicks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("background");
    QTest::newRow("chosen") << "#ff6666" << QColor(255, 102, 102) << "#ff6666";
    QTest::newRow("cancelled") << "" << QColor(102, 255, 102) << "#66ff66";
    // An unreadable answer has to leave the old colour in place, just as a cancel does.
    QTest::newRow("no colour") << "nonsense" << QColor(102, 255, 102) << "#66ff66";
}

void TestFt8ColorLabel::clicks()
{
    QFETCH(QString, answer);
    QFETCH(QColor, colour);
    QFETCH(QString, background);
    kovatest::MessageRecorder recorder;
    ScriptedUserPrompt prompt;
    // With no answer queued, the prompt has nothing to return, which plays the part of the user
    // cancelling.
    if (!answer.isEmpty())
        prompt.m_qColors.enqueue(answer);
    QWidget parent;
    // The parent owns the label and deletes it at the end of the test, so there is no delete here.
    auto *label = new FT8V2_ColorLabel(&parent);
    label->setText(QStringLiteral("CQ in message"));
    label->setBackgroundColor(QColor(102, 255, 102));
    QSignalSpy spy(label, &FT8V2_ColorLabel::clicked);
    parent.show();
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(prompt.count(QStringLiteral("color")), 1);
    QCOMPARE(prompt.m_lEntries.last().stTitle, QStringLiteral("CQ in message"));
    // The present colour is offered as #AARRGGBB: 102, 255, 102 at full alpha reads ff 66 ff 66.
    QCOMPARE(prompt.m_lEntries.last().stText, QStringLiteral("#ff66ff66"));
    QCOMPARE(label->backgroundColor(), colour);
    QCOMPARE(label->styleSheet(), QStringLiteral("color: #000000; background-color: ") + background
                                      + QStringLiteral("; padding-left: 10px;"));
    // The signal comes exactly once in each row, so a receiver must expect it even when the colour
    // did not change.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().value<QObject *>(), label);
}

void TestFt8ColorLabel::alphaKept()
{
    kovatest::MessageRecorder recorder;
    ScriptedUserPrompt prompt;
    // Alpha leads in this notation: 80 is the alpha and 10 20 30 are red, green and blue, while
    // the QColor constructor takes alpha last.
    prompt.m_qColors.enqueue(QStringLiteral("#80102030"));
    FT8V2_ColorLabel label;
    label.setText(QStringLiteral("My Tx"));
    label.show();
    QTest::mouseClick(&label, Qt::LeftButton);
    // The label's present colour is offered with its alpha.
    QCOMPARE(prompt.m_lEntries.last().stText, QStringLiteral("#00000000"));
    QCOMPARE(label.backgroundColor(), QColor(0x10, 0x20, 0x30, 0x80));
    QCOMPARE(label.backgroundColor().alpha(), 0x80);
    QCOMPARE(label.styleSheet(), QStringLiteral("color: #000000; background-color: #102030; padding-left: 10px;"));
}

QTEST_MAIN(TestFt8ColorLabel)
#include "tst_ft8colorlabel.moc"
