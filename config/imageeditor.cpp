/*
 * Lets the user adjust, resize and rotate a picture in a dialog with a live preview. Two images
 * carry the state: the source, replaced only when a resize or rotation is accepted, and the work
 * image, computed afresh from the source after each change. Sliders and text fields mirror each
 * other, with a flag that stops the echo while text is typed. The resize and rotate dialogs work
 * on their own copy, compute the result on accept and remember their choices in globals for the
 * next time they open.
 */
#include "config/imageeditor.h"

#include "config/imageadjust.h"
#include "platform/userprompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The choices remembered for the rest of the run (never stored).
int g_iResizeMode = 0; // 0 "Smart", 1 "Smooth"
// 1 couples width and height, 0 lets them vary independently.
int g_iResizeKeepRatio = 1;
int g_iRotateChoice = 90; // 90, 180, 270, or -1 for a free angle
int g_iRotateDirection = -1; // -1 right, 1 left
int g_iRotateFreeAngle = 0; // whole degrees

// The range is set before the value, since a slider clamps its value to the range it has at that
// moment.
QSlider *editorSlider(const char *pszName, int iMin, int iMax, int iValue, QWidget *pParent)
{
    auto *pSlider = new QSlider(Qt::Horizontal, pParent);
    pSlider->setObjectName(QLatin1String(pszName));
    pSlider->setRange(iMin, iMax);
    pSlider->setValue(iValue);
    return pSlider;
}

QLineEdit *editorField(const char *pszName, bool bDecimal, QWidget *pParent)
{
    auto *pEdit = new QLineEdit(pParent);
    pEdit->setObjectName(QLatin1String(pszName));
    pEdit->setMaximumWidth(32);
    // Only a hint for the input method: typed text is read as it stands.
    pEdit->setInputMethodHints(bDecimal ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    return pEdit;
}

// accept and reject are virtual, so OK reaches the overrides of ImageResize and ImageRotate
// although the base class slots are connected here.
QDialogButtonBox *okCancel(Qt::Orientation orientation, QDialog *pDialog)
{
    auto *pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, orientation, pDialog);
    pButtons->setObjectName(QStringLiteral("buttonBox"));
    QObject::connect(pButtons, &QDialogButtonBox::accepted, pDialog, &QDialog::accept);
    QObject::connect(pButtons, &QDialogButtonBox::rejected, pDialog, &QDialog::reject);
    return pButtons;
}
} // namespace

ImageEditor::ImageEditor(const QImage &image, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImageEditor"));
    auto *pGrid = new QGridLayout(this);
    pGrid->setObjectName(QStringLiteral("gridLayout"));
    m_pView = new QGraphicsView(this);
    m_pView->setObjectName(QStringLiteral("graphicsView"));
    pGrid->addWidget(m_pView, 0, 0);
    pGrid->addWidget(okCancel(Qt::Vertical, this), 0, 1);

    auto *pRow = new QHBoxLayout;
    pRow->setObjectName(QStringLiteral("horizontalLayout"));
    auto *pLabels = new QVBoxLayout;
    pLabels->setObjectName(QStringLiteral("verticalLayout_3"));
    for (const char *pszName : {"labelBrightness", "labelContrast", "labelGamma"}) {
        auto *pLabel = new QLabel(this);
        pLabel->setObjectName(QLatin1String(pszName));
        pLabels->addWidget(pLabel);
    }
    auto *pSliders = new QVBoxLayout;
    pSliders->setObjectName(QStringLiteral("verticalLayout_2"));
    m_pBrightness = editorSlider("horizontalSliderBrightness", -255, 255, 0, this);
    m_pContrast = editorSlider("horizontalSliderContrast", -255, 255, 0, this);
    // The gamma slider counts in hundredths, because a slider holds whole numbers: 20 to 600 stand
    // for 0.20 to 6.00, and 100 is the neutral 1.00.
    m_pGamma = editorSlider("horizontalSliderGamma", 20, 600, 100, this);
    m_pGamma->setSingleStep(2);
    for (QSlider *pSlider : {m_pBrightness, m_pContrast, m_pGamma})
        pSliders->addWidget(pSlider);
    auto *pFields = new QVBoxLayout;
    pFields->setObjectName(QStringLiteral("verticalLayout"));
    m_pBrightnessEdit = editorField("lineEditBrightness", false, this);
    m_pContrastEdit = editorField("lineEditContrast", false, this);
    m_pGammaEdit = editorField("lineEditGamma", true, this);
    for (QLineEdit *pEdit : {m_pBrightnessEdit, m_pContrastEdit, m_pGammaEdit})
        pFields->addWidget(pEdit);
    pRow->addLayout(pLabels);
    pRow->addLayout(pSliders);
    pRow->addLayout(pFields);
    pGrid->addLayout(pRow, 1, 0);

    auto *pSide = new QVBoxLayout;
    pSide->setObjectName(QStringLiteral("verticalLayout_4"));
    m_pGray = new QCheckBox(this);
    m_pGray->setObjectName(QStringLiteral("checkBoxGray"));
    auto *pResize = new QPushButton(this);
    pResize->setObjectName(QStringLiteral("pushButtonResize"));
    auto *pRotate = new QPushButton(this);
    pRotate->setObjectName(QStringLiteral("pushButtonRotate"));
    pSide->addWidget(m_pGray);
    pSide->addWidget(pResize);
    pSide->addWidget(pRotate);
    pGrid->addLayout(pSide, 1, 1);
    // Looks labels and buttons up by object name, so it can only run once they have all been
    // created and named.
    retranslate();

    // The source is kept in the format the adjustments work in, which spares a conversion on each
    // slider move.
    m_imgSource = image.convertToFormat(QImage::Format_ARGB32);
    m_imgWork = m_imgSource;
    auto *pScene = new QGraphicsScene(this);
    m_pView->setScene(pScene);
    // The scene owns the item; the pointer is kept so that showWorkImage can swap the pixmap.
    m_pPixmapItem = pScene->addPixmap(QPixmap::fromImage(m_imgWork));

    connect(m_pBrightness, &QSlider::valueChanged, this, &ImageEditor::sliderBrightness);
    connect(m_pContrast, &QSlider::valueChanged, this, &ImageEditor::sliderContrast);
    connect(m_pGamma, &QSlider::valueChanged, this, &ImageEditor::sliderGamma);
    // textEdited fires for the user's typing only, not for setText. The slider handlers can
    // therefore write into the fields without starting the edit handlers.
    connect(m_pBrightnessEdit, &QLineEdit::textEdited, this, &ImageEditor::editBrightness);
    connect(m_pContrastEdit, &QLineEdit::textEdited, this, &ImageEditor::editContrast);
    connect(m_pGammaEdit, &QLineEdit::textEdited, this, &ImageEditor::editGamma);
    connect(m_pGray, &QCheckBox::stateChanged, this, &ImageEditor::grayScale);
    connect(pResize, &QPushButton::clicked, this, &ImageEditor::buttonResize);
    connect(pRotate, &QPushButton::clicked, this, &ImageEditor::buttonRotate);
    m_pBrightnessEdit->setText(QString::number(m_pBrightness->value()));
    m_pContrastEdit->setText(QString::number(m_pContrast->value()));
    m_pGammaEdit->setText(QString::number(m_pGamma->value() / 100.0, 'f', 2));
}

// Sets all visible texts of this dialog, at construction and again on a language change. Widgets
// without a member pointer are found by object name, so renaming one means changing it here too.
void ImageEditor::retranslate()
{
    setWindowTitle(tr("Edit Image"));
    findChild<QLabel *>(QStringLiteral("labelBrightness"))->setText(tr("Brightness"));
    findChild<QLabel *>(QStringLiteral("labelContrast"))->setText(tr("Contrast"));
    findChild<QLabel *>(QStringLiteral("labelGamma"))->setText(tr("Gamma"));
    m_pGray->setText(tr("Gray scale"));
    findChild<QPushButton *>(QStringLiteral("pushButtonResize"))->setText(tr("Resize"));
    findChild<QPushButton *>(QStringLiteral("pushButtonRotate"))->setText(tr("Rotate"));
}

void ImageEditor::changeEvent(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(pEvent);
}

// Starts from the source each time, so adjustments do not pile up: brightness moved to 50 and back
// to 0 gives the source's colours again. The values come in as arguments because a typed value may
// lie outside the slider's range.
void ImageEditor::applyAdjustments(int iBrightness, int iContrast, double dGamma)
{
    m_imgWork = ImageAdjust::adjusted(m_imgSource, m_pGray->isChecked(), iBrightness, iContrast, dGamma);
    showWorkImage();
}

void ImageEditor::applySliders()
{
    applyAdjustments(m_pBrightness->value(), m_pContrast->value(), m_pGamma->value() / 100.0);
}

void ImageEditor::showWorkImage()
{
    m_pPixmapItem->setPixmap(QPixmap::fromImage(m_imgWork));
    // A scene left to itself only grows its rectangle; setting it explicitly lets the view shrink
    // again after a resize to a smaller picture.
    m_pView->scene()->setSceneRect(m_pView->scene()->itemsBoundingRect());
}

void ImageEditor::sliderBrightness(int iValue)
{
    // The change came from the edit handler, which applies the typed value itself. Going on would
    // rewrite the text under the user's cursor and compute the picture twice.
    if (m_bTextEdit)
        return;
    m_pBrightnessEdit->setText(QString::number(iValue));
    applySliders();
}

void ImageEditor::sliderContrast(int iValue)
{
    if (m_bTextEdit)
        return;
    m_pContrastEdit->setText(QString::number(iValue));
    applySliders();
}

void ImageEditor::sliderGamma(int iValue)
{
    if (m_bTextEdit)
        return;
    m_pGammaEdit->setText(QString::number(iValue / 100.0, 'f', 2));
    applySliders();
}

// The flag has to be up before setValue, which calls sliderBrightness at once. The slider stops at
// its limits while the typed number is applied as it is: 300 puts the slider at 255 but brightens
// by 300. Empty text or text that is no number counts as 0.
void ImageEditor::editBrightness(const QString &stText)
{
    m_bTextEdit = true;
    const int iValue = stText.toInt();
    m_pBrightness->setValue(iValue);
    applyAdjustments(iValue, m_pContrast->value(), m_pGamma->value() / 100.0);
    m_bTextEdit = false;
}

// Works like editBrightness; the typed number goes to the adjustment unclamped, and adjustContrast
// limits it to -255..255.
void ImageEditor::editContrast(const QString &stText)
{
    m_bTextEdit = true;
    const int iValue = stText.toInt();
    m_pContrast->setValue(iValue);
    applyAdjustments(m_pBrightness->value(), iValue, m_pGamma->value() / 100.0);
    m_bTextEdit = false;
}

void ImageEditor::editGamma(const QString &stText)
{
    m_bTextEdit = true;
    const double dValue = stText.toDouble();
    // Back to the slider's hundredths: 1.5 becomes 150. The picture is computed from the typed
    // value itself, so digits beyond the second decimal still count.
    m_pGamma->setValue(int(dValue * 100));
    applyAdjustments(m_pBrightness->value(), m_pContrast->value(), dValue);
    m_bTextEdit = false;
}

// The state is not needed, because applyAdjustments reads the check box itself.
void ImageEditor::grayScale(int iState)
{
    Q_UNUSED(iState)
    applySliders();
}

// The dialog is given the source, not the work image, so the current adjustments are not baked in.
// They are applied once to the new source afterwards; a cancelled dialog changes nothing here.
void ImageEditor::buttonResize()
{
    ImageResize dialog(m_imgSource, this);
    if (!UserPrompt::instance()->runDialog(&dialog))
        return;
    m_imgSource = dialog.resultImage().convertToFormat(QImage::Format_ARGB32);
    applySliders();
}

void ImageEditor::buttonRotate()
{
    ImageRotate dialog(m_imgSource, this);
    if (!UserPrompt::instance()->runDialog(&dialog))
        return;
    // A smooth transformation may deliver another 32-bit format, so the source is brought back to
    // plain ARGB.
    m_imgSource = dialog.resultImage().convertToFormat(QImage::Format_ARGB32);
    applySliders();
}

ImageResize::ImageResize(const QImage &image, QWidget *parent)
    : QDialog(parent), m_image(image), m_iTransformMode(g_iResizeMode), m_iKeepAspectRatio(g_iResizeKeepRatio)
{
    setObjectName(QStringLiteral("ImageResize"));
    setWindowTitle(tr("Resize Image"));
    // Width over height; the 1.0 for a picture without height avoids a division by zero here, and
    // the ratio is a divisor later on.
    m_dAspectRatio = image.height() > 0 ? double(image.width()) / image.height() : 1.0;
    auto *pLayout = new QVBoxLayout(this);
    auto *pSizes = new QHBoxLayout;
    auto addLabel = [this](QBoxLayout *pRow, const char *pszName, const QString &stText) {
        auto *pLabel = new QLabel(stText, this);
        pLabel->setObjectName(QLatin1String(pszName));
        pRow->addWidget(pLabel);
        return pLabel;
    };
    auto sizeBox = [this](const char *pszName) {
        auto *pBox = new QSpinBox(this);
        pBox->setObjectName(QLatin1String(pszName));
        // A minimum of 1 keeps a coupled value that rounds down to 0 from producing an empty
        // picture.
        pBox->setRange(1, 16777215);
        pBox->setMinimumWidth(64);
        return pBox;
    };
    addLabel(pSizes, "label", tr("Width"));
    m_pWidth = sizeBox("spinBoxWidth");
    pSizes->addWidget(m_pWidth);
    addLabel(pSizes, "label_2", tr("x"))->setAlignment(Qt::AlignCenter);
    addLabel(pSizes, "label_3", tr("Height"));
    m_pHeight = sizeBox("spinBoxHeight");
    pSizes->addWidget(m_pHeight);
    pLayout->addLayout(pSizes);
    auto *pTypeRow = new QHBoxLayout;
    addLabel(pTypeRow, "label_4", tr("Resize Type"));
    pTypeRow->addStretch(1);
    m_pType = new QComboBox(this);
    m_pType->setObjectName(QStringLiteral("comboBox"));
    m_pType->addItems({tr("Smart"), tr("Smooth")});
    pTypeRow->addWidget(m_pType);
    pLayout->addLayout(pTypeRow);
    m_pKeep = new QCheckBox(tr("Keep Aspect Ratio"), this);
    m_pKeep->setObjectName(QStringLiteral("checkBox"));
    pLayout->addWidget(m_pKeep);
    pLayout->addWidget(okCancel(Qt::Horizontal, this));

    m_pType->setCurrentIndex(m_iTransformMode != 0 ? 1 : 0);
    m_pKeep->setChecked(m_iKeepAspectRatio == 1);
    // The starting size is set before the signals are connected, so that the coupling cannot
    // recalculate one side from the other.
    m_pHeight->setValue(image.height());
    m_pWidth->setValue(image.width());
    connect(m_pType, QOverload<int>::of(&QComboBox::activated), this, &ImageResize::onResizeType);
    connect(m_pKeep, &QCheckBox::stateChanged, this, &ImageResize::onAspectRatio);
    connect(m_pHeight, QOverload<int>::of(&QSpinBox::valueChanged), this, &ImageResize::onHeight);
    connect(m_pWidth, QOverload<int>::of(&QSpinBox::valueChanged), this, &ImageResize::onWidth);
}

// Runs after Cancel as well as after OK, so the type and ratio choices are remembered either way.
ImageResize::~ImageResize()
{
    g_iResizeMode = m_iTransformMode;
    g_iResizeKeepRatio = m_iKeepAspectRatio;
}

void ImageResize::onResizeType(int iType)
{
    m_iTransformMode = iType == 1 ? 1 : 0;
}

void ImageResize::onAspectRatio(int iState)
{
    m_iKeepAspectRatio = iState == Qt::Checked ? 1 : 0;
    // The width leads when the coupling is switched on. m_bBusy is not set here, so a changed
    // height makes onHeight derive the width in turn: at ratio 2, 101 by 90 becomes 100 by 50.
    if (m_iKeepAspectRatio == 1)
        m_pHeight->setValue(int(m_pWidth->value() / m_dAspectRatio));
}

void ImageResize::onHeight(int iHeight)
{
    if (m_iKeepAspectRatio != 1 || m_bBusy)
        return;
    m_bBusy = true;
    m_pWidth->setValue(int(iHeight * m_dAspectRatio));
    m_bBusy = false;
}

// Setting the height calls onHeight at once, and m_bBusy makes that call return. Without it a
// typed width would be overwritten by the rounding: at ratio 2, 101 gives height 50, which would
// turn the width into 100.
void ImageResize::onWidth(int iWidth)
{
    if (m_iKeepAspectRatio != 1 || m_bBusy)
        return;
    m_bBusy = true;
    m_pHeight->setValue(int(iWidth / m_dAspectRatio));
    m_bBusy = false;
}

// Scales only now, from the picture as it was handed in, so changing the boxes back and forth
// costs no quality. The aspect ratio is ignored because the boxes already hold the coupled sizes.
// The base call comes last, so the result is ready when the dialog ends.
void ImageResize::accept()
{
    m_image = m_image.scaled(m_pWidth->value(), m_pHeight->value(), Qt::IgnoreAspectRatio,
                             m_iTransformMode == 0 ? Qt::FastTransformation : Qt::SmoothTransformation);
    QDialog::accept();
}

ImageRotate::ImageRotate(const QImage &image, QWidget *parent) : QDialog(parent), m_image(image)
{
    setObjectName(QStringLiteral("ImageRotate"));
    setWindowTitle(tr("Rotate Image"));
    auto *pForm = new QFormLayout(this);
    auto radio = [this](const char *pszName, const QString &stText, QButtonGroup *pGroup) {
        auto *pButton = new QRadioButton(stText, this);
        pButton->setObjectName(QLatin1String(pszName));
        pGroup->addButton(pButton);
        return pButton;
    };
    auto *pDirection = new QGroupBox(tr("Direction"), this);
    pDirection->setObjectName(QStringLiteral("groupBox"));
    pDirection->setAlignment(Qt::AlignHCenter);
    // Each button group lets one of its buttons be on, so direction and angle are chosen
    // independently of each other.
    auto *pDirections = new QButtonGroup(this);
    auto *pDirectionRow = new QHBoxLayout(pDirection);
    m_pRight = radio("radioButtonRight", tr("Right"), pDirections);
    m_pLeft = radio("radioButtonLeft", tr("Left"), pDirections);
    pDirectionRow->addWidget(m_pRight);
    pDirectionRow->addWidget(m_pLeft);
    pForm->addRow(pDirection);
    auto *pDegrees = new QGroupBox(tr("Degrees"), this);
    pDegrees->setObjectName(QStringLiteral("groupBox_2"));
    pDegrees->setAlignment(Qt::AlignHCenter);
    auto *pAngles = new QButtonGroup(this);
    auto *pDegreesLayout = new QVBoxLayout(pDegrees);
    auto *pFixed = new QHBoxLayout;
    m_p90 = radio("radioButton90", tr("90"), pAngles);
    m_p180 = radio("radioButton180", tr("180"), pAngles);
    m_p270 = radio("radioButton270", tr("270"), pAngles);
    for (QRadioButton *pButton : {m_p90, m_p180, m_p270})
        pFixed->addWidget(pButton);
    auto *pFreeRow = new QHBoxLayout;
    m_pFree = radio("radioButtonFree", tr("Free: "), pAngles);
    m_pAngle = new QLineEdit(this);
    m_pAngle->setObjectName(QStringLiteral("lineEdit"));
    m_pAngle->setMaximumWidth(64);
    auto *pRange = new QLabel(tr("(0.01-359.99)"), this);
    pRange->setObjectName(QStringLiteral("label"));
    pFreeRow->addWidget(m_pFree);
    pFreeRow->addWidget(m_pAngle);
    pFreeRow->addWidget(pRange);
    pDegreesLayout->addLayout(pFixed);
    pDegreesLayout->addLayout(pFreeRow);
    pForm->addRow(pDegrees);
    pForm->addRow(okCancel(Qt::Horizontal, this));

    switch (g_iRotateChoice) {
    case 90:
        m_p90->setChecked(true);
        break;
    case 180:
        m_p180->setChecked(true);
        break;
    case 270:
        m_p270->setChecked(true);
        break;
    default:
        m_pFree->setChecked(true);
        break;
    }
    (g_iRotateDirection == -1 ? m_pRight : m_pLeft)->setChecked(true);
    m_pAngle->setText(QString::number(double(g_iRotateFreeAngle), 'f', 2));
    // Set by hand because toggled is connected only below, after the initial choice has been made.
    m_pAngle->setEnabled(g_iRotateChoice == -1);
    connect(m_pFree, &QRadioButton::toggled, this, &ImageRotate::onFree);
}

// The child widgets still exist in this body, since the base class destroys them later, so they
// can be read here. The choices are kept after Cancel too. The free angle loses its fraction:
// 12.75 comes back as 12.00 the next time.
ImageRotate::~ImageRotate()
{
    g_iRotateFreeAngle = int(m_pAngle->text().toDouble());
    g_iRotateChoice = m_pFree->isChecked() ? -1 : m_p90->isChecked() ? 90 : m_p180->isChecked() ? 180 : 270;
    g_iRotateDirection = m_pRight->isChecked() ? -1 : 1;
}

void ImageRotate::onFree(bool bChecked)
{
    m_pAngle->setEnabled(bChecked);
}

// Turns the angle into a signed one, positive for right and negative for left: a free 45.5 to the
// left becomes -45.5. A free text that is no number counts as 0 degrees. The picture is replaced
// before the base call ends the dialog.
void ImageRotate::accept()
{
    double dAngle = 0;
    if (m_pFree->isChecked())
        dAngle = m_pAngle->text().toDouble();
    else
        dAngle = m_p90->isChecked() ? 90 : m_p180->isChecked() ? 180 : 270;
    if (m_pLeft->isChecked())
        dAngle = -dAngle;
    m_image = ImageAdjust::rotated(m_image, dAngle);
    QDialog::accept();
}
