// The column filter editor and group-by box of a filtering table header.

#include "qsoedit/filterfields.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

#include <memory>

namespace {

// A row of editors as a header makes them: one per column, in a list the
// editors share.
struct EditorRow
{
    QWidget window;
    // The editors get this list's address, so it has to stay in place while they live.
    QList<CFilterFieldEdit *> edits;

    explicit EditorRow(int iCount)
    {
        auto *pLayout = new QHBoxLayout(&window);
        for (int i = 0; i < iCount; ++i) {
            // The address is passed while the list is still being filled: editor 2 is built when
            // the list holds editors 0 and 1, and is appended only afterwards.
            auto *pEdit = new CFilterFieldEdit(&window, &edits, i, QStringLiteral("field%1").arg(i));
            pEdit->setObjectName(QStringLiteral("filter%1").arg(i));
            pLayout->addWidget(pEdit);
            edits.append(pEdit);
        }
    }
};

// A key as the keyboard delivers it: the press to the widget with the focus,
// the release to the one that has it then.
void keyStroke(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyPress(QApplication::focusWidget(), key, modifiers);
    QTest::keyRelease(QApplication::focusWidget(), key, modifiers);
}

} // namespace

// Checks the two header widgets without a header around them. A signal spy counts the reports, so
// a missing report and a surplus one both fail. The focus tests wait for an active window, because
// a widget gets the keyboard focus only there.
class TstFilterFields : public QObject
{
    Q_OBJECT
private slots:
    // The spy stores signal arguments as variants and needs the type registered to record the
    // box's state.
    void initTestCase() { qRegisterMetaType<Qt::CheckState>(); }
    void editorCarriesItsColumn();
    void typedLettersReportOnceAfterTheLast();
    void setByCodeReportsAtOnce_data();
    void setByCodeReportsAtOnce();
    void finishingEditingRepeatsTheReport();
    void tabMovesOneEditorAndStopsAtTheEnds_data();
    void tabMovesOneEditorAndStopsAtTheEnds();
    void otherKeysLeaveTheFocus();
    void boxReportsClicksOnly();
};

void TstFilterFields::editorCarriesItsColumn()
{
    EditorRow row(3);
    const CFilterFieldEdit *pEdit = row.edits.at(2);
    QCOMPARE(pEdit->property("columnNr").toInt(), 2);
    QCOMPARE(pEdit->property("fieldName").toString(), QStringLiteral("field2"));
    QCOMPARE(pEdit->m_iOrderType, 1);
    QCOMPARE(pEdit->placeholderText(), QStringLiteral("Filter..."));
    QVERIFY(pEdit->isClearButtonEnabled());

    // The box gets a list it is not entered in, which is enough to read its column and name back.
    QList<CFilterFieldCheckBox *> boxes;
    CFilterFieldCheckBox box(nullptr, &boxes, 4, QStringLiteral("stCall"));
    QCOMPARE(box.property("columnNr").toInt(), 4);
    QCOMPARE(box.property("fieldName").toString(), QStringLiteral("stCall"));
}

void TstFilterFields::typedLettersReportOnceAfterTheLast()
{
    EditorRow row(1);
    CFilterFieldEdit *pEdit = row.edits.at(0);
    row.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row.window));
    QSignalSpy spy(pEdit, &CFilterFieldEdit::signalDelayedFilterChanged);

    // The keys come 100 ms apart, so a delay that did not start again with each key would report
    // during the typing or in the 200 ms after it.
    QTest::keyClick(pEdit, Qt::Key_D);
    QTest::qWait(100);
    QTest::keyClick(pEdit, Qt::Key_L);
    QTest::qWait(100);
    QTest::keyClick(pEdit, Qt::Key_1);
    QElapsedTimer sinceLast;
    // The clock starts after the key has been handled, so it reads slightly less than the editor's
    // own delay. The lower limit of 290 allows for that, and the upper one leaves room for a slow
    // machine.
    sinceLast.start();
    QTest::qWait(200);
    QCOMPARE(spy.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 2000);
    QVERIFY2(sinceLast.elapsed() >= 290 && sinceLast.elapsed() < 900, qPrintable(QString::number(sinceLast.elapsed())));
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("dl1"));
    // The timer does not repeat once it has reported.
    QTest::qWait(700);
    QCOMPARE(spy.count(), 1);
}

void TstFilterFields::setByCodeReportsAtOnce_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QString>("text");
    QTest::newRow("new text") << QString() << false << QStringLiteral("FT8");
    // A line edit does not signal a change when it is given the text it already has, so this
    // report has to come from the setter itself. The same goes for clearing an empty editor.
    QTest::newRow("same text") << QStringLiteral("FT8") << false << QStringLiteral("FT8");
    QTest::newRow("clear a text") << QStringLiteral("FT8") << true << QString();
    QTest::newRow("clear an empty editor") << QString() << true << QString();
}

void TstFilterFields::setByCodeReportsAtOnce()
{
    QFETCH(QString, before);
    QFETCH(bool, clear);
    QFETCH(QString, text);
    EditorRow row(1);
    CFilterFieldEdit *pEdit = row.edits.at(0);
    // Set before the spy exists, so that this report is not counted.
    pEdit->setFilterText(before);
    QSignalSpy spy(pEdit, &CFilterFieldEdit::signalDelayedFilterChanged);

    if (clear)
        pEdit->clearFilter();
    else
        pEdit->setFilterText(text);
    // Checked without waiting: the report has to come during the call.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), text);
    QCOMPARE(pEdit->text(), text);
    // The change stopped the delay: no second report follows.
    QTest::qWait(500);
    QCOMPARE(spy.count(), 1);
}

// Counts three reports of one text: the delayed one after typing, one for Return and one when the
// focus leaves. The second editor is there to take the focus.
void TstFilterFields::finishingEditingRepeatsTheReport()
{
    EditorRow row(2);
    CFilterFieldEdit *pEdit = row.edits.at(0);
    row.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&row.window));
    pEdit->setFocus();
    QSignalSpy spy(pEdit, &CFilterFieldEdit::signalDelayedFilterChanged);

    QTest::keyClicks(pEdit, QStringLiteral("ab"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 2000);
    QTest::keyClick(pEdit, Qt::Key_Return);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("ab"));
    // The focus leaving finishes the editing as well.
    row.edits.at(1)->setFocus();
    QTRY_COMPARE(spy.count(), 3);
    QCOMPARE(spy.at(2).at(0).toString(), QStringLiteral("ab"));
}

void TstFilterFields::tabMovesOneEditorAndStopsAtTheEnds_data()
{
    QTest::addColumn<int>("from");
    // Keys travel as int, so the column needs no type of its own, and are turned back into Qt::Key
    // when sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("tab in the first") << 0 << int(Qt::Key_Tab) << 1;
    QTest::newRow("tab in the middle") << 1 << int(Qt::Key_Tab) << 2;
    QTest::newRow("tab in the last") << 3 << int(Qt::Key_Tab) << 3;
    QTest::newRow("backtab in the last") << 3 << int(Qt::Key_Backtab) << 2;
    QTest::newRow("backtab in the middle") << 2 << int(Qt::Key_Backtab) << 1;
    QTest::newRow("backtab in the first") << 0 << int(Qt::Key_Backtab) << 0;
}

void TstFilterFields::tabMovesOneEditorAndStopsAtTheEnds()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    // With four editors, 0 and 3 are the ends and 1 and 2 have a neighbour on both sides. Tab in 3
    // and Backtab in 0 must leave the focus where it is instead of wrapping round.
    EditorRow row(4);
    row.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&row.window));
    row.edits.at(from)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), row.edits.at(from));

    // A keyboard sends Backtab together with Shift, so the stroke carries it too.
    keyStroke(Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(QApplication::focusWidget(), row.edits.at(to));
}

void TstFilterFields::otherKeysLeaveTheFocus()
{
    EditorRow row(3);
    row.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&row.window));
    row.edits.at(1)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), row.edits.at(1));
    keyStroke(Qt::Key_Right);
    keyStroke(Qt::Key_A);
    QCOMPARE(QApplication::focusWidget(), row.edits.at(1));
    // The letter arriving shows that the editor still handles the keys it does not use for moving.
    QCOMPARE(row.edits.at(1)->text(), QStringLiteral("a"));
}

void TstFilterFields::boxReportsClicksOnly()
{
    QList<CFilterFieldCheckBox *> boxes;
    QWidget window;
    auto *pBox = new CFilterFieldCheckBox(&window, &boxes, 3, QStringLiteral("stMode"));
    // No layout sizes the box here, so it gets a size of its own that leaves room for the
    // indicator.
    pBox->resize(40, 20);
    boxes.append(pBox);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy spy(pBox, &CFilterFieldCheckBox::signalFieldGroupByChanged);

    // Both setters change the state and must stay silent. The box ends unchecked, so the first
    // click below checks it.
    pBox->setChecked(true);
    pBox->setCheckState(Qt::Unchecked);
    QCOMPARE(spy.count(), 0);

    // A box without text takes clicks on its indicator only.
    QStyleOptionButton option;
    option.initFrom(pBox);
    const QPoint indicator = pBox->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, pBox).center();
    QTest::mouseClick(pBox, Qt::LeftButton, Qt::NoModifier, indicator);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 3);
    QCOMPARE(spy.at(0).at(1).value<Qt::CheckState>(), Qt::Checked);
    // The plain numbers count as well: checked is 2 and unchecked is 0, and reportRecords() in the
    // builder's test passes the same 2 for a shown field.
    QCOMPARE(int(spy.at(0).at(1).value<Qt::CheckState>()), 2);
    QTest::mouseClick(pBox, Qt::LeftButton, Qt::NoModifier, indicator);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(int(spy.at(1).at(1).value<Qt::CheckState>()), 0);
}

QTEST_MAIN(TstFilterFields)
#include "tst_filterfields.moc"
