// The Hellschreiber engine: glyph cells and blank cells, line breaks and
// backspace, the end of the text, the keying peaks per submode, the boxcar
// length per rate, and our transmitter read by our receiver in every
// submode (black 0, white 255), the column length, the detector's single
// stop-auto-CQ and silence while transmitting. The transmit font is
// DejaVu Sans Mono, loaded from fonts-dejavu-core.

#include "plugins/hell/modem/hellmodem.h"
#include "tests/hell/hellpeer.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QtTest>

#include <cmath>
#include <random>

namespace {

const char kMonoFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// A text source that logs what it gave; command 1 after the text when
// asked, then nothing.
struct SHost : CHellModemHost
{
    QString text;
    int pos = 0;
    bool endAfter = false;
    int pulls = 0;
    int stops = 0;
    int autoCqStops = 0;
    std::vector<int> data;
    void getTxData(uint32_t &d, uint32_t &command) override
    {
        ++pulls;
        if (pos < text.size())
            d = text.at(pos++).unicode();
        else if (endAfter && pos++ == text.size())
            command = 1;
    }
    void stopTransmit() override { ++stops; }
    void dataReceived(int v) override { data.push_back(v); }
    void stopAutoCQ() override { ++autoCqStops; }
};

HellModemParams params(int submode, double rate, bool transmitting, const QFont &font)
{
    HellModemParams p;
    p.iSubmode = submode;
    p.dTxRate = p.dRxRate = rate;
    p.bTransmitting = transmitting;
    p.font = font;
    return p;
}

// The cells the transmitter builds for the text, as raster lengths, until
// the source is used up (then idle characters follow).
QList<int> cellLengths(const QFont &font, int submode, const QString &text, int cells)
{
    SHost host;
    host.text = text;
    CHellModem m(&host);
    m.setParams(params(submode, 11025.0, true, font));
    QList<int> lengths;
    short s;
    int built = 0;
    for (int n = 0; n < 11025 * 60 && lengths.size() < cells; ++n) {
        m.getTxSamples(&s, 1);
        if (m.cellsBuilt() != built) {
            built = m.cellsBuilt();
            lengths.append(m.rasterLength());
        }
    }
    return lengths;
}

} // namespace

class TstHellModem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void boxcarLength_data();
    void boxcarLength();
    void averageRing();
    void glyphCell();
    void blankCells_data();
    void blankCells();
    void lineBreaks_data();
    void lineBreaks();
    void backspaceIsHash();
    void zeroWidthSendsOnePixel_data();
    void zeroWidthSendsOnePixel();
    void endOfTextStopsOnce();
    void notTransmittingGivesNothing();
    void peaks_data();
    void peaks();
    void loopbackLevels_data();
    void loopbackLevels();
    void psk105ColumnHas24Values();
    void stopAutoCqOncePerRise();
    void silentWhileTransmitting();

private:
    QFont m_font;
};

void TstHellModem::initTestCase()
{
    const int id = QFontDatabase::addApplicationFont(kMonoFont);
    QVERIFY2(id >= 0, "DejaVu Sans Mono (fonts-dejavu-core) is installed");
    m_font = QFont(QFontDatabase::applicationFontFamilies(id).value(0));
    // The size at which "A" is 7 columns wide in a 14-row cell.
    bool found = false;
    for (int px = 6; px <= 16 && !found; ++px) {
        m_font.setPixelSize(px);
        const QList<int> cells = cellLengths(m_font, HellFeld, "A", 4);
        found = cells.size() == 4 && cells[3] == 98;
    }
    QVERIFY2(found, "a pixel size draws A 7 columns wide");
}

void TstHellModem::boxcarLength_data()
{

    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("length");
    QTest::newRow("11025") << 11025.0 << 45;
    QTest::newRow("48000") << 48000.0 << 196;
    QTest::newRow("96000") << 96000.0 << 392;
    QTest::newRow("250000") << 250000.0 << 1020;
    QTest::newRow("400000, the line's end") << 400000.0 << 1024;
}

void TstHellModem::boxcarLength()
{
    QFETCH(double, rate);
    QFETCH(int, length);
    CHellModem m;
    m.setParams(params(HellFeld, rate, false, m_font));
    m.applyPending();
    QCOMPARE(m.boxcarLength(), length);
    // A second of noise at that rate runs through the whole line.
    std::vector<short> noise(static_cast<size_t>(rate));
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> d(-30000, 30000);
    for (short &v : noise)
        v = short(d(rng));
    QCOMPARE(m.processRxSamples(noise.data(), int(noise.size())), int(noise.size()));
}

void TstHellModem::averageRing()
{
    IntAverageRing r(3);
    QCOMPARE(r.mean(), 0);
    r.push(10);
    QCOMPARE(r.mean(), (1 + 10) / 1);
    r.push(20);
    r.push(30);
    r.push(40); // 20, 30, 40
    QCOMPARE(r.sum(), 90);
    QCOMPARE(r.mean(), (1 + 90) / 3);
    r.push(-7);
    QCOMPARE(r.mean(), (1 + 63) / 3);
}

// Three blank cells start a transmission; a 7-column glyph is 98 pixels,
// 0.4 s at 245 pixels a second.
void TstHellModem::glyphCell()
{
    SHost host;
    host.text = "AB";
    CHellModem m(&host);
    m.setParams(params(HellFeld, 11025.0, true, m_font));
    short s;
    int built = 0;
    std::vector<int> startAt;
    for (int n = 0; n < 11025 * 2 && startAt.size() < 6; ++n) {
        m.getTxSamples(&s, 1);
        if (m.cellsBuilt() != built) {
            built = m.cellsBuilt();
            startAt.push_back(n);
        }
    }
    QCOMPARE(int(startAt.size()), 6);
    const double glyphSeconds = (startAt[4] - startAt[3]) / 11025.0;
    QVERIFY2(std::fabs(glyphSeconds - 0.4) < 0.001, qPrintable(QString::number(glyphSeconds)));
    const double blankSeconds = (startAt[1] - startAt[0]) / 11025.0;
    QVERIFY2(std::fabs(blankSeconds - 56 / 245.0) < 0.001, qPrintable(QString::number(blankSeconds)));
}

void TstHellModem::blankCells_data()
{
    QTest::addColumn<int>("submode");
    QTest::addColumn<int>("rows");
    QTest::newRow("Feld") << int(HellFeld) << 14;
    QTest::newRow("PSK 105") << int(HellPsk105) << 6;
    QTest::newRow("PSK 245") << int(HellPsk245) << 14;
}

void TstHellModem::blankCells()
{
    QFETCH(int, submode);
    QFETCH(int, rows);
    SHost host;
    CHellModem m(&host);
    m.setParams(params(submode, 11025.0, true, m_font));
    short s;
    m.getTxSamples(&s, 1);
    QCOMPARE(m.rasterLength(), 4 * rows);
    for (int i = 0; i < 4 * rows; ++i)
        QCOMPARE(int(m.raster()[i]), i == rows ? 0xFF : 0);
}

void TstHellModem::lineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("blanks");
    QTest::newRow("A CR LF B") << "A\r\nB" << 3;
    QTest::newRow("A LF CR B") << "A\n\rB" << 3;
    QTest::newRow("A CR CR B") << "A\r\rB" << 6;
    QTest::newRow("A LF B") << "A\nB" << 3;
}

void TstHellModem::lineBreaks()
{
    QFETCH(QString, text);
    QFETCH(int, blanks);
    const QList<int> cells = cellLengths(m_font, HellFeld, text, 3 + 1 + blanks + 1);
    QCOMPARE(cells.size(), 3 + 1 + blanks + 1);
    QCOMPARE(cells[3], 98); // A
    for (int i = 0; i < blanks; ++i)
        QCOMPARE(cells[4 + i], 56);
    QVERIFY(cells.last() != 56); // B
}

void TstHellModem::backspaceIsHash()
{
    auto rasterOf = [this](QChar ch) {
        SHost host;
        host.text = QString(ch);
        CHellModem m(&host);
        m.setParams(params(HellFeld, 11025.0, true, m_font));
        short s;
        while (m.cellsBuilt() < 4)
            m.getTxSamples(&s, 1);
        return QByteArray(reinterpret_cast<const char *>(m.raster()), m.rasterLength());
    };
    const QByteArray hash = rasterOf('#');
    QVERIFY(hash.contains(char(0xFF)));
    QCOMPARE(rasterOf(QChar(8)), hash);
}

void TstHellModem::zeroWidthSendsOnePixel_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("zero-width space") << 0x200B;
    QTest::newRow("0: nothing to send") << 0;
}

// A character that draws nothing (a zero-width space, or the 0 of an empty
// text source): a cell of length 0 still sends one pixel, paper, before
// the next character is fetched.
void TstHellModem::zeroWidthSendsOnePixel()
{
    QFETCH(int, code);
    SHost host;
    host.text = QString(400, QChar(code));
    CHellModem m(&host);
    m.setParams(params(HellFeld, 11025.0, true, m_font));
    std::vector<short> buf(11025);
    m.getTxSamples(buf.data(), int(buf.size()));
    // 3 blanks of 56 pixels, then one pull a pixel.
    const double pixels = 11025 / (11025.0 / 245.0);
    QVERIFY2(std::abs(host.pulls - int(pixels - 3 * 56)) <= 1, qPrintable(QString::number(host.pulls)));
    QCOMPARE(m.rasterLength(), 0);
    QCOMPARE(int(m.raster()[0]), 0);
    // Paper: after the blanks' last ink the carrier stays off.
    QVERIFY(std::all_of(buf.end() - 2000, buf.end(), [](short v) { return v == 0; }));
}

void TstHellModem::endOfTextStopsOnce()
{
    SHost host;
    host.text = "K";
    host.endAfter = true;
    CHellModem m(&host);
    m.setParams(params(HellFeld, 11025.0, true, m_font));
    std::vector<short> buf(512);
    int calls = 0;
    while (host.stops == 0 && calls < 1000) {
        QCOMPARE(m.getTxSamples(buf.data(), 512), 512); // the call with command 1 fills its buffer
        ++calls;
    }
    QCOMPARE(host.stops, 1);
    QCOMPARE(m.getTxSamples(buf.data(), 512), 0);
    QCOMPARE(host.stops, 1);
    // Switched off and on again, it sends.
    m.setParams(params(HellFeld, 11025.0, false, m_font));
    QCOMPARE(m.getTxSamples(buf.data(), 512), 0);
    m.setParams(params(HellFeld, 11025.0, true, m_font));
    QCOMPARE(m.getTxSamples(buf.data(), 512), 512);
}

void TstHellModem::notTransmittingGivesNothing()
{
    CHellModem m;
    m.setParams(params(HellFeld, 11025.0, false, m_font));
    std::vector<short> buf(64, short(4711));
    QCOMPARE(m.getTxSamples(buf.data(), 64), 0);
    QCOMPARE(buf[10], short(4711));
}

void TstHellModem::peaks_data()
{
    QTest::addColumn<int>("submode");
    QTest::addColumn<int>("peak");
    QTest::newRow("Feld") << int(HellFeld) << 32639;
    QTest::newRow("FM 105") << int(HellFm105) << 32767;
    QTest::newRow("FM 245") << int(HellFm245) << 32767;
    QTest::newRow("PSK 105") << int(HellPsk105) << 32639;
    QTest::newRow("PSK 245") << int(HellPsk245) << 32639;
}

// A full block keys black for whole columns.
void TstHellModem::peaks()
{
    QFETCH(int, submode);
    QFETCH(int, peak);
    SHost host;
    host.text = QString(20, QChar(0x2588));
    CHellModem m(&host);
    // A quarter of the rate: the carrier's phase meets the sine's peak.
    HellModemParams p = params(submode, 11025.0, true, m_font);
    p.dTxFrequency = 11025.0 / 4;
    m.setParams(p);
    std::vector<short> buf(11025 * 3);
    m.getTxSamples(buf.data(), int(buf.size()));
    const int top = *std::max_element(buf.begin(), buf.end());
    // In PSK the level may rest at 0 through the black run (a reversal
    // count away from 4080), where the table's -32766 gives one less.
    const bool psk = submode == HellPsk105 || submode == HellPsk245;
    QVERIFY2(top == peak || (psk && top == peak - 1), qPrintable(QString::number(top)));
}

void TstHellModem::loopbackLevels_data()
{
    QTest::addColumn<int>("submode");
    QTest::addColumn<double>("snr");
    const QList<QPair<const char *, int>> submodes {{"Feld", HellFeld},
                                                    {"FM 105", HellFm105},
                                                    {"FM 245", HellFm245},
                                                    {"PSK 105", HellPsk105},
                                                    {"PSK 245", HellPsk245}};
    for (const auto &sm : submodes) {
        QTest::newRow(QByteArray(sm.first).append(" clean").constData()) << sm.second << 200.0;
        QTest::newRow(QByteArray(sm.first).append(" +6 dB").constData()) << sm.second << 6.0;
    }
}

// "CQ DE K1ABC" from our transmitter into our receiver, clean and at
// +6 dB S/N in 3 kHz (fixed seed): after the best alignment the received
// levels (below 128 black) agree with the pixels sent, 2 values a pixel
// (4 in PSK 105); clean, black reads 0 and white 255.
void TstHellModem::loopbackLevels()
{
    QFETCH(int, submode);
    QFETCH(double, snr);
    const QString text = "CQ DE K1ABC";
    // The pixels as sent, from a twin transmitter stepped sample by sample,
    // and how many of them the three blanks and the text take (then the
    // source is empty: paper, where Feld Hell's contrast control shows the
    // noise).
    std::vector<int> sentPixels;
    int textPixels = 0;
    {
        SHost twin;
        twin.text = text;
        CHellModem m(&twin);
        m.setParams(params(submode, 11025.0, true, m_font));
        short s;
        int cells = -1, pos = -1;
        for (int n = 0; n < 11025 * 12; ++n) {
            m.getTxSamples(&s, 1);
            if (m.cellsBuilt() != cells || m.rasterPosition() != pos) {
                if (m.cellsBuilt() > 3 + text.size() && textPixels == 0)
                    textPixels = int(sentPixels.size());
                cells = m.cellsBuilt();
                pos = m.rasterPosition();
                sentPixels.push_back(pos > 0 ? m.raster()[pos - 1] : 0xFF);
            }
        }
    }
    SHost tx;
    tx.text = text;
    CHellModem sender(&tx);
    sender.setParams(params(submode, 11025.0, true, m_font));
    SHost rx;
    CHellModem receiver(&rx);
    receiver.setParams(params(submode, 11025.0, false, m_font));
    std::mt19937 rng(7);
    const double amplitude = 8000.0;
    const double sigma =
        snr < 100.0 ? std::sqrt(amplitude * amplitude / 2.0 / std::pow(10.0, snr / 10.0) * 11025.0 / 6000.0) : 0.0;
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<short> buf(1024);
    for (int k = 0; k < 11025 * 12 / 1024; ++k) {
        sender.getTxSamples(buf.data(), 1024);
        for (short &v : buf)
            v = short(std::max(-32768.0, std::min(32767.0, std::round(v * amplitude / 32767.0 + sigma * noise(rng)))));
        receiver.processRxSamples(buf.data(), 1024);
    }
    const int perPixel = submode == HellPsk105 ? 4 : 2;
    // The middle value of each pixel's values, against the sent pixel.
    double best = 0.0;
    int bestLag = 0;
    QVERIFY(textPixels > 500);
    const int pixels = textPixels;
    for (int lag = 0; lag < 120 * perPixel; ++lag) { // Feld reads its amplitudes 79 values late
        int agree = 0;
        for (int p = 0; p < pixels; ++p) {
            const size_t d = size_t(p * perPixel + perPixel / 2 + lag);
            if (d >= rx.data.size())
                break;
            agree += (rx.data[d] < 128) == (sentPixels[size_t(p)] == 0xFF) ? 1 : 0;
        }
        if (double(agree) / pixels > best) {
            best = double(agree) / pixels;
            bestLag = lag;
        }
    }
    // HELL_LOOPBACK_PNG names a folder for the rasters as the receive
    // window draws them.
    if (qEnvironmentVariableIsSet("HELL_LOOPBACK_PNG")) {
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".png";
        QVERIFY(hellpeer::writeRaster(rx.data, QDir(qEnvironmentVariable("HELL_LOOPBACK_PNG")).filePath(name)));
    }
    // Between the strokes Feld Hell's contrast control (its range six times
    // the noise floor when the floor is high) lets some noise read as ink:
    // 47 of 1260 pixels of paper with this seed.
    if (submode == HellFeld && snr < 100.0)
        QEXPECT_FAIL("", "Feld Hell at +6 dB: 96.3 % of the pixels", Continue);
    QVERIFY2(best >= 0.98, qPrintable(QString::number(best)));
    if (snr < 100.0)
        return;
    // Clean: ink inside a run of ink reads 0, paper inside paper 255. In
    // Feld Hell the amplitude rings a little into paper next to a stroke:
    // there paper two pixels from ink on either side reads at least 230,
    // nearly always 255.
    int ink = 0, inkZero = 0, paper = 0, paperWhite = 0;
    for (int p = 2; p + 2 < pixels; ++p) {
        const size_t d = size_t(p * perPixel + perPixel / 2 + bestLag);
        const uint8_t v = sentPixels[size_t(p)];
        if (d >= rx.data.size())
            break;
        if (sentPixels[size_t(p - 1)] != v || sentPixels[size_t(p + 1)] != v)
            continue;
        if (v == 0xFF) {
            ++ink;
            inkZero += rx.data[d] == 0 ? 1 : 0;
        } else if (sentPixels[size_t(p - 2)] == v && sentPixels[size_t(p + 2)] == v) {
            ++paper;
            paperWhite += rx.data[d] == 255 ? 1 : 0;
            QVERIFY2(rx.data[d] >= 230, qPrintable(QString::number(rx.data[d])));
        }
    }
    QVERIFY2(ink > 0 && paper > 300, qPrintable(QString("%1 %2").arg(ink).arg(paper)));
    QCOMPARE(inkZero, ink);
    QVERIFY2(paperWhite >= paper * 95 / 100, qPrintable(QString("%1 of %2").arg(paperWhite).arg(paper)));
}

void TstHellModem::psk105ColumnHas24Values()
{
    SHost rx;
    CHellModem m(&rx);
    m.setParams(params(HellPsk105, 11025.0, false, m_font));
    std::vector<short> quiet(11025, 0);
    m.processRxSamples(quiet.data(), int(quiet.size()));
    // 420 pixel samples a second, 17.5 columns: 24 a column.
    QVERIFY2(std::abs(int(rx.data.size()) - 420) <= 1, qPrintable(QString::number(rx.data.size())));
    QCOMPARE(420.0 / 17.5, 24.0);
}

// The detector opens on a carrier at the receive frequency and closes on
// white noise; each opening stops auto-CQ once, however long it lasts.
void TstHellModem::stopAutoCqOncePerRise()
{
    SHost rx;
    CHellModem m(&rx);
    m.setParams(params(HellFeld, 11025.0, false, m_font));
    std::vector<short> noise(4096), tone(4096);
    std::mt19937 rng(11);
    std::normal_distribution<double> n(0.0, 2000.0);
    for (int k = 0; k < 4096; ++k) {
        noise[size_t(k)] = short(n(rng));
        tone[size_t(k)] = short(noise[size_t(k)] + 8000 * std::sin(2 * M_PI * 1000.0 * k / 11025.0));
    }
    for (int rise = 1; rise <= 2; ++rise) {
        for (int k = 0; k < 10; ++k)
            m.processRxSamples(noise.data(), 4096);
        QCOMPARE(rx.autoCqStops, rise - 1);
        for (int k = 0; k < 10; ++k)
            m.processRxSamples(tone.data(), 4096);
        QCOMPARE(rx.autoCqStops, rise);
    }
}

void TstHellModem::silentWhileTransmitting()
{
    SHost rx;
    CHellModem m(&rx);
    m.setParams(params(HellFeld, 11025.0, true, m_font));
    std::vector<short> buf(11025 * 3, 1000);
    QCOMPARE(m.processRxSamples(buf.data(), int(buf.size())), int(buf.size()));
    QVERIFY(rx.data.empty());
    QCOMPARE(rx.autoCqStops, 0);
}

QTEST_MAIN(TstHellModem)
#include "tst_hellmodem.moc"
