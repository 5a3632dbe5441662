/*
 * Builds the Hellschreiber settings form in code and carries values between its public fields and
 * its controls. The constructor creates and connects the controls; each show event emits
 * dialog_loaded, which runs init_settings to copy the fields in, so a caller sets the fields
 * before showing. accept() copies the controls back. Font choices go another way: doSelection and
 * onEditFont write the font fields at once and refreshText redraws the sample, so after a cancel
 * those fields may already differ.
 */
#include "plugins/hell/dlghellsettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

QLabel *namedLabel(QWidget *pParent, const char *name)
{
    auto *pLabel = new QLabel(pParent);
    pLabel->setObjectName(QLatin1String(name));
    return pLabel;
}

} // namespace

CDlgHellSettings::CDlgHellSettings(QWidget *pParent, int iFontNumber) : QDialog(pParent)
{
    // Every slot gets a usable font here, so the sample can be drawn even when setSampleFont was
    // not called for the chosen slot.
    for (QFont &font : m_fonts)
        font = QApplication::font();
    setObjectName(QStringLiteral("CDlgHellSettings"));
    resize(313, 400);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *pGrid = new QGridLayout(this);
    pGrid->setObjectName(QStringLiteral("gridLayout_5"));
    m_pLabelTx = namedLabel(this, "label");
    pGrid->addWidget(m_pLabelTx, 0, 0, 1, 2);
    m_pTx = new QDoubleSpinBox(this);
    m_pTx->setObjectName(QStringLiteral("doubleSpinBoxTx"));
    // A QDoubleSpinBox stops at 99.99 by default, so without a higher maximum a frequency such as
    // 1000 Hz would be cut down to that.
    m_pTx->setMaximum(1000000000.0);
    pGrid->addWidget(m_pTx, 0, 2);
    m_pLabelRx = namedLabel(this, "label_2");
    pGrid->addWidget(m_pLabelRx, 1, 0, 1, 2);
    m_pRx = new QDoubleSpinBox(this);
    m_pRx->setObjectName(QStringLiteral("doubleSpinBoxRx"));
    m_pRx->setMaximum(1000000000.0);
    pGrid->addWidget(m_pRx, 1, 2);
    m_pLabelMode = namedLabel(this, "label_3");
    pGrid->addWidget(m_pLabelMode, 2, 0);
    m_pMode = new QComboBox(this);
    m_pMode->setObjectName(QStringLiteral("comboboxMode"));
    pGrid->addWidget(m_pMode, 2, 2);

    m_pScaleBox = new QGroupBox(this);
    m_pScaleBox->setObjectName(QStringLiteral("groupBox"));
    auto *pScaleGrid = new QGridLayout(m_pScaleBox);
    pScaleGrid->setObjectName(QStringLiteral("gridLayout"));
    m_pX1 = new QRadioButton(m_pScaleBox);
    m_pX1->setObjectName(QStringLiteral("radioButton_x1"));
    m_pX2 = new QRadioButton(m_pScaleBox);
    m_pX2->setObjectName(QStringLiteral("radioButton_x2"));
    pScaleGrid->addWidget(m_pX1, 0, 0);
    pScaleGrid->addWidget(m_pX2, 0, 1);
    pGrid->addWidget(m_pScaleBox, 3, 0, 1, 3);

    auto *pFilterGrid = new QGridLayout;
    pFilterGrid->setObjectName(QStringLiteral("gridLayout_4"));
    // Captions above the filter slider, one for each of the grid columns 1 to 4 that the slider
    // spans in the row below. They repeat the slider's range, so a new range needs new captions.
    const struct
    {
        const char *name;
        const char *text;
        int column;
        Qt::Alignment align;
    } marks[] = {{"label_6", "100", 1, Qt::Alignment()},
                 {"label_8", "150", 2, Qt::AlignCenter},
                 {"label_9", "200", 3, Qt::AlignCenter},
                 {"label_7", "250", 4, Qt::AlignRight | Qt::AlignBottom}};
    for (const auto &mark : marks) {
        QLabel *pMark = namedLabel(this, mark.name);
        pMark->setText(QLatin1String(mark.text));
        pMark->setAlignment(mark.align);
        pFilterGrid->addWidget(pMark, 0, mark.column);
    }
    m_pLabelFilter = namedLabel(this, "label_4");
    pFilterGrid->addWidget(m_pLabelFilter, 1, 0);
    m_pFilter = new QSlider(this);
    m_pFilter->setObjectName(QStringLiteral("sliderFilter"));
    // setValue clamps to this range: a width of 300 shows as 250, and accept() then returns 250.
    // The step of 50 applies to keys and page clicks; dragging can give any whole number between,
    // such as 180.
    m_pFilter->setRange(100, 250);
    m_pFilter->setSingleStep(50);
    m_pFilter->setPageStep(50);
    m_pFilter->setValue(250);
    m_pFilter->setOrientation(Qt::Horizontal);
    m_pFilter->setTickPosition(QSlider::TicksAbove);
    m_pFilter->setTickInterval(25);
    pFilterGrid->addWidget(m_pFilter, 1, 1, 1, 4);
    pGrid->addLayout(pFilterGrid, 5, 0, 1, 3);

    m_pLabelFont = namedLabel(this, "label_5");
    pGrid->addWidget(m_pLabelFont, 6, 0, 1, 3);
    m_pFontBox = new QGroupBox(this);
    m_pFontBox->setObjectName(QStringLiteral("groupBox_2"));
    auto *pFontGrid = new QGridLayout(m_pFontBox);
    pFontGrid->setObjectName(QStringLiteral("gridLayout_2"));
    const char *const radioNames[] = {"radioButton", "radioButton_2", "radioButton_3", "radioButton_4"};
    // The position in the array is the font slot, while retranslateUi labels the buttons from 1:
    // slot 0 reads "1" and slot 3 reads "4".
    for (int i = 0; i < 4; ++i) {
        m_apFontRadio[i] = new QRadioButton(m_pFontBox);
        m_apFontRadio[i]->setObjectName(QLatin1String(radioNames[i]));
        pFontGrid->addWidget(m_apFontRadio[i], i, 0);
    }
    pGrid->addWidget(m_pFontBox, 6, 3, 2, 1);
    m_pFontButton = new QPushButton(this);
    m_pFontButton->setObjectName(QStringLiteral("pushButtonFont"));
    m_pFontButton->setMinimumSize(240, 100);
    m_pFontButton->setMaximumSize(240, 100);
    m_pFontButton->setIconSize(QSize(240, 100));
    pGrid->addWidget(m_pFontButton, 7, 0, 1, 3);
    m_pLabelFont->setBuddy(m_pFontButton);
    m_pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_pButtons->setObjectName(QStringLiteral("buttonBox"));
    pGrid->addWidget(m_pButtons, 8, 0, 1, 3);
    // Runs only after the controls exist, because it writes their texts through the member
    // pointers.
    retranslateUi();
    QMetaObject::connectSlotsByName(this);

    m_iFontNumber = iFontNumber;
    // The position of an entry is the value kept in m_iModeIndex, since init_settings and accept()
    // work with the current index; reordering the entries would change what a stored number
    // selects.
    m_pMode->addItem(tr("Feld HELL"), 0);
    m_pMode->addItem(tr("FM 105 bd"), 105);
    m_pMode->addItem(tr("FM 245 bd"), 245);
    QPushButton *pOk = m_pButtons->button(QDialogButtonBox::Ok);
    pOk->setIcon(QIcon(QStringLiteral(":/res/ok24x24.png")));
    pOk->setText(tr("  Ok"));
    pOk->setIconSize(QSize(24, 24));
    QPushButton *pCancel = m_pButtons->button(QDialogButtonBox::Cancel);
    pCancel->setIcon(QIcon(QStringLiteral(":/res/sign_forbidden24x24.png")));
    pCancel->setText(tr("  Cancel"));
    pCancel->setIconSize(QSize(24, 24));
    connect(this, SIGNAL(dialog_loaded()), this, SLOT(init_settings()));
    // setChecked does not emit clicked(), so the marks set in init_settings do not start
    // doSelection and overwrite m_iFontNumber halfway.
    for (QRadioButton *pRadio : m_apFontRadio)
        connect(pRadio, SIGNAL(clicked()), this, SLOT(doSelection()));
    connect(m_pFontButton, &QPushButton::clicked, this, &CDlgHellSettings::onEditFont);
    connect(m_pButtons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(m_pButtons, SIGNAL(rejected()), this, SLOT(reject()));
}

void CDlgHellSettings::retranslateUi()
{
    setWindowTitle(tr("Hellschreiber mode settings"));
    m_pLabelTx->setText(tr("TX frequency (Hz)"));
    m_pLabelRx->setText(tr("RX frequency (Hz)"));
    m_pLabelMode->setText(tr("Mode"));
    m_pScaleBox->setTitle(tr("RX scale"));
    m_pX1->setText(tr("x1"));
    m_pX2->setText(tr("x2"));
    m_pLabelFilter->setText(tr("Filter (Hz)"));
    m_pLabelFont->setText(tr("Click on \"Font Sample\" to change the font"));
    m_pFontBox->setTitle(tr("Font"));
    for (int i = 0; i < 4; ++i)
        m_apFontRadio[i]->setText(QString::number(i + 1));
}

void CDlgHellSettings::setSampleFont(int iSlot, QFont font)
{
    if (iSlot < 0 || iSlot > 3)
        return;
    // The font came by value, so turning antialiasing off here leaves the caller's font as it was.
    font.setStyleStrategy(QFont::NoAntialias);
    m_fonts[iSlot] = font;
}

void CDlgHellSettings::showEvent(QShowEvent *pEvent)
{
    QDialog::showEvent(pEvent);
    emit dialog_loaded();
}

void CDlgHellSettings::changeEvent(QEvent *pEvent)
{
    QDialog::changeEvent(pEvent);
    if (pEvent->type() == QEvent::LanguageChange)
        retranslateUi();
}

void CDlgHellSettings::init_settings()
{
    m_pMode->setCurrentIndex(m_iModeIndex);
    m_pFilter->setValue(m_iFilterWidth);
    m_pRx->setValue(m_dRxFrequency);
    m_pTx->setValue(m_dTxFrequency);
    for (QRadioButton *pRadio : m_apFontRadio) {
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // off while the old mark is cleared and on again before the new one is set.
        pRadio->setAutoExclusive(false);
        pRadio->setChecked(false);
        pRadio->setAutoExclusive(true);
    }
    // Slot 2 checks the third button; a number outside 0 to 3, such as 7, checks the first one
    // while m_iFontNumber itself stays 7 until a button is clicked.
    m_apFontRadio[m_iFontNumber >= 1 && m_iFontNumber <= 3 ? m_iFontNumber : 0]->setChecked(true);
    (m_iScaleIndex == 0 ? m_pX1 : m_pX2)->setChecked(true);
    refreshText();
}

void CDlgHellSettings::doSelection()
{
    m_iFontNumber = 0;
    bool any = false;
    for (int i = 0; i < 4 && !any; ++i) {
        if (m_apFontRadio[i]->isChecked()) {
            m_iFontNumber = i;
            any = true;
        }
    }
    if (!any)
        m_apFontRadio[0]->setChecked(true);
    refreshText();
}

void CDlgHellSettings::onEditFont()
{
    const int slot = m_iFontNumber >= 0 && m_iFontNumber <= 3 ? m_iFontNumber : 0;
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, m_fonts[slot], this, tr("Select font"), QFontDialog::FontDialogOptions());
    if (ok && m_iFontNumber >= 0 && m_iFontNumber <= 3) {
        font.setStyleStrategy(QFont::NoAntialias);
        m_fonts[m_iFontNumber] = font;
    }
    refreshText();
}

void CDlgHellSettings::refreshText()
{
    const QSize size = m_pFontButton->size();
    QPixmap pixmap(size);
    {
        // The inner block ends the painter before the picture is copied into the icon; a pixmap
        // should not be copied while it is being painted on.
        QPainter painter(&pixmap);
        const QRect r(QPoint(0, 0), size);
        // A new QPixmap holds undefined pixels, so the white fill has to cover it before the text
        // is drawn.
        painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
        painter.setPen(Qt::black);
        painter.drawRect(r);
        painter.setFont(m_fonts[m_iFontNumber >= 0 && m_iFontNumber <= 3 ? m_iFontNumber : 0]);
        painter.drawText(r, Qt::AlignCenter, tr("Font Sample"));
    }
    m_pFontButton->setIcon(QIcon(pixmap));
    m_pFontButton->setIconSize(size);
}

void CDlgHellSettings::accept()
{
    m_iModeIndex = m_pMode->currentIndex();
    m_iFilterWidth = m_pFilter->value();
    m_dRxFrequency = m_pRx->value();
    m_dTxFrequency = m_pTx->value();
    m_iScaleIndex = m_pX1->isChecked() ? 0 : 1;
    // The base call comes last because it emits accepted() and ends exec(); the fields must hold
    // the new values by then.
    QDialog::accept();
}
