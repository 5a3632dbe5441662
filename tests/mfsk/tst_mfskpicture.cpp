// MFSK pictures: the receiver's header rules, the transmitter's loading
// rules (names with options, files the user-data folder may not give),
// pixel timing, the picture window, and a grey and a colour picture sent
// from one mode object to another, with the text after it.

#include "platform/folders.h"
#include "platform/installregistry.h"
#include "plugins/mfsk/mfskpicture.h"
#include "plugins/mfsk/mfsktxrx.h"
#include "tests/common/messagerecorder.h"

#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The next command target: answers the picture query with a name.
class CPictureTarget : public CKovCmdTarget
{
public:
    // A null name means there is no picture to send and the query gets 0.
    QString name;
    QList<QPair<quint64, quint64>> reports;
    qint64 onCommand(quint64 code, quint64 a, quint64, quint64) override
    {
        // The answer is the address of the name passed as an integer, not a copy, so this object
        // must outlive any use of it. The query itself is not recorded.
        if (code == 153)
            return name.isNull() ? 0 : qint64(reinterpret_cast<quintptr>(&name));
        // Only the code and its first argument are kept; the tests look for pairs such as {33,
        // 0xE003}.
        reports.append({code, a});
        return 0;
    }
};

// A test picture: a diagonal ramp, in colour a different ramp per plane.
QImage testPicture(int w, int h, bool colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Scales to the full range 0 to 255: in a picture 32 wide, x = 1 gives 8 and x = 31
            // gives 255. std::max() avoids a division by zero for a single column or row.
            const int a = (x * 255) / std::max(1, w - 1);
            const int b = (y * 255) / std::max(1, h - 1);
            // In grey the value changes along x only. In colour, red rises along x, green along y,
            // and blue falls along x, so swapped planes show up as large errors.
            img.setPixel(x, y, colour ? qRgb(a, b, 255 - a) : qRgb(a, a, a));
        }
    }
    return img;
}

// The values of the picture in the order they are sent: grey rows, or per
// row the red, green and blue planes.
std::vector<int> scanValues(const QImage &img, bool colour)
{
    std::vector<int> v;
    for (int y = 0; y < img.height(); ++y) {
        for (int plane = 0; plane < (colour ? 3 : 1); ++plane) {
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                // A grey pixel has three equal channels, so red stands for it. A 32x16 picture
                // gives 512 values in grey and 1536 in colour.
                v.push_back(colour ? (plane == 0 ? qRed(p) : plane == 1 ? qGreen(p) : qBlue(p)) : qRed(p));
            }
        }
    }
    return v;
}

// The mean difference of the received values against the sent ones after
// the best shift of up to 8 values along the scan.
double bestShiftError(const std::vector<int> &sent, const std::vector<int> &got)
{
    double best = 1e9;
    // The receiver may start a few pixels early or late, and that alone would look like a bad
    // picture. In the grey 32-wide ramp a shift of one costs 255 along the row and 255 at the
    // wrap, 510 / 32 or about 16 per value, which is over the limit of 10 in roundTrip().
    for (int shift = -8; shift <= 8; ++shift) {
        double sum = 0.0;
        int n = 0;
        for (size_t i = 0; i < sent.size(); ++i) {
            // Signed, so that an index before the start is seen as negative instead of wrapping to
            // a huge number.
            const long j = long(i) + shift;
            if (j < 0 || j >= long(got.size()))
                continue;
            sum += std::abs(sent[i] - got[size_t(j)]);
            ++n;
        }
        // A shift counts only if more than nine tenths of the values overlap. For 512 values that
        // is over 460, and a shift of 8 still leaves 504. If too little was received, best stays
        // at 1e9 and the caller's check fails.
        if (n > int(sent.size()) * 9 / 10)
            best = std::min(best, sum / n);
    }
    return best;
}

} // namespace

// The tests share a folder tree and a message recorder. initTestCase() builds both before the
// first test, and cleanup() checks the recorder after each test or data row.
class TstMfskPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void receivedHeaders_data();
    void receivedHeaders();
    void windowGetsTheHeader();
    void loadNames_data();
    void loadNames();
    void refusedFiles_data();
    void refusedFiles();
    void retuneRestoresPixelTime();
    void pixelLength();
    void roundTrip_data();
    void roundTrip();
    void refusedPictureKeepsText();
    void zoomWindowShowsPicture();

private:
    // The user-data folder is a subfolder of m_user, which leaves room for a real file beside it
    // that "../x.png" can reach.
    QString userFile(const QString &name) const { return m_user.filePath(QStringLiteral("user/") + name); }
    QTemporaryDir m_user;
    // A second tree with no relation to the user-data folder, for the absolute path and the link
    // target.
    QTemporaryDir m_outside;
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TstMfskPicture::initTestCase()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    QVERIFY(m_user.isValid() && m_outside.isValid());
    QVERIFY(QDir().mkpath(m_user.filePath(QStringLiteral("user"))));
    // Points the program at the temporary folder. The cache is reset after this, since a folder
    // looked up earlier would otherwise stay in use; the comparison that follows proves that the
    // new one took effect.
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"),
                              m_user.filePath(QStringLiteral("user")));
    resetFolderCache();
    QCOMPARE(QDir::cleanPath(userDataDir()), QDir::cleanPath(m_user.filePath(QStringLiteral("user"))));
    QVERIFY(testPicture(40, 20, false).save(userFile(QStringLiteral("photo.png"))));
    QVERIFY(testPicture(40, 20, false).save(m_outside.filePath(QStringLiteral("x.png"))));
    QVERIFY(testPicture(40, 20, false).save(m_user.filePath(QStringLiteral("x.png")))); // beside the folder
    // The link lies inside the user-data folder but its target does not, so checking the name
    // alone would let it through.
    QVERIFY(QFile::link(m_outside.filePath(QStringLiteral("x.png")), userFile(QStringLiteral("link.png"))));
    QFile whole(userFile(QStringLiteral("photo.png")));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray png = whole.readAll();
    QFile cut(userFile(QStringLiteral("cut.png")));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // The first half of a good PNG: the file starts correctly, but its image data breaks off.
    cut.write(png.left(png.size() / 2));
    cut.close();
    // One pixel over the limit of 4096.
    QVERIFY(QImage(4097, 2, QImage::Format_RGB32).save(userFile(QStringLiteral("wide.png"))));
    // A directory with a picture's name: it exists, but can't be read as a file.
    QVERIFY(QDir().mkpath(userFile(QStringLiteral("folder.png"))));
}

void TstMfskPicture::cleanup()
{
    // QtTest calls this after each test and each data row, so a message is caught in the row that
    // caused it.
    m_pRecorder->check();
}

void TstMfskPicture::cleanupTestCase()
{
    m_pRecorder.reset();
}

void TstMfskPicture::receivedHeaders_data()
{
    QTest::addColumn<QByteArray>("chars");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("colour");
    QTest::addColumn<double>("pixelTime");
    // Without a third number a pixel lasts 1 ms. The colour column is 0 for grey, 1 for C and 2
    // for T.
    QTest::newRow("grey") << QByteArray("Pic:320x240;") << true << QSize(320, 240) << 0 << 0.001;
    QTest::newRow("colour") << QByteArray("Pic:320x240C;") << true << QSize(320, 240) << 1 << 0.001;
    QTest::newRow("red plane") << QByteArray("Pic:32x24T;") << true << QSize(32, 24) << 2 << 0.001;
    // The third number is the pixel time in microseconds: 500 gives 0.0005 s.
    QTest::newRow("0.5 ms") << QByteArray("Pic:100x50x500;") << true << QSize(100, 50) << 0 << 0.0005;
    QTest::newRow("text before") << QByteArray("de K1ABC Pic:8x4;") << true << QSize(8, 4) << 0 << 0.001;
    QTest::newRow("four parts") << QByteArray("Pic:10x10x10x10;") << false << QSize() << 0 << 0.0;
    // Other text before the header is fine, as the row above shows, but a doubled P is not: the
    // second P does not start a new match.
    QTest::newRow("PPic") << QByteArray("PPic:1x1;") << false << QSize() << 0 << 0.0;
    QTest::newRow("too wide") << QByteArray("Pic:99999x10;") << false << QSize() << 0 << 0.0;
    QTest::newRow("zero height") << QByteArray("Pic:10x0;") << false << QSize() << 0 << 0.0;
    QTest::newRow("not numbers") << QByteArray("Pic:axb;") << false << QSize() << 0 << 0.0;
    QTest::newRow("too long") << QByteArray("Pic:1234567890123x1;") << false << QSize() << 0 << 0.0;
}

void TstMfskPicture::receivedHeaders()
{
    QFETCH(QByteArray, chars);
    QFETCH(bool, valid);
    QFETCH(QSize, size);
    QFETCH(int, colour);
    QFETCH(double, pixelTime);
    CZoomDlg window;
    auto *pRx = new CPicRx(&window);
    pRx->setup(0, 1000, 11025.0, false);
    bool complete = false;
    for (int i = 0; i < chars.size(); ++i) {
        const bool done = pRx->feedChar(uchar(chars[i]));
        // feedChar() may report a finished header only at the closing semicolon. An earlier report
        // would start the picture while header characters are still arriving.
        QVERIFY2(!done || i == chars.size() - 1, "complete only on the last character");
        complete = done;
    }
    QCOMPARE(complete, valid);
    // A refused header leaves nothing to compare.
    if (!valid)
        return;
    // The picture has its full size as soon as the header is complete, before any pixel arrives.
    QCOMPARE(pRx->picture().size(), size);
    QCOMPARE(pRx->colourMode(), colour);
    QCOMPARE(pRx->pixelTime(), pixelTime);
}

void TstMfskPicture::windowGetsTheHeader()
{
    CZoomDlg window;
    auto *pRx = new CPicRx(&window);
    pRx->setup(0, 1000, 11025.0, false);
    for (const char c : QByteArray("Pic:320x240;"))
        if (c)
            pRx->feedChar(uchar(c));
    QCOMPARE(window.pictureSize(), QSize()); // a queued call, not yet run
    // Runs the queued call. Code that reads the window straight after the header must let the
    // event loop run first, or it still sees the empty size.
    QCoreApplication::processEvents();
    QCOMPARE(window.pictureSize(), QSize(320, 240));
    QCOMPARE(window.sizeText(), QString("320x240"));
    QCOMPARE(window.name(), QString("MfskPic"));
    QCOMPARE(window.picture().size(), QSize(320, 240));
}

void TstMfskPicture::loadNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("header");
    QTest::addColumn<double>("pixelTime");
    QTest::newRow("grey") << "photo.png"
                          << "Pic:40x20;" << 0.001;
    // Options follow a % sign: digits are the pixel time in microseconds, and C or T picks the
    // colour mode. They go into the header in the form that receivedHeaders() reads back.
    QTest::newRow("colour at 0.5 ms") << "photo.png%500C"
                                      << "Pic:40x20x500C;" << 0.0005;
    QTest::newRow("red plane") << "photo.png%T"
                               << "Pic:40x20T;" << 0.001;
    // With both letters given the header carries a single T, so the receiver never sees two modes.
    QTest::newRow("T wins over C") << "photo.png%CT"
                                   << "Pic:40x20T;" << 0.001;
    QTest::newRow("blanks around") << " photo.png "
                                   << "Pic:40x20;" << 0.001;
}

void TstMfskPicture::loadNames()
{
    QFETCH(QString, name);
    QFETCH(QString, header);
    QFETCH(double, pixelTime);
    MfskPicTx tx;
    tx.setup(0, 1000, 11025.0, false);
    QString why;
    QVERIFY2(tx.load(name, &why), qPrintable(why));
    QCOMPARE(tx.header(), header);
    QCOMPARE(tx.pixelTime(), pixelTime);
    QString sent;
    // The header is handed out one character at a time, and 0 marks its end.
    for (uchar c = tx.nextHeaderChar(); c; c = tx.nextHeaderChar())
        sent.append(QChar(c));
    QCOMPARE(sent, header);
    // Asking again after the end still gives 0 and does not start the header over.
    QCOMPARE(tx.nextHeaderChar(), uchar(0));
}

void TstMfskPicture::refusedFiles_data()
{
    QTest::addColumn<QString>("name");
    // This file really exists, placed there by initTestCase(), so the refusal is due to the path
    // and not to a missing file.
    QTest::newRow("up and out") << "../x.png";
    QTest::newRow("an outside path") << m_outside.filePath("x.png");
    QTest::newRow("a link pointing out") << "link.png";
    QTest::newRow("a truncated PNG") << "cut.png";
    QTest::newRow("wider than 4096") << "wide.png";
    QTest::newRow("a folder") << "folder.png";
    QTest::newRow("missing") << "nothing.png";
}

void TstMfskPicture::refusedFiles()
{
    QFETCH(QString, name);
    MfskPicTx tx;
    tx.setup(0, 1000, 11025.0, false);
    QString why;
    QVERIFY(!tx.load(name, &why));
    QVERIFY2(why.startsWith("MFSK picture"), qPrintable(why));
    // A refused load leaves no header behind, so not one character of it could go on the air.
    QCOMPARE(tx.nextHeaderChar(), uchar(0));
}

void TstMfskPicture::retuneRestoresPixelTime()
{
    MfskPicTx tx;
    tx.setup(0, 1000, 11025.0, false);
    QString why;
    QVERIFY(tx.load("photo.png%500", &why));
    QCOMPARE(tx.pixelTime(), 0.0005);
    tx.setup(0, 1000, 11025.0, false);
    // setup() puts the pixel time back to 1 ms, so a time given in the name lasts only until the
    // next setup(). Load after tuning, not before.
    QCOMPARE(tx.pixelTime(), 0.001);
}

// At 11025 Hz a 1-ms pixel lasts 11 or 12 samples: of 40 x 20 pixels the
// first 799 take 799 x 11.025 samples, to one sample; the picture ends with
// the first sample of the last one.
void TstMfskPicture::pixelLength()
{
    MfskPicTx tx;
    tx.setup(0, 1000, 11025.0, false);
    QString why;
    QVERIFY(tx.load("photo.png", &why));
    // Larger than the whole picture, so one call returns all of it.
    std::vector<short> buf(20000);
    uint16_t phase = 0;
    const int n = tx.generate(buf.data(), int(buf.size()), &phase);
    // 799 x 11.025 is 8808.98, and the first sample of the last pixel makes it about 8810.
    // Rounding each pixel to 11 samples would give 8789 for the first 799 and fail.
    QVERIFY2(std::abs(n - 1 - 8809) <= 1, qPrintable(QString::number(n)));
    // A height of 0 is how the transmitter shows that no picture is left, and a further call then
    // gives no samples.
    QCOMPARE(tx.size().height(), 0); // the picture is over
    QCOMPARE(tx.generate(buf.data(), 100, &phase), 0);
}

void TstMfskPicture::roundTrip_data()
{
    QTest::addColumn<bool>("colour");
    QTest::newRow("grey 32x16") << false;
    QTest::newRow("colour 32x16") << true;
}

// Our transmitter to our receiver through two mode objects: a kind-5 unit
// sends the picture the target names, then text, then a kind-3 unit ends.
void TstMfskPicture::roundTrip()
{
    QFETCH(bool, colour);
    const QImage sent = testPicture(32, 16, colour);
    const QString file = colour ? "colour.png" : "grey.png";
    QVERIFY(sent.save(userFile(file)));
    // Declared before the two mode objects, which get its address, so it is destroyed after them.
    QMainWindow host;
    CMfskTxRx tx(&host);
    CMfskTxRx rx(&host);
    CPictureTarget target;
    target.name = colour ? file + "%C" : file;
    // Command 0 hands over the address of the next target, which will be asked for the picture
    // name and told of the result.
    QCOMPARE(tx.onCommand(0, quint64(reinterpret_cast<quintptr>(&target)), 0, 0), 1);
    CPictureTarget rxTarget;
    QCOMPARE(rx.onCommand(0, quint64(reinterpret_cast<quintptr>(&rxTarget)), 0, 0), 1);
    // The source: the picture, then text, then the end.
    const QByteArray after = "DE K1ABC";
    int step = 0;
    // The slot answers by writing through the pointers, so it must run before the signal returns;
    // hence the direct connection.
    QObject::connect(
        &tx, &CKovMode::signalGetData, &tx,
        [&](uint32_t *d, uint32_t *) {
            // The unit's kind sits above bit 16 and its character in the low bits. Step 0 asks for
            // the picture, steps 1 to 8 send the text, and step 9 ends the transmission. After
            // that nothing is written.
            if (step == 0)
                *d = 5u << 16;
            else if (step <= after.size())
                *d = uchar(after[step - 1]);
            else if (step == after.size() + 1)
                *d = 3u << 16;
            ++step;
        },
        Qt::DirectConnection);
    QString text;
    QObject::connect(&rx, &CKovMode::signalCharReceived, &rx, [&text](QChar ch) { text.append(ch); });
    tx.setTxOn(true, false);
    std::vector<short> buf(1024);
    bool ended = false;
    // The limit keeps a transmission that never ends from hanging the test; the check after the
    // loop then reports it.
    for (int k = 0; k < 2000 && !ended; ++k) {
        const int n = tx.getTxSamples(buf.data(), 1024);
        if (n == 0)
            ended = true;
        // The last buffer may be partly filled. The rest is cleared so that the receiver does not
        // hear samples left from the buffer before.
        std::fill(buf.begin() + std::max(0, n), buf.end(), short(0));
        rx.processRxSamples(buf.data(), 1024);
    }
    QVERIFY2(ended, "the kind-3 unit ended the transmission: a call returned 0");
    std::vector<short> quiet(1024, 0);
    // The receiver decides its bits some time after they arrive, so silence is fed in to push out
    // what is still inside.
    for (int k = 0; k < 40; ++k)
        rx.processRxSamples(quiet.data(), 1024);
    // The window gets its picture through queued calls, which run here.
    QCoreApplication::processEvents();
    const QString header = colour ? "Pic:32x16C;" : "Pic:32x16;";
    QVERIFY2(text.contains(header), qPrintable(text));
    // Searches from the header onwards: the text must come after the picture, which shows that the
    // receiver went back to reading characters.
    QVERIFY2(text.mid(text.indexOf(header)).contains(after), qPrintable(text));
    // Both sides report 0xE003 when the picture has gone through; a refused one gives 0xE004
    // instead, as refusedPictureKeepsText() shows.
    QVERIFY(target.reports.contains({33, 0xE003}));
    QVERIFY(rxTarget.reports.contains({33, 0xE003}));
    const QImage got = rx.pictureReceiver()->picture();
    QCOMPARE(got.size(), sent.size());
    const double error = bestShiftError(scanValues(sent, colour), scanValues(got, colour));
    QVERIFY2(error <= 10.0, qPrintable(QString::number(error)));
    // The window got a copy of what arrived.
    QCOMPARE(rx.pictureWindow()->picture().size(), sent.size());
    // Images in different formats never compare equal, so the received one is converted to the
    // window's format first.
    QCOMPARE(rx.pictureWindow()->picture(), got.convertToFormat(rx.pictureWindow()->picture().format()));
}

void TstMfskPicture::refusedPictureKeepsText()
{
    QMainWindow host;
    CMfskTxRx tx(&host);
    CMfskTxRx rx(&host);
    CPictureTarget target;
    target.name = "../x.png";
    QCOMPARE(tx.onCommand(0, quint64(reinterpret_cast<quintptr>(&target)), 0, 0), 1);
    const QByteArray after = "CQ DE K1ABC";
    int step = 0;
    QObject::connect(
        &tx, &CKovMode::signalGetData, &tx,
        [&](uint32_t *d, uint32_t *c) {
            if (step == 0)
                *d = 5u << 16;
            else if (step <= after.size())
                *d = uchar(after[step - 1]);
            else if (step == after.size() + 1)
                *c = 1;
            ++step;
        },
        Qt::DirectConnection);
    QString text;
    QObject::connect(&rx, &CKovMode::signalCharReceived, &rx, [&text](QChar ch) { text.append(ch); });
    // Must come before the transmission starts, because the message is produced while sending and
    // cleanup() checks the recorder afterwards.
    m_pRecorder->allow("MFSK picture \"../x.png\" refused: outside the user-data folder");
    tx.setTxOn(true, false);
    std::vector<short> buf(1024);
    // Runs until command 1 has switched the transmitter off. No extra silence is fed in as in
    // roundTrip(), because the closing idle already follows the text.
    for (int k = 0; k < 2000 && tx.m_bTxOn; ++k) {
        const int n = tx.getTxSamples(buf.data(), 1024);
        std::fill(buf.begin() + std::max(0, n), buf.end(), short(0));
        rx.processRxSamples(buf.data(), 1024);
        QCoreApplication::processEvents();
    }
    QVERIFY(target.reports.contains({33, 0xE004}));
    QVERIFY(!target.reports.contains({33, 0xE003}));
    // The refusal is logged once, not again for each buffer.
    QCOMPARE(m_pRecorder->texts().filter("refused").size(), 1);
    QVERIFY2(text.contains(after), qPrintable(text));
}

void TstMfskPicture::zoomWindowShowsPicture()
{
    CZoomDlg window;
    QCOMPARE(window.objectName(), QString("CZoomDlg"));
    QCOMPARE(window.windowTitle(), QString("Form"));
    auto *pForm = window.findChild<QFormLayout *>("formLayout");
    QVERIFY(pForm);
    auto *pLabel = window.findChild<QLabel *>("labelImage");
    QVERIFY(pLabel);
    // The window is looked up by object names and by the label's place in the first row, so
    // renaming or moving the label breaks this test.
    QCOMPARE(pForm->itemAt(0, QFormLayout::LabelRole)->widget(), pLabel);
    QCOMPARE(pLabel->text(), QString());
    const QImage picture = testPicture(128, 64, true);
    window.startPicture(picture, "MfskPic", "128x64", QSize(128, 64));
    window.show();
    // The window must be on screen before its size is checked and its contents are grabbed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window takes the size given to startPicture(), one screen pixel for each picture pixel.
    QCOMPARE(window.size(), QSize(128, 64));
    // The colour ramp gives the three points below different colours, so a scaled or shifted
    // picture does not match. The points lie at least 7 pixels from the edges, clear of the frame.
    const QImage shown = window.grab().toImage();
    // Inside the frame drawn 4 pixels in, the picture at its own size.
    for (const QPoint &p : {QPoint(10, 10), QPoint(70, 30), QPoint(120, 56)})
        QCOMPARE(QColor(shown.pixel(p)), QColor(picture.pixel(p)));
    // Saves the grabbed window to the path in this variable, for looking at by eye. Nothing is
    // written when it is unset or empty.
    if (!qEnvironmentVariableIsEmpty("MFSK_ZOOM_SHOT"))
        shown.save(qEnvironmentVariable("MFSK_ZOOM_SHOT"));
}

// The mode objects and the picture window need widgets, so this test runs with a full
// QApplication.
QTEST_MAIN(TstMfskPicture)
#include "tst_mfskpicture.moc"
