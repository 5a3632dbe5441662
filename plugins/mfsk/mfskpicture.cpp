/*
 * Sends and receives pictures as a tone whose frequency follows the pixel values. The sender needs
 * setup(), then load(), then nextHeaderChar() until the header is used up, then generate() for the
 * tone. The receiver takes decoded characters through feedChar() until one completes a header, and
 * from then on samples through process(). Both sides step through the picture with nextPixel(),
 * which keeps their pixel order the same. The receiver draws into its own image and passes it to
 * the window by queued calls.
 */
#include "plugins/mfsk/mfskpicture.h"

#include "platform/folders.h"
#include "platform/sintable.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

struct SPicSpeed
{
    // Hertz spanned by 256 brightness steps, half of it on either side of the centre.
    int deviation;
    double pixelTime;
    // Samples between two phase measurements of the receiver, unless a pixel ends sooner.
    int perMeasurement;
};

SPicSpeed picSpeed(int mode)
{
    switch (mode) {
    case 0:
        return {234, 0.001, 4};
    case 1:
        return {750, 1.0 / 3000.0, 4};
    default:
        return {30, 0.01, 40};
    }
}

// The phase advance per sample, with 65536 as one full cycle: 1000 Hz at 11025 gives 5944. Going
// through int64_t lets a negative frequency wrap to a step that runs backwards.
uint16_t picToneStep(double hz, double rate)
{
    return uint16_t(int64_t(hz / rate * 65536.0));
}

// The number of a header part: decimal digits only, else 0.
int headerNumber(const QString &st)
{
    // toInt() accepts a leading sign, hence the separate tests; a number too large for int fails
    // and gives 0.
    bool ok = false;
    const int v = st.toInt(&ok, 10);
    return ok && !st.startsWith(QLatin1Char('+')) && !st.startsWith(QLatin1Char('-')) ? v : 0;
}

// Moves a picture position one pixel on: grey and red-plane pictures go
// row by row, colour ones plane by plane within a row. True when the row
// changed.
bool nextPixel(int colourMode, int width, int *x, int *plane, int *y)
{
    if (++*x < width)
        return false;
    *x = 0;
    // At width 2 a colour row takes six calls, x running 0, 1 for each plane, while the other
    // modes change row after two.
    if (colourMode == MfskPicColour && ++*plane < 3)
        return false;
    *plane = 0;
    // The height is unknown here, so callers compare y with it after a true result.
    ++*y;
    return true;
}

} // namespace

void SMfskPicScan::setupScan(int iSpeedMode, int iCentre, double dRate, bool bInverted)
{
    m_iSpeedMode = iSpeedMode;
    m_iCentre = iCentre;
    // Zero or a negative rate would spoil m_dDt and the tone steps, which divide by it.
    m_dRate = dRate > 0.0 ? dRate : 11025.0;
    m_bInverted = bInverted;
    const SPicSpeed speed = picSpeed(iSpeedMode);
    m_iDeviation = speed.deviation;
    m_dPixelTime = speed.pixelTime;
    m_dDt = 1.0 / m_dRate;
}

// ------------------------------------------------------------ transmit

void MfskPicTx::setup(int iSpeedMode, int iCentre, double dRate, bool bInverted)
{
    setupScan(iSpeedMode, iCentre, dRate, bInverted);
    m_uStep = picToneStep(m_iCentre, m_dRate);
}

// Needs setup() first, which supplies the speed mode and the pixel time used when the name has no
// digits. As an example, "cat.png%500C" means cat.png in colour at 500 microseconds a pixel.
bool MfskPicTx::load(const QString &stName, QString *pWhy)
{
    m_iColourMode = MfskPicGrey;
    int speed = 0;
    QString name = stName;
    const int percent = name.indexOf(QLatin1Char('%'));
    if (percent >= 0) {
        const QString options = name.mid(percent + 1);
        name.truncate(percent);
        // The digits must come directly after '%'. The test against 128 is there because isDigit()
        // also accepts the digits of other scripts.
        int digits = 0;
        while (digits < options.size() && options.at(digits).isDigit() && options.at(digits).unicode() < 128)
            ++digits;
        speed = digits ? options.left(digits).toInt() : 0;
        // With both letters present 'T' wins, as it is tested last.
        if (options.contains(QLatin1Char('C')))
            m_iColourMode = MfskPicColour;
        if (options.contains(QLatin1Char('T')))
            m_iColourMode = MfskPicRedPlane;
    }
    // The name comes from the text being sent: it may only name a regular
    // file inside the user-data folder, also after links are followed.
    const QString folder = QDir::cleanPath(userDataDir());
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + name.trimmed());
    const QFileInfo info(path);
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    // cleanPath() has already folded any "..", so the prefix shows where the name leads. The added
    // slash keeps a sibling such as "data2" from matching "data".
    if (folder.isEmpty() || !path.startsWith(folder + QLatin1Char('/'))) {
        *pWhy = QStringLiteral("outside the user-data folder");
    } else if (!info.isFile()) {
        *pWhy = QStringLiteral("not a regular file");
    } else if (canonicalFolder.isEmpty() || !info.canonicalFilePath().startsWith(canonicalFolder + QLatin1Char('/'))) {
        *pWhy = QStringLiteral("a link leading out of the user-data folder");
    } else {
        QImageReader reader(path);
        // The size is asked for before decoding, so that an oversized picture is refused without
        // reading its pixels.
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > kMfskPicMaxSide || size.height() > kMfskPicMaxSide) {
            *pWhy = QStringLiteral("no picture size, or a side above %1").arg(kMfskPicMaxSide);
        } else {
            QImage image = reader.read();
            // The decoded size must equal the announced one, or the limit checked above would not
            // apply to it.
            if (image.isNull() || image.size() != size) {
                *pWhy = QStringLiteral("not readable as a picture: ") + reader.errorString();
            } else {
                m_image = image;
                pWhy->clear();
            }
        }
    }
    // An empty reason marks success: the refusing branches fill it and the good one clears
    // whatever the caller left there.
    if (!pWhy->isEmpty()) {
        *pWhy = QStringLiteral("MFSK picture \"%1\" refused: %2").arg(name, *pWhy);
        return false;
    }
    m_size = m_image.size();
    // Three planes of width bytes each, in the order red, green, blue.
    m_line.assign(size_t(m_size.width()) * 3, 0);
    m_iX = m_iY = m_iPlane = 0;
    m_dT = 0.0;
    // Other speed modes build no header and ignore the digits; feedChar() likewise looks for none
    // there.
    if (m_iSpeedMode <= 1) {
        const QString letter = m_iColourMode == MfskPicColour     ? QStringLiteral("C")
                               : m_iColourMode == MfskPicRedPlane ? QStringLiteral("T")
                                                                  : QString();
        // A 100 by 80 colour picture gives "Pic:100x80x500C;" with digits 500 and "Pic:100x80C;"
        // without.
        if (speed != 0) {
            m_stHeader =
                QStringLiteral("Pic:%1x%2x%3%4").arg(m_size.width()).arg(m_size.height()).arg(speed).arg(letter);
            m_dPixelTime = speed * 1e-6;
        } else {
            m_stHeader = QStringLiteral("Pic:%1x%2%3").arg(m_size.width()).arg(m_size.height()).arg(letter);
        }
        // The receivers complete a header only on ';'.
        m_stHeader += QLatin1Char(';');
    }
    return true;
}

// Takes the character off the front, so header() shrinks with each call; 0 means that nothing is
// left.
uchar MfskPicTx::nextHeaderChar()
{
    if (m_stHeader.isEmpty())
        return 0;
    const uchar c = uchar(m_stHeader.at(0).toLatin1());
    m_stHeader.remove(0, 1);
    return c;
}

// Splits row m_iY into the planes of m_line. At width 4, column 1 lands at indexes 1, 5 and 9.
void MfskPicTx::splitRow()
{
    const int width = m_size.width();
    for (int c = 0; c < width; ++c) {
        const QRgb p = m_image.pixel(c, m_iY);
        m_line[size_t(c)] = uchar((p >> 16) & 0xFF);
        m_line[size_t(width + c)] = uchar((p >> 8) & 0xFF);
        m_line[size_t(2 * width + c)] = uchar(p & 0xFF);
    }
}

// Writes up to iCount samples and returns how many. *pPhase carries the phase from call to call,
// so the tone joins without a jump between buffers.
int MfskPicTx::generate(short *pBuffer, int iCount, uint16_t *pPhase)
{
    const int width = m_size.width();
    if (width <= 0 || m_size.height() <= 0)
        return 0;
    uint16_t phase = *pPhase;
    for (int i = 0; i < iCount; ++i) {
        m_dT += m_dDt;
        bool last = false;
        // m_dT is the time since the current pixel ran out, negative while it lasts. In mode 0 at
        // 11025 Hz a pixel is 11.025 samples, so it takes 11 samples and now and then 12, without
        // drifting.
        if (m_dT > 0.0) {
            m_dT -= m_dPixelTime;
            // Done once per row; the three colour planes then read the same m_line.
            if (m_iX == 0 && m_iPlane == 0)
                splitRow();
            int v;
            if (m_iColourMode == MfskPicGrey) {
                // The weights add up to 1, so the grey value stays within a byte.
                const double grey = 0.2989 * m_line[size_t(m_iX)] + 0.5866 * m_line[size_t(width + m_iX)]
                                    + 0.1145 * m_line[size_t(2 * width + m_iX)];
                v = int(grey) & 0xFF;
            } else if (m_iColourMode == MfskPicColour) {
                v = m_line[size_t(m_iPlane * width + m_iX)];
            } else {
                v = m_line[size_t(m_iX)];
            }
            if (m_bInverted)
                v = 255 - v;
            // In mode 0 around 1000 Hz, value 128 gives 1000 Hz, 0 gives 883 and 255 gives 1116,
            // the division dropping the fraction.
            m_uStep = picToneStep(m_iCentre + (v - 128) * m_iDeviation / 256, m_dRate);
            if (nextPixel(m_iColourMode, width, &m_iX, &m_iPlane, &m_iY) && m_iY >= m_size.height()) {
                m_iY = 0;
                // A height of 0 marks the picture as sent: later calls return 0 until load() sets
                // a new size.
                m_size.setHeight(0);
                last = true;
            }
        }
        // Only the step changes between pixels, never the phase itself, so the wave stays
        // continuous; the 16-bit wrap is the end of a cycle.
        phase = uint16_t(phase + m_uStep);
        pBuffer[i] = short(g_iSinTable[phase]);
        if (last) {
            *pPhase = phase;
            return i + 1;
        }
    }
    *pPhase = phase;
    return iCount;
}

// ------------------------------------------------------------ window

CZoomDlg::CZoomDlg(QWidget *pParent) : QDialog(pParent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CZoomDlg"));
    resize(71, 31);
    auto *pForm = new QFormLayout(this);
    pForm->setObjectName(QStringLiteral("formLayout"));
    auto *pLabel = new QLabel(this);
    pLabel->setObjectName(QStringLiteral("labelImage"));
    pForm->setWidget(0, QFormLayout::LabelRole, pLabel);
    retranslateUi();
    QMetaObject::connectSlotsByName(this);
}

void CZoomDlg::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("CZoomDlg", "Form"));
    // Found by name, so this must match the object name given in the constructor.
    if (auto *pLabel = findChild<QLabel *>(QStringLiteral("labelImage")))
        pLabel->setText(QString());
}

// The size is applied at the next show event; a window that is already visible is not resized
// here.
void CZoomDlg::startPicture(const QImage &picture, const QString &stName, const QString &stSize, QSize size)
{
    m_image = picture;
    m_stName = stName;
    m_stSize = stSize;
    m_size = size;
    update();
}

void CZoomDlg::updatePicture(const QImage &picture)
{
    m_image = picture;
    update();
}

void CZoomDlg::changeEvent(QEvent *pEvent)
{
    QDialog::changeEvent(pEvent);
    if (pEvent->type() == QEvent::LanguageChange)
        retranslateUi();
}

void CZoomDlg::showEvent(QShowEvent *pEvent)
{
    QDialog::showEvent(pEvent);
    // Before the first picture the size is invalid and the constructor's size stays.
    if (m_size.isValid() && !m_size.isEmpty())
        resize(m_size);
}

void CZoomDlg::paintEvent(QPaintEvent *)
{
    if (m_image.height() == 0)
        return;
    QPainter painter(this);
    const QRect r(0, 0, width(), height());
    const QImage scaled = m_image.scaled(r.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    painter.drawImage(r, scaled, QRect(QPoint(0, 0), m_image.size()), Qt::MonoOnly);
    painter.drawRect(r.adjusted(4, 4, -4, -4));
}

// ------------------------------------------------------------ receive

CPicRx::CPicRx(CZoomDlg *pWindow) : QObject(pWindow), m_pWindow(pWindow) {}

void CPicRx::setup(int iSpeedMode, int iCentre, double dRate, bool bInverted)
{
    setupScan(iSpeedMode, iCentre, dRate, bInverted);
    m_iPerMeasurement = picSpeed(iSpeedMode).perMeasurement;
    // Both filters get the same design, as the angle is taken from their pair of outputs. The
    // width follows the deviation, so setupScan() has to run first.
    m_filterI.design(32, 0, m_iDeviation * 1.5 / m_dRate, 0.0);
    m_filterQ.design(32, 0, m_iDeviation * 1.5 / m_dRate, 0.0);
    m_uStep = picToneStep(m_iCentre, m_dRate);
    m_stText.clear();
}

bool CPicRx::feedChar(uchar c)
{
    static const char kPrefix[] = "Pic:";
    if (m_iSpeedMode > 1)
        return false;
    // m_iMatched counts the matched prefix characters; at 4 the characters that follow are
    // collected until ';'.
    if (m_iMatched < 4) {
        m_iMatched = c == uchar(kPrefix[m_iMatched]) ? m_iMatched + 1 : 0;
        return false;
    }
    if (c != ';') {
        // Up to 13 characters are kept, which "640x480x1000C" just fills; one more drops the
        // header and the search for the prefix starts again.
        if (m_stText.size() > 12) {
            m_iMatched = 0;
            m_stText.clear();
        } else {
            m_stText.append(QChar(c));
        }
        return false;
    }
    QString text = m_stText;
    int colour = MfskPicGrey;
    // The shortest text with a letter is "1x1C", four characters.
    if (text.size() > 3 && (text.endsWith(QLatin1Char('C')) || text.endsWith(QLatin1Char('T')))) {
        colour = text.endsWith(QLatin1Char('C')) ? MfskPicColour : MfskPicRedPlane;
        text.chop(1);
    }
    const QStringList parts = text.split(QLatin1Char('x'), Qt::KeepEmptyParts);
    if (parts.size() != 2 && parts.size() != 3)
        return false;
    const int width = headerNumber(parts.at(0));
    const int height = headerNumber(parts.at(1));
    // A size the sender cannot mean (or too large to keep) starts nothing.
    if (width < 1 || height < 1 || width > kMfskPicMaxSide || height > kMfskPicMaxSide) {
        qDebug() << "MFSK picture header ignored:" << m_stText;
        return false;
    }
    QImage picture(width, height, QImage::Format_RGB888);
    if (picture.isNull()) {
        qDebug() << "MFSK picture header ignored, no memory:" << m_stText;
        return false;
    }
    picture.fill(Qt::black);
    m_iColourMode = colour;
    // The third part is in microseconds, so 500 gives 0.0005 s. Without it the mode's time is
    // looked up again, because an earlier header may have changed m_dPixelTime.
    m_dPixelTime = parts.size() == 3 ? headerNumber(parts.at(2)) * 1e-6 : picSpeed(m_iSpeedMode).pixelTime;
    m_size = QSize(width, height);
    m_iX = m_iY = m_iPlane = 0;
    m_dT = 0.0;
    m_iSum = m_iTotal = 0;
    m_picture = picture;
    if (m_pWindow) {
        const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
        const QSize qs = m_size;
        // The window is also the context of the queued call, so the call runs in the window's
        // thread and is dropped if the window is deleted first.
        CZoomDlg *pWindow = m_pWindow;
        QMetaObject::invokeMethod(
            pWindow,
            [pWindow, picture, size, qs]() { pWindow->startPicture(picture, QStringLiteral("MfskPic"), size, qs); },
            Qt::QueuedConnection);
    }
    // At 11025 Hz this is 5479 samples, which process() passes over before the first pixel.
    m_iSkip = int(m_dRate * 0.497);
    m_line.assign(size_t(width) * 3, 0);
    reset();
    return true;
}

int CPicRx::process(const short *pSamples, int iCount)
{
    // Also covers the time before any header, when the invalid size has height -1, and the time
    // after the last row, when m_iY equals the height.
    if (m_iY >= m_size.height() || !m_pWindow || iCount <= 0)
        return 0;
    if (m_iColourMode != MfskPicGrey && m_iColourMode != MfskPicColour)
        return 0;
    const int width = m_size.width();
    for (int i = 0; i < iCount; ++i) {
        const int x = pSamples[i];
        m_uPhase = uint16_t(m_uPhase + m_uStep);
        // Mixes the centre frequency down to zero. The offset 0x4000 is a quarter cycle, which
        // turns the sine table into a cosine.
        const int iv = x * g_iSinTable[uint16_t(m_uPhase + 0x4000)] / 65536;
        const int qv = x * g_iSinTable[m_uPhase] / 65536;
        // Skipped samples still enter the filters, so the first measurement works on a filled
        // delay line.
        if (m_iSkip > 0) {
            --m_iSkip;
            m_filterI.delay(iv);
            m_filterQ.delay(qv);
            continue;
        }
        m_dT += m_dDt;
        ++m_uSinceMeasurement;
        // The filters are evaluated just when a measurement is due or the pixel ends. In mode 0 at
        // 11025 Hz the first pixel is measured after 4, 8 and 12 samples, the second after 4, 8
        // and 11.
        if (m_uSinceMeasurement < m_iPerMeasurement && m_dT < m_dPixelTime) {
            m_filterI.delay(iv);
            m_filterQ.delay(qv);
            continue;
        }
        const int fi = m_filterI.filterWide(iv);
        const int fq = m_filterQ.filterWide(qv);
        // Scales radians so that a full turn spans the 32-bit range.
        const int angle = int(std::atan2(float(fq), float(fi)) * 683565248.0f);
        // The unsigned difference wraps correctly where the angle jumps from one end of its range
        // to the other. The angle falls while the tone is above the centre, so old minus new is
        // positive there. After the shift a full turn is 16777216.
        m_iSum += int32_t(uint32_t(m_iPrevAngle) - uint32_t(angle)) >> 8;
        m_iPrevAngle = angle;
        m_iTotal += m_uSinceMeasurement;
        if (m_dT >= m_dPixelTime && m_iY < m_size.height()) {
            m_dT -= m_dPixelTime;
            int v = 128;
            // Turns divided by time give the offset in hertz, then the sender's scaling is undone:
            // 58.5 Hz above the centre in mode 0 gives 58.5 / 234 * 256 + 128 = 192.
            if (m_iTotal > 0)
                v = int(m_iSum / (m_iTotal * m_dDt * 16777216.0 * m_iDeviation) * 256.0) + 128;
            // A value outside a byte would spill into the neighbouring colour channels below.
            v = std::max(0, std::min(255, v));
            m_iSum = m_iTotal = 0;
            if (m_bInverted)
                v = 255 - v;
            if (m_iColourMode == MfskPicGrey) {
                setPixel(m_iX, m_iY, QRgb(0xFF000000u + uint32_t(v) * 0x10101u));
            } else if (m_iPlane < 2) {
                // Red and green wait in m_line; the pixel is drawn when its blue value arrives.
                m_line[size_t(m_iPlane * width + m_iX)] = uchar(v);
            } else {
                setPixel(m_iX, m_iY,
                         QRgb(0xFF000000u + uint32_t(m_line[size_t(m_iX)]) * 0x10000u
                              + uint32_t(m_line[size_t(width + m_iX)]) * 0x100u + uint32_t(v)));
            }
            if (nextPixel(m_iColourMode, width, &m_iX, &m_iPlane, &m_iY) && m_iY >= m_size.height()) {
                m_uSinceMeasurement = 0;
                showProgress();
                return i;
            }
        }
        m_uSinceMeasurement = 0;
    }
    // Once per call rather than per pixel, which limits the copies handed to the window.
    showProgress();
    return iCount;
}

// Drops a half-read header and the running measurement. The picture, its position and m_iSkip
// stay, which is why feedChar() can call this after preparing a picture.
void CPicRx::reset()
{
    m_iMatched = 0;
    m_dT = 0.0;
    m_uSinceMeasurement = 0;
    m_iSum = m_iTotal = 0;
    m_iPrevAngle = 0;
    if (!m_stText.isEmpty())
        qDebug() << "Reset " + m_stText;
    m_stText.clear();
}

void CPicRx::setPixel(int iX, int iY, QRgb colour)
{
    if (m_picture.isNull() || !m_pWindow) {
        qDebug() << "CPicRx::setPixel without a picture or window" << &m_picture << m_pWindow;
        return;
    }
    m_picture.setPixel(iX, iY, colour);
    m_bDirty = true;
}

// The window gets a copy: the input thread never touches a widget.
void CPicRx::showProgress()
{
    // Nothing is queued when no pixel was drawn, as during the red and green planes of a colour
    // row.
    if (!m_bDirty || !m_pWindow)
        return;
    m_bDirty = false;
    const QImage copy = m_picture.copy();
    CZoomDlg *pWindow = m_pWindow;
    QMetaObject::invokeMethod(
        pWindow, [pWindow, copy]() { pWindow->updatePicture(copy); }, Qt::QueuedConnection);
}
