/*
 * Checks the ring that keeps the latest audio samples, and the store that keeps such rings by
 * device key and channel. Most tests feed rising numbers, so a sample's value tells when it
 * arrived and the expected content follows from arithmetic alone. Rings are resized to a few
 * samples, seconds first and rate last, so that they wrap early. The same input is also cut into
 * different block sizes, since the result must not depend on how the samples arrive. Each test
 * builds its own ring or store; only the last one also touches the shared instance.
 */
#include "modehost/audiohistory.h"

#include <QtTest>

#include <numeric>
#include <vector>

namespace {

// Both ends are included, and values must stay within qint16, so 32767 is the highest usable
// number. With `from` one above `to` the result is empty, which the tests use for a tail of 0
// samples.
std::vector<qint16> numbered(int from, int to)
{
    std::vector<qint16> v(size_t(to - from + 1));
    std::iota(v.begin(), v.end(), qint16(from));
    return v;
}

std::vector<qint16> span(const qint16 *p, int n)
{
    return std::vector<qint16>(p, p + n);
}

// The last block is shorter when the chunk doesn't divide the input: 1037 samples in 250s arrive
// as four full blocks and one of 37. The chunk must be above 0, or the loop never advances.
void appendInChunks(AudioHistoryRing &ring, const std::vector<qint16> &samples, int chunk)
{
    for (size_t i = 0; i < samples.size(); i += size_t(chunk)) {
        const int n = int(std::min(samples.size() - i, size_t(chunk)));
        ring.append(samples.data() + i, n);
    }
}

const QString kKeyA = QStringLiteral("0123456789abcdef0123456789abcdef");
// No test adds this key to a store, so lookups with it must miss.
const QString kKeyB = QStringLiteral("fedcba9876543210fedcba9876543210");

} // namespace

class TestAudioHistory : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void wrappedTail();
    void chunkedAppendKeepsOrder_data();
    void chunkedAppendKeepsOrder();
    void spectrumWindow_data();
    void spectrumWindow();
    void windowBeforeTheNewest_data();
    void windowBeforeTheNewest();
    void spanLengths_data();
    void spanLengths();
    void emptyRing();
    void resetAndClear();
    void appendBytes();
    void storeAddDeviceKeepsFirst();
    void storeLookups();
};

void TestAudioHistory::defaults()
{
    AudioHistoryRing ring;
    QCOMPARE(ring.seconds(), 20);
    QCOMPARE(ring.channels(), 1);
    QCOMPARE(ring.rate(), 44100);
    QCOMPARE(ring.length(), 20 * 44100);
    QCOMPARE(ring.writePosition(), ring.buffer());
    const qint16 *w = ring.spectrumWindow();
    QVERIFY(std::all_of(w, w + AudioHistoryRing::kWindow, [](qint16 s) { return s == 0; }));
}

void TestAudioHistory::wrappedTail()
{
    AudioHistoryRing ring;
    ring.resize(1, 1, 10);
    const std::vector<qint16> in = numbered(1, 25);
    // With room for 10 samples, number k lands at index (k - 1) % 10. After 25 samples, 21 to 25
    // fill indexes 0 to 4 and 16 to 20 fill 5 to 9, so the write position is 5 and the newest ten
    // are contiguous only through the mirrored second half.
    ring.append(in.data(), int(in.size()));

    QCOMPARE(span(ring.tailOf(10), 10), numbered(16, 25));
    const QByteArray last = ring.lastSeconds(1, -1);
    // Ten samples of two bytes each.
    QCOMPARE(last.size(), 20);
    QCOMPARE(span(reinterpret_cast<const qint16 *>(last.constData()), 10), numbered(16, 25));
    QCOMPARE(ring.writePosition() - ring.buffer(), 5);

    int n = -1;
    QCOMPARE(span(ring.tail(1, -1, &n), 10), numbered(16, 25));
    QCOMPARE(n, 10);
    // The whole history in time order runs from the write position into the mirror.
    QCOMPARE(span(ring.writePosition(), ring.length()), numbered(16, 25));
}

void TestAudioHistory::chunkedAppendKeepsOrder_data()
{
    QTest::addColumn<int>("chunk");
    QTest::newRow("one by one") << 1;
    QTest::newRow("3") << 3;
    QTest::newRow("7") << 7;
    QTest::newRow("exactly the length") << 100;
    // Only the last 100 samples of such a block can stay, yet the write position must still move
    // as if all 250 had been written.
    QTest::newRow("longer than the ring") << 250;
}

void TestAudioHistory::chunkedAppendKeepsOrder()
{
    QFETCH(int, chunk);
    AudioHistoryRing ring;
    ring.resize(2, 1, 50); // 100 samples
    const std::vector<qint16> in = numbered(1, 1037);
    appendInChunks(ring, in, chunk);

    // With the write position at 37, a tail of 37 starts exactly at the buffer's beginning, while
    // 63, 99 and 100 reach back across the wrap.
    for (int n : {0, 1, 37, 63, 99, 100})
        QCOMPARE(span(ring.tailOf(n), n), numbered(1037 - n + 1, 1037));
    QCOMPARE(ring.writePosition() - ring.buffer(), 1037 % 100);
    QCOMPARE(span(ring.writePosition(), 100), numbered(938, 1037));
}

void TestAudioHistory::spectrumWindow_data()
{
    QTest::addColumn<int>("chunk");
    QTest::newRow("one by one") << 1;
    QTest::newRow("333, across the window's wrap") << 333;
    QTest::newRow("exactly the window") << AudioHistoryRing::kWindow;
    QTest::newRow("a block longer than the window") << 9000;
    QTest::newRow("all in one block") << 10000;
}

void TestAudioHistory::spectrumWindow()
{
    QFETCH(int, chunk);
    AudioHistoryRing ring;
    // The ring is much shorter than the window's 8192 samples, so the window can't be read out of
    // the ring and has to be kept apart from it.
    ring.resize(1, 1, 1000);
    const std::vector<qint16> in = numbered(1, 10000);
    appendInChunks(ring, in, chunk);
    // The newest 8192 of 10000 samples start at 10000 - 8192 + 1 = 1809.
    QCOMPARE(span(ring.spectrumWindow(), AudioHistoryRing::kWindow), numbered(1809, 10000));
    // The window goes on from where the long blocks left it.
    ring.append(in.data(), 5);
    // Five more samples push out the five oldest, so the window now starts at 1814 and ends with
    // the new 1 to 5.
    QCOMPARE(span(ring.spectrumWindow(), AudioHistoryRing::kWindow - 5), numbered(1814, 10000));
    QCOMPARE(span(ring.spectrumWindow() + AudioHistoryRing::kWindow - 5, 5), numbered(1, 5));

    // Before 8192 samples have arrived the window starts with zeros.
    AudioHistoryRing young;
    young.resize(1, 1, 1000);
    young.append(in.data(), 100);
    const std::vector<qint16> w = span(young.spectrumWindow(), AudioHistoryRing::kWindow);
    QVERIFY(std::all_of(w.begin(), w.end() - 100, [](qint16 s) { return s == 0; }));
    QCOMPARE(std::vector<qint16>(w.end() - 100, w.end()), numbered(1, 100));
}

void TestAudioHistory::windowBeforeTheNewest_data()
{
    // A ring of 12000 samples; samples 1 ... appended arrive in 333s, then
    // the ring is reset when `resetAt` have arrived (0: never) and the rest
    // follow. `first` is the window's first sample, 0 for none.
    QTest::addColumn<int>("appended");
    QTest::addColumn<int>("resetAt");
    QTest::addColumn<int>("back");
    QTest::addColumn<int>("first");
    // A window that ends `back` samples before the newest starts at appended - back - 8191, here
    // 10000 - 0 - 8191 = 1809.
    QTest::newRow("the newest") << 10000 << 0 << 0 << 1809;
    QTest::newRow("a line before") << 10000 << 0 << 1200 << 609;
    QTest::newRow("as far as was appended") << 10000 << 0 << 1808 << 1;
    QTest::newRow("further than was appended") << 10000 << 0 << 1809 << 0;
    QTest::newRow("across the ring's wrap") << 20000 << 0 << 3000 << 8809;
    // The ring still holds 8001 to 20000. A window fits while back + 8192 is at most 12000, so
    // 3808 is the last step that works and 3809 gives null.
    QTest::newRow("as far as the ring keeps") << 20000 << 0 << 3808 << 8001;
    QTest::newRow("further than the ring keeps") << 20000 << 0 << 3809 << 0;
    // After the reset only samples from 10001 on count for a window further back: 19990 - 1798 -
    // 8191 = 10001, and one step more would reach behind the reset.
    QTest::newRow("since a reset") << 19990 << 10000 << 1798 << 10001;
    QTest::newRow("from before a reset") << 19990 << 10000 << 1799 << 0;
    // With `back` at 0 the window may span the reset: only 100 samples followed it, yet the full
    // window is still given.
    QTest::newRow("the newest, from before a reset") << 10100 << 10000 << 0 << 1909;
}

void TestAudioHistory::windowBeforeTheNewest()
{
    QFETCH(int, appended);
    QFETCH(int, resetAt);
    QFETCH(int, back);
    QFETCH(int, first);
    AudioHistoryRing ring;
    ring.resize(1, 1, 12000);
    const std::vector<qint16> in = numbered(1, appended);
    const int split = resetAt > 0 ? resetAt : appended;
    appendInChunks(ring, std::vector<qint16>(in.begin(), in.begin() + split), 333);
    if (resetAt > 0) {
        ring.reset();
        appendInChunks(ring, std::vector<qint16>(in.begin() + split, in.end()), 333);
    }
    // The running total isn't set back by a reset; it counts the samples from before it too.
    QCOMPARE(ring.appended(), qint64(appended));
    const qint16 *w = ring.spectrumWindowBefore(back);
    if (first == 0) {
        QCOMPARE(w, nullptr);
        return;
    }
    QVERIFY(w);
    QCOMPARE(span(w, AudioHistoryRing::kWindow), numbered(first, first + AudioHistoryRing::kWindow - 1));
}

void TestAudioHistory::spanLengths_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("expected");
    // The ring holds 4 s at 100 Hz.
    QTest::newRow("own rate") << 2 << -1 << 200;
    QTest::newRow("given rate") << 1 << 30 << 30;
    QTest::newRow("more seconds than kept") << 9 << -1 << 400;
    QTest::newRow("given rate beyond length") << 4 << 1000 << 400;
    QTest::newRow("zero seconds") << 0 << -1 << 0;
    QTest::newRow("negative seconds") << -3 << -1 << 0;
    // Four seconds at this rate are 8000000000 samples, more than a 32-bit int holds, so the
    // product must be formed or limited in a wider way before it is cut to 400.
    QTest::newRow("huge rate does not overflow") << 4 << 2000000000 << 400;
}

void TestAudioHistory::spanLengths()
{
    QFETCH(int, seconds);
    QFETCH(int, rate);
    QFETCH(int, expected);
    AudioHistoryRing ring;
    ring.resize(4, 1, 100);
    const std::vector<qint16> in = numbered(1, 650);
    ring.append(in.data(), int(in.size()));

    int n = -1;
    const qint16 *p = ring.tail(seconds, rate, &n);
    QCOMPARE(n, expected);
    // For an expected 0 both sides are empty. For 400 the range is 251 to 650, which wraps because
    // the write position is at 650 % 400 = 250.
    QCOMPARE(span(p, n), numbered(650 - expected + 1, 650));
    const QByteArray copy = ring.lastSeconds(seconds, rate);
    QCOMPARE(copy.size(), 2 * expected);
}

void TestAudioHistory::emptyRing()
{
    AudioHistoryRing ring;
    // Negative seconds count as 0, which leaves a ring without any room.
    ring.resize(-5, 1, 8000);
    QCOMPARE(ring.seconds(), 0);
    QCOMPARE(ring.length(), 0);
    // Appending to an empty ring keeps nothing but must return.
    const std::vector<qint16> in = numbered(1, 9000);
    ring.append(in.data(), int(in.size()));
    // The spectrum window is fed even when the ring keeps nothing, so its last sample is the
    // newest one.
    QCOMPARE(ring.spectrumWindow()[AudioHistoryRing::kWindow - 1], qint16(9000));
    QVERIFY(ring.lastSeconds(3).isEmpty());
    int n = -1;
    ring.tail(3, -1, &n);
    QCOMPARE(n, 0);
}

void TestAudioHistory::resetAndClear()
{
    AudioHistoryRing ring;
    ring.resize(1, 1, 10);
    const std::vector<qint16> in = numbered(1, 13);
    // Thirteen samples in a ring of 10 leave 11, 12 and 13 at indexes 0 to 2, with 4 to 10 behind
    // them.
    ring.append(in.data(), int(in.size()));

    ring.reset();
    QCOMPARE(ring.writePosition(), ring.buffer());
    QCOMPARE(ring.counter(), 0);
    // reset keeps the samples: the newest-before-reset sit where the
    // positions now say "oldest".
    QCOMPARE(ring.buffer()[0], qint16(11));

    // Filled again so that clear has samples to wipe; the check covers both the ring and its
    // mirror, twice the length.
    ring.append(in.data(), 13);
    ring.clear();
    QCOMPARE(ring.writePosition(), ring.buffer());
    QVERIFY(std::all_of(ring.buffer(), ring.buffer() + 2 * ring.length(), [](qint16 s) { return s == 0; }));
}

void TestAudioHistory::appendBytes()
{
    AudioHistoryRing ring;
    ring.resize(1, 1, 10);
    const std::vector<qint16> in = numbered(-3, 3);
    // The range runs from -3 to 3 so that a wrong sign or byte order would show.
    QByteArray bytes(reinterpret_cast<const char *>(in.data()), int(in.size() * 2));
    bytes.append('\x7f'); // a trailing odd byte is not a sample
    ring.appendBytes(bytes);
    QCOMPARE(span(ring.tailOf(7), 7), in);
    QCOMPARE(ring.writePosition() - ring.buffer(), 7);
}

void TestAudioHistory::storeAddDeviceKeepsFirst()
{
    CDeviceData store;
    store.addDevice(kKeyA, 2, 12000);
    AudioHistoryRing *first = store.ring(kKeyA, 0);
    QVERIFY(first);
    // The store gives each device channel a mono ring of 40 seconds, twice the default of a ring
    // made alone.
    QCOMPARE(first->seconds(), 40);
    QCOMPARE(first->channels(), 1);
    QCOMPARE(first->rate(), 12000);
    QCOMPARE(first->length(), 40 * 12000);
    const std::vector<qint16> in = numbered(1, 50);
    store.append(kKeyA, 1, in.data(), 50);

    // Adding a known key again changes nothing: the ring stays at the same address with its old
    // rate, and channel 1 survives although this call names only one channel. Pointers and
    // recorded audio therefore outlive a repeated call.
    store.addDevice(kKeyA, 1, 48000);
    QCOMPARE(store.ring(kKeyA, 0), first);
    QCOMPARE(first->rate(), 12000);
    QVERIFY(store.hasChannel(kKeyA, 1));
    QCOMPARE(span(store.tailOf(kKeyA, 1, 50), 50), in);
}

void TestAudioHistory::storeLookups()
{
    CDeviceData store;
    store.addDevice(kKeyA, 1, 100);

    // The odd start value shows that a failed lookup writes 0 to the count and doesn't just leave
    // it alone.
    int n = 77;
    QCOMPARE(store.tail(kKeyB, 0, 5, -1, &n), nullptr);
    QCOMPARE(n, 0);
    n = 77;
    QCOMPARE(store.tail(kKeyA, 1, 5, -1, &n), nullptr);
    QCOMPARE(n, 0);
    QVERIFY(!store.hasChannel(kKeyA, 1));
    QVERIFY(!store.hasChannel(kKeyA, -1));
    QVERIFY(!store.hasChannel(kKeyB, 0));
    QCOMPARE(store.ring(kKeyB, 0), nullptr);
    QCOMPARE(store.spectrumWindow(kKeyB, 0), nullptr);
    QCOMPARE(store.tailOf(kKeyA, 3, 1), nullptr);
    const std::vector<qint16> in = numbered(1, 10);
    store.append(kKeyB, 0, in.data(), 10); // unknown key: nothing happens
    store.clear(kKeyB, 0);

    store.append(kKeyA, 0, in.data(), 10);
    // One second at a given rate of 4 asks for 4 samples, although the device itself runs at 100.
    QCOMPARE(span(store.tail(kKeyA, 0, 1, 4, &n), 4), numbered(7, 10));
    QCOMPARE(n, 4);
    QCOMPARE(store.spectrumWindow(kKeyA, 0)[AudioHistoryRing::kWindow - 1], qint16(10));
    store.clear(kKeyA, 0);
    QCOMPARE(store.tailOf(kKeyA, 0, 1)[0], qint16(0));

    QVERIFY(CDeviceData::instance());
    QCOMPARE(CDeviceData::instance(), CDeviceData::instance());
}

QTEST_GUILESS_MAIN(TestAudioHistory)
#include "tst_audiohistory.moc"
