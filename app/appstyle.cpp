/*
 * Holds the colours and Qt style sheets of the dark look as constant tables and hands them out
 * through free functions. The palette colours what the style draws itself, while the sheet
 * overrides it for the widget types it names, so one colour can stand in both: 79, 79, 79 is the
 * palette's window colour and also the sheet's main window and menu background. A change of that
 * shade therefore needs both places edited. No state is kept, so the functions may be called in
 * any order, and the caller must install what they return.
 */
#include "app/appstyle.h"

namespace {
// One row of the palette table, plain numbers that become a QColor only inside kovaPalette().
struct SRoleColour
{
    QPalette::ColorRole role;
    // Red, green and blue, each 0 to 255; the QColor is invalid when one lies outside that range.
    int r, g, b;
};

// Set in this order; a role that appears twice keeps the later colour.
const SRoleColour kPaletteRoles[] = {
    {QPalette::Window, 79, 79, 79},        {QPalette::Button, 89, 89, 89},
    {QPalette::Dark, 59, 59, 59},          {QPalette::Light, 119, 119, 119},
    {QPalette::Midlight, 104, 104, 104},   {QPalette::WindowText, 180, 205, 229},
    {QPalette::Text, 180, 205, 229},       {QPalette::ButtonText, 180, 205, 229},
    {QPalette::Highlight, 79, 99, 79},     {QPalette::HighlightedText, 198, 225, 250},
    {QPalette::Mid, 0, 229, 205},          {QPalette::Window, 79, 79, 79},
    {QPalette::AlternateBase, 99, 99, 99}, {QPalette::Base, 79, 79, 79},
    {QPalette::Link, 179, 209, 255},       {QPalette::LinkVisited, 179, 209, 255},
    {QPalette::BrightText, 255, 0, 0},     {QPalette::Window, 79, 79, 79},
};

// A bevel: light at top and left, black at right and bottom; swapped on hover.
#define KOVA_BEVEL                                                                                                     \
    "border-top: 1px solid rgb(139, 139, 139); border-left: 1px solid rgb(139, 139, 139); "                            \
    "border-right: 1px solid black; border-bottom: 1px solid black; "
// The same four 1px edges with the two colours exchanged, so a hovered button looks pressed in
// without changing size. Both macros must stay string literals that end in a semicolon and a
// space, because they are pasted between other literals and further declarations may follow
// directly.
#define KOVA_BEVEL_HOVER                                                                                               \
    "border-top: 1px solid black; border-left: 1px solid black; "                                                      \
    "border-right: 1px solid rgb(139, 139, 139); border-bottom: 1px solid rgb(139, 139, 139); "

// One string joined from adjacent literals, so a space missing at a line end runs two words
// together. When two rules set the same property with equal weight, the later one wins:
// QDoubleSpinBox first gets min-height 26px and colour 240, 240, 255, then the shared spin box
// rule further down makes them 24px and 180, 205, 229. The button hover rules list only the
// borders, since the plain rule still matches as well. Paths starting with :/ are Qt resources.
const char kStyleSheet[] =
    "QProgressBar { border: 2px solid grey; border-radius: 5px; text-align: center; }\n"
    "QProgressBar::chunk { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
    "stop: 0 rgb(109, 189, 109), stop: 1 rgb(29, 39, 29)); }\n"
    "QScrollBar { background: white; }\n"
    "QMainWindow::separator { background: gray; width: 4px; height: 4px; }\n"
    "QMainWindow::separator:hover { background: lightgray; }\n"
    "QLineEdit { border: 2px solid rgb(139, 139, 139); border-radius: 2px; padding: 0 8px; "
    "background: rgb(99, 99, 99); selection-background-color: lightgray; selection-color: rgb(29, 29, 29); "
    "color: rgb(240, 240, 255); }\n"
    "QMainWindow { background-color: rgba(79, 79, 79, 255); font: 75 14px \"MS Shell Dlg 2\"; "
    "color: rgba(180, 205, 229, 255); }\n"
    "QTextEdit { border: 2px solid rgb(139, 139, 139); border-radius: 2px; background: rgb(99, 99, 99); "
    "selection-background-color: lightgray; selection-color: rgb(29, 29, 29); color: rgb(240, 240, 255); "
    "}\n"
    "QDoubleSpinBox { border: 1px solid black; border-radius: 4px; background: rgb(99, 99, 99); "
    "selection-background-color: lightgray; selection-color: rgb(29, 29, 29); color: rgb(240, 240, 255); "
    "min-height: 26px; }\n"
    "QComboBox { combobox-popup: 0; color: white; }\n"
    "QComboBox QAbstractItemView { color: black; }\n"
    "QComboBox QAbstractItemView::item { color: black; }\n"
    "QComboBox::down-arrow { image: url(:/res/16x16/navigate_close.png); "
    "border-top: 1px solid rgb(139, 139, 139); border-left: 1px solid rgb(139, 139, 139); }\n"
    "QCheckBox::indicator, QTreeView::indicator, QTableView::indicator, QListWidget::indicator, "
    "QMenu::indicator:non-exclusive { width: 24px; height: 24px; }\n"
    "QCheckBox::indicator:unchecked, QCheckBox::indicator:unchecked:hover, "
    "QCheckBox::indicator:unchecked:pressed, "
    "QTreeView::indicator:unchecked, QTreeView::indicator:unchecked:hover, "
    "QTreeView::indicator:unchecked:pressed, "
    "QTableView::indicator:unchecked, QTableView::indicator:unchecked:hover, "
    "QTableView::indicator:unchecked:pressed, "
    "QListWidget::indicator:unchecked, QListWidget::indicator:unchecked:hover, "
    "QListWidget::indicator:unchecked:pressed, "
    "QMenu::indicator:non-exclusive:unchecked, QMenu::indicator:non-exclusive:unchecked:hover, "
    "QMenu::indicator:non-exclusive:unchecked:pressed { image: url(:/res/checkbox_unchecked24x24.png); }\n"
    "QCheckBox::indicator:checked, QCheckBox::indicator:checked:hover, "
    "QCheckBox::indicator:checked:pressed, "
    "QTreeView::indicator:checked, QTreeView::indicator:checked:hover, "
    "QTreeView::indicator:checked:pressed, "
    "QTableView::indicator:checked, QTableView::indicator:checked:hover, "
    "QTableView::indicator:checked:pressed, "
    "QListWidget::indicator:checked, QListWidget::indicator:checked:hover, "
    "QListWidget::indicator:checked:pressed, "
    "QMenu::indicator:non-exclusive:checked, QMenu::indicator:non-exclusive:checked:hover, "
    "QMenu::indicator:non-exclusive:checked:pressed { image: url(:/res/checkbox24x24.png); }\n"
    "QCheckBox::indicator:indeterminate, QCheckBox::indicator:indeterminate:hover, "
    "QCheckBox::indicator:indeterminate:pressed, "
    "QListWidget::indicator:indeterminate, QListWidget::indicator:indeterminate:hover, "
    "QListWidget::indicator:indeterminate:pressed { image: url(:/res/16x16/bullet_square_grey.png); }\n"
    "QMenu { background-color: rgb(79, 79, 79); border: 2px solid rgb(120, 135, 149); margin: 4px; }\n"
    "QMenu::item { padding: 4px 25px 2px 30px; border: 2px solid transparent; }\n"
    "QMenu::item:disabled { color: gray; }\n"
    "QMenu::item:selected { background-color: rgb(79, 99, 79); }\n"
    "QTableView { background-color: rgba(79, 79, 79, 255); }\n"
    "QToolTip { border: 2px solid darkkhaki; background-color: #ffffbf; color: #000000; border-radius: "
    "4px; "
    "opacity: 220; }\n"
    "QToolButton { min-height: 24px; " KOVA_BEVEL "border-radius: 4px; background-color: rgb(99, 99, 99); "
    "color: rgb(180, 205, 229); font: bold 12px; }\n"
    "QToolButton:hover { " KOVA_BEVEL_HOVER "}\n"
    "QDoubleSpinBox, QSpinBox { border: 1px solid black; border-radius: 4px; padding: 0 4px; "
    "background: rgb(99, 99, 99); selection-background-color: lightgray; selection-color: rgb(29, 29, 29); "
    "color: rgb(180, 205, 229); min-height: 24px; font: bold 12px; }\n"
    "QDoubleSpinBox::up-button, QSpinBox::up-button { image: url(:/res/16x16/navigate_open.png); "
    "width: 16px; height: 12px; " KOVA_BEVEL "}\n"
    "QDoubleSpinBox::up-button:hover, QSpinBox::up-button:hover { " KOVA_BEVEL_HOVER "}\n"
    "QDoubleSpinBox::down-button, QSpinBox::down-button { image: url(:/res/16x16/navigate_close.png); "
    "width: 16px; height: 12px; " KOVA_BEVEL "}\n"
    "QDoubleSpinBox::down-button:hover, QSpinBox::down-button:hover { " KOVA_BEVEL_HOVER "}\n"
    "QTabBar::tab:!selected { font: 75 14px \"MS Shell Dlg 2\"; }\n"
    "QTabBar::tab:selected { font: 100 14px \"MS Shell Dlg 2\"; color: rgb(255, 255, 140); }\n";

// A sheet set on a widget takes precedence over the application's, so separators come out yellow
// and 5px thick instead of gray and 4px. The QMainWindow rule is the same as in kStyleSheet; a
// change to that font or colour belongs in both.
const char kMainWindowStyleSheet[] =
    "QMainWindow { background-color: rgba(79, 79, 79, 255); font: 75 14px \"MS Shell Dlg 2\"; "
    "color: rgba(180, 205, 229, 255); }\n"
    "QMainWindow::separator:vertical { background: yellow; width: 5px; }\n"
    "QMainWindow::separator:horizontal { background: yellow; height: 5px; }\n";
} // namespace

QPalette kovaPalette()
{
    // Starts from the application's default palette, so a role missing from the table keeps the
    // colour it has there.
    QPalette palette;
    // Without a colour group, setColor() sets active, inactive and disabled alike, so disabled
    // text gets the same 180, 205, 229 as enabled text. For menu items the sheet's own gray rule
    // sets the disabled ones apart.
    for (const SRoleColour &rc : kPaletteRoles)
        palette.setColor(rc.role, QColor(rc.r, rc.g, rc.b));
    return palette;
}

QString kovaStyleSheet()
{
    // The text is pure ASCII, which Latin-1 maps one to one; a character beyond Latin-1 would need
    // another conversion here.
    return QString::fromLatin1(kStyleSheet);
}

QString kovaMainWindowStyleSheet()
{
    return QString::fromLatin1(kMainWindowStyleSheet);
}
