/*
 * Gives a spectrum window a title bar with two pages, one to pick and connect a KiwiSDR receiver,
 * one for its cutoff, compression and gain. User input leaves as signals, which
 * connectSoundInput() ties to the relay slots of the sound input. The device state comes back
 * through the hub and decides which controls are enabled, and CAT sub-mode changes arrive the same
 * way and are passed on to the receiver and the spectrum. The shown page, server and port are
 * loaded during construction and stored by the destructor.
 */
#include "spectrum/spectrumkiwititlebar.h"

#include "app/hub/managerslotsignal.h"
#include "config/settings.h"
#include "platform/folders.h"
#include "spectrum/spectrumhost.h"
#include "spectrum/spectrumwidget.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcSpectrum)

namespace {

const char kSettingsGroup[] = "KIWI_SettingsData";
constexpr int kDefaultPort = 8073;
constexpr int kLongestDescription = 36;
constexpr int kShortenedDescription = 32;

// The requests of the bar and the relay slots of the KiwiSDR sound input
// they reach, by signature: the text is the contract between the two.
struct SInputLink
{
    const char *pszSignal;
    const char *pszSlot;
};
// These are string-based connections, matched at run time: a parameter type changed on one side
// still compiles, and then the connect fails. connectSoundInput() and disconnectSoundInput() both
// walk this table, so a new request needs just one new row. The slot names in the last two rows
// don't follow the signal names.
const SInputLink kInputLinks[] = {
    {SIGNAL(signalKiwiConnect()), SLOT(slotKiwiConnect())},
    {SIGNAL(signalKiwiDisConnect()), SLOT(slotKiwiDisConnect())},
    {SIGNAL(signalKiwiSetServer(QString &, qint32)), SLOT(slotKiwiSetServer(QString &, qint32))},
    {SIGNAL(signalKiwiSetCutRange(qint32, qint32, qint32, bool)),
     SLOT(slotKiwiSetCutRange(qint32, qint32, qint32, bool))},
    {SIGNAL(signalKiwiSetGAIN(bool, qint32)), SLOT(slotKiwiSetGAIN(bool, qint32))},
    {SIGNAL(signalKiwiSetCompress(bool)), SLOT(slotKiwiSetCompress(bool))},
    {SIGNAL(signalKiwiSetFq(quint32)), SLOT(slotKiwiSDRFqChanged(quint32))},
    {SIGNAL(signalKiwiSetSubModes(CatSubModes)), SLOT(slotKiwiSDRSubModeChanged(CatSubModes))},
};

// With resizing off the content keeps the size it has on arrival, so callers fill its layout and
// call adjustSize() first. The scroll area takes ownership, which is why the content can be
// created without a parent.
QScrollArea *scrollFor(QWidget *pParent, QWidget *pContent)
{
    auto *pScroll = new QScrollArea(pParent);
    pScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pScroll->setWidgetResizable(false);
    pScroll->setWidget(pContent);
    return pScroll;
}

// The validator limits what is typed, but a field can still be left empty; slotSetCutoff() then
// reads it as 0. The validator is a child of the field and is deleted with it.
QLineEdit *numberField(QWidget *pParent, const QString &stText, int iMin, int iMax)
{
    auto *pField = new QLineEdit(stText, pParent);
    pField->setValidator(new QIntValidator(iMin, iMax, pField));
    pField->setMaximumWidth(50);
    return pField;
}

} // namespace

CSpectrumKiwiTitleBar::CSpectrumKiwiTitleBar(SpectrumWidget *pSpectrum, QWidget *pParent)
    : CSpectrumTitleBar(pSpectrum, pParent), m_pSpectrum(pSpectrum)
{
    setObjectName(QStringLiteral("CSpectrumKiwiTitleBar"));
    if (pSpectrum)
        pSpectrum->setTitleBar(this);
    buildServerPage();
    buildSettingsPage();
    // Positions 1 and 2 are the page numbers showStage(), m_iStage and the stored settings work
    // with, so the order of insertion matters.
    m_pStack->insertWidget(1, m_pServerPage);
    m_pStack->insertWidget(2, m_pSettingsPage);
    m_pStack->setCurrentIndex(1);
    // Needs the finished pages because it writes into their fields, and runs before the controls
    // are connected, so restoring values sends no request.
    loadSettings();
    adjustSize();
    setIdlePattern();
    if (pSpectrum)
        connect(this, &CSpectrumTitleBar::signalSWModeChanged, pSpectrum, &SpectrumWidget::slotOnModeChanged);

    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    connect(pHub, &CManagerSlotSignal::signalKiwiDeviceStateChanged, this,
            &CSpectrumKiwiTitleBar::slotKiwiSounDeviceChanged);
    connect(pHub, &CManagerSlotSignal::signalSSCatBarFqChanged, this,
            qOverload<uint>(&CSpectrumKiwiTitleBar::slotCatBarFqChanged));
    connect(pHub, &CManagerSlotSignal::signalSSCatSubModeChanged, this, &CSpectrumKiwiTitleBar::slotCatBarSubMode);

    connect(m_btnSettings, &QPushButton::clicked, this, &CSpectrumKiwiTitleBar::slotStageSettings);
    connect(m_btnConnect, &QPushButton::clicked, this, &CSpectrumKiwiTitleBar::slotConnect);
    connect(m_btnDisconnect, &QPushButton::clicked, this, &CSpectrumKiwiTitleBar::slotDisConnect);
    connect(m_btnServers, &QPushButton::clicked, this, &CSpectrumKiwiTitleBar::slotStageServer);
    connect(m_btnSet, &QPushButton::clicked, this, &CSpectrumKiwiTitleBar::slotSetCutoff);
    // The slot ignores the text and reads the item's data, since the shown text may have been
    // shortened.
    connect(m_cbPresets, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int iIndex) { slotServerSelected(m_cbPresets->itemText(iIndex)); });
    connect(m_chkCompress, &QCheckBox::stateChanged, this, &CSpectrumKiwiTitleBar::slotChangedCompression);
    connect(m_chkAgc, &QCheckBox::stateChanged, this, &CSpectrumKiwiTitleBar::slotChangedAGC);
    connect(m_slGain, &QSlider::valueChanged, this, &CSpectrumKiwiTitleBar::slotValueChangedMainGain);

    m_lblKiwi = new QLabel(tr("Kiwi SDR"), this);
    m_listBarWidgets.append(m_lblKiwi);
    // Runs after the label has joined the list, so that it is shown or hidden together with the
    // other bar widgets.
    updateLayout();
}

CSpectrumKiwiTitleBar::~CSpectrumKiwiTitleBar()
{
    // The spot connection runs from the spectrum to the panel's widget, so destroying this bar
    // would not end it by itself.
    for (const QMetaObject::Connection &c : qAsConst(m_lCatPanel))
        disconnect(c);
    // The fields read here are child widgets, which QObject deletes only after this body has
    // finished.
    saveSettings();
}

// The buttons sit outside the scroll area and stay in reach when the bar is too low for the fields
// below them.
void CSpectrumKiwiTitleBar::buildServerPage()
{
    m_pServerPage = new QWidget(this);
    auto *pBox = new QVBoxLayout(m_pServerPage);
    pBox->setContentsMargins(0, 0, 0, 0);
    auto *pGrid = new QGridLayout;
    pGrid->setSpacing(2);
    pBox->addLayout(pGrid);

    m_btnSettings = new QPushButton(tr("Settings"), m_pServerPage);
    m_btnConnect = new QPushButton(QIcon(QStringLiteral(":/res/32x32/element_run.png")), tr("Connect"), m_pServerPage);
    m_btnDisconnect =
        new QPushButton(QIcon(QStringLiteral(":/res/32x32/element_stop.png")), tr("Disconnect"), m_pServerPage);
    for (QPushButton *pButton : {m_btnConnect, m_btnDisconnect}) {
        pButton->setIconSize(QSize(32, 32));
        pButton->setMinimumHeight(42);
    }
    m_btnConnect->setToolTip(tr("Connect ...."));
    m_btnDisconnect->setToolTip(tr("Disconnect"));
    pGrid->addWidget(m_btnSettings, 0, 0, 1, 2);
    pGrid->addWidget(m_btnConnect, 1, 0);
    pGrid->addWidget(m_btnDisconnect, 1, 1);

    auto *pContent = new QWidget;
    auto *pInner = new QGridLayout(pContent);
    pInner->setContentsMargins(4, 4, 4, 4);
    pInner->addWidget(new QLabel(tr("Presets"), pContent), 0, 0);
    m_cbPresets = new QComboBox(pContent);
    m_cbPresets->setEditable(false);
    m_cbPresets->setMaxVisibleItems(6);
    m_cbPresets->setMaximumWidth(140);
    // The popup list may be wider than the 140-pixel box, leaving room for the descriptions.
    m_cbPresets->view()->setMinimumWidth(300);
    pInner->addWidget(m_cbPresets, 1, 0, 1, 4);
    pInner->addWidget(new QLabel(tr("Server"), pContent), 2, 0);
    m_edServer = new QLineEdit(pContent);
    m_edServer->setMaximumWidth(140);
    pInner->addWidget(m_edServer, 3, 0, 1, 4);
    pInner->addWidget(new QLabel(tr("Port"), pContent), 4, 0);
    m_sbPort = new QSpinBox(pContent);
    // The box clamps what setValue() gives it: a stored or preset port of 20000 becomes 16000.
    m_sbPort->setRange(0, 16000);
    m_sbPort->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_sbPort->setValue(kDefaultPort);
    pInner->addWidget(m_sbPort, 4, 1, 1, 2);
    pInner->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    pContent->adjustSize();
    pGrid->addWidget(scrollFor(m_pServerPage, pContent), 2, 0, 1, 2);
}

// Cutoff, shift, compression, AGC and gain are not among the stored settings, so each new bar
// starts with the values given here.
void CSpectrumKiwiTitleBar::buildSettingsPage()
{
    m_pSettingsPage = new QWidget(this);
    auto *pBox = new QVBoxLayout(m_pSettingsPage);
    pBox->setContentsMargins(0, 0, 0, 0);
    auto *pGrid = new QGridLayout;
    pGrid->setSpacing(2);
    pBox->addLayout(pGrid);
    m_btnServers = new QPushButton(tr("Servers"), m_pSettingsPage);
    pGrid->addWidget(m_btnServers, 0, 0);

    auto *pContent = new QWidget;
    auto *pInner = new QGridLayout(pContent);
    pInner->addWidget(new QLabel(tr("Cutoff"), pContent), 0, 0);
    m_edLowCut = numberField(pContent, QStringLiteral("300"), 0, 9999);
    m_edHighCut = numberField(pContent, QStringLiteral("2700"), 0, 9999);
    // Unlike the two cutoff edges, the shift may be negative.
    m_edShift = numberField(pContent, QStringLiteral("0"), -9999, 9999);
    auto *pTo = new QLabel(tr("to"), pContent);
    pTo->setAlignment(Qt::AlignCenter);
    pInner->addWidget(m_edLowCut, 1, 0);
    pInner->addWidget(pTo, 1, 1);
    pInner->addWidget(m_edHighCut, 1, 2);
    pInner->addWidget(new QLabel(tr("Shift"), pContent), 2, 0);
    pInner->addWidget(m_edShift, 2, 2);
    m_chkCompress = new QCheckBox(tr("Compress"), pContent);
    pInner->addWidget(m_chkCompress, 3, 0, 1, 3);
    m_btnSet = new QPushButton(tr("set"), pContent);
    m_btnSet->setMaximumWidth(50);
    pInner->addWidget(m_btnSet, 4, 0);
    auto *pLine = new QFrame(pContent);
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFrameShadow(QFrame::Sunken);
    pLine->setLineWidth(3);
    pLine->setFixedHeight(7);
    pInner->addWidget(pLine, 5, 0, 1, 3);
    pInner->addWidget(new QLabel(tr("Gain"), pContent), 6, 0, 1, 2);
    m_chkAgc = new QCheckBox(tr("AGC"), pContent);
    pInner->addWidget(m_chkAgc, 7, 0);
    m_slGain = new QSlider(Qt::Horizontal, pContent);
    m_slGain->setObjectName(QStringLiteral("sliderBrightness"));
    m_slGain->setRange(0, 120);
    m_slGain->setValue(75);
    m_slGain->setMaximumSize(240, 240);
    m_slGain->setTickInterval(5);
    m_slGain->setTickPosition(QSlider::NoTicks);
    pInner->addWidget(m_slGain, 8, 0, 1, 2);
    // The text must match the slider's start value: it is rewritten only when the slider moves,
    // and that connection is made later.
    m_lblGain = new QLabel(QStringLiteral("75 dB"), pContent);
    pInner->addWidget(m_lblGain, 8, 2);
    pInner->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 9, 0);
    pContent->adjustSize();
    pGrid->addWidget(scrollFor(m_pSettingsPage, pContent), 1, 0);
}

QStringList CSpectrumKiwiTitleBar::parsePresetLine(const QString &stLine)
{
    QString stText = stLine;
    // The comment goes first, so that colons and blanks in it don't count as separators.
    const int iComment = stText.indexOf(QLatin1Char(';'));
    if (iComment >= 0)
        stText.truncate(iComment);
    stText = stText.trimmed();
    if (stText.isEmpty())
        return {};
    // Only the first blank turns into a separator; later ones belong to the description, as in
    // "North Bay".
    const int iBlank = stText.indexOf(QLatin1Char(' '));
    if (iBlank >= 0)
        stText[iBlank] = QLatin1Char(':');
    QStringList parts = stText.split(QLatin1Char(':'));
    if (parts.size() == 3)
        parts << QString(parts.at(1)).remove(QLatin1Char('/'));
    // Any other count gives an empty list, for instance five parts when the description itself
    // contains a colon.
    return parts.size() == 4 ? parts : QStringList();
}

// Texts of up to 36 characters stay whole. Longer ones keep their first 32 and gain the four
// characters " ...", so the result never exceeds 36.
QString CSpectrumKiwiTitleBar::presetText(const QString &stDescription)
{
    if (stDescription.size() <= kLongestDescription)
        return stDescription;
    return stDescription.left(kShortenedDescription) + QStringLiteral(" ...");
}

QString CSpectrumKiwiTitleBar::presetsPath()
{
    return userDataDir() + QStringLiteral("/kiwisdr.ini");
}

// Returns true only if every row of the table could be connected. A failing row doesn't stop the
// loop, so the other requests still work after a false result.
bool CSpectrumKiwiTitleBar::connectSoundInput(QObject *pInput)
{
    if (!pInput)
        return false;
    // Bound anew each time, so a second binding never doubles a request.
    disconnectSoundInput(pInput);
    bool bAll = true;
    for (const SInputLink &link : kInputLinks) {
        if (!connect(this, link.pszSignal, pInput, link.pszSlot))
            bAll = false;
    }
    return bAll;
}

// Removes exactly the pairs of the table; other connections between the bar and the input stay.
void CSpectrumKiwiTitleBar::disconnectSoundInput(QObject *pInput)
{
    if (!pInput)
        return;
    for (const SInputLink &link : kInputLinks)
        disconnect(this, link.pszSignal, pInput, link.pszSlot);
}

void CSpectrumKiwiTitleBar::readPresets()
{
    QFile file(presetsPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcSpectrum).noquote() << tr("CSpectrumKiwiTitleBar::loadSettings::: Couldn't open ")
                                               + QFileInfo(file).absoluteFilePath() + tr(" file.");
        return;
    }
    QTextStream in(&file);
    // The first item added to an empty box becomes current and would announce itself. Blocked, it
    // can't overwrite the server and port fields, even if the presets are read after the slot is
    // connected.
    const QSignalBlocker block(m_cbPresets);
    while (!in.atEnd()) {
        const QStringList parts = parsePresetLine(in.readLine());
        if (parts.isEmpty())
            continue;
        // The four parts travel as item data for slotServerSelected(). The tooltip carries the
        // full description, because the visible text may be cut.
        m_cbPresets->addItem(presetText(parts.at(3)), parts);
        m_cbPresets->setItemData(m_cbPresets->count() - 1, parts.at(3), Qt::ToolTipRole);
    }
}

void CSpectrumKiwiTitleBar::loadSettings()
{
    Settings settings;
    settings.beginGroup(QLatin1String(kSettingsGroup));
    const QString stGeometry = settings.value(QStringLiteral("geometry"), QString()).toString();
    // Without a stored geometry, as on a first start, the size set by the layout is kept.
    if (!stGeometry.isEmpty())
        restoreGeometry(QByteArray::fromHex(stGeometry.toLatin1()));
    const QString stServer = settings.value(QStringLiteral("ServerName"), QString()).toString();
    const int iPort = settings.value(QStringLiteral("ServerPort"), kDefaultPort).toInt();
    showStage(settings.value(QStringLiteral("CurrentStage"), 1).toInt());
    settings.endGroup();

    // The presets only fill the box: the saved receiver and page are
    // applied whether or not the file opens, so they survive the next exit.
    readPresets();

    m_edServer->setText(stServer);
    m_sbPort->setValue(iPort);
    settings.beginGroup(QStringLiteral("CAT_SettingsData"));
    settings.beginGroup(QStringLiteral("KiwiTitleBar"));
    // Read after CurrentStage and therefore the one that decides; if the key is absent, its
    // default of 1 applies.
    const int iStage = settings.value(QStringLiteral("Stage"), 1).toInt();
    settings.endGroup();
    settings.endGroup();
    if (iStage == 1 || iStage == 2)
        showStage(iStage);
}

void CSpectrumKiwiTitleBar::saveSettings()
{
    if (Settings::isSavingDisabled())
        return;
    Settings settings;
    settings.beginGroup(QLatin1String(kSettingsGroup));
    // Stored as hexadecimal text, which loadSettings() turns back into bytes with fromHex().
    settings.setValue(QStringLiteral("geometry"), QString::fromLatin1(saveGeometry().toHex()));
    settings.setValue(QStringLiteral("ServerName"), m_edServer->text().trimmed());
    settings.setValue(QStringLiteral("ServerPort"), m_sbPort->value());
    // The page of the stage, also while the bar is collapsed (it then shows
    // its title page).
    settings.setValue(QStringLiteral("CurrentStage"), m_iStage);
    settings.endGroup();
    settings.beginGroup(QStringLiteral("CAT_SettingsData"));
    settings.beginGroup(QStringLiteral("KiwiTitleBar"));
    // The same page number goes under both keys because loadSettings() reads both.
    settings.setValue(QStringLiteral("Stage"), m_iStage);
    settings.endGroup();
    settings.endGroup();
}

// Only 1 and 2 are remembered in m_iStage. Showing page 0 after page 2 leaves it at 2, so
// updateLayout() can return there. A number outside the stack changes nothing.
void CSpectrumKiwiTitleBar::showStage(int iStage)
{
    if (iStage == 1 || iStage == 2)
        m_iStage = iStage;
    if (iStage >= 0 && iStage < m_pStack->count())
        m_pStack->setCurrentIndex(iStage);
}

// Expanding brings back the remembered page, with page 1 as the fallback. The base class completes
// the layout in both cases, after the widgets' visibility is settled.
void CSpectrumKiwiTitleBar::updateLayout()
{
    if (m_bMinimized) {
        for (QWidget *pWidget : qAsConst(m_listBarWidgets))
            pWidget->hide();
    } else {
        for (QWidget *pWidget : qAsConst(m_listBarWidgets))
            pWidget->show();
        if (m_iStage != 2)
            m_iStage = 1;
        m_pStack->setCurrentIndex(m_iStage);
    }
    CSpectrumTitleBar::updateLayout();
}

// In Qt a widget's own style sheet takes precedence over one set on its parents. Emptying those of
// the pages lets them follow whatever an ancestor is given.
void CSpectrumKiwiTitleBar::setHighlighted(bool bOn)
{
    m_pServerPage->setStyleSheet(QString());
    m_pSettingsPage->setStyleSheet(QString());
    CSpectrumTitleBar::setHighlighted(bOn);
}

void CSpectrumKiwiTitleBar::setSettingsControlsEnabled(bool bOn)
{
    // The list type is spelled out because the pointers have different classes and no common type
    // could be deduced. The shift field and the compression box are not in it and keep their
    // state.
    for (QWidget *pWidget : std::initializer_list<QWidget *> {m_edLowCut, m_edHighCut, m_btnSet, m_chkAgc, m_slGain})
        pWidget->setEnabled(bOn);
}

// The controls as they are without a connection: used at the start, on device state 0 and by
// slotDisConnect().
void CSpectrumKiwiTitleBar::setIdlePattern()
{
    m_btnConnect->setEnabled(true);
    m_btnDisconnect->setEnabled(false);
    m_cbPresets->setEnabled(true);
    m_sbPort->setEnabled(true);
    setSettingsControlsEnabled(false);
}

void CSpectrumKiwiTitleBar::slotConnect()
{
    QString stServer = m_edServer->text().trimmed();
    int iPort = m_sbPort->value();
    if (stServer.indexOf(QLatin1String("://")) > 0) {
        const QUrl url(stServer);
        stServer = url.host();
        if (url.port() != -1)
            iPort = url.port();
    }
    if (stServer.isEmpty() && iPort == 0)
        return;
    // The signal takes a non-const reference, so a receiver could alter the text; it gets the
    // local copy, not the field. The server has to be announced before the connect request.
    // Pending events are handled in between, so other slots of this bar can run before
    // signalKiwiConnect() goes out.
    emit signalKiwiSetServer(stServer, iPort);
    QCoreApplication::processEvents();
    emit signalKiwiConnect();
}

// Resets the controls at once instead of waiting for the device to report state 0.
void CSpectrumKiwiTitleBar::slotDisConnect()
{
    setIdlePattern();
    emit signalKiwiDisConnect();
}

void CSpectrumKiwiTitleBar::slotServerSelected(QString)
{
    const QStringList parts = m_cbPresets->currentData().toStringList();
    // With no current item there is no data, and the fields keep what they hold.
    if (parts.size() != 4)
        return;
    // Drops the two slashes that parsePresetLine() leaves on the host: "//host" becomes "host".
    m_edServer->setText(parts.at(1).mid(2));
    // Shows the beginning of a name too long for the field, where the cursor would otherwise sit
    // at its end.
    m_edServer->setCursorPosition(0);
    m_sbPort->setValue(parts.at(2).toInt());
}

// The cutoff edges and the shift are sent together and only on this button, not while typing. The
// compression flag goes along, though toggling its box also sends it by itself.
void CSpectrumKiwiTitleBar::slotSetCutoff()
{
    emit signalKiwiSetCutRange(m_edLowCut->text().toInt(), m_edHighCut->text().toInt(), m_edShift->text().toInt(),
                               m_chkCompress->isChecked());
}

void CSpectrumKiwiTitleBar::slotChangedAGC(int)
{
    // With AGC on, the manual gain is locked, but its value is still sent along with the flag.
    m_slGain->setEnabled(!m_chkAgc->isChecked());
    emit signalKiwiSetGAIN(m_chkAgc->isChecked(), m_slGain->value());
}

void CSpectrumKiwiTitleBar::slotChangedCompression(int)
{
    emit signalKiwiSetCompress(m_chkCompress->isChecked());
}

void CSpectrumKiwiTitleBar::slotValueChangedMainGain(int)
{
    m_lblGain->setText(QStringLiteral("%1 dB").arg(m_slGain->value()));
    emit signalKiwiSetGAIN(m_chkAgc->isChecked(), m_slGain->value());
}

void CSpectrumKiwiTitleBar::slotOnFqChangedKiwiSDR(uint uiFq)
{
    emit signalKiwiSetFq(uiFq);
}

// Turns the device's state number into the state picture and the enabled controls. The sending
// object is not looked at.
void CSpectrumKiwiTitleBar::slotKiwiSounDeviceChanged(QObject *, int _state)
{
    switch (_state) {
    case 0:
        m_lblState.setPixmap(m_pixState[0]);
        setIdlePattern();
        break;
    // Only the picture changes; the buttons stay as the previous state or click left them.
    case 1:
        m_lblState.setPixmap(m_pixState[1]);
        break;
    case 2:
        m_lblState.setPixmap(m_pixState[2]);
        m_btnConnect->setEnabled(true);
        m_btnDisconnect->setEnabled(true);
        m_cbPresets->setEnabled(true);
        m_sbPort->setEnabled(true);
        setSettingsControlsEnabled(true);
        break;
    default:
        // A failed connection becomes a disconnect before it shows red.
        slotDisConnect();
        // If the disconnect has queued a state 0 report, it is handled now; arriving later, it
        // would replace the picture set next.
        QCoreApplication::processEvents();
        m_lblState.setPixmap(m_pixState[3]);
        break;
    }
}

// Passes a new frequency to the CAT panel, if one is open, and to the log bar in any case.
void CSpectrumKiwiTitleBar::slotFqChanged(uint _fq)
{
    if (m_pCatPanel)
        m_pCatPanel->catPanelSetVfoFq(double(_fq), 1);
    emit signalSetFqToLogBar(_fq);
}

// Only remembers the value; no request goes to the sound input from here.
void CSpectrumKiwiTitleBar::slotCatBarFqChanged(uint uiFq)
{
    m_uiVfoFq = uiFq;
}

void CSpectrumKiwiTitleBar::slotCatBarSubMode(QObject *, CatSubModes _subMode)
{
    // The receiver gets the sub-mode unchanged, while the spectrum is given a name beside the
    // number: "LSB" for CAT_SUBMODE_LSB and "USB" for every other value.
    emit signalKiwiSetSubModes(_subMode);
    emit signalSWModeChanged(uint(_subMode),
                             _subMode == CAT_SUBMODE_LSB ? QStringLiteral("LSB") : QStringLiteral("USB"));
}

// The first call has the host create a panel; while one exists, the base class handles the
// request. Without a host, or if no panel can be made, nothing happens.
void CSpectrumKiwiTitleBar::slotShowCatBar()
{
    if (m_pCatPanel) {
        CSpectrumTitleBar::slotShowCatBar();
        return;
    }
    CSpectrumHost *pHost = CSpectrumHost::instance();
    CSpectrumCatPanel *pPanel = pHost ? pHost->createCatPanel(m_pSpectrum) : nullptr;
    if (!pPanel)
        return;
    setCatPanel(pPanel);
    // Connections of an earlier panel are dropped before new ones are stored, so that spots don't
    // reach two panels.
    for (const QMetaObject::Connection &c : qAsConst(m_lCatPanel))
        disconnect(c);
    m_lCatPanel.clear();
    // Closing the panel also ends the spot connection, and the emptied list leaves nothing for the
    // destructor to undo.
    m_lCatPanel << pPanel->catPanelOnClose(this, [this] {
        slotCatBarClosed();
        for (const QMetaObject::Connection &c : qAsConst(m_lCatPanel))
            disconnect(c);
        m_lCatPanel.clear();
    });
    // The panel's widget is the context object: Qt ends the connection when that widget is
    // destroyed, so the captured pointer isn't used afterwards.
    if (m_pSpectrum)
        m_lCatPanel << connect(m_pSpectrum, &SpectrumWidget::signalDxClusterDataSW, pPanel->catPanelWidget(),
                               [pPanel](CKovDxData &dxData) { pPanel->catPanelSpot(dxData); });
}

// Both stage slots go through showStage(), so the chosen page is also remembered for expanding the
// bar and for the next start.
void CSpectrumKiwiTitleBar::slotStageServer()
{
    showStage(1);
}

void CSpectrumKiwiTitleBar::slotStageSettings()
{
    showStage(2);
}
