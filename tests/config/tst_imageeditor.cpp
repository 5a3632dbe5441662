// The three image dialogs offscreen: typed values and sliders, the resize
// sizes, the rotation, and the choices remembered from one opening to the
// next.

#include "config/imageeditor.h"
#include "platform/scriptedprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

namespace {
// Gives each pixel the same value, so a test may sample whichever pixel it likes and compare it
// with one expected colour.
QImage filled(int iWidth, int iHeight, QRgb rgb)
{
    // ARGB32 holds colour and alpha separately, so qRgba(10, 20, 30, 40) reads back exactly; a
    // premultiplied format would round the colours at so low an alpha.
    QImage image(iWidth, iHeight, QImage::Format_ARGB32);
    image.fill(rgb);
    return image;
}

// Searches the whole child tree and gives null when type and name do not both match. The tests
// dereference the result directly, so the widgets' object names and classes are part of what the
// dialogs have to keep.
template <class T> T *named(QObject &parent, const char *pszName)
{
    return parent.findChild<T *>(QLatin1String(pszName));
}

// Clicks the real button, so the dialog's own accept and reject wiring runs before this returns.
// The button asked for must be one the box holds, as button() is null otherwise.
void press(QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(named<QDialogButtonBox>(dialog, "buttonBox")->button(which), Qt::LeftButton);
}
} // namespace

// Qt Test runs the slots in the order declared, and the resize and rotation dialogs carry choices
// from one opening to the next. A function that changes such a choice therefore affects the ones
// below it.
class TstImageEditor : public QObject
{
    Q_OBJECT
private slots:
    void editorStartsNeutral();
    void typedBrightnessBeyondTheSlider();
    void gammaSliderAndField();
    void grayScaleBox();
    void resizeKeepsTheRatio();
    void resizeCancelStoresTheChoices();
    void rotateRemembersTheFreeAngle();
    void rotateLeftAndNoNumber();
    void dialogsRunThroughThePrompt();
};

void TstImageEditor::editorStartsNeutral()
{
    const QImage source = filled(8, 4, qRgba(10, 20, 30, 40));
    ImageEditor editor(source);
    QCOMPARE(editor.windowTitle(), QStringLiteral("Edit Image"));
    QCOMPARE(named<QLineEdit>(editor, "lineEditBrightness")->text(), QStringLiteral("0"));
    QCOMPARE(named<QLineEdit>(editor, "lineEditContrast")->text(), QStringLiteral("0"));
    QCOMPARE(named<QLineEdit>(editor, "lineEditGamma")->text(), QStringLiteral("1.00"));
    // The slider counts hundredths of the gamma: 20 to 600 covers 0.20 to 6.00.
    QCOMPARE(named<QSlider>(editor, "horizontalSliderGamma")->minimum(), 20);
    QCOMPARE(named<QSlider>(editor, "horizontalSliderGamma")->maximum(), 600);
    QCOMPARE(editor.workImage(), source);
}

void TstImageEditor::typedBrightnessBeyondTheSlider()
{
    ImageEditor editor(filled(8, 4, qRgba(10, 20, 30, 40)));
    QLineEdit *pEdit = named<QLineEdit>(editor, "lineEditBrightness");
    pEdit->clear();
    QTest::keyClicks(pEdit, QStringLiteral("300"));
    QCOMPARE(named<QSlider>(editor, "horizontalSliderBrightness")->value(), 255);
    QCOMPARE(pEdit->text(), QStringLiteral("300")); // the slider did not write over the typed text
    // Each channel is cut at 255, even the smallest: 10 + 300 = 310. The alpha of 40 takes no part
    // in it.
    QCOMPARE(editor.workImage().pixel(3, 2), qRgba(255, 255, 255, 40));
    // The adjustment goes to the work image alone; the source stays as it was given.
    QCOMPARE(editor.sourceImage().pixel(3, 2), qRgba(10, 20, 30, 40));
}

void TstImageEditor::gammaSliderAndField()
{
    ImageEditor editor(filled(2, 2, qRgba(64, 128, 0, 255)));
    named<QSlider>(editor, "horizontalSliderGamma")->setValue(200);
    QCOMPARE(named<QLineEdit>(editor, "lineEditGamma")->text(), QStringLiteral("2.00"));
    // Gamma 2 takes the square root of the share of 255: 64 gives 255 * sqrt(64 / 255) = 127.7, so
    // 128, and 128 gives 180.7, so 181. Zero stays zero.
    QCOMPARE(editor.workImage().pixel(0, 0), qRgba(128, 181, 0, 255));
    QLineEdit *pGamma = named<QLineEdit>(editor, "lineEditGamma");
    pGamma->clear();
    QTest::keyClicks(pGamma, QStringLiteral("0"));
    // The slider stops at its minimum while the field's 0 is what counts. With the slider's 0.20
    // the green of 128 would come out as 8; the black pixel below shows that it did not.
    QCOMPARE(named<QSlider>(editor, "horizontalSliderGamma")->value(), 20);
    QCOMPARE(editor.workImage().pixel(0, 0), qRgba(0, 0, 0, 255));
}

void TstImageEditor::grayScaleBox()
{
    ImageEditor editor(filled(2, 2, qRgba(255, 0, 0, 200)));
    named<QCheckBox>(editor, "checkBoxGray")->setChecked(true);
    // Agrees with the weights of qGray(): 255 * 11 / 32 = 87.6, cut to 87. The alpha is kept.
    QCOMPARE(editor.workImage().pixel(1, 1), qRgba(87, 87, 87, 200));
}

void TstImageEditor::resizeKeepsTheRatio()
{
    ImageResize resize(filled(1920, 1080, qRgba(1, 2, 3, 255)));
    QCOMPARE(resize.windowTitle(), QStringLiteral("Resize Image"));
    auto *pWidth = named<QSpinBox>(resize, "spinBoxWidth");
    auto *pHeight = named<QSpinBox>(resize, "spinBoxHeight");
    QVERIFY(named<QCheckBox>(resize, "checkBox")->isChecked());
    QCOMPARE(pWidth->value(), 1920);
    QCOMPARE(pHeight->value(), 1080);
    pWidth->setValue(1000);
    // 1000 * 1080 / 1920 is 562.5, and the half is dropped.
    QCOMPARE(pHeight->value(), 562);
    press(resize, QDialogButtonBox::Ok);
    QCOMPARE(resize.result(), int(QDialog::Accepted));
    QCOMPARE(resize.resultImage().size(), QSize(1000, 562));
}

void TstImageEditor::resizeCancelStoresTheChoices()
{
    {
        ImageResize resize(filled(100, 50, qRgba(1, 2, 3, 255)));
        named<QComboBox>(resize, "comboBox")->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // the test emits it as well.
        emit named<QComboBox>(resize, "comboBox")->activated(1);
        named<QCheckBox>(resize, "checkBox")->setChecked(false);
        named<QSpinBox>(resize, "spinBoxWidth")->setValue(10);
        QCOMPARE(named<QSpinBox>(resize, "spinBoxHeight")->value(), 50); // ratio not kept
        press(resize, QDialogButtonBox::Cancel);
        // Cancel leaves the result at the given size although the width field says 10.
        QCOMPARE(resize.resultImage().size(), QSize(100, 50));
    }
    ImageResize again(filled(100, 50, qRgba(1, 2, 3, 255)));
    QCOMPARE(named<QComboBox>(again, "comboBox")->currentIndex(), 1);
    QVERIFY(!named<QCheckBox>(again, "checkBox")->isChecked());
    // Checking the box anew takes the height from the width.
    named<QSpinBox>(again, "spinBoxWidth")->setValue(40);
    named<QCheckBox>(again, "checkBox")->setChecked(true);
    // 40 * 50 / 100 = 20.
    QCOMPARE(named<QSpinBox>(again, "spinBoxHeight")->value(), 20);
    // Back to "Smart" for the tests after this one.
    named<QComboBox>(again, "comboBox")->setCurrentIndex(0);
    emit named<QComboBox>(again, "comboBox")->activated(0);
}

void TstImageEditor::rotateRemembersTheFreeAngle()
{
    {
        ImageRotate rotate(filled(40, 20, qRgba(1, 2, 3, 255)));
        QCOMPARE(rotate.windowTitle(), QStringLiteral("Rotate Image"));
        // These are the choices of a first opening, so this function has to run before others
        // leave their own behind.
        QVERIFY(named<QRadioButton>(rotate, "radioButton90")->isChecked());
        QVERIFY(named<QRadioButton>(rotate, "radioButtonRight")->isChecked());
        QLineEdit *pAngle = named<QLineEdit>(rotate, "lineEdit");
        QCOMPARE(pAngle->text(), QStringLiteral("0.00"));
        QVERIFY(!pAngle->isEnabled());
        named<QRadioButton>(rotate, "radioButtonFree")->setChecked(true);
        QVERIFY(pAngle->isEnabled());
        pAngle->setText(QStringLiteral("45.5"));
        // At 45.5 degrees the box is about 40 * 0.701 + 20 * 0.713 = 42.3 wide and 42.5 high. An
        // unturned or quarter-turned picture has a side of 20 and would fail.
        press(rotate, QDialogButtonBox::Ok);
        // A turned 40x20 picture: its bounding box at 45.5 degrees.
        QVERIFY(rotate.resultImage().width() > 40 && rotate.resultImage().height() > 40);
    }
    ImageRotate again(filled(40, 20, qRgba(1, 2, 3, 255)));
    QVERIFY(named<QRadioButton>(again, "radioButtonFree")->isChecked());
    // Only the whole degrees are remembered: 45.5 comes back as 45.
    QCOMPARE(named<QLineEdit>(again, "lineEdit")->text(), QStringLiteral("45.00"));
    QVERIFY(named<QLineEdit>(again, "lineEdit")->isEnabled());
    // The next function expects 90 degrees to be checked, and this choice lasts through the
    // Cancel.
    named<QRadioButton>(again, "radioButton90")->setChecked(true);
    press(again, QDialogButtonBox::Cancel);
}

void TstImageEditor::rotateLeftAndNoNumber()
{
    QImage image = filled(4, 2, qRgba(0, 0, 255, 255));
    // One red corner in a blue picture shows which way it was turned; the size alone would be the
    // same for left and right.
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    {
        ImageRotate rotate(image);
        QVERIFY(named<QRadioButton>(rotate, "radioButton90")->isChecked());
        named<QRadioButton>(rotate, "radioButtonLeft")->setChecked(true);
        press(rotate, QDialogButtonBox::Ok);
        // Counter-clockwise: the top-left corner goes to the bottom left.
        QCOMPARE(rotate.resultImage().size(), QSize(2, 4));
        QCOMPARE(qRed(rotate.resultImage().pixel(0, 3)), 255);
    }
    ImageRotate free(image);
    QVERIFY(named<QRadioButton>(free, "radioButtonLeft")->isChecked());
    named<QRadioButton>(free, "radioButtonRight")->setChecked(true);
    named<QRadioButton>(free, "radioButtonFree")->setChecked(true);
    named<QLineEdit>(free, "lineEdit")->setText(QStringLiteral("abc"));
    press(free, QDialogButtonBox::Ok);
    // Text that is no number turns nothing: both the size and the red corner stay where they were.
    QCOMPARE(free.resultImage().size(), QSize(4, 2));
    QCOMPARE(qRed(free.resultImage().pixel(0, 0)), 255);
}

void TstImageEditor::dialogsRunThroughThePrompt()
{
    // Stands in for the user, so it has to exist before a button opens a dialog.
    ScriptedUserPrompt prompt;
    ImageEditor editor(filled(6, 2, qRgba(10, 20, 30, 255)));
    named<QSlider>(editor, "horizontalSliderBrightness")->setValue(5);
    // The prompt records the dialog and answers Cancel: nothing changes.
    // Accepted, the dialog's result (here the unchanged copy) gets the
    // adjustments again.
    QTest::mouseClick(named<QPushButton>(editor, "pushButtonRotate"), Qt::LeftButton);
    QCOMPARE(prompt.m_lEntries.last().stTitle, QStringLiteral("ImageRotate"));
    QCOMPARE(editor.sourceImage().size(), QSize(6, 2));
    // Queues the answer for the next dialog: accepted.
    prompt.m_qDialogs << true;
    QTest::mouseClick(named<QPushButton>(editor, "pushButtonResize"), Qt::LeftButton);
    QCOMPARE(prompt.m_lEntries.last().stTitle, QStringLiteral("ImageResize"));
    // The brightness of 5 is added once: 10 + 5 = 15. Had the dialog been given the already
    // adjusted picture, this would be 20.
    QCOMPARE(editor.workImage().pixel(0, 0), qRgba(15, 25, 35, 255));
}

QTEST_MAIN(TstImageEditor)
#include "tst_imageeditor.moc"
