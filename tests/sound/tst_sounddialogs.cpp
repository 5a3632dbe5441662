// The sound device windows, offscreen: the per-spectrum dialog (which
// devices it lists, the one-of-many name boxes, edits through the table
// delegates, the show-all toggle, what Save writes into the registry) and
// the configuration page (its rows, what accept keeps, its geometry in the
// ini file); the two delegates on their own.

#include "config/settings.h"
#include "modehost/comboboxdelegate.h"
#include "modehost/dialogsounddevice.h"
#include "modehost/dlgsounddevice.h"
#include "modehost/sounddevices.h"
#include "modehost/spinboxdelegate.h"
#include "tests/common/messagerecorder.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// The three rates become the choices of the rate column's combo box, and the channel count sets
// how far the channel column goes.
SoundCardEntry entry(const QString &name, int channels)
{
    SoundCardEntry e;
    e.name = name;
    e.channelCounts = channels;
    e.preferredRate = 48000;
    e.sampleRates = {8000, 12000, 48000};
    return e;
}

// Inputs "In A" (0), "In B" (1, hidden), "In C" (2); outputs "Out X" (3),
// "Out Y" (4); the KiwiSDR descriptor (5). Every device at 12000 Hz,
// channel 1, unchanged.
std::unique_ptr<SoundDevices> makeRegistry()
{
    auto pDevices = std::make_unique<SoundDevices>(
        std::vector<SoundCardEntry> {entry("In A", 2), entry("In B", 1), entry("In C", 2)},
        std::vector<SoundCardEntry> {entry("Out X", 2), entry("Out Y", 2)});
    for (SoundDeviceInfo &d : pDevices->descriptors()) {
        d.setParams(0, 12000, 1);
        // setParams() marks a descriptor whose values differ from before, and the defaults do.
        // Clearing the flag here means that a mark found later comes from an edit made in the
        // window.
        d.changed = false;
    }
    pDevices->descriptors()[1].visible = false;
    return pDevices;
}

QTableView *table(QWidget &w, bool bInput)
{
    // The dialog and the configuration page give their views the same object names, so this helper
    // and those built on it serve both windows.
    return w.findChild<QTableView *>(bInput ? QStringLiteral("tableViewIn") : QStringLiteral("tableViewOut"));
}

QStandardItemModel *model(QWidget &w, bool bInput)
{
    return qobject_cast<QStandardItemModel *>(table(w, bInput)->model());
}

QPushButton *button(QWidget &w, const char *name)
{
    return w.findChild<QPushButton *>(QString::fromLatin1(name));
}

QStringList column(QWidget &w, bool bInput, int iColumn)
{
    QStringList l;
    QStandardItemModel *m = model(w, bInput);
    for (int r = 0; r < m->rowCount(); ++r)
        l << m->item(r, iColumn)->text();
    return l;
}

// The rows whose box in iColumn is ticked.
QList<int> ticked(QWidget &w, bool bInput, int iColumn = 0)
{
    QList<int> l;
    QStandardItemModel *m = model(w, bInput);
    for (int r = 0; r < m->rowCount(); ++r) {
        // A cell without a box and an unticked one are both left out.
        if (m->item(r, iColumn)->checkState() == Qt::Checked)
            l << r;
    }
    return l;
}

// A click on the check box at the left of a cell.
void clickBox(QWidget &w, bool bInput, int iRow, int iColumn)
{
    QTableView *pView = table(w, bInput);
    // visualRect() is in viewport coordinates and needs a laid-out view, so the window must have
    // been shown and the click must go to the viewport, not to the table. Ten pixels from the left
    // edge land on the box and not on the text.
    const QRect rect = pView->visualRect(pView->model()->index(iRow, iColumn));
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
}

// Opens the cell's combo box editor, picks stChoice and commits with Return.
// The choices the editor offered are handed back.
QStringList pick(QWidget &w, bool bInput, int iRow, int iColumn, const QString &stChoice)
{
    QTableView *pView = table(w, bInput);
    const QModelIndex index = pView->model()->index(iRow, iColumn);
    // Opens the editor as a user would, so the column's delegate creates and fills it.
    // indexWidget() then finds it by its cell.
    pView->edit(index);
    auto *pCombo = qobject_cast<QComboBox *>(pView->indexWidget(index));
    // A failure comes back as a list with one telling entry, so a caller that compares the choices
    // shows the reason in its message.
    if (!pCombo)
        return {QStringLiteral("no combo box")};
    QStringList choices;
    for (int i = 0; i < pCombo->count(); ++i)
        choices << pCombo->itemText(i);
    // A text that is not offered gives index -1, which leaves the box without a selection.
    pCombo->setCurrentIndex(pCombo->findText(stChoice));
    QTest::keyClick(pCombo, Qt::Key_Return);
    // The delegate commits and closes the editor from the event loop.
    QPointer<QComboBox> pClosing(pCombo);
    QCoreApplication::processEvents();
    // processEvents() alone does not carry out a deferred delete, so it is sent explicitly.
    // Without it the editor would linger and the QPointer check below would report it as open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (pClosing)
        return {QStringLiteral("editor still open")};
    return choices;
}

QImage iconImage(const QIcon &icon)
{
    // QIcon has no comparison, so the icons are compared as pixels, at the size the resources are
    // drawn in.
    return icon.pixmap(24, 24).toImage();
}

QRect geometryOf(const QByteArray &bytes)
{
    QWidget reference;
    // Restoring may fit a geometry to the screen in use. Sending the expected bytes through a
    // plain widget applies the same adjustment, so the comparison does not depend on the screen.
    reference.restoreGeometry(bytes);
    return reference.geometry();
}

const QByteArray kDefaultGeometry =
    QByteArray::fromHex("01d9d0cb0001000000000135000000ab00000497000001eb00000139000000c200000493000001e7000000000000");
} // namespace

class TstSoundDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs after each test function and each data row, so an unexpected message is reported
    // against the row that caused it.
    void cleanup() { m_pWarnings->check(); }

    void dialogForm();
    void hiddenDeviceListing_data();
    void hiddenDeviceListing();
    void secondNameUnchecksFirst();
    void toggleKeepsEdits();
    void rateEditSetsChanged_data();
    void rateEditSetsChanged();
    void cancelLeavesRegistry();
    void kiwiCurrentIsNotListed();
    void withoutRegistry();
    void pageRows();
    void pageAcceptKeepsChannelAndVisibility();
    void pageGeometry();
    void comboDelegate_data();
    void comboDelegate();
    void spinBoxDelegate();

private:
    // Holds the settings file and the device ini file. The directory is removed together with the
    // test object, so the files last across all functions.
    QTemporaryDir m_dir;
    std::unique_ptr<kovatest::MessageRecorder> m_pWarnings;
};

void TstSoundDialogs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Has to be set before the first window is built, because the configuration page reads and
    // stores its geometry through Settings.
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    m_pWarnings = std::make_unique<kovatest::MessageRecorder>();
}

void TstSoundDialogs::dialogForm()
{
    auto pDevices = makeRegistry();
    // The two numbers are registry indices, not rows: 0 is In A and 3 is Out X, the first output
    // after three inputs.
    CDialogSoundDevice dlg(pDevices.get(), nullptr, 0, 3);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Select sound devices for spectrum #1"));
    // isHidden() tells whether the widget itself was hidden, whatever the state of its window.
    QVERIFY(dlg.findChild<QLabel *>(QStringLiteral("labelDevice"))->isHidden());
    auto *pType = dlg.findChild<QComboBox *>(QStringLiteral("comboBoxType"));
    QVERIFY(pType->isHidden());
    QCOMPARE(pType->count(), 1);
    QCOMPARE(pType->itemText(0), QStringLiteral("Computer soundcard"));
    QVERIFY(!pType->itemData(0).isValid());
    QCOMPARE(button(dlg, "btnShowAll")->text(), QStringLiteral("Show only visible"));
    QCOMPARE(button(dlg, "btnAccept")->text(), QStringLiteral("Save"));
    QCOMPARE(button(dlg, "btnCancel")->text(), QStringLiteral("Cancel"));
    QCOMPARE(iconImage(button(dlg, "btnShowAll")->icon()), iconImage(QIcon(":/res/checkbox24x24.png")));

    QStandardItemModel *pIn = model(dlg, true);
    QCOMPARE(pIn->columnCount(), 5);
    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << pIn->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList {"Name", "Sample rate", "Adjustment", "Channels", "Visible"}));
    QVERIFY(table(dlg, true)->isColumnHidden(2));
    QVERIFY(!table(dlg, true)->isColumnHidden(3));
    QCOMPARE(column(dlg, true, 1), (QStringList {"12000", "12000"}));
    QCOMPARE(column(dlg, true, 4), (QStringList {"Visible", "Visible"}));
    // Each row carries its registry index. In B is skipped, so row 1 shows In C with index 2;
    // taking the row number for the index would edit the wrong device.
    QCOMPARE(pIn->item(1, 0)->data(Qt::UserRole + 1).toInt(), 2);
    QCOMPARE(ticked(dlg, true), QList<int> {0});
    QCOMPARE(ticked(dlg, false), QList<int> {0});
    QCOMPARE(dlg.selectedInput(), 0);
    // Row 0 of the outputs is ticked, and the answer is the registry index 3, not the row.
    QCOMPARE(dlg.selectedOutput(), 3);
    // The rate column offers the device's rates, the channel column 1 up to
    // its channel count.
    QCOMPARE(pick(dlg, true, 0, 1, "12000"), (QStringList {"8000", "12000", "48000"}));
    QCOMPARE(pick(dlg, true, 0, 3, "1"), (QStringList {"1", "2"}));
    // Every text again after a language change, the title's suffix once.
    QEvent change(QEvent::LanguageChange);
    // sendEvent() returns after the dialog has handled the event, so the texts can be checked
    // straight away. Setting the texts again must neither repeat the "#1" nor bring the type box
    // back.
    QApplication::sendEvent(&dlg, &change);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Select sound devices for spectrum #1"));
    QVERIFY(pType->isHidden());
    QCOMPARE(pIn->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Sample rate"));
}

void TstSoundDialogs::hiddenDeviceListing_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("toggles");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("allShown"); // the button's icon is the unchecked box
    QTest::newRow("hidden, not current") << 0 << 0 << QStringList {"In A", "In C"} << false;
    // A hidden device is listed all the same when it is the current one; otherwise the dialog
    // would open with no name ticked.
    QTest::newRow("hidden and current") << 1 << 0 << QStringList {"In A", "In B", "In C"} << false;
    QTest::newRow("toggled to all") << 0 << 1 << QStringList {"In A", "In B", "In C"} << true;
    // The second click must restore the filter, not just the icon, so the names equal those of the
    // first row.
    QTest::newRow("toggled back") << 0 << 2 << QStringList {"In A", "In C"} << false;
}

void TstSoundDialogs::hiddenDeviceListing()
{
    QFETCH(int, current);
    QFETCH(int, toggles);
    QFETCH(QStringList, names);
    QFETCH(bool, allShown);
    auto pDevices = makeRegistry();
    CDialogSoundDevice dlg(pDevices.get(), nullptr, current, 3);
    dlg.show();
    for (int i = 0; i < toggles; ++i)
        QTest::mouseClick(button(dlg, "btnShowAll"), Qt::LeftButton);
    QCOMPARE(column(dlg, true, 0), names);
    QCOMPARE(column(dlg, false, 0), (QStringList {"Out X", "Out Y"}));
    QCOMPARE(iconImage(button(dlg, "btnShowAll")->icon()),
             iconImage(QIcon(allShown ? ":/res/checkbox_unchecked24x24.png" : ":/res/checkbox24x24.png")));
    // The hidden device's box shows its visibility.
    const int iRowB = names.indexOf("In B");
    if (iRowB >= 0)
        QCOMPARE(model(dlg, true)->item(iRowB, 4)->checkState(), Qt::Unchecked);
}

void TstSoundDialogs::secondNameUnchecksFirst()
{
    auto pDevices = makeRegistry();
    CDialogSoundDevice dlg(pDevices.get(), nullptr, 0, 3);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    clickBox(dlg, true, 1, 0); // "In C"
    QCOMPARE(ticked(dlg, true), QList<int> {1});
    // A click on the ticked name keeps it: one of the rows is always chosen.
    clickBox(dlg, true, 1, 0);
    QCOMPARE(ticked(dlg, true), QList<int> {1});
    clickBox(dlg, false, 1, 0); // "Out Y"
    QCOMPARE(ticked(dlg, false), QList<int> {1});
    // A "Visible" box is no choice: it only changes its own state.
    clickBox(dlg, true, 0, 4);
    QCOMPARE(ticked(dlg, true, 4), QList<int> {1});
    QCOMPARE(ticked(dlg, true), QList<int> {1});

    QTest::mouseClick(button(dlg, "btnAccept"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Row 1 was chosen in both tables. It stands for registry index 2 among the inputs, since In B
    // is skipped, and for index 4 among the outputs.
    QCOMPARE(dlg.selectedInput(), 2);
    QCOMPARE(dlg.selectedOutput(), 4);
    QVERIFY(!pDevices->descriptors()[0].visible);
    QVERIFY(pDevices->descriptors()[2].visible);
    QVERIFY(!pDevices->descriptors()[1].visible); // not listed, not touched
}

void TstSoundDialogs::toggleKeepsEdits()
{
    auto pDevices = makeRegistry();
    CDialogSoundDevice dlg(pDevices.get(), nullptr, 0, 3);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    pick(dlg, true, 1, 1, "48000"); // "In C"
    pick(dlg, true, 1, 3, "2");
    clickBox(dlg, true, 1, 0);
    QCOMPARE(column(dlg, true, 1), (QStringList {"12000", "48000"}));

    // Showing all devices moves In C from row 1 to row 2. Its rate, channel and tick must follow
    // the device and not stay at the row, where In B now stands.
    QTest::mouseClick(button(dlg, "btnShowAll"), Qt::LeftButton);
    QCOMPARE(column(dlg, true, 0), (QStringList {"In A", "In B", "In C"}));
    QCOMPARE(column(dlg, true, 1), (QStringList {"12000", "12000", "48000"}));
    QCOMPARE(column(dlg, true, 3), (QStringList {"1", "1", "2"}));
    // The name chosen before the toggle stays chosen.
    QCOMPARE(ticked(dlg, true), QList<int> {2});
    pick(dlg, true, 1, 1, "8000"); // "In B", listed now

    // In B disappears from the list with an edited rate of 8000. The toggle applies the tables
    // first, so the edit reaches the registry although Save no longer sees that row.
    QTest::mouseClick(button(dlg, "btnShowAll"), Qt::LeftButton);
    QCOMPARE(column(dlg, true, 0), (QStringList {"In A", "In C"}));
    QTest::mouseClick(button(dlg, "btnAccept"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.selectedInput(), 2);
    // A reference into the registry, so the checks read what was saved and not the dialog's own
    // state. Rate and channel were edited before two toggles and must have survived both.
    const SoundDeviceInfo &c = pDevices->descriptors()[2];
    QCOMPARE(c.sampleRate, 48000.0);
    QCOMPARE(c.channel, 2);
    // Changed since the dialog opened, though the last apply saw the same
    // values as the toggle's.
    QVERIFY(c.changed);
    QCOMPARE(pDevices->descriptors()[1].sampleRate, 8000.0);
    QVERIFY(pDevices->descriptors()[1].changed);
    // In A was listed and applied each time with its old values, which must not count as a change.
    QVERIFY(!pDevices->descriptors()[0].changed);
}

void TstSoundDialogs::rateEditSetsChanged_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("changed");
    QTest::newRow("12000 to 48000") << "48000" << true;
    // Picking the same rate goes through the editor and a commit as well. The mark must come from
    // comparing values, not from the fact that a cell was edited.
    QTest::newRow("the same value") << "12000" << false;
}

void TstSoundDialogs::rateEditSetsChanged()
{
    QFETCH(QString, rate);
    QFETCH(bool, changed);
    auto pDevices = makeRegistry();
    CDialogSoundDevice dlg(pDevices.get(), nullptr, 0, 3);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    pick(dlg, false, 0, 1, rate);
    QCOMPARE(column(dlg, false, 1).first(), rate);
    QTest::mouseClick(button(dlg, "btnAccept"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Row 0 of the outputs is registry index 3. Out Y at index 4 serves as the untouched
    // neighbour.
    QCOMPARE(pDevices->descriptors()[3].changed, changed);
    QCOMPARE(pDevices->descriptors()[3].sampleRate, rate.toDouble());
    QVERIFY(!pDevices->descriptors()[4].changed);
}

void TstSoundDialogs::cancelLeavesRegistry()
{
    auto pDevices = makeRegistry();
    CDialogSoundDevice dlg(pDevices.get(), nullptr, 0, 3);
    dlg.show();
    pick(dlg, true, 0, 1, "48000");
    // The picked rate sits in the table's model at this point. Cancel drops it with the dialog, so
    // rate and flag in the registry stay as they were.
    QTest::mouseClick(button(dlg, "btnCancel"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(pDevices->descriptors()[0].sampleRate, 12000.0);
    QVERIFY(!pDevices->descriptors()[0].changed);
    // accept() applies without closing.
    CDialogSoundDevice open(pDevices.get(), nullptr, 0, 3);
    open.show();
    pick(open, true, 0, 1, "8000");
    // Called directly and not through the Save button: this applies the tables and leaves the
    // window open, while the button also ends the dialog with Accepted.
    open.accept();
    QVERIFY(open.isVisible());
    QCOMPARE(pDevices->descriptors()[0].sampleRate, 8000.0);
}

void TstSoundDialogs::kiwiCurrentIsNotListed()
{
    auto pDevices = makeRegistry();
    // Index 5 is the KiwiSDR. Unlike a hidden sound card, it is not listed even when it is the
    // current input.
    CDialogSoundDevice dlg(pDevices.get(), nullptr, 5, 3);
    dlg.show();
    QCOMPARE(column(dlg, true, 0), (QStringList {"In A", "In C"}));
    QVERIFY(ticked(dlg, true).isEmpty());
    QCOMPARE(dlg.selectedInput(), -1);
    // Applying succeeds with no input ticked. The selection stays at -1 and no first row is chosen
    // in its place, so callers must be ready for -1.
    QVERIFY(dlg.applyTables());
    QCOMPARE(dlg.selectedInput(), -1);
    clickBox(dlg, true, 0, 0);
    QTest::mouseClick(button(dlg, "btnAccept"), Qt::LeftButton);
    QCOMPARE(dlg.selectedInput(), 0);
}

void TstSoundDialogs::withoutRegistry()
{
    // A null registry is allowed: the tables stay empty, and toggling and saving have nothing to
    // work on.
    CDialogSoundDevice dlg(nullptr, nullptr, 0, 1);
    dlg.show();
    QCOMPARE(model(dlg, true)->rowCount(), 0);
    QCOMPARE(model(dlg, false)->rowCount(), 0);
    QVERIFY(!dlg.applyTables());
    QTest::mouseClick(button(dlg, "btnShowAll"), Qt::LeftButton);
    QTest::mouseClick(button(dlg, "btnAccept"), Qt::LeftButton);
    // Rejected is also the result a QDialog starts with. This shows that Save did not accept the
    // dialog, not that it was cancelled.
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(dlg.selectedInput(), -1);

    CDlgSoundDevice page(nullptr);
    QCOMPARE(model(page, true)->rowCount(), 0);
    page.accept();
}

void TstSoundDialogs::pageRows()
{
    // Two sound-card inputs and the KiwiSDR descriptor: two rows.
    SoundDevices devices({entry("Mic", 1), entry("Line", 2)}, {entry("Speakers", 2)});
    // The count includes the KiwiSDR, so it is one more than the rows the page may show and cannot
    // be used as the number of rows.
    QCOMPARE(devices.inputDeviceCount(), 3);
    CDlgSoundDevice page(&devices);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(column(page, true, 0), (QStringList {"Mic", "Line"}));
    QCOMPARE(column(page, false, 0), QStringList {"Speakers"});
    QCOMPARE(model(page, true)->columnCount(), 4);
    // In this page the hidden column holds the device's channel count, 1 for Mic and 2 for Line,
    // and not the channel in use. In the dialog the same column shows the chosen channel.
    QCOMPARE(column(page, true, 3), (QStringList {"1", "2"}));
    QVERIFY(table(page, true)->isColumnHidden(2));
    QVERIFY(table(page, true)->isColumnHidden(3));
    // The count is a property of the card, so the cell must not open an editor.
    QVERIFY(!model(page, true)->item(0, 3)->isEditable());
    QVERIFY(ticked(page, true).isEmpty());
    for (const char *name : {"btnShowAll", "btnAccept", "btnCancel"})
        QVERIFY(button(page, name)->isHidden());
    QVERIFY(page.findChild<QComboBox *>(QStringLiteral("comboBoxType"))->isHidden());
    // The name boxes are one of many here too.
    clickBox(page, true, 0, 0);
    clickBox(page, true, 1, 0);
    QCOMPARE(ticked(page, true), QList<int> {1});
}

void TstSoundDialogs::pageAcceptKeepsChannelAndVisibility()
{
    auto pDevices = makeRegistry();
    SoundDeviceInfo &c = pDevices->descriptors()[2];
    // Channel 2 and hidden both differ from what makeRegistry() sets, so the page would be caught
    // resetting either of them.
    c.channel = 2;
    c.visible = false;
    {
        CDlgSoundDevice page(pDevices.get());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The page lists hidden devices too. Row and registry index therefore agree, and row 2 is
        // In C.
        QCOMPARE(column(page, true, 0), (QStringList {"In A", "In B", "In C"}));
        pick(page, true, 2, 1, "48000");
        page.accept();
    }
    QCOMPARE(c.sampleRate, 48000.0);
    QCOMPARE(c.channel, 2);
    QVERIFY(!c.visible);
    QVERIFY(c.changed);
    QVERIFY(!pDevices->descriptors()[0].changed);
    // In A has two channels but uses channel 1. Writing the hidden count column back on accept
    // would turn this into 2.
    QCOMPARE(pDevices->descriptors()[0].channel, 1);

    // Saved and read by a new registry, as at a restart.
    QSettings ini(m_dir.filePath(QStringLiteral("devices.ini")), QSettings::IniFormat);
    pDevices->saveSettings(&ini);
    // A fresh registry starts with channel 1 and 12000 Hz, so the 2 and 48000 expected below can
    // have come from the ini file alone.
    auto pRestarted = makeRegistry();
    pRestarted->restoreSettings(&ini);
    QCOMPARE(pRestarted->descriptors()[2].channel, 2);
    QCOMPARE(pRestarted->descriptors()[2].sampleRate, 48000.0);
}

void TstSoundDialogs::pageGeometry()
{
    auto pDevices = makeRegistry();
    {
        Settings settings;
        // Pages built by earlier functions have stored their geometry in the same file. Removing
        // the group makes the first page below fall back to its default, whatever ran before.
        settings.remove(QStringLiteral("Sound devices dialog"));
    }
    QByteArray saved;
    {
        CDlgSoundDevice page(pDevices.get());
        // Without a saved value the default geometry is restored.
        QCOMPARE(page.geometry(), geometryOf(kDefaultGeometry));
        QVERIFY(page.size() != QSize(610, 506));
        // The page stores its geometry when it is destroyed at the end of this block. The bytes
        // are taken just before, for comparison with what the file then holds.
        page.setGeometry(40, 50, 700, 420);
        saved = page.saveGeometry();
    }
    {
        Settings settings;
        QCOMPARE(settings.value(QStringLiteral("Sound devices dialog/geometry")).toByteArray(), saved);
    }
    CDlgSoundDevice again(pDevices.get());
    QCOMPARE(again.geometry(), geometryOf(saved));
    // Without this, a page that ignored the saved value could pass if both geometries happened to
    // be equal on this screen.
    QVERIFY(again.geometry() != geometryOf(kDefaultGeometry));
}

void TstSoundDialogs::comboDelegate_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("shown");
    // Row 1 has no choices set, so its box is empty, and committing it replaces the "x" in the
    // cell with an empty text.
    QTest::newRow("row without choices") << 1 << "x" << QStringList() << "";
    QTest::newRow("text among the choices") << 0 << "b" << QStringList {"a", "b", "c"} << "b";
    // The match respects case: "B" does not find "b", so the box shows the first choice, "a". The
    // commit then writes "a" into the cell, as it does for the unknown "z", so opening and
    // committing can change a value.
    QTest::newRow("case differs") << 0 << "B" << QStringList {"a", "b", "c"} << "a";
    QTest::newRow("text not offered") << 0 << "z" << QStringList {"a", "b", "c"} << "a";
}

void TstSoundDialogs::comboDelegate()
{
    QFETCH(int, row);
    QFETCH(QString, cell);
    QFETCH(QStringList, choices);
    QFETCH(QString, shown);
    QStandardItemModel m(2, 1);
    m.setItem(row, 0, new QStandardItem(cell));
    ComboBoxDelegate delegate;
    // Choices are kept by row. A second call for the same row must replace the first, or "old"
    // would turn up among the offered texts.
    delegate.setItems(0, {"old"});
    delegate.setItems(0, {"a", "b", "c"}); // replaces
    QWidget parent;
    const QModelIndex index = m.index(row, 0);
    // The editor has a parent and is also held by the unique_ptr. It is declared after the parent
    // and so deleted first, which takes it out of the parent's children and avoids a second
    // delete.
    std::unique_ptr<QWidget> pEditor(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
    auto *pCombo = qobject_cast<QComboBox *>(pEditor.get());
    QVERIFY(pCombo);
    QStringList offered;
    for (int i = 0; i < pCombo->count(); ++i)
        offered << pCombo->itemText(i);
    QCOMPARE(offered, choices);
    delegate.setEditorData(pCombo, index);
    QCOMPARE(pCombo->currentText(), shown);
    delegate.setModelData(pCombo, &m, index);
    QCOMPARE(m.data(index, Qt::EditRole).toString(), shown);
    QStyleOptionViewItem option;
    // The corner is away from the origin, so a delegate that set the size but not the position
    // would be noticed.
    option.rect = QRect(3, 4, 120, 22);
    delegate.updateEditorGeometry(pCombo, option, index);
    QCOMPARE(pCombo->geometry(), option.rect);

    // Another editor: the item delegate's own handling.
    QLineEdit line(&parent);
    // A line edit is not the delegate's combo box, so the call must fall through to the base
    // class, which moves the text between the cell and the editor in both directions.
    delegate.setEditorData(&line, index);
    QCOMPARE(line.text(), shown);
    line.setText(QStringLiteral("typed"));
    delegate.setModelData(&line, &m, index);
    QCOMPARE(m.data(index).toString(), QStringLiteral("typed"));
}

void TstSoundDialogs::spinBoxDelegate()
{
    QStandardItemModel m(1, 1);
    // The cell holds a floating-point 7.0, which the delegate has to convert for the whole-number
    // spin box.
    m.setData(m.index(0, 0), 7.0, Qt::EditRole);
    SpinBoxDelegate delegate;
    QWidget parent;
    std::unique_ptr<QWidget> pEditor(delegate.createEditor(&parent, QStyleOptionViewItem(), m.index(0, 0)));
    auto *pSpin = qobject_cast<QSpinBox *>(pEditor.get());
    QVERIFY(pSpin);
    QCOMPARE(pSpin->minimum(), 0);
    QCOMPARE(pSpin->maximum(), 100);
    delegate.setEditorData(pSpin, m.index(0, 0));
    QCOMPARE(pSpin->value(), 7);
    // Typed text counts once committed, without Enter.
    pSpin->selectAll();
    // The old 7 is selected beforehand, so the typed digits replace it and do not join it.
    QTest::keyClicks(pSpin, QStringLiteral("42"));
    delegate.setModelData(pSpin, &m, m.index(0, 0));
    QCOMPARE(m.data(m.index(0, 0), Qt::EditRole), QVariant(42));
    QStyleOptionViewItem option;
    // Position and size both differ from a new widget's, so the geometry must really come from the
    // option.
    option.rect = QRect(1, 2, 60, 20);
    delegate.updateEditorGeometry(pSpin, option, m.index(0, 0));
    QCOMPARE(pSpin->geometry(), option.rect);
}

// The windows and delegates need a full QApplication, unlike the registry, which is tested without
// a GUI.
QTEST_MAIN(TstSoundDialogs)
#include "tst_sounddialogs.moc"
