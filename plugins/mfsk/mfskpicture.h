#pragma once

#include "plugins/fsk/intfirfilter.h"

#include <QDialog>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

// MFSK pictures: a header "Pic:" width "x" height [ "x" microseconds ]
// [ "C" | "T" ] ";" sent as MFSK16 text, then one tone whose frequency
// follows the brightness of the pixels, row after row (a colour picture
// sends each row as its red, green and blue planes).

// The colour of a picture transfer: grey, colour (C) or the red plane (T).
enum EMfskPicColour { MfskPicGrey = 0, MfskPicColour = 1, MfskPicRedPlane = 2 };

// The largest picture side sent or taken.
constexpr int kMfskPicMaxSide = 4096;

// What both sides keep of a transfer: its timing, colour and position.
struct SMfskPicScan
{
    // Stores the arguments and the speed mode's deviation and pixel time.
    void setupScan(int iSpeedMode, int iCentre, double dRate, bool bInverted);

    int m_iSpeedMode = 0;
    int m_iCentre = 1000;
    double m_dRate = 11025.0;
    double m_dDt = 1.0 / 11025.0;
    QSize m_size;
    int m_iX = 0;
    int m_iY = 0;
    int m_iPlane = 0;
    int m_iColourMode = MfskPicGrey;
    double m_dT = 0.0;
    double m_dPixelTime = 0.001;
    int m_iDeviation = 234;
    std::vector<uchar> m_line; // a row's red, green and blue values
    bool m_bInverted = false;
};

// The transmit side: loads a picture from the user-data folder, gives its
// header and generates its tone. Runs on the audio output thread.
class MfskPicTx : private SMfskPicScan
{
public:
    void setup(int iSpeedMode, int iCentre, double dRate, bool bInverted);
    // name may carry options after '%': digits give the pixel time in
    // microseconds, 'C' colour, 'T' the red plane only. A file outside the
    // user-data folder, not a regular file, larger than the largest side or
    // not readable as a picture is refused; *pWhy then says why.
    bool load(const QString &stName, QString *pWhy);
    uchar nextHeaderChar();
    int generate(short *pBuffer, int iCount, uint16_t *pPhase);

    QString header() const { return m_stHeader; }
    double pixelTime() const { return m_dPixelTime; }
    QSize size() const { return m_size; }

private:
    void splitRow();

    QString m_stHeader;
    QImage m_image;
    uint16_t m_uStep = 0;
};

// The picture window: shows the picture the receiver writes, scaled to
// the window. GUI thread only; the receiver hands it copies by queued calls.
class CZoomDlg : public QDialog
{
public:
    explicit CZoomDlg(QWidget *pParent = nullptr);

    // A new picture with its name and size text.
    void startPicture(const QImage &picture, const QString &stName, const QString &stSize, QSize size);
    // The picture as far as it has arrived.
    void updatePicture(const QImage &picture);

    QImage picture() const { return m_image; }
    QString sizeText() const { return m_stSize; }
    QString name() const { return m_stName; }
    QSize pictureSize() const { return m_size; }

protected:
    void changeEvent(QEvent *pEvent) override;
    void showEvent(QShowEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;

private:
    void retranslateUi();

    QString m_stSize;
    QImage m_image;
    QString m_stName;
    QSize m_size;
};

// The receive side: watches the decoded characters for a header, then
// demodulates the tone into the picture. Runs on the input thread; the
// window gets copies of the picture by queued calls.
class CPicRx : public QObject, private SMfskPicScan
{
    Q_OBJECT

public:
    explicit CPicRx(CZoomDlg *pWindow);

    void setup(int iSpeedMode, int iCentre, double dRate, bool bInverted);
    // True when c completes a valid header.
    bool feedChar(uchar c);
    // The samples consumed: fewer than iCount when the picture is complete.
    int process(const short *pSamples, int iCount);
    void reset();
    void setPixel(int iX, int iY, QRgb colour);

    // The picture as received so far (the input thread's copy; tests).
    QImage picture() const { return m_picture; }
    int colourMode() const { return m_iColourMode; }
    double pixelTime() const { return m_dPixelTime; }

private:
    void showProgress();

    QString m_stText;
    int m_iMatched = 0;
    QImage m_picture;
    uint16_t m_uPhase = 0;
    uint16_t m_uStep = 0;
    int m_iPerMeasurement = 4;
    uint16_t m_uSinceMeasurement = 0;
    int m_iSum = 0;
    int m_iTotal = 0;
    CIntFirFilter m_filterI;
    CIntFirFilter m_filterQ;
    int m_iPrevAngle = 0;
    int m_iSkip = 0;
    bool m_bDirty = false;
    CZoomDlg *m_pWindow;
};
