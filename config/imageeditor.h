#pragma once

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QGraphicsPixmapItem;
class QGraphicsView;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;

// "Edit Image": brightness, contrast, gamma and grey scale on one picture in
// memory with a live preview; Resize and Rotate work on the unadjusted
// picture and the adjustments are applied again to their result. Nothing is
// read or written. GUI thread only, modal.
class ImageEditor : public QDialog
{
    Q_OBJECT
public:
    ImageEditor(const QImage &image, QWidget *parent = nullptr);

    const QImage &sourceImage() const { return m_imgSource; }
    const QImage &workImage() const { return m_imgWork; }

public slots:
    void sliderBrightness(int iValue);
    void sliderContrast(int iValue);
    void sliderGamma(int iValue);
    void editBrightness(const QString &stText);
    void editContrast(const QString &stText);
    void editGamma(const QString &stText);
    void grayScale(int iState);
    void buttonResize();
    void buttonRotate();

protected:
    void changeEvent(QEvent *pEvent) override;

private:
    void retranslate();
    void applyAdjustments(int iBrightness, int iContrast, double dGamma);
    void applySliders();
    void showWorkImage();

    QImage m_imgSource;
    QImage m_imgWork;
    bool m_bTextEdit = false;
    QGraphicsPixmapItem *m_pPixmapItem = nullptr;
    QGraphicsView *m_pView = nullptr;
    QSlider *m_pBrightness = nullptr;
    QSlider *m_pContrast = nullptr;
    QSlider *m_pGamma = nullptr;
    QLineEdit *m_pBrightnessEdit = nullptr;
    QLineEdit *m_pContrastEdit = nullptr;
    QLineEdit *m_pGammaEdit = nullptr;
    QCheckBox *m_pGray = nullptr;
};

// "Resize Image": width and height (the aspect ratio kept when asked),
// fast ("Smart") or smooth scaling. The mode and the ratio choice are
// remembered for the next opening in this run.
class ImageResize : public QDialog
{
    Q_OBJECT
public:
    ImageResize(const QImage &image, QWidget *parent = nullptr);
    ~ImageResize() override;

    QImage resultImage() const { return m_image; }

public slots:
    void accept() override;
    void onResizeType(int iType);
    void onAspectRatio(int iState);
    void onHeight(int iHeight);
    void onWidth(int iWidth);

private:
    QImage m_image;
    int m_iTransformMode = 0;
    int m_iKeepAspectRatio = 1;
    double m_dAspectRatio = 1;
    bool m_bBusy = false;
    QSpinBox *m_pWidth = nullptr;
    QSpinBox *m_pHeight = nullptr;
    QComboBox *m_pType = nullptr;
    QCheckBox *m_pKeep = nullptr;
};

// "Rotate Image": 90, 180, 270 or a free angle, right (clockwise) or left.
// The choices are remembered for the next opening in this run.
class ImageRotate : public QDialog
{
    Q_OBJECT
public:
    ImageRotate(const QImage &image, QWidget *parent = nullptr);
    ~ImageRotate() override;

    QImage resultImage() const { return m_image; }

public slots:
    void accept() override;
    void onFree(bool bChecked);

private:
    QImage m_image;
    QRadioButton *m_pRight = nullptr;
    QRadioButton *m_pLeft = nullptr;
    QRadioButton *m_p90 = nullptr;
    QRadioButton *m_p180 = nullptr;
    QRadioButton *m_p270 = nullptr;
    QRadioButton *m_pFree = nullptr;
    QLineEdit *m_pAngle = nullptr;
};
