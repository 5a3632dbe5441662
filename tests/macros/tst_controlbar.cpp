// The macro button bar offscreen: its two arrangements and when it
// rebuilds, the pages of 12 mode and the highlighted label of 48 mode, the
// buttons' style sheets and tooltips, the announced lists, clicks, the
// smart-macro button and the saved mode.

#include "../common/fakemainservices.h"
#include "../common/messagerecorder.h"
#include "config/settings.h"
#include "macros/controlbarex.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The bar in a scroll area of the given size, as the main window's dock
// holds it, shown and laid out.
struct BarInArea
{
    // The scroll area owns the bar once setWidget() has run, so pBar is a borrowed pointer that
    // dies with this struct. Tests put a BarInArea in an inner block when the bar has to be gone
    // before they go on.
    QScrollArea area;
    ControlBarEx *pBar;

    BarInArea(int iWidth, int iHeight) : pBar(new ControlBarEx)
    {
        // With a resizable widget the area stretches the bar to its viewport, so the shape given
        // to the area becomes the shape of the bar. Without this line the bar would keep its own
        // size and area.resize() could not bring about the other arrangement.
        area.setWidgetResizable(true);
        area.setWidget(pBar);
        area.resize(iWidth, iHeight);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // Layout and resize work may still be queued after the window is exposed; handling it here
        // lets the caller read grid positions straight away.
        QCoreApplication::processEvents();
    }
    // Callers look at the buttons as soon as this returns, so the pending events are handled here
    // too. A pointer to a button fetched before the call may be stale afterwards, because a change
    // of arrangement replaces the buttons.
    void resize(int iWidth, int iHeight)
    {
        area.resize(iWidth, iHeight);
        QCoreApplication::processEvents();
    }
};

// Where a widget sits in the bar's grid; (-1, -1) when it is not there.
QPoint cellOf(ControlBarEx *pBar, QWidget *pWidget)
{
    // indexOf() knows just the items the grid manages directly, so a widget in a nested layout
    // gives (-1, -1) as well. Note the order: getItemPosition() reports row before column, while
    // the returned point is (column, row).
    QGridLayout *pGrid = pBar->buttonGrid();
    const int i = pGrid->indexOf(pWidget);
    if (i < 0)
        return {-1, -1};
    int r = 0, c = 0, rs = 0, cs = 0;
    pGrid->getItemPosition(i, &r, &c, &rs, &cs);
    return {c, r};
}

// The cell whose layout holds the tool buttons.
QPoint toolBoxCell(ControlBarEx *pBar)
{
    // The tool buttons sit in a layout nested in the grid, where cellOf() can't find them. This
    // walks the grid's items, skips those that are no layout, and returns the cell of the one that
    // holds btnSettings.
    QGridLayout *pGrid = pBar->buttonGrid();
    auto *pSettings = pBar->findChild<QToolButton *>(QStringLiteral("btnSettings"));
    for (int i = 0; i < pGrid->count(); ++i) {
        QLayout *pLayout = pGrid->itemAt(i)->layout();
        if (pLayout && pLayout->indexOf(pSettings) >= 0) {
            int r = 0, c = 0, rs = 0, cs = 0;
            pGrid->getItemPosition(i, &r, &c, &rs, &cs);
            return {c, r};
        }
    }
    return {-1, -1};
}

// Ids run from 0 and match the list position, and the label ends in the id, so a text such as
// "A47" tells which slot it came from. The hue moves on by 37 degrees a slot and wraps: slot 10
// gets 370 % 360 = 10.
QList<SMacro> macroList(int iCount, const QString &stPrefix)
{
    QList<SMacro> list;
    for (int i = 0; i < iCount; ++i)
        list << SMacro(i, stPrefix + QString::number(i), QStringLiteral("text"), QString(),
                       QColor::fromHsv((i * 37) % 360, 160, 230), false, 0);
    return list;
}

// Numbers of the push buttons that are not hidden, and the names of the
// labels and tool buttons that are not.
QString shownParts(ControlBarEx *pBar)
{
    // isHidden() reports an explicit hide and doesn't depend on the parent being on screen, which
    // isVisible() would. Numbers come first in rising order, then names in the order of the list
    // below, so callers can compare the whole string.
    QStringList out;
    for (int n = 1; n <= ControlBarEx::kButtons; ++n)
        if (!pBar->button(n)->isHidden())
            out << QString::number(n);
    for (const char *pszName : {"lblCtrl", "lblShift", "lblCtrlShift", "btnSettings", "btnEditSmartMacros"}) {
        QWidget *pWidget = pBar->findChild<QWidget *>(QLatin1String(pszName));
        if (pWidget && !pWidget->isHidden())
            out << QLatin1String(pszName);
    }
    return out.join(QLatin1Char(' '));
}

// A modifier key pressed or released as the platform reports it: the
// event carries the modifiers held before it, so that a Shift press reads
// as Shift held and its release as Shift let go.
void modifierKey(QWidget *pWidget, bool bPress, Qt::Key key, Qt::KeyboardModifiers heldBefore)
{
    // QKeyEvent::modifiers() flips the bit of the modifier key itself. Pressing Shift with nothing
    // held therefore reads as Shift, and releasing it with Shift held reads as no modifier.
    // sendEvent() delivers at once, so the bar has reacted when this returns.
    QKeyEvent event(bPress ? QEvent::KeyPress : QEvent::KeyRelease, key, heldBefore);
    QApplication::sendEvent(pWidget, &event);
}

// Both ends are included and the separator is the one shownParts() uses: range(25, 27) gives "25
// 26 27".
QString range(int iFrom, int iTo)
{
    QStringList out;
    for (int i = iFrom; i <= iTo; ++i)
        out << QString::number(i);
    return out.join(QLatin1Char(' '));
}

} // namespace

// Tests share no bar: each one that needs a bar builds its own. What they have in common is the
// settings file, the fake services and the static no-save flag, and init() puts these back to a
// known state before each test.
class TstControlBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void gridPositions_data();
    void gridPositions();
    void rebuildsOnlyOnAChangeOfSign();
    void twelveModeFollowsShift();
    void fortyEightModeHighlightsTheLabel();
    void styleSheets_data();
    void styleSheets();
    void toolTipOfSlot30();
    void updateButtonsPadsAndKeeps();
    void updateButtonChangesOneSlot();
    void rightClickEditsWithoutPressing();
    void leftClickRunsTheSlot();
    void smartMacroButtonOnlyInContests();
    void modeIsSaved();
    void modeIsNotSavedUnderTheNoSaveFlag();

private:
    // Holds the settings file for the whole run and is removed from disk with the test object.
    QTemporaryDir m_dir;
    // Made anew for each test, so a contest switched on through m_bContest in one test doesn't
    // leak into the next.
    std::unique_ptr<FakeMainServices> m_pMain;
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TstControlBar::initTestCase()
{
    // The redirection has to happen before init() opens its first Settings object, so that the
    // tests work on a file in the temporary folder.
    QVERIFY(m_dir.isValid());
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
}

void TstControlBar::init()
{
    // The recorder is created before the services and released after them in cleanup(), so it
    // exists for their whole life.
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    m_pMain = std::make_unique<FakeMainServices>();
    // The flag is static and a failed check leaves a test function early, so
    // modeIsNotSavedUnderTheNoSaveFlag() could end with it still set. Clearing it here keeps the
    // later tests able to save.
    Settings::setSavingDisabled(false);
    Settings settings;
    // With the stored mode gone the bar starts in its default, which the tests expect to be 48
    // mode.
    settings.remove(QStringLiteral("Panels/ControlBar"));
}

void TstControlBar::cleanup()
{
    m_pMain.reset();
    m_pRecorder.reset();
}

void TstControlBar::gridPositions_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QString>("widget"); // a button number or an object name
    QTest::addColumn<QPoint>("cell"); // (column, row)

    // Buttons come in four groups of 12, with a gap after the fourth and the eighth of a group.
    // Wide: the group is the row, the labels stand in column 14, and button 12 is in column 11 + 2
    // gaps = 13. Tall: the group is the column and row 0 is the heading, so button 12 is in row 1
    // + 11 + 2 = 14.
    const QSize wide(1000, 150), tall(150, 1000);
    QTest::newRow("wide: button 1") << wide << "1" << QPoint(0, 0);
    QTest::newRow("wide: button 5 after the gap") << wide << "5" << QPoint(5, 0);
    QTest::newRow("wide: button 12") << wide << "12" << QPoint(13, 0);
    QTest::newRow("wide: button 13") << wide << "13" << QPoint(0, 1);
    QTest::newRow("wide: button 48") << wide << "48" << QPoint(13, 3);
    QTest::newRow("wide: Ctrl") << wide << "lblCtrl" << QPoint(14, 1);
    QTest::newRow("wide: CtrlShift") << wide << "lblCtrlShift" << QPoint(14, 3);
    QTest::newRow("wide: tool box") << wide << "toolbox" << QPoint(14, 0);
    QTest::newRow("tall: button 1") << tall << "1" << QPoint(0, 1);
    QTest::newRow("tall: button 5 after the gap") << tall << "5" << QPoint(0, 6);
    QTest::newRow("tall: button 12") << tall << "12" << QPoint(0, 14);
    QTest::newRow("tall: button 13") << tall << "13" << QPoint(1, 1);
    QTest::newRow("tall: button 48") << tall << "48" << QPoint(3, 14);
    QTest::newRow("tall: Ctrl") << tall << "lblCtrl" << QPoint(1, 0);
    QTest::newRow("tall: Shift") << tall << "lblShift" << QPoint(2, 0);
    QTest::newRow("tall: CtrlShift") << tall << "lblCtrlShift" << QPoint(3, 0);
    QTest::newRow("tall: tool box") << tall << "toolbox" << QPoint(0, 0);
}

void TstControlBar::gridPositions()
{
    QFETCH(QSize, area);
    QFETCH(QString, widget);
    QFETCH(QPoint, cell);
    BarInArea bar(area.width(), area.height());
    // The sign of orientation() names the arrangement: positive for columns in a tall bar,
    // negative for rows in a wide one.
    QCOMPARE(bar.pBar->orientation() > 0, area.height() > area.width());
    bool bNumber = false;
    // "toolbox" is a word of this table and no object name, so it is tested for first. Of the
    // rest, whatever converts to a number is a button and the remainder is looked up by object
    // name.
    const int iNumber = widget.toInt(&bNumber);
    if (widget == QLatin1String("toolbox"))
        QCOMPARE(toolBoxCell(bar.pBar), cell);
    else if (bNumber)
        QCOMPARE(cellOf(bar.pBar, bar.pBar->button(iNumber)), cell);
    else
        QCOMPARE(cellOf(bar.pBar, bar.pBar->findChild<QWidget *>(widget)), cell);

    // The gaps are spacers: none holds a widget, and all 48 buttons exist.
    QGridLayout *pGrid = bar.pBar->buttonGrid();
    // Two gaps in each of four groups make the eight spacers.
    int iSpacers = 0;
    for (int i = 0; i < pGrid->count(); ++i)
        iSpacers += pGrid->itemAt(i)->spacerItem() ? 1 : 0;
    QCOMPARE(iSpacers, 8);
    // The first gap lies between buttons 4 and 5: column 4 of the top row when wide, row 5 of the
    // first column when tall. itemAtPosition() wants the row first, hence y before x.
    const QPoint gap = area.height() > area.width() ? QPoint(0, 5) : QPoint(4, 0);
    QLayoutItem *pGap = pGrid->itemAtPosition(gap.y(), gap.x());
    QVERIFY(pGap && pGap->spacerItem());
    QCOMPARE(bar.pBar->findChildren<QPushButton *>().size(), 48);
}

void TstControlBar::rebuildsOnlyOnAChangeOfSign()
{
    BarInArea bar(1000, 150);
    QVERIFY(bar.pBar->orientation() < 0);
    // QPointer turns null when its button is destroyed, which is how the test tells a rebuild from
    // a mere resize.
    const QPointer<QPushButton> pFirst = bar.pBar->button(1);
    QVERIFY(pFirst);
    // A square area favours neither arrangement, so the bar keeps the one it has, here the rows.
    bar.resize(400, 400);
    QVERIFY(pFirst); // no rebuild: the same buttons
    QVERIFY(bar.pBar->orientation() < 0);
    QCOMPARE(cellOf(bar.pBar, bar.pBar->button(13)), QPoint(0, 1));
    // Now the height exceeds the width, the sign changes and the old buttons are replaced. Button
    // 13 moves from the start of the second row to the top of the second column, below its
    // heading.
    bar.resize(300, 400);
    QVERIFY(!pFirst); // rebuilt
    QVERIFY(bar.pBar->orientation() > 0);
    QCOMPARE(cellOf(bar.pBar, bar.pBar->button(13)), QPoint(1, 1));
    // The texts come back from the list after a rebuild.
    bar.pBar->updateButtons(macroList(65, QStringLiteral("M")));
    bar.resize(900, 100);
    QVERIFY(bar.pBar->orientation() < 0);
    // Slot numbers count from 0 and button numbers from 1, so button 30 shows the macro of slot
    // 29.
    QCOMPARE(bar.pBar->button(30)->text(), QStringLiteral("M29"));
}

void TstControlBar::twelveModeFollowsShift()
{
    // Set before the bar is built, since a later change of the flag shows only with the next macro
    // list, as smartMacroButtonOnlyInContests() checks.
    m_pMain->m_bContest = true; // both tool buttons show
    BarInArea bar(1000, 150);
    QVERIFY(bar.pBar->isExtMode());
    QCOMPARE(shownParts(bar.pBar),
             range(1, 48) + QStringLiteral(" lblCtrl lblShift lblCtrlShift btnSettings btnEditSmartMacros"));
    // One click on btnSettings goes from 48 to 12 mode, after which one group of 12 is on show and
    // the held modifiers pick it: none 1-12, Ctrl 13-24, Shift 25-36, both 37-48.
    QTest::mouseClick(bar.pBar->findChild<QToolButton *>(QStringLiteral("btnSettings")), Qt::LeftButton);
    QVERIFY(!bar.pBar->isExtMode());
    QCOMPARE(shownParts(bar.pBar), range(1, 12) + QStringLiteral(" btnSettings btnEditSmartMacros"));

    // A modifier key pressed on a button reaches the bar.
    modifierKey(bar.pBar->button(3), true, Qt::Key_Shift, Qt::NoModifier);
    QCOMPARE(shownParts(bar.pBar), range(25, 36) + QStringLiteral(" lblShift btnSettings btnEditSmartMacros"));
    // The release goes to button 27 because that one is on show while Shift is held; button 3,
    // which got the press, is hidden by now.
    modifierKey(bar.pBar->button(27), false, Qt::Key_Shift, Qt::ShiftModifier);
    QCOMPARE(shownParts(bar.pBar), range(1, 12) + QStringLiteral(" btnSettings btnEditSmartMacros"));
    modifierKey(bar.pBar, true, Qt::Key_Control, Qt::NoModifier);
    QCOMPARE(shownParts(bar.pBar), range(13, 24) + QStringLiteral(" lblCtrl btnSettings btnEditSmartMacros"));
    // Ctrl is passed as already held and the event adds Shift itself, so the bar sees both and
    // turns to the last page.
    modifierKey(bar.pBar, true, Qt::Key_Shift, Qt::ControlModifier);
    QCOMPARE(shownParts(bar.pBar), range(37, 48) + QStringLiteral(" lblCtrlShift btnSettings btnEditSmartMacros"));
    modifierKey(bar.pBar, false, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    // Both keys must be let go before the resize, as the checks that follow expect the page
    // without modifiers.
    modifierKey(bar.pBar, false, Qt::Key_Control, Qt::ControlModifier);

    // The same in the column arrangement.
    bar.resize(150, 1000);
    QVERIFY(bar.pBar->orientation() > 0);
    // The rebuild makes new buttons but has to carry 12 mode over, with the same page rules.
    QVERIFY(!bar.pBar->isExtMode());
    QCOMPARE(shownParts(bar.pBar), range(1, 12) + QStringLiteral(" btnSettings btnEditSmartMacros"));
    modifierKey(bar.pBar, true, Qt::Key_Shift, Qt::NoModifier);
    QCOMPARE(shownParts(bar.pBar), range(25, 36) + QStringLiteral(" lblShift btnSettings btnEditSmartMacros"));
    modifierKey(bar.pBar, false, Qt::Key_Shift, Qt::ShiftModifier);
    QCOMPARE(shownParts(bar.pBar), range(1, 12) + QStringLiteral(" btnSettings btnEditSmartMacros"));
}

void TstControlBar::fortyEightModeHighlightsTheLabel()
{
    BarInArea bar(1000, 150);
    QVERIFY(bar.pBar->isExtMode());
    // Highlighted means bold, italic and underlined together. The label is fetched on each call,
    // so the font read is the current one.
    const auto highlighted = [&](const char *pszName) {
        const QFont f = bar.pBar->findChild<QLabel *>(QLatin1String(pszName))->font();
        return f.bold() && f.italic() && f.underline();
    };
    // This is stricter than "not highlighted": a label that kept just one of the three styles
    // would fail both lambdas.
    const auto plain = [&](const char *pszName) {
        const QFont f = bar.pBar->findChild<QLabel *>(QLatin1String(pszName))->font();
        return !f.bold() && !f.italic() && !f.underline();
    };
    modifierKey(bar.pBar, true, Qt::Key_Control, Qt::NoModifier);
    QVERIFY(highlighted("lblCtrl"));
    modifierKey(bar.pBar, true, Qt::Key_Shift, Qt::ControlModifier);
    QVERIFY(highlighted("lblCtrlShift"));
    QVERIFY(plain("lblCtrl"));
    QVERIFY(plain("lblShift"));
    // Nothing is shown or hidden in 48 mode.
    QCOMPARE(shownParts(bar.pBar), range(1, 48) + QStringLiteral(" lblCtrl lblShift lblCtrlShift btnSettings"));
    // Letting Shift go while Ctrl is still held must bring the highlight back to lblCtrl, not
    // clear it.
    modifierKey(bar.pBar, false, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(highlighted("lblCtrl"));
    QVERIFY(plain("lblCtrlShift"));
    modifierKey(bar.pBar, false, Qt::Key_Control, Qt::ControlModifier);
    QVERIFY(plain("lblCtrl"));
    QVERIFY(plain("lblShift"));
    QVERIFY(plain("lblCtrlShift"));
}

void TstControlBar::styleSheets_data()
{
    // The sheets are compared as whole strings, so a changed space in buttonStyleSheet() fails
    // here even if the button looks the same.
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("sheet");
    // Black gets white text, white gets black. The gradient shades lie 8 and 24 steps inside the
    // range: #080808 and #181818 from black, #f7f7f7 and #e7e7e7 from white. The hover gradient
    // has the two stops of the pressed one swapped.
    QTest::newRow("black") << QColor(0, 0, 0)
                           << "QPushButton { background-color: #000000;color: #ffffff;border-radius: 4px;border: 2px "
                              "solid #1d1d1d; outline: 1px;} QPushButton:pressed {background-color:qlineargradient(x1: "
                              "0, y1: 0, x2: 0, y2: 1, stop : 0 #080808, stop: 1 #181818);border-style: outset;} "
                              "QPushButton:hover:!pressed {background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: "
                              "1,stop: 0 #181818, stop: 1 #080808);border-color: 0x646464; }";
    QTest::newRow("white") << QColor(255, 255, 255)
                           << "QPushButton { background-color: #ffffff;color: #000000;border-radius: 4px;border: 2px "
                              "solid #1d1d1d; outline: 1px;} QPushButton:pressed {background-color:qlineargradient(x1: "
                              "0, y1: 0, x2: 0, y2: 1, stop : 0 #e7e7e7, stop: 1 #f7f7f7);border-style: outset;} "
                              "QPushButton:hover:!pressed {background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: "
                              "1,stop: 0 #f7f7f7, stop: 1 #e7e7e7);border-color: 0x646464; }";
}

void TstControlBar::styleSheets()
{
    QFETCH(QColor, color);
    QFETCH(QString, sheet);
    QCOMPARE(ControlBarEx::buttonStyleSheet(color), sheet);
    // The button of a macro of that colour wears it.
    BarInArea bar(1000, 150);
    // The macro is first in its list but has id 7, and it is expected on button 8: the id chooses
    // the button, not the position in the list.
    SMacro macro(7, QStringLiteral("X"), QString(), QString(), color, false, 0);
    bar.pBar->updateButtons({macro});
    QCOMPARE(bar.pBar->button(8)->styleSheet(), sheet);
}

void TstControlBar::toolTipOfSlot30()
{
    BarInArea bar(1000, 150);
    // Slot 30 is 2 * 12 + 6, that is the third group (Shift) and its seventh key, hence Shift+F7
    // on button 31.
    bar.pBar->updateButtons({SMacro(30, QStringLiteral("CQ"), QString(), QString(), QColor(Qt::red), false, 0)});
    const QString stExpected = QStringLiteral("<img style='float:left;' src=':/res/16x16/scroll.png'>"
                                              "<div align='center'><b><u>CQ</u><b/></div>"
                                              "<br/>User macro(<b>Shift+F7</b>).<br/>Right - click to edit.");
    QCOMPARE(bar.pBar->button(31)->toolTip(), stExpected);
    // An empty label drops the whole centred heading, and slot 0 has no modifier in front of its
    // key.
    QCOMPARE(ControlBarEx::buttonToolTip(QString(), 0),
             QStringLiteral("<img style='float:left;' src=':/res/16x16/scroll.png'>"
                            "<br/>User macro(<b>F1</b>).<br/>Right - click to edit."));
    // 47 = 3 * 12 + 11 gives the last key of the last group; 12 = 1 * 12 + 0 gives the first key
    // of the Ctrl group.
    QVERIFY(ControlBarEx::buttonToolTip(QString(), 47).contains(QLatin1String("<b>Ctrl+Shift+F12</b>")));
    QVERIFY(ControlBarEx::buttonToolTip(QString(), 12).contains(QLatin1String("<b>Ctrl+F1</b>")));
    // A macro without a valid colour: white, and no label in the tooltip.
    SMacro uncoloured(31, QStringLiteral("73"), QString(), QString(), QColor(), false, 0);
    bar.pBar->updateButtons({uncoloured});
    QCOMPARE(bar.pBar->button(32)->text(), QStringLiteral("73"));
    QCOMPARE(bar.pBar->button(32)->styleSheet(), ControlBarEx::buttonStyleSheet(QColor(Qt::white)));
    // The rest of the tooltip for slot 31 has no "73" in it (the key is Shift+F8), so finding none
    // proves that the label was left out.
    QVERIFY(!bar.pBar->button(32)->toolTip().contains(QLatin1String("73")));
}

void TstControlBar::updateButtonsPadsAndKeeps()
{
    BarInArea bar(1000, 150);
    QVERIFY(bar.pBar->macros().isEmpty());
    bar.pBar->updateButtons(macroList(65, QStringLiteral("A")));
    // A list longer than the buttons is kept whole; the entries from slot 48 on have no button.
    QCOMPARE(bar.pBar->macros().size(), 65);
    QCOMPARE(bar.pBar->button(1)->text(), QStringLiteral("A0"));
    QCOMPARE(bar.pBar->button(48)->text(), QStringLiteral("A47"));

    bar.pBar->updateButtons(macroList(10, QStringLiteral("B")));
    // Ten macros are filled up to 48 entries. The fillers have id -1 and the colour white, so slot
    // numbers up to 47 remain valid indexes into macros().
    QCOMPARE(bar.pBar->macros().size(), 48);
    QCOMPARE(bar.pBar->macros().at(10).m_iId, -1);
    QCOMPARE(bar.pBar->macros().at(47).m_color, QColor(QStringLiteral("#ffffff")));
    QCOMPARE(bar.pBar->button(1)->text(), QStringLiteral("B0"));
    QCOMPARE(bar.pBar->button(10)->text(), QStringLiteral("B9"));
    // Fillers don't touch their buttons: button 11 still shows "A10" from the earlier list
    // although the list now has a filler at index 10.
    QCOMPARE(bar.pBar->button(11)->text(), QStringLiteral("A10"));
    QCOMPARE(bar.pBar->button(48)->text(), QStringLiteral("A47"));
}

void TstControlBar::updateButtonChangesOneSlot()
{
    BarInArea bar(1000, 150);
    const SMacro edited(5, QStringLiteral("TU"), QStringLiteral("tu"), QString(), QColor(Qt::black), false, 0);
    bar.pBar->updateButton(edited); // before the first list: nothing
    QVERIFY(bar.pBar->button(6)->text().isEmpty());
    bar.pBar->updateButtons(macroList(65, QStringLiteral("A")));
    bar.pBar->updateButton(edited);
    QCOMPARE(bar.pBar->button(6)->text(), QStringLiteral("TU"));
    // The stored list changes along with the button, otherwise the next rebuild would bring the
    // old macro back.
    QCOMPARE(bar.pBar->macros().at(5).m_stText, QStringLiteral("tu"));
    QCOMPARE(bar.pBar->button(6)->styleSheet(), ControlBarEx::buttonStyleSheet(QColor(Qt::black)));
    // Slots without a button change nothing.
    bar.pBar->updateButton(SMacro(50, QStringLiteral("S"), QString(), QString(), QColor(Qt::red), false, 2));
    // Slot 50 does exist in the list of 65, yet its entry stays as it was: an update past the last
    // button is dropped as a whole.
    QCOMPARE(bar.pBar->macros().at(50).m_stLabel, QStringLiteral("A50"));
}

void TstControlBar::rightClickEditsWithoutPressing()
{
    BarInArea bar(1000, 150);
    QSignalSpy right(bar.pBar, &ControlBarEx::signalRightMouseClicked);
    QSignalSpy clicked(bar.pBar, &ControlBarEx::signalButtonClicked);
    QSignalSpy pressed(bar.pBar->button(1), &QPushButton::pressed);
    // Press and release are sent apart, and the single signal counted below shows that the pair is
    // reported once.
    QTest::mousePress(bar.pBar->button(1), Qt::RightButton);
    QTest::mouseRelease(bar.pBar->button(1), Qt::RightButton);
    QCOMPARE(right.count(), 1);
    // The signal carries the slot number, which is 0 for button 1.
    QCOMPARE(right.at(0).at(0).toInt(), 0);
    QCOMPARE(pressed.count(), 0);
    QVERIFY(!bar.pBar->button(1)->isDown());
    QCOMPARE(clicked.count(), 0);
}

void TstControlBar::leftClickRunsTheSlot()
{
    BarInArea bar(1000, 150);
    QSignalSpy clicked(bar.pBar, &ControlBarEx::signalButtonClicked);
    QSignalSpy right(bar.pBar, &ControlBarEx::signalRightMouseClicked);
    QTest::mouseClick(bar.pBar->button(13), Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 12);
    QCOMPARE(right.count(), 0);
    // After a rebuild the new buttons are connected once each.
    bar.resize(150, 1000);
    QTest::mouseClick(bar.pBar->button(48), Qt::LeftButton);
    // Exactly one more signal: if the rebuild connected a button twice, this click would have made
    // the count 3.
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(clicked.at(1).at(0).toInt(), 47);
    // A number past 48 in the name belongs to no button, so no signal goes out.
    bar.pBar->buttonClicked(QStringLiteral("pushButton_99"));
    QCOMPARE(clicked.count(), 2);
}

void TstControlBar::smartMacroButtonOnlyInContests()
{
    BarInArea bar(1000, 150);
    // This pointer serves to the end of the test because the bar is never resized here, and so not
    // rebuilt.
    auto *pSmart = bar.pBar->findChild<QToolButton *>(QStringLiteral("btnEditSmartMacros"));
    QVERIFY(pSmart && pSmart->isHidden());
    QCOMPARE(pSmart->toolTip(), QStringLiteral("Edit smart macros"));
    bar.pBar->updateButtons(macroList(65, QStringLiteral("A")));
    QVERIFY(pSmart->isHidden());
    m_pMain->m_bContest = true;
    QVERIFY(pSmart->isHidden()); // until the next list
    bar.pBar->updateButtons(macroList(65, QStringLiteral("A")));
    QVERIFY(!pSmart->isHidden());
    QVERIFY(!pSmart->icon().isNull());
    // QPixmap is null for a path it can't load, so this shows that the pictures are really built
    // into the program's resources.
    for (const char *pszPicture :
         {":/res/32x32/navigate_up2.png", ":/res/32x32/navigate_down2.png", ":/res/16x16/scroll.png"})
        QVERIFY2(!QPixmap(QLatin1String(pszPicture)).isNull(), pszPicture);
    m_pMain->m_bContest = false;
    bar.pBar->updateButtons(macroList(65, QStringLiteral("A")));
    QVERIFY(pSmart->isHidden());
}

void TstControlBar::modeIsSaved()
{
    {
        // The inner block destroys the Settings object before the bar is built, so that the value
        // is stored by the time it is read.
        Settings settings;
        settings.setValue(QStringLiteral("Panels/ControlBar/bExtMode"), false);
    }
    {
        BarInArea bar(1000, 150);
        QVERIFY(!bar.pBar->isExtMode());
        QCOMPARE(shownParts(bar.pBar), range(1, 12) + QStringLiteral(" btnSettings"));
        auto *pSwitch = bar.pBar->findChild<QToolButton *>(QStringLiteral("btnSettings"));
        QCOMPARE(pSwitch->toolTip(), QStringLiteral("Switch 12/48 macros mode"));
        QTest::mouseClick(pSwitch, Qt::LeftButton);
        QVERIFY(bar.pBar->isExtMode());
    }
    Settings settings;
    // A missing key would convert to false, so true can only come from a value the bar saved after
    // the false written above.
    QCOMPARE(settings.value(QStringLiteral("Panels/ControlBar/bExtMode")).toBool(), true);
}

void TstControlBar::modeIsNotSavedUnderTheNoSaveFlag()
{
    {
        BarInArea bar(1000, 150);
        QVERIFY(bar.pBar->isExtMode());
        // The flag goes on after the bar has read its mode and stays on until the bar is
        // destroyed, so a save from the destructor would be caught too.
        Settings::setSavingDisabled(true);
        bar.pBar->slotSettingsControlBar();
        // The mode still changes for the running bar; just the saving is held back.
        QVERIFY(!bar.pBar->isExtMode());
    }
    Settings::setSavingDisabled(false);
    Settings settings;
    QVERIFY(!settings.contains(QStringLiteral("Panels/ControlBar/bExtMode")));
}

// The macro supplies main() with a QApplication, which widgets need. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstControlBar)
#include "tst_controlbar.moc"
