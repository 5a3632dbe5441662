/*
 * Builds a grid of 48 macro buttons in code and keeps it in step with a list of macros. A resize
 * or a change of a scroll bar's range leads to checkOrientation(), which calls rebuildLayout() on
 * the first pass and whenever the shape turns from wide to tall or back. The rebuild throws the
 * old widgets away and restores texts and colours from m_listMacros, which updateButtons() and
 * updateButton() fill. A button's object name carries its slot number, so clicks, right presses
 * and updates find their slot through it. Key events go through followKeyEvent() to showPage().
 */
#include "macros/controlbarex.h"

#include "app/hub/mainservices.h"
#include "config/settings.h"
#include "macros/macrolog.h"
#include "macros/macroset.h"
#include "macros/macrosmanager.h"
#include "macros/smartmacrosdialog.h"
#include "ui_controlbar.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalMapper>
#include <QSpacerItem>
#include <QToolButton>

// The pictures live in a static library: registered explicitly, outside any
// namespace.
static void initMacroBarResources()
{
    Q_INIT_RESOURCE(macros);
}

namespace {

const char *const kGroup = "Panels/ControlBar/bExtMode";

} // namespace

ControlBarEx::ControlBarEx(QWidget *parent) : QWidget(parent), m_pUi(std::make_unique<Ui::ControlBar>())
{
    initMacroBarResources();
    m_pUi->setupUi(this);
    m_bExtMode = true;
    // An orientation of 0 marks a bar that has not been laid out yet, which makes the first
    // checkOrientation() build the widgets whatever the shape is.
    m_iOrientation = 0;
    m_pMapper = new QSignalMapper(this);
    {
        Settings settings;
        m_bExtMode = settings.value(QLatin1String(kGroup), true).toBool();
    }
    // No buttons exist yet: the first resize builds them.
    connectButtons();
    m_icoUp = QIcon(QStringLiteral(":/res/32x32/navigate_up2.png"));
    m_icoDown = QIcon(QStringLiteral(":/res/32x32/navigate_down2.png"));
    m_icoScroll = QIcon(QStringLiteral(":/res/16x16/scroll.png"));
}

ControlBarEx::~ControlBarEx()
{
    if (!Settings::isSavingDisabled()) {
        Settings settings;
        settings.setValue(QLatin1String(kGroup), m_bExtMode);
    }
    qCInfo(lcMacros) << "ControlBarEx::~ControlBarEx()";
}

QGridLayout *ControlBarEx::buttonGrid() const
{
    return m_pUi->gridLayout;
}

QPushButton *ControlBarEx::button(int iNumber) const
{
    return findChild<QPushButton *>(QStringLiteral("pushButton_%1").arg(iNumber));
}

bool ControlBarEx::isContestRunning()
{
    CMainServices *pMain = CMainServices::instance();
    return pMain && pMain->isContestRunning();
}

// Takes the number after the first underscore and makes it zero-based: "pushButton_30" gives slot
// 29. A name without a number there gives -1, because toInt() returns 0 on failure.
int ControlBarEx::slotIndex(const QObject *pButton)
{
    return pButton->objectName().section(QLatin1Char('_'), 1, 1).toInt() - 1;
}

QList<QPushButton *> ControlBarEx::pushButtons() const
{
    // The macro buttons only: the smart-macro window is a child as well.
    static const QRegularExpression kButtonName(QStringLiteral("^pushButton_\\d+$"));
    return findChildren<QPushButton *>(kButtonName);
}

// ---- layout -----------------------------------------------------------

void ControlBarEx::resizeEvent(QResizeEvent *pEvent)
{
    QWidget::resizeEvent(pEvent);
    checkOrientation();
}

void ControlBarEx::slotScrollBarRangeChanged(int, int)
{
    checkOrientation();
}

void ControlBarEx::checkOrientation()
{
    const QWidget *pMeasured = m_pScrollArea ? static_cast<QWidget *>(m_pScrollArea.data()) : this;
    // Height minus width: a bar 600 wide and 80 tall gives -520 and so rows, one 80 wide and 600
    // tall gives 520 and so columns. At exactly 0 it is laid out in rows, and the stored 0 makes
    // the next check rebuild once more.
    const int d = pMeasured->height() - pMeasured->width();
    // Only a strict change of sign switches: a square keeps what it has.
    if (m_iOrientation == 0 || (m_iOrientation > 0 && d < 0) || (m_iOrientation < 0 && d > 0)) {
        // Stored before the rebuild, because rebuildLayout() reads the sign to choose between rows
        // and columns.
        m_iOrientation = d;
        rebuildLayout();
    }
}

// Wires the present buttons: the mapper turns a click into the button's object name for
// buttonClicked(), and the event filter catches right presses. The mapper's own signal is
// connected here too, so disconnectButtons() has to run before the next call; two connections
// would report one click twice.
void ControlBarEx::connectButtons()
{
    for (QPushButton *pButton : pushButtons()) {
        pButton->installEventFilter(this);
        m_pMapper->setMapping(pButton, pButton->objectName());
        connect(pButton, &QPushButton::clicked, m_pMapper, qOverload<>(&QSignalMapper::map));
    }
    connect(m_pMapper, &QSignalMapper::mappedString, this, &ControlBarEx::buttonClicked);
    if (btnSettings)
        connect(btnSettings, &QToolButton::clicked, this, &ControlBarEx::slotSettingsControlBar);
    if (btnEditSmartMacros)
        connect(btnEditSmartMacros, &QToolButton::clicked, this, &ControlBarEx::slotEditSmartMacro);
}

// Undoes connectButtons(). It has to run while the old buttons still exist, as it reaches them
// through the child list and the member pointers.
void ControlBarEx::disconnectButtons()
{
    disconnect(m_pMapper, &QSignalMapper::mappedString, this, &ControlBarEx::buttonClicked);
    if (btnSettings)
        disconnect(btnSettings, &QToolButton::clicked, this, &ControlBarEx::slotSettingsControlBar);
    if (btnEditSmartMacros)
        disconnect(btnEditSmartMacros, &QToolButton::clicked, this, &ControlBarEx::slotEditSmartMacro);
    for (QPushButton *pButton : pushButtons()) {
        pButton->removeEventFilter(this);
        m_pMapper->removeMappings(pButton);
        disconnect(pButton, &QPushButton::clicked, m_pMapper, qOverload<>(&QSignalMapper::map));
    }
}

void ControlBarEx::rebuildLayout()
{
    QGridLayout *pGrid = m_pUi->gridLayout;
    // The enclosing scroll area is measured from now on; its bars tell
    // when its shape changes.
    QWidget *pAncestor = parentWidget();
    while (pAncestor && !qobject_cast<QScrollArea *>(pAncestor))
        pAncestor = pAncestor->parentWidget();
    m_pScrollArea = qobject_cast<QScrollArea *>(pAncestor);
    if (m_pScrollArea) {
        for (QScrollBar *pBar : {m_pScrollArea->verticalScrollBar(), m_pScrollArea->horizontalScrollBar()}) {
            // A bar is connected once and remembered, since later rebuilds can meet the same bars
            // and a second connection would run the slot twice per change.
            if (!m_listConnectedBars.contains(pBar)) {
                connect(pBar, &QScrollBar::rangeChanged, this, &ControlBarEx::slotScrollBarRangeChanged);
                m_listConnectedBars.append(pBar);
            }
        }
    }

    disconnectButtons();
    for (QWidget *pWidget :
         std::initializer_list<QWidget *> {btnSettings, btnEditSmartMacros, lblCtrl, lblShift, lblCtrlShift}) {
        if (pWidget) {
            pGrid->removeWidget(pWidget);
            delete pWidget;
        }
    }
    btnSettings = btnEditSmartMacros = nullptr;
    lblCtrl = lblShift = lblCtrlShift = nullptr;
    if (m_pToolBox) {
        // removeItem() takes the nested layout out of the grid without destroying it, so the
        // delete below is the one that frees it.
        pGrid->removeItem(m_pToolBox);
        delete m_pToolBox;
        m_pToolBox = nullptr;
    }
    for (QPushButton *pButton : pushButtons()) {
        pGrid->removeWidget(pButton);
        delete pButton;
    }

    m_pToolBox = new QHBoxLayout;
    btnSettings = new QToolButton(this);
    btnSettings->setObjectName(QStringLiteral("btnSettings"));
    btnSettings->setToolTip(tr("Switch 12/48 macros mode"));
    btnEditSmartMacros = new QToolButton(this);
    btnEditSmartMacros->setObjectName(QStringLiteral("btnEditSmartMacros"));
    btnEditSmartMacros->setToolTip(tr("Edit smart macros"));
    m_pToolBox->addWidget(btnSettings);
    m_pToolBox->addWidget(btnEditSmartMacros);
    btnEditSmartMacros->setVisible(isContestRunning());

    const auto makeLabel = [this](const QString &stName, const QString &stText) {
        auto *pLabel = new QLabel(stText, this);
        pLabel->setObjectName(stName);
        pLabel->setMaximumHeight(24);
        return pLabel;
    };
    lblCtrl = makeLabel(QStringLiteral("lblCtrl"), tr("Ctrl"));
    lblShift = makeLabel(QStringLiteral("lblShift"), tr("Shift"));
    lblCtrlShift = makeLabel(QStringLiteral("lblCtrlShift"), tr("CtrlShift"));
    m_fontNormal = lblCtrl->font();
    m_fontHighlight = m_fontNormal;
    m_fontHighlight.setBold(true);
    m_fontHighlight.setItalic(true);
    m_fontHighlight.setUnderline(true);

    // Walks backwards because takeAt() moves the later items down by one. The item it hands out
    // belongs to the caller, hence the delete.
    for (int i = pGrid->count() - 1; i >= 0; --i) {
        if (QLayoutItem *pItem = pGrid->itemAt(i); pItem && pItem->spacerItem()) {
            pGrid->takeAt(i);
            delete pItem;
        }
    }

    const bool bRows = m_iOrientation <= 0;
    for (int iPage = 0; iPage < 4; ++iPage) {
        for (int i = 0; i < kPageSize; ++i) {
            const int iSlot = iPage * kPageSize + i;
            auto *pButton = new QPushButton(this);
            pButton->setObjectName(QStringLiteral("pushButton_%1").arg(iSlot + 1));
            pButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
            pButton->setMinimumSize(40, 0);
            pButton->setMaximumWidth(80);
            // Until updateButtons() has run, the list is empty and the buttons stay blank. After
            // that it holds at least kButtons entries, so at() is valid for slots 0 to 47.
            if (!m_listMacros.isEmpty()) {
                pButton->setText(m_listMacros.at(iSlot).m_stLabel);
                styleButton(pButton, m_listMacros.at(iSlot), iSlot);
            }
            // The term i / 4 leaves a gap after a group of four. Page 2 with i = 5 is slot 29:
            // laid out as rows it stands in row 2, column 6; as columns in row 7, column 2, where
            // the extra 1 keeps row 0 free for the tool buttons and labels.
            const int iRow = bRows ? iPage : (i % 4) + 5 * (i / 4) + 1;
            const int iColumn = bRows ? i + i / 4 : iPage;
            pGrid->addWidget(pButton, iRow, iColumn);
            pGrid->setRowStretch(iRow, 0);
            pGrid->setColumnStretch(iColumn, 0);
        }
    }

    for (int iLine = 0; iLine < 4; ++iLine) {
        // These are the cells the button formula leaves out: columns 4 and 9 in the row layout,
        // rows 5 and 10 in the column layout.
        for (int iGap : {4, 9}) {
            if (bRows)
                pGrid->addItem(new QSpacerItem(10, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), iLine, iGap);
            else
                pGrid->addItem(new QSpacerItem(1, 24, QSizePolicy::Minimum, QSizePolicy::Fixed), iGap + 1, iLine);
        }
    }
    QLabel *const apLabels[] = {lblCtrl, lblShift, lblCtrlShift};
    // Column 14 is the first one past the buttons, whose last column is 11 + 11 / 4 = 13. A label
    // shares the row or column of its page, so in 12 mode showPage() shows and hides the two
    // together.
    if (bRows) {
        pGrid->addLayout(m_pToolBox, 0, 14, Qt::AlignHCenter);
        for (int i = 0; i < 3; ++i)
            pGrid->addWidget(apLabels[i], i + 1, 14, Qt::AlignHCenter);
    } else {
        pGrid->addLayout(m_pToolBox, 0, 0, Qt::AlignHCenter);
        for (int i = 0; i < 3; ++i)
            pGrid->addWidget(apLabels[i], 0, i + 1, Qt::AlignHCenter);
    }

    connectButtons();
    // slotSettingsControlBar() flips the mode before applying it. Flipping it here first leaves
    // the mode as it was and just brings the new widgets' visibility and icons in line.
    m_bExtMode = !m_bExtMode;
    slotSettingsControlBar();
    for (int i = 0; i < pGrid->rowCount(); ++i)
        pGrid->setRowStretch(i, 0);
    for (int i = 0; i < pGrid->columnCount(); ++i)
        pGrid->setColumnStretch(i, 0);
}

// ---- buttons ----------------------------------------------------------

QString ControlBarEx::buttonStyleSheet(const QColor &color)
{
    // The weights add up to 32, so the threshold 4096 is 128 * 32. Pure red gives 11 * 255 = 2805
    // and counts as dark; white gives 8160 and does not.
    const int r = color.red(), g = color.green(), b = color.blue();
    // Dark below a grey value of 128: the gradients lighten it, else darken.
    const bool bDark = 11 * r + 16 * g + 5 * b < 4096;
    const auto shifted = [&](int iBy) {
        return QColor(qBound(0, r + iBy, 255), qBound(0, g + iBy, 255), qBound(0, b + iBy, 255)).name();
    };
    const QString stLight = bDark ? shifted(24) : shifted(-8);
    const QString stMid = bDark ? shifted(8) : shifted(-24);
    // The text colour is the inverse of the background, so a white button has black text. A
    // pressed button runs from the middle to the light shade, a hovered one the other way round.
    return QStringLiteral("QPushButton { background-color: %1;color: %2;border-radius: 4px;border: 2px solid %3; "
                          "outline: 1px;} QPushButton:pressed {background-color:qlineargradient(x1: 0, y1: 0, x2: "
                          "0, y2: 1, stop : 0 %4, stop: 1 %5);border-style: outset;} QPushButton:hover:!pressed "
                          "{background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,stop: 0 %6, stop: 1 "
                          "%7);border-color: 0x646464; }")
        .arg(QColor(r, g, b).name(), QColor(255 - r, 255 - g, 255 - b).name(), QColor(29, 29, 29).name(), stMid,
             stLight, stLight, stMid);
}

QString ControlBarEx::buttonToolTip(const QString &stLabel, int iSlot)
{
    static const char *const kPrefixes[] = {"", "Ctrl+", "Shift+", "Ctrl+Shift+"};
    // Slot 29 gives 29 / 12 = 2 and 29 % 12 + 1 = 6, hence "Shift+F6". The bound keeps the index
    // inside the four prefixes for slots beyond 47.
    const QString stPrefix = QLatin1String(kPrefixes[qBound(0, iSlot / kPageSize, 3)]);
    QString stTip = QStringLiteral("<br/>User macro(<b>%1F%2</b>).<br/>Right - click to edit.")
                        .arg(stPrefix)
                        .arg(iSlot % kPageSize + 1);
    if (!stLabel.isEmpty())
        stTip = QStringLiteral("<div align='center'><b><u>") + stLabel + QStringLiteral("</u><b/></div>") + stTip;
    return QStringLiteral("<img style='float:left;' src=':/res/16x16/scroll.png'>") + stTip;
}

void ControlBarEx::styleButton(QPushButton *pButton, const SMacro &macro, int iSlot)
{
    SMacro copy = macro;
    // A macro without a valid colour is shown as an empty slot: white, with no label in the
    // tooltip. This changes a copy, and the button's text stays as the caller set it.
    if (!copy.m_color.isValid()) {
        copy.m_color = QColor(QStringLiteral("#ffffff"));
        copy.m_stLabel.clear();
    }
    pButton->setStyleSheet(buttonStyleSheet(copy.m_color));
    pButton->setToolTip(buttonToolTip(copy.m_stLabel, iSlot));
}

void ControlBarEx::buttonClicked(const QString &stObjectName)
{
    if (QPushButton *pButton = findChild<QPushButton *>(stObjectName))
        emit signalButtonClicked(slotIndex(pButton));
}

void ControlBarEx::updateButtons(const QList<SMacro> &macros)
{
    m_listMacros.clear();
    if (btnEditSmartMacros)
        btnEditSmartMacros->setVisible(isContestRunning());
    m_listMacros = macros;
    while (m_listMacros.size() < kButtons)
        m_listMacros.append(SMacro());
    for (QPushButton *pButton : pushButtons()) {
        const int iSlot = slotIndex(pButton);
        // Matching goes by m_iId rather than by position, and the first match wins. A slot whose
        // id is not in the list keeps its present text and style.
        for (const SMacro &macro : macros) {
            if (macro.m_iId == iSlot) {
                pButton->setText(macro.m_stLabel);
                styleButton(pButton, macro, iSlot);
                pButton->repaint();
                break;
            }
        }
    }
}

// Does nothing until updateButtons() has filled the list, which is then long enough for ids 0 to
// 47. The stored entry is replaced along with the button, so a later rebuild shows the new macro.
void ControlBarEx::updateButton(const SMacro &macro)
{
    if (m_listMacros.isEmpty() || macro.m_iId < 0 || macro.m_iId >= kButtons)
        return;
    for (QPushButton *pButton : pushButtons()) {
        if (slotIndex(pButton) != macro.m_iId)
            continue;
        m_listMacros[macro.m_iId] = macro;
        pButton->setText(macro.m_stLabel);
        styleButton(pButton, macro, macro.m_iId);
        pButton->repaint();
        return;
    }
}

// A right press is reported as a slot index and swallowed, so the button does not see it. Left
// presses pass on and arrive as clicks through the mapper.
bool ControlBarEx::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pEvent->type() == QEvent::MouseButtonPress && qobject_cast<QPushButton *>(pWatched)
        && static_cast<QMouseEvent *>(pEvent)->button() == Qt::RightButton) {
        emit signalRightMouseClicked(slotIndex(pWatched));
        return true;
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

// ---- pages ------------------------------------------------------------

bool ControlBarEx::event(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::KeyPress || pEvent->type() == QEvent::KeyRelease)
        followKeyEvent(static_cast<QKeyEvent *>(pEvent));
    return QWidget::event(pEvent);
}

void ControlBarEx::followKeyEvent(const QKeyEvent *pEvent)
{
    // For a modifier key's own press or release, modifiers() tells the state after the event, so
    // letting go of Ctrl leads back to page 0.
    const Qt::KeyboardModifiers mods = pEvent->modifiers();
    // Ctrl counts 1 and Shift 2, so both together give 3. This is the page order of the slots:
    // page 3 starts at slot 36.
    showPage((mods & Qt::ShiftModifier ? 2 : 0) + (mods & Qt::ControlModifier ? 1 : 0));
}

void ControlBarEx::showPage(int iPage)
{
    if (!lblCtrl)
        return;
    if (m_bExtMode) {
        QLabel *const apLabels[] = {lblCtrl, lblShift, lblCtrlShift};
        for (int i = 0; i < 3; ++i)
            apLabels[i]->setFont(i + 1 == iPage ? m_fontHighlight : m_fontNormal);
        return;
    }
    QGridLayout *pGrid = m_pUi->gridLayout;
    const bool bRows = m_iOrientation <= 0;
    for (int i = 0; i < pGrid->count(); ++i) {
        QWidget *pWidget = pGrid->itemAt(i)->widget();
        // Spacers and the nested tool box are not widgets, so the tool buttons are left alone on
        // whichever page is shown.
        if (!pWidget)
            continue;
        int iRow = 0, iColumn = 0, iRowSpan = 0, iColumnSpan = 0;
        pGrid->getItemPosition(i, &iRow, &iColumn, &iRowSpan, &iColumnSpan);
        pWidget->setVisible((bRows ? iRow : iColumn) == iPage);
    }
}

void ControlBarEx::slotSettingsControlBar()
{
    m_bExtMode = !m_bExtMode;
    QGridLayout *pGrid = m_pUi->gridLayout;
    const bool bRows = m_iOrientation <= 0;
    // Page 0 (the first row, or the first column) always shows.
    for (int iRow = 1; iRow < pGrid->rowCount(); ++iRow) {
        // In the column layout column 0 is page 0 and is skipped. Row 0 then holds the tool box
        // and the labels, and the labels are handled by the loop further down.
        for (int iColumn = bRows ? 0 : 1; iColumn < pGrid->columnCount(); ++iColumn) {
            QLayoutItem *pItem = pGrid->itemAtPosition(iRow, iColumn);
            if (pItem && pItem->widget())
                pItem->widget()->setVisible(m_bExtMode);
        }
    }
    if (btnEditSmartMacros)
        btnEditSmartMacros->setIcon(m_icoScroll);
    for (QLabel *pLabel : {lblCtrl, lblShift, lblCtrlShift})
        if (pLabel)
            pLabel->setVisible(m_bExtMode);
    if (btnSettings)
        btnSettings->setIcon(m_bExtMode ? m_icoDown : m_icoUp);
}

SmartMacrosDialog *ControlBarEx::smartMacrosDialog() const
{
    return m_pSmartMacrosDialog;
}

void ControlBarEx::slotEditSmartMacro()
{
    QString stFile = QStringLiteral("smart-input.json");
    int iSetType = MacroSetSmart;
    if (isContestRunning()) {
        // The contest's macro file is the one its set was loaded from; a
        // contest without one gives an editor without a file of its own.
        const CMainServices *pMain = CMainServices::instance();
        const CMacrosManager *pManager = pMain ? pMain->macrosManager() : nullptr;
        stFile = pManager && pManager->contestSet() ? pManager->contestSet()->fileName() : QString();
        iSetType = MacroSetContest;
    }
    if (!m_pSmartMacrosWindow) {
        m_pSmartMacrosWindow = new QMainWindow(this, Qt::Window);
        m_pSmartMacrosWindow->setObjectName(QStringLiteral("SmartMacrosWindow"));
    }
    // The old editor is deleted before the new one is made, so that an opening starts from the
    // current file and set type. takeCentralWidget() ends the window's ownership first, and the
    // QPointer turns null on the delete.
    if (m_pSmartMacrosDialog) {
        m_pSmartMacrosWindow->takeCentralWidget();
        delete m_pSmartMacrosDialog;
    }
    m_pSmartMacrosDialog = new SmartMacrosDialog(stFile, m_pSmartMacrosWindow, iSetType);
    m_pSmartMacrosDialog->setObjectName(QStringLiteral("SmartMacrosDialog"));
    m_pSmartMacrosWindow->setCentralWidget(m_pSmartMacrosDialog);
    const QScreen *pScreen = QGuiApplication::primaryScreen();
    m_pSmartMacrosWindow->move(pScreen ? pScreen->geometry().width() / 4 : 0, 100);
    m_pSmartMacrosDialog->start(stFile);
}
