/*
 * Shows the general settings as a page of controls and writes them back on request. The
 * constructor copies the settings into m_settings and builds each control from that copy; from
 * then on edits live in the controls alone. saveSettings() reads the controls back into
 * m_settings, derives the log age and the cursor from the choices, and stores the result. The
 * buttons do not change settings: they open a folder or an editor, or emit a signal for others to
 * act on.
 */
#include "config/configurationpage.h"

#include "config/imageeditor.h"
#include "platform/folders.h"
#include "platform/userprompt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include <limits>

namespace {
// The order matters: saveSettings() gives the picture at index 0 a hot spot in its middle and the
// others one in the top left corner. The path is also the value stored in the settings.
const char *const kCursorPictures[] = {":/res/cursors/aero_arrow.png", ":/res/cursors/fq1.png",
                                       ":/res/cursors/cur00001.png"};
// Each text must look the way QString::number() prints the value, as pageStepList() finds the
// stored step by text and saveSettings() turns the text back into a number.
const char *const kWheelSteps[] = {"1", "2", "5", "10", "20", "50", "100"};
const char *const kCtrlWheelSteps[] = {"10", "20", "50", "100", "200", "500", "1000"};
// The position in this list is what is stored as the keep mode, so new choices cannot be put in
// between without changing the meaning of stored settings. The first eight go with kKeepDays,
// entry by entry.
const char *const kKeepLogs[] = {"1 week",   "2 weeks",  "3 weeks", "1 month", "2 months",
                                 "3 months", "6 months", "1 year",  "ever"};
// Days kept for the choices 0 to 7; choice 8 ("ever") keeps everything.
const qint32 kKeepDays[] = {7, 14, 21, 31, 62, 93, 183, 365};
// Both the index of "ever" and the number of entries in kKeepDays, so it also bounds the access to
// that table.
const int kKeepEver = 8;

// Selects the item whose text equals dValue: 50.0 is printed as "50" and found at index 5 of the
// wheel steps. A value that is not in the list, such as 2.5, leaves the entry at index 3, which is
// 20 for the wheel and 100 with Ctrl. Both lists must therefore have at least four entries.
QComboBox *pageStepList(const char *const *ppszItems, int iCount, double dValue, QWidget *pParent)
{
    auto *pList = new QComboBox(pParent);
    for (int i = 0; i < iCount; ++i)
        pList->addItem(QString::fromLatin1(ppszItems[i]));
    pList->setEditable(false);
    pList->setCurrentIndex(3);
    const int iFound = pList->findText(QString::number(dValue, 'g', 6));
    if (iFound >= 0)
        pList->setCurrentIndex(iFound);
    return pList;
}

// The range is set before the value, because a new spin box ends at 99 and would cut larger
// values. A value outside the range is moved to the nearest limit, and the next saveSettings()
// stores that limit.
QSpinBox *pageSpinBox(int iMin, int iMax, int iValue, QWidget *pParent)
{
    auto *pSpin = new QSpinBox(pParent);
    pSpin->setRange(iMin, iMax);
    pSpin->setValue(iValue);
    return pSpin;
}

QCheckBox *pageCheckBox(const QString &stText, bool bChecked, QWidget *pParent, const QString &stToolTip = QString())
{
    auto *pBox = new QCheckBox(stText, pParent);
    pBox->setChecked(bChecked);
    if (!stToolTip.isEmpty())
        pBox->setToolTip(stToolTip);
    return pBox;
}
} // namespace

// The settings come by value, so the page works on its own copy and the caller's record is not
// changed by edits here. m_settings must be filled before buildControls(), which takes the
// starting values from it.
CConfigurationPage::CConfigurationPage(SGeneralSettings settings, QWidget *parent)
    : QWidget(parent), m_urlOpener([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("CConfigurationPage"));
    m_settings.load();
    m_settings = settings;
    buildControls();
}

CConfigurationPage::~CConfigurationPage() = default;

// Turns a keep mode into days: 0 gives 7, 3 gives 31, 7 gives 365. Mode 8 and values outside the
// list, negative ones too, give the largest qint32, which stands for no age limit.
qint32 CConfigurationPage::maxAgeDaysForKeepMode(int iKeepMode)
{
    if (iKeepMode >= 0 && iKeepMode < kKeepEver)
        return kKeepDays[iKeepMode];
    return std::numeric_limits<qint32>::max();
}

// Called once, at the end of the constructor. Controls whose value is saved are kept in members,
// because saveSettings() reads them there; labels, boxes and layouts belong to their parents and
// need no member.
void CConfigurationPage::buildControls()
{
    const SGeneralSettings &s = m_settings;

    // The page scrolls where the dialog is smaller than its controls.
    auto *pScroll = new QScrollArea(this);
    pScroll->setFrameShape(QFrame::NoFrame);
    // Lets the content grow with the page; without it the content would stay at its own size hint.
    pScroll->setWidgetResizable(true);
    auto *pContent = new QWidget(pScroll);
    pScroll->setWidget(pContent);

    auto *pGeneral = new QGroupBox(tr("Kova general settings"), pContent);
    auto *pGrid = new QGridLayout(pGeneral);
    // Counts the grid's rows. It is raised with the last widget of a row, so where two widgets
    // share a row the first one uses plain iRow.
    int iRow = 0;
    m_pEchoTx = pageCheckBox(tr("TX echo"), s.m_bEchoTX, pGeneral);
    pGrid->addWidget(m_pEchoTx, iRow++, 0, 1, 2);
    m_pShiftTx = pageCheckBox(tr("Shift CAT frequency on TX"), s.m_bShiftTxEnabled, pGeneral);
    pGrid->addWidget(m_pShiftTx, iRow++, 0, 1, 2);
    m_pUseRst = pageCheckBox(tr("Use default RST"), s.m_bUseRTS, pGeneral);
    pGrid->addWidget(m_pUseRst, iRow++, 0, 1, 2);
    pGrid->addWidget(new QLabel(tr("Optimal Tx audio frequency"), pGeneral), iRow, 0);
    // Cut towards zero, as the int conversion does.
    m_pOptimalTxFq = pageSpinBox(0, 22050, int(s.m_dShiftTxOptimalAudioFq), pGeneral);
    pGrid->addWidget(m_pOptimalTxFq, iRow++, 1);
    m_pNewQsoOnCall = pageCheckBox(tr("Clear QSO on new Call"), s.m_bNewQsoOnNewCall, pGeneral);
    pGrid->addWidget(m_pNewQsoOnCall, iRow++, 0, 1, 2);
    m_pRxViewLog = pageCheckBox(tr("Log RxView content to file"), s.m_bRxViewLogEnabled, pGeneral);
    pGrid->addWidget(m_pRxViewLog, iRow, 0);
    m_pBrowse = new QPushButton(tr("Browse ..."), pGeneral);
    m_pBrowse->setToolTip(tr("Browse for RxView logs directory"));
    pGrid->addWidget(m_pBrowse, iRow++, 1);
    m_pNewQsoOnFq = pageCheckBox(tr("Clear QSO on frequency change"), s.m_bNewQsoOnNewFq, pGeneral);
    pGrid->addWidget(m_pNewQsoOnFq, iRow++, 0, 1, 2);
    pGrid->addWidget(new QLabel(tr("Keep logs for "), pGeneral), iRow, 0);
    m_pKeepLogs = new QComboBox(pGeneral);
    for (const char *pszItem : kKeepLogs)
        m_pKeepLogs->addItem(QString::fromLatin1(pszItem));
    // A stored choice outside the list leaves no item current.
    m_pKeepLogs->setCurrentIndex(
        s.m_iRxViewLogKeepMode >= 0 && s.m_iRxViewLogKeepMode < m_pKeepLogs->count() ? s.m_iRxViewLogKeepMode : -1);
    pGrid->addWidget(m_pKeepLogs, iRow++, 1);
    m_pHook = pageCheckBox(tr("Enable system global hotkey"), s.m_bEnableHook, pGeneral,
                           tr("Key <ESC> will activate and popup Kova4"));
    pGrid->addWidget(m_pHook, iRow++, 0, 1, 2);
    m_pAudioFq = pageCheckBox(tr("Enable use AudiqFQ"), s.m_bUseAudioFq, pGeneral,
                              tr("Show in bar and save FQ in log with AudioFQ"));
    pGrid->addWidget(m_pAudioFq, iRow++, 0, 1, 2);
    m_pFqOnModeChange = pageCheckBox(tr("Set FQ on mode change"), s.m_setFqOnModeChange, pGeneral,
                                     tr("Change the frequency from the bandplan if the mode has changed"));
    pGrid->addWidget(m_pFqOnModeChange, iRow++, 0, 1, 2);
    pGrid->addWidget(new QLabel(tr("QSO delta time(min) for import/export QSO's"), pGeneral), iRow, 0);
    // Free text without a validator; what cannot be read as a number is dealt with in
    // saveSettings().
    m_pQsoDeltaTime = new QLineEdit(QString::number(s.m_iQsoDeltaTime), pGeneral);
    pGrid->addWidget(m_pQsoDeltaTime, iRow++, 1);
    // A stored amount outside 10 to 10000 is shown as the nearest limit.
    m_pTextBlocks = pageSpinBox(10, 10000, int(s.m_iTextBlockAmount), pGeneral);
    m_pTextBlocks->setSingleStep(5);
    m_pTextBlocks->setSuffix(QStringLiteral(" blocks"));
    m_pTextBlocks->setToolTip(tr("Set maximum amount text blocks in RXView window"));
    pGrid->addWidget(m_pTextBlocks, iRow, 0);
    pGrid->addWidget(new QLabel(tr("Maximum text blocks amout in RxView"), pGeneral), iRow++, 1);
    pGrid->addWidget(new QLabel(tr("Freeze Rx view on mouse over"), pGeneral), iRow, 0);
    m_pFreeze = pageSpinBox(1, 60, s.m_iRxViewFreezeFor_sec, pGeneral);
    m_pFreeze->setSuffix(QStringLiteral(" s"));
    pGrid->addWidget(m_pFreeze, iRow++, 1);
    m_pShowFlags = pageCheckBox(tr("Show flags of countries"), s.m_bShowFlags, pGeneral);
    pGrid->addWidget(m_pShowFlags, iRow++, 0, 1, 2);

    auto *pLocation = new QGroupBox(tr("QSO Location format"), pGeneral);
    auto *pLocationLayout = new QHBoxLayout(pLocation);
    m_pLocationString = new QRadioButton(tr("XDDD MM.MMM"), pLocation);
    m_pLocationDegrees = new QRadioButton(tr("Degrees"), pLocation);
    // The group is exclusive, so checking one button clears the other. That is why saveSettings()
    // needs to ask only the first of the two.
    auto *pLocationButtons = new QButtonGroup(pLocation);
    pLocationButtons->addButton(m_pLocationString);
    pLocationButtons->addButton(m_pLocationDegrees);
    (s.m_bStringLocationFormat ? m_pLocationString : m_pLocationDegrees)->setChecked(true);
    pLocationLayout->addWidget(m_pLocationString);
    pLocationLayout->addWidget(m_pLocationDegrees);
    pGrid->addWidget(pLocation, iRow++, 0, 1, 2);

    auto *pUdp = new QGroupBox(tr("UDP service settings"), pGeneral);
    auto *pUdpGrid = new QGridLayout(pUdp);
    m_pUdpEnabled = pageCheckBox(tr("Enable ADIF QSO broadcast receiption"), s.m_bEnableUDPService, pUdp);
    pUdpGrid->addWidget(m_pUdpEnabled, 0, 0, 1, 2);
    m_pUdpHost = new QLineEdit(s.m_strHostUDPServer, pUdp);
    pUdpGrid->addWidget(m_pUdpHost, 1, 0);
    pUdpGrid->addWidget(new QLabel(tr("Server name or IP address"), pUdp), 1, 1);
    // Ports below 1024 cannot be chosen: a stored 80 appears as 1024 and is saved as 1024 next
    // time.
    m_pUdpPort = pageSpinBox(1024, 65535, s.m_iPortUDPServer, pUdp);
    pUdpGrid->addWidget(m_pUdpPort, 2, 0);
    pUdpGrid->addWidget(new QLabel(tr("Server port"), pUdp), 2, 1);
    pGrid->addWidget(pUdp, iRow++, 0, 1, 2);

    m_pDataGroup = new QGroupBox(tr("Kova data"), pContent);
    auto *pDataLayout = new QHBoxLayout(m_pDataGroup);
    m_pReportsBuilder =
        new QPushButton(QIcon(QStringLiteral(":/res/32x32/scroll_edit.png")), tr("Reports builder"), m_pDataGroup);
    m_pImageEditor =
        new QPushButton(QIcon(QStringLiteral(":/res/32x32/color_wheel.png")), tr("Image editor"), m_pDataGroup);
    for (QPushButton *pButton : {m_pReportsBuilder, m_pImageEditor}) {
        pButton->setIconSize(QSize(32, 32));
        pButton->setMaximumWidth(128);
        pDataLayout->addWidget(pButton);
    }

    auto *pWaterfall = new QGroupBox(tr("Waterfall settings"), pContent);
    auto *pWaterfallGrid = new QGridLayout(pWaterfall);
    pWaterfallGrid->addWidget(new QLabel(tr("Current cursor "), pWaterfall), 0, 0);
    m_pCursor = new QComboBox(pWaterfall);
    m_pCursor->setMaximumWidth(64);
    for (const char *pszPicture : kCursorPictures) {
        const QString stPicture = QString::fromLatin1(pszPicture);
        // The item shows the picture without text and carries its path as user data. findData()
        // below and itemData() in saveSettings() both rely on that path.
        m_pCursor->addItem(QIcon(stPicture), QString(), stPicture);
    }
    // The record's default name matches none: the first picture stays.
    m_pCursor->setCurrentIndex(qMax(0, m_pCursor->findData(s.m_stCurWaterfallName)));
    pWaterfallGrid->addWidget(m_pCursor, 0, 1);
    m_pHairLines = pageCheckBox(tr("Show hairlines"), s.m_bShowHairLines, pWaterfall);
    pWaterfallGrid->addWidget(m_pHairLines, 1, 0, 1, 2);
    pWaterfallGrid->addWidget(new QLabel(tr("Mouse wheel step, Hz"), pWaterfall), 2, 0);
    m_pWheelStep = pageStepList(kWheelSteps, int(std::size(kWheelSteps)), s.m_dWaterfallMouseWhellStep, pWaterfall);
    pWaterfallGrid->addWidget(m_pWheelStep, 2, 1);
    pWaterfallGrid->addWidget(new QLabel(QStringLiteral("  <Ctrl> + Mouse wheel"), pWaterfall), 3, 0);
    m_pCtrlWheelStep =
        pageStepList(kCtrlWheelSteps, int(std::size(kCtrlWheelSteps)), s.m_dWaterfallMouseCtrlWhellStep, pWaterfall);
    pWaterfallGrid->addWidget(m_pCtrlWheelStep, 3, 1);

    m_pRestoreLayout = new QPushButton(tr("Restore layout"), pContent);
    m_pUpdateCty = new QPushButton(tr("Update cty.dat"), pContent);
    auto *pButtons = new QHBoxLayout;
    for (QPushButton *pButton : {m_pRestoreLayout, m_pUpdateCty}) {
        pButton->setMaximumWidth(100);
        pButtons->addWidget(pButton);
    }
    pButtons->addStretch(1);

    // The general group on the left, the rest on the right.
    auto *pRight = new QVBoxLayout;
    pRight->addWidget(m_pDataGroup);
    pRight->addWidget(pWaterfall);
    pRight->addLayout(pButtons);
    pRight->addStretch(1);
    auto *pColumns = new QHBoxLayout(pContent);
    // The stretch gives spare width to the general group; the right column keeps the width it
    // needs.
    pColumns->addWidget(pGeneral, 1);
    pColumns->addLayout(pRight);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(pScroll);

    // Names for the tests and the style sheets.
    m_pOptimalTxFq->setObjectName(QStringLiteral("spinOptimalTxFq"));
    m_pBrowse->setObjectName(QStringLiteral("btnBrowse"));
    m_pKeepLogs->setObjectName(QStringLiteral("comboKeepLogs"));
    m_pQsoDeltaTime->setObjectName(QStringLiteral("editQsoDeltaTime"));
    m_pTextBlocks->setObjectName(QStringLiteral("spinTextBlocks"));
    m_pFreeze->setObjectName(QStringLiteral("spinFreeze"));
    m_pUdpHost->setObjectName(QStringLiteral("editUdpHost"));
    m_pUdpPort->setObjectName(QStringLiteral("spinUdpPort"));
    m_pDataGroup->setObjectName(QStringLiteral("groupKovaData"));
    m_pReportsBuilder->setObjectName(QStringLiteral("btnReportsBuilder"));
    m_pImageEditor->setObjectName(QStringLiteral("btnImageEditor"));
    m_pCursor->setObjectName(QStringLiteral("comboCursor"));
    m_pWheelStep->setObjectName(QStringLiteral("comboWheelStep"));
    m_pCtrlWheelStep->setObjectName(QStringLiteral("comboCtrlWheelStep"));
    m_pRestoreLayout->setObjectName(QStringLiteral("btnRestoreLayout"));
    m_pUpdateCty->setObjectName(QStringLiteral("btnUpdateCty"));

    connect(m_pBrowse, &QPushButton::clicked, this, &CConfigurationPage::slotBrowseRxViewLogDirectory);
    connect(m_pReportsBuilder, &QPushButton::clicked, this, &CConfigurationPage::slotOpenQueryBuilder);
    connect(m_pImageEditor, &QPushButton::clicked, this, &CConfigurationPage::slotOpenImageEditor);
    connect(m_pRestoreLayout, &QPushButton::clicked, this, &CConfigurationPage::slotResetSettings);
    // Signal to signal: the page does no updating itself and leaves it to whoever is connected.
    connect(m_pUpdateCty, &QPushButton::clicked, this, &CConfigurationPage::signalUpdateCty);

    // Hiding the group also takes the image editor button inside it out of sight. The reports
    // button is hidden and disabled on its own as well, so showing the group again would bring
    // back the image editor button alone.
    m_pDataGroup->hide();
    m_pReportsBuilder->setEnabled(false);
    m_pReportsBuilder->hide();
}

// The one place where edits reach m_settings and the store; until it is called, changes in the
// controls have no effect. Each value is taken from the control that buildControls() filled from
// the same field.
void CConfigurationPage::saveSettings()
{
    SGeneralSettings &s = m_settings;
    s.m_bEchoTX = m_pEchoTx->checkState() == Qt::Checked;
    s.m_bUseRTS = m_pUseRst->checkState() == Qt::Checked;
    s.m_bNewQsoOnNewCall = m_pNewQsoOnCall->checkState() == Qt::Checked;
    s.m_bNewQsoOnNewFq = m_pNewQsoOnFq->checkState() == Qt::Checked;

    // currentIndex() is -1 when nothing is selected; qMax() turns that into the first picture, so
    // itemData() is asked for an item that exists.
    const int iCursor = qMax(0, m_pCursor->currentIndex());
    // The full resource path is stored, and buildControls() looks for the same path when the page
    // is next built.
    s.m_stCurWaterfallName = m_pCursor->itemData(iCursor).toString();
    const QPixmap cursorPicture(s.m_stCurWaterfallName);
    // The cross hair points with its middle, the arrows with their corner.
    s.m_cursorWaterfall = iCursor == 0 ? QCursor(cursorPicture, cursorPicture.width() / 2, cursorPicture.height() / 2)
                                       : QCursor(cursorPicture, 0, 0);

    // toUInt() gives 0 for text that is not a whole number from 0 up, so an empty field, "abc" and
    // "-5" are all stored as 0.
    s.m_iQsoDeltaTime = m_pQsoDeltaTime->text().toUInt();

    s.m_bShowHairLines = m_pHairLines->isChecked();
    s.m_bShowFlags = m_pShowFlags->isChecked();
    s.m_bStringLocationFormat = m_pLocationString->isChecked();
    s.m_bEnableHook = m_pHook->isChecked();
    s.m_bUseAudioFq = m_pAudioFq->isChecked();
    s.m_setFqOnModeChange = m_pFqOnModeChange->isChecked();

    // The cast cannot meet a negative value, as the spin box starts at 10.
    s.m_iTextBlockAmount = quint32(m_pTextBlocks->value());
    s.m_iRxViewFreezeFor_sec = m_pFreeze->value();

    // The lists are not editable, so the text is one of the fixed steps and converts without
    // failing.
    s.m_dWaterfallMouseWhellStep = m_pWheelStep->currentText().toDouble();
    s.m_dWaterfallMouseCtrlWhellStep = m_pCtrlWheelStep->currentText().toDouble();

    s.m_bShiftTxEnabled = m_pShiftTx->isChecked();
    // The spin box holds whole numbers: a stored 1500.7 was shown as 1500 and is saved as 1500
    // even if the user did not touch it.
    s.m_dShiftTxOptimalAudioFq = double(m_pOptimalTxFq->value());

    s.m_bRxViewLogEnabled = m_pRxViewLog->isChecked();
    // No current item (-1) is saved as "ever", so a stored choice that the list did not know ends
    // up keeping the logs and not deleting them early.
    const int iKeep = m_pKeepLogs->currentIndex();
    s.m_iRxViewLogKeepMode = iKeep >= 0 && iKeep < kKeepEver ? iKeep : kKeepEver;
    // Derived from the mode set just above, so it has to follow it: "3 months" is index 5 and
    // gives 93 days. Setting one without the other would leave the two fields in disagreement.
    s.m_iRxViewLogMaxAge_days = maxAgeDaysForKeepMode(s.m_iRxViewLogKeepMode);

    s.m_bEnableUDPService = m_pUdpEnabled->checkState() == Qt::Checked;
    s.m_strHostUDPServer = m_pUdpHost->text();
    s.m_iPortUDPServer = m_pUdpPort->value();

    // Comes last, so that the stored record holds all the values read above.
    s.save();
}

// Does nothing while no opener has been set. The page passes itself along to the opener.
void CConfigurationPage::slotOpenQueryBuilder()
{
    if (m_queryBuilderOpener)
        m_queryBuilderOpener(this);
}

void CConfigurationPage::slotOpenImageEditor()
{
    // A picture of the whole main window as it is now; nothing of the
    // edited picture is kept.
    QWidget *pMain = nullptr;
    // Does not stop at the first match, so with several main windows the last one in the list is
    // taken.
    for (QWidget *pTop : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(pTop))
            pMain = pTop;
    // Without a main window the picture shows the window that holds this page.
    if (!pMain)
        pMain = window();
    // grab() draws the widget itself and not the screen, so a dialog lying over the main window is
    // not in the picture. The editor lives on the stack and is gone when the slot returns, which
    // is why it has to be run to its end here.
    ImageEditor editor(pMain->grab(pMain->rect()).toImage(), this);
    UserPrompt::instance()->runDialog(&editor);
}

// Resets nothing itself: it only passes the request on by signal, and the controls and m_settings
// stay as they are.
void CConfigurationPage::slotResetSettings(bool bChecked)
{
    Q_UNUSED(bChecked)
    emit signalResetLayout(QString());
}

// Opens the folder that rxLogDir() names; it does not let the user choose another one. The path
// must go through fromLocalFile(), as a bare path is not a file URL.
void CConfigurationPage::slotBrowseRxViewLogDirectory()
{
    if (m_urlOpener)
        m_urlOpener(QUrl::fromLocalFile(rxLogDir()));
}

void CConfigurationPage::changeEvent(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(pEvent);
}
