/*
 * Tests MenuButton, a tool button whose menu entries form an exclusive group and whose face shows
 * the chosen entry. Entries are added with an icon, a text and data, then chosen either by
 * triggering the action or by checkActionByData. The tests compare the check marks with the
 * button's text, icon, tooltip and current action after each step. They need no shown window.
 */
#include "app/widgets/menubutton.h"
#include "tests/common/messagerecorder.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>

class TstMenuButton : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void entriesAreCheckableAndExclusive();
    void choosingShowsTheEntry();
    void manualButtonLeavesItsFace();
    void checkByUnknownDataChangesNothing();
    void uncheckCurrentClearsTheFace();

private:
    QScopedPointer<kovatest::MessageRecorder> m_pWarnings;
};

// A filled pixmap gives an icon that is not null, so tests can tell an entry with an icon from one
// without.
static QIcon redIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::red);
    return QIcon(pm);
}

void TstMenuButton::init()
{
    m_pWarnings.reset();
    m_pWarnings.reset(new kovatest::MessageRecorder);
}

void TstMenuButton::cleanup()
{
    // Fails the function on a Qt warning it provoked.
    m_pWarnings.reset();
}

void TstMenuButton::entriesAreCheckableAndExclusive()
{
    MenuButton button("Create new RX view");
    QCOMPARE(button.popupMode(), QToolButton::InstantPopup);
    QCOMPARE(button.menu()->parent(), &button);
    QCOMPARE(button.actionGroup()->parent(), button.menu());
    QAction *a = button.addAction(QIcon(), "FT8", "FT8");
    QAction *b = button.addAction(redIcon(), "RTTY", "RTTY");
    QCOMPARE(button.menu()->actions(), QList<QAction *>({a, b}));
    QCOMPARE(button.actionGroup()->actions(), QList<QAction *>({a, b}));
    QVERIFY(a->isCheckable());
    QCOMPARE(a->toolTip(), QString("Create new RX view"));
    QCOMPARE(b->data().toString(), QString("RTTY"));
    // Both entries are chosen in turn to show that the second choice clears the first check mark.
    a->trigger();
    b->trigger();
    QVERIFY(!a->isChecked());
    QVERIFY(b->isChecked());

    // Without an entry tooltip the entries keep their own.
    MenuButton plain {QString()};
    // QAction falls back to its text when no tooltip is set, so "CW" here shows that the button
    // set none.
    QCOMPARE(plain.addAction(QIcon(), "CW", "CW")->toolTip(), QString("CW"));
}

void TstMenuButton::choosingShowsTheEntry()
{
    MenuButton button("tip");
    QVERIFY(!button.currentAction());
    button.addAction(QIcon(), "FT8", "FT8");
    QAction *b = button.addAction(redIcon(), "RTTY", "RTTY");
    b->trigger();
    QCOMPARE(button.text(), QString("RTTY"));
    QCOMPARE(button.toolTip(), QString("tip"));
    QVERIFY(!button.icon().isNull());
    QCOMPARE(button.currentAction(), b);
}

void TstMenuButton::manualButtonLeavesItsFace()
{
    // The third argument makes the button manual: a triggered entry gets its check mark, but the
    // text and current action stay as they are.
    MenuButton button("tip", nullptr, true);
    button.setText("own");
    QAction *a = button.addAction(QIcon(), "FT8", "FT8");
    a->trigger();
    QVERIFY(a->isChecked());
    QCOMPARE(button.text(), QString("own"));
    QVERIFY(!button.currentAction());
    // An explicit call by data does change the face, even on a manual button.
    button.checkActionByData(true, "FT8");
    QCOMPARE(button.text(), QString("FT8"));
}

void TstMenuButton::checkByUnknownDataChangesNothing()
{
    MenuButton button("tip");
    QAction *a = button.addAction(redIcon(), "FT8", "FT8");
    button.addAction(QIcon(), "RTTY", "RTTY");
    button.checkActionByData(true, "FT8");
    // No entry has this data. Neither checking nor unchecking it may disturb the FT8 choice.
    button.checkActionByData(true, "PSK31");
    button.checkActionByData(false, "PSK31");
    QVERIFY(a->isChecked());
    QCOMPARE(button.text(), QString("FT8"));
    QVERIFY(!button.icon().isNull());
}

void TstMenuButton::uncheckCurrentClearsTheFace()
{
    MenuButton button("tip");
    QAction *a = button.addAction(redIcon(), "FT8", "FT8");
    button.checkActionByData(true, "FT8");
    QCOMPARE(button.text(), QString("FT8"));
    // Unchecking the current entry by data clears text, tooltip and icon together, although the
    // group is exclusive.
    button.checkActionByData(false, "FT8");
    QVERIFY(!a->isChecked());
    QVERIFY(button.text().isEmpty());
    QVERIFY(button.toolTip().isEmpty());
    QVERIFY(button.icon().isNull());
}

QTEST_MAIN(TstMenuButton)
#include "tst_menubutton.moc"
