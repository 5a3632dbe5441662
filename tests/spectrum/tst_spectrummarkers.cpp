// The spectrum's overlays: the spot range and tag placement arithmetic, the
// bookmark text line and files, the spot refresh over a test spot source
// (moving spots, QSO states), the tags' rows and toggling, and the pins of
// a receive window with their numbers, colours and log-bar report.

#include "contest/globalsettings.h"
#include "platform/folders.h"
#include "platform/userprompt.h"
#include "spectrum/bookmarks.h"
#include "spectrum/spectrummarkers.h"
#include "spectrum/spectrumwidget.h"
#include "tests/common/fakemainservices.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/messagerecorder.h"
#include "tests/spectrum/spectrumstand.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace spectrumtest;

namespace {

// Answers the name dialog with a typed name and records the file dialogs.
class NamingPrompt : public UserPrompt
{
public:
    // Registers itself as the current UserPrompt instance. The destructor sets the instance to
    // null and does not restore an earlier one, so two of these must not overlap, and the object
    // has to live as long as the code under test may ask the user something.
    NamingPrompt() { setInstance(this); }
    ~NamingPrompt() override { setInstance(nullptr); }
    void information(const QString &, const QString &) override {}
    // Of the three message kinds only warnings are recorded, by title and without their text.
    void warning(const QString &t, const QString &) override { m_lAsked << QStringLiteral("warning ") + t; }
    void critical(const QString &, const QString &) override {}
    bool question(const QString &, const QString &) override { return false; }
    QString getOpenFileName(const QString &, const QString &, const QString &) override { return QString(); }
    // Title, folder and filter are joined into one entry, so a single comparison checks all three.
    // The answer goes back unchanged, and a null answer stands for a cancelled dialog.
    QString getSaveFileName(const QString &t, const QString &d, const QString &f) override
    {
        m_lAsked << QStringLiteral("save %1|%2|%3").arg(t, d, f);
        return m_stAnswer;
    }
    QString getFileName(const QString &, const QString &, const QString &) override { return QString(); }
    // Plays the user without an event loop: the answer is typed into the first line edit found
    // below the dialog, then the dialog's accept slot is invoked by name.
    bool runDialog(QObject *pDialog) override
    {
        m_lAsked << QStringLiteral("dialog ") + pDialog->property("windowTitle").toString();
        // Only a null answer cancels. An empty but non-null answer goes on and accepts the dialog
        // with an empty name, which is a different path through the caller.
        if (m_stAnswer.isNull())
            return false;
        if (auto *pEdit = pDialog->findChild<QLineEdit *>())
            pEdit->setText(m_stAnswer);
        QMetaObject::invokeMethod(pDialog, "accept");
        return true;
    }
    QString m_stAnswer;
    QStringList m_lAsked;
};

// Builds a spot whose frequency is in kHz, while the markers made from it hold Hz: 14075.0 here
// becomes 14075000.0 in m_dFq. Band and mode are fixed because statesFromTheMainWindow() expects
// exactly these two in the state queries.
CKovDxData spot(int iId, const QString &stCall, double dKHz, int iSource = DxSourceTelnet)
{
    CKovDxData d;
    d.m_IDdata = iId;
    d.m_stCall = stCall;
    d.m_iFq = dKHz;
    d.m_stBand = QStringLiteral("20m");
    d.m_stMode = QStringLiteral("FT8");
    d.m_dxQSOSource = iSource;
    return d;
}

SpectrumMarkers::View view(double dBase, int iWidth, bool bMirrored)
{
    SpectrumMarkers::View v;
    v.dBaseFq = dBase;
    v.iWidth = iWidth;
    v.dSampleRate = 11025;
    v.dZoom = 1;
    v.bMirrored = bMirrored;
    return v;
}

// The stand at 4096 pixels and zoom 1 on the CAT bar at 14074 kHz, with a spot source
// that records its ranges and answers the spots the test sets.
struct SpotStand
{
    SpotStand()
    {
        b.s.pSpectrum->setFixedSize(4096, 300);
        // A fresh stand works at zoom 0.25, as the saved frequency in bookmarkSlots() shows, so
        // the factor 4 gives zoom 1. The action is deleted when the constructor ends and serves
        // for this one call only.
        std::unique_ptr<QAction> x4(zoomAction(4));
        b.s.pSpectrum->slotChangeZoom(x4.get());
        // The query captures this, so a stand must stay where it was constructed; the tests keep
        // it as a local variable.
        b.s.pSpectrum->setSpotQuery([this](double dLow, double dHigh) {
            m_lRanges << qMakePair(dLow, dHigh);
            return m_lSpots;
        });
        paintNow(b.s.pSpectrum);
        // This refresh runs while m_lSpots is still empty, so every test starts without spot
        // markers but with at least one recorded range.
        b.s.pSpectrum->updateDxSpots();
    }
    SpectrumWidget *spectrum() { return b.s.pSpectrum; }
    BoundStand b;
    // Low and high limit of each query in kHz, in the order of the calls; the last entry belongs
    // to the newest refresh.
    QList<QPair<double, double>> m_lRanges;
    // Copied out at each query, so a change takes effect only with the next updateDxSpots().
    QList<CKovDxData> m_lSpots;
};

} // namespace

// Works from the inside out: first the static arithmetic of SpectrumMarkers and the text form of a
// Bookmark without any widget, then whole windows that are painted and read back through their
// marker list and pixels. Qt Test runs the private slots in the order of declaration and feeds
// each test from the slot of the same name with _data at its end.
class TestSpectrumMarkers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_pRecorder = new kovatest::MessageRecorder; }
    // Qt Test calls this after each test function and each data row, so what the recorder finds is
    // charged to the row that caused it.
    void cleanup() { m_pRecorder->check(); }
    void cleanupTestCase() { delete m_pRecorder; }

    void spotRange_data();
    void spotRange();
    void anchorsAndPins();
    void nextLabel_data();
    void nextLabel();
    void sevenTagsShareTheTopRow();
    void bookmarkText_data();
    void bookmarkText();
    void expiry();
    void filesRoundTrip();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void refreshWithoutBaseKeepsBookmarks();
    void refreshAsksTheVisibleRange();
    void movedSpotIsDrawnOnceAtItsOldPlace();
    void statesFromTheMainWindow();
    void tagsStackAndToggle();
    void bookmarkSlots();
    void pinsOfTheActiveWindow();

private:
    // Set in initTestCase() and shared by all tests; cleanup() uses it without a null check.
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TestSpectrumMarkers::spotRange_data()
{
    QTest::addColumn<double>("base");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("no dial") << 0.0 << false << 0.0 << false << 0.0 << 0.0;
    QTest::newRow("no dial mirrored") << 0.0 << true << 0.0 << false << 0.0 << 0.0;
    // 5512.5 Hz of width above the dial: 14074.0 + 5.5125 = 14079.5125 kHz. The mirrored row below
    // subtracts the same width and keeps the dial as its upper end.
    QTest::newRow("upper sideband") << 14074000.0 << false << 0.0 << true << 14074.0 << 14079.5125;
    QTest::newRow("lower sideband") << 14074000.0 << true << 0.0 << true << 14068.4875 << 14074.0;
    // The scroll widens the range by its pixels.
    QTest::newRow("scrolled") << 14074000.0 << false << 4096.0 << true << 14074.0 << 14085.025;
    // Below the widget's width in Hz the mirrored range would reach zero.
    QTest::newRow("mirrored near zero") << 3000.0 << true << 0.0 << false << 0.0 << 0.0;
}

void TestSpectrumMarkers::spotRange()
{
    QFETCH(double, base);
    QFETCH(bool, mirrored);
    QFETCH(double, offset);
    QFETCH(bool, valid);
    SpectrumMarkers::View v = view(base, 4096, mirrored);
    v.dOffset = offset;
    const SpectrumMarkers::SpotRange range = SpectrumMarkers::spotRange(v);
    QCOMPARE(range.isValid(), valid);
    // The zeros in the rows without a valid range are fillers; the limits are compared for valid
    // ranges only.
    if (!valid)
        return;
    QFETCH(double, low);
    QFETCH(double, high);
    QVERIFY(qAbs(range.dLowKHz - low) < 1e-9);
    QVERIFY(qAbs(range.dHighKHz - high) < 1e-9);
}

void TestSpectrumMarkers::anchorsAndPins()
{
    // 1000 Hz above the dial is pixel 743.04, cut to 743. Mirrored, the distance counts from the
    // right edge: 4096 - 743.04 = 3352.96, cut to 3352, not rounded up.
    QCOMPARE(SpectrumMarkers::tagAnchor(view(14074000, 4096, false), 14075000, false), 743);
    QCOMPARE(SpectrumMarkers::tagAnchor(view(14074000, 4096, true), 14073000, false), 3352);
    // A moving marker keeps its sign on the unmirrored view only.
    QCOMPARE(SpectrumMarkers::tagAnchor(view(14074000, 4096, false), 14073000, true), -743);
    // Here the frequency lies above the dial of a mirrored view, and still the anchor is that of
    // 1000 Hz below it: the sign is lost, unlike the -743 of the unmirrored case.
    QCOMPARE(SpectrumMarkers::tagAnchor(view(14074000, 4096, true), 14075000, true), 3352);
    SpectrumMarkers::View scrolled = view(0, 1024, false);
    scrolled.dOffset = 100;
    // The scroll is subtracted in pixels after the conversion: 743.04 - 100 gives 643.
    QCOMPARE(SpectrumMarkers::tagAnchor(scrolled, 1000, false), 643);

    const SpectrumMarkers::Pins p = SpectrumMarkers::pins(view(0, 4096, false), 1000, 1200, 0, 0);
    QVERIFY(qAbs(p.dRx - 743.04) < 0.005);
    QVERIFY(qAbs(p.dTx - 891.65) < 0.005);
    // The third number is a bandwidth and the fourth a shift in Hz. The receive pin stands at 1000
    // + 100 = 1100 Hz, or 817.34 pixels from the right edge, and half of 250 Hz is 92.88 pixels.
    const SpectrumMarkers::Pins m = SpectrumMarkers::pins(view(0, 4096, true), 1000, 1200, 250, 100);
    QVERIFY(qAbs(m.dRx - (4096 - 817.34)) < 0.01);
    QVERIFY(qAbs(m.dHalf - 92.88) < 0.01);
    QVERIFY(qAbs(m.left() - (m.dRx - m.dHalf)) < 1e-9);
}

void TestSpectrumMarkers::nextLabel_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("next");
    QStringList all;
    for (char c = 'A'; c <= 'Z'; ++c)
        all << QString(QLatin1Char(c));
    QTest::newRow("none") << QStringList() << "A";
    // Only a label that is a single letter after trimming occupies that letter. " A " and "B" are
    // taken, "AB" and the call are not, so C is free.
    QTest::newRow("trimmed letters, calls ignored") << QStringList {" A ", "B", "AB", "DL1ABC"} << "C";
    QTest::newRow("a gap") << QStringList {"A", "C"} << "B";
    // With all letters in use the result is an empty label, not a second letter or an error;
    // bookmarkSlots() meets this with its 27th bookmark.
    QTest::newRow("all 26") << all << "";
}

void TestSpectrumMarkers::nextLabel()
{
    QFETCH(QStringList, labels);
    QFETCH(QString, next);
    QCOMPARE(SpectrumMarkers::nextBookmarkLabel(labels), next);
}

void TestSpectrumMarkers::sevenTagsShareTheTopRow()
{
    SpectrumMarkers::TagRows rows;
    QList<int> placed;
    QList<double> tops;
    for (int i = 0; i < 7; ++i) {
        // A fresh rectangle for each pass, because place() moves the one it is given; the rows
        // already taken are remembered in the TagRows object.
        QRectF rect(100, -20, 40, 20);
        placed << rows.place(rect, 16, false);
        tops << rect.top();
    }
    // There are six rows, 0 to 5. The seventh overlapping tag finds none free and is put on top of
    // the sixth in row 5, at the same height.
    QCOMPARE(placed, (QList<int> {0, 1, 2, 3, 4, 5, 5}));
    QCOMPARE(tops.at(1), -20.0 - 27);
    // Each row is 27 pixels higher than the one before, so row 5 starts at -20 - 135 = -155.
    QCOMPARE(tops.at(5), -20.0 - 5 * 27);
    QCOMPARE(tops.at(6), tops.at(5));
    // A cluster spot's rows are 3 pixels taller; a tag right of the row's
    // end goes into row 0 again.
    QRectF cluster(100, -20, 40, 20);
    // A second TagRows starts with empty rows, so the seven tags above do not influence these
    // placements.
    SpectrumMarkers::TagRows other;
    other.place(cluster, 16, true);
    QRectF second(100, -20, 40, 20);
    QCOMPARE(other.place(second, 16, true), 1);
    QCOMPARE(second.top(), -20.0 - 30);
    // The first tag covers 100 to 140 and this one starts at 150, so the two do not collide in row
    // 0.
    QRectF right(150, -20, 40, 20);
    QCOMPARE(other.place(right, 16, false), 0);
}

void TestSpectrumMarkers::bookmarkText_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("fq");
    QTest::addColumn<QString>("back");
    QTest::addColumn<bool>("w");
    QTest::newRow("full") << "A;1500.00;#ffffff;#007f00;#ffffff;N"
                          << "A" << 1500.0 << "#007f00" << false;
    QTest::newRow("flag") << "B;700.25;#000000;#112233;#ffffff;W"
                          << "B" << 700.25 << "#112233" << true;
    // Missing parts keep the marker's defaults: the green background and no W flag.
    QTest::newRow("two parts") << "C;880"
                               << "C" << 880.0 << "#007f00" << false;
    // Empty parts are dropped: one part only leaves the default marker.
    QTest::newRow("empty label") << ";1500.00"
                                 << "" << 0.0 << "#007f00" << false;
    // The label is kept although the number cannot be read; the frequency becomes 0.
    QTest::newRow("not a number") << "D;abc"
                                  << "D" << 0.0 << "#007f00" << false;
}

void TestSpectrumMarkers::bookmarkText()
{
    QFETCH(QString, line);
    Bookmark marker;
    marker.fromString(line);
    QTEST(marker.text(), "text");
    QTEST(marker.m_dFq, "fq");
    // Loaded markers stand still: target and frequency are equal, so they get no moving arrow and
    // no pending distance.
    QCOMPARE(marker.m_dTargetFq, marker.m_dFq);
    QCOMPARE(marker.moveDistance(), 0);
    QTEST(marker.m_colorBack.name(), "back");
    QTEST(marker.m_bW, "w");
    // -1 marks a bookmark that came from no spot source; onBookmark() gives the same value to a
    // marker set by hand.
    QCOMPARE(marker.m_iSource, -1);
    QVERIFY(!marker.m_dtCreated.isValid());

    // State 4 is also what onBookmark() gives to a marker set by hand.
    const Bookmark made(1500, QStringLiteral("A"), CKovDxData(), 4);
    QCOMPARE(made.toString(), QStringLiteral("A;1500.00;#ffffff;#007f00;#ffffff;N"));
    QCOMPARE(made.m_iState, 4);
    QCOMPARE(made.m_rectLabel, QRectF(0, 0, 10, 16));
}

void TestSpectrumMarkers::expiry()
{
    Bookmark marker(1000, QStringLiteral("A"), CKovDxData(), 4);
    QVERIFY(!marker.isExpired());
    // Creation times are set back instead of waiting. The limit lies between 590 and 601 seconds,
    // and the ten seconds above 590 leave room for a slow run.
    marker.m_dtCreated = QDateTime::currentDateTimeUtc().addSecs(-601);
    QVERIFY(marker.isExpired());
    marker.m_dtCreated = QDateTime::currentDateTimeUtc().addSecs(-590);
    QVERIFY(!marker.isExpired());
    // A marker without a creation time does not age.
    QVERIFY(!Bookmark().isExpired());
}

void TestSpectrumMarkers::filesRoundTrip()
{
    QTemporaryDir dir;
    const QString stPath = dir.filePath(QStringLiteral("marks.txt"));
    CBookmarks list;
    list.append(Bookmark(1500, QStringLiteral("B"), CKovDxData(), 4));
    // A spot marker is saved like any other, with its full radio frequency in Hz, next to
    // bookmarks that hold audio frequencies.
    list.append(Bookmark(14075200, QStringLiteral("DL1ABC"), spot(7, QStringLiteral("DL1ABC"), 14075.2), 1));
    list.append(Bookmark(600.5, QStringLiteral("A"), CKovDxData(), 4));
    list.last().m_bW = true;
    QVERIFY(list.save(stPath));
    QFile file(stPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("B;1500.00;#ffffff;#007f00;#ffffff;N\n"
                                        "DL1ABC;14075200.00;#ffffff;#007f00;#ffffff;N\n"
                                        "A;600.50;#ffffff;#007f00;#ffffff;W\n"));
    CBookmarks read;
    QVERIFY(read.load(stPath));
    QCOMPARE(read.size(), 3);
    // Compares the text form only, since state and spot data are not part of a saved line.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(read.at(i).toString(), list.at(i).toString());
    // A failed load reports false and leaves the list as it was: the three markers are still
    // there.
    QVERIFY(!read.load(dir.filePath(QStringLiteral("missing.txt"))));
    QCOMPARE(read.size(), 3);
}

void TestSpectrumMarkers::fullDiskKeepsTheOldFile_data()
{
    // A few lines wait in the file buffer and are cut when flushed; many go
    // to the disk at once and come back short.
    QTest::addColumn<int>("markers");
    // Each line takes 36 bytes, so three make 108, just over the limit of 100 set below. Two would
    // fit and the save would succeed.
    QTest::newRow("few markers") << 3;
    QTest::newRow("many markers") << 2000;
}

void TestSpectrumMarkers::fullDiskKeepsTheOldFile()
{
    QFETCH(int, markers);
    QTemporaryDir dir;
    const QString stPath = dir.filePath(QStringLiteral("marks.txt"));
    // These 35 bytes fit under the limit, so a changed file could only come from save() and not
    // from the limit itself.
    const QByteArray baOld("A;600.50;#ffffff;#007f00;#ffffff;W\n");
    QFile file(stPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(baOld);
    file.close();
    CBookmarks list;
    for (int i = 0; i < markers; ++i)
        list.append(Bookmark(1000 + i, QStringLiteral("B"), CKovDxData(), 4));
    // Starts as true, so the check after the block can pass only if save() itself returned false.
    // The block ends the limit before the file is read back.
    bool bSaved = true;
    {
        // Files may grow to 100 bytes only: the write fails half-way.
        const kovatest::FileSizeLimit limit(100);
        QVERIFY(limit.isSet());
        bSaved = list.save(stPath);
    }
    QVERIFY(!bSaved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), baOld);
    // Nothing but the old file may remain in the folder, so a helper file written during the save
    // has to be gone as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("marks.txt")});
}

void TestSpectrumMarkers::refreshWithoutBaseKeepsBookmarks()
{
    Stand s;
    int iQueries = 0;
    s.pSpectrum->setSpotQuery([&iQueries](double, double) {
        ++iQueries;
        // If the query did run, this spot would show up in the list, so the test would notice it
        // by the count and by the marker.
        return QList<CKovDxData> {spot(1, QStringLiteral("K1AA"), 1.0)};
    });
    QCOMPARE(s.pSpectrum->baseFq(), 0u);
    s.pSpectrum->toggleBookmark(800, QStringLiteral("A"));
    s.pSpectrum->updateDxSpots();
    paintNow(s.pSpectrum);
    QCOMPARE(iQueries, 0);
    QCOMPARE(s.pSpectrum->bookmarks().size(), 1);
    QCOMPARE(s.pSpectrum->bookmarks().at(0).text(), QStringLiteral("A"));
}

void TestSpectrumMarkers::refreshAsksTheVisibleRange()
{
    // Declared before the stand so that it exists when the stand's constructor refreshes and is
    // destroyed only after the stand.
    FakeMainServices services;
    SpotStand st;
    QCOMPARE(st.spectrum()->baseFq(), 14074000u);
    QVERIFY(!st.m_lRanges.isEmpty());
    QCOMPARE(st.m_lRanges.last().first, 14074.0);
    QVERIFY(qAbs(st.m_lRanges.last().second - 14079.5125) < 1e-9);
    // Paints at a constant base ask nothing.
    const int iAsked = st.m_lRanges.size();
    for (int i = 0; i < 50; ++i)
        paintNow(st.spectrum());
    QCOMPARE(st.m_lRanges.size(), iAsked);
    // Once a dial frequency is known a refresh replaces the bookmarks.
    st.spectrum()->toggleBookmark(900, QStringLiteral("A"));
    st.m_lSpots = {spot(3, QStringLiteral("EA8AA"), 14076.0)};
    st.spectrum()->updateDxSpots();
    QCOMPARE(st.spectrum()->bookmarks().size(), 1);
    QCOMPARE(st.spectrum()->bookmarks().at(0).text(), QStringLiteral("EA8AA"));
    QCOMPARE(st.spectrum()->bookmarks().at(0).m_dFq, 14076000.0);

    // Lower sideband asks below the dial.
    emit st.b.bar.signalSWModeChanged(1, QStringLiteral("LSB"));
    st.spectrum()->updateDxSpots();
    QVERIFY(qAbs(st.m_lRanges.last().first - 14068.4875) < 1e-9);
    QCOMPARE(st.m_lRanges.last().second, 14074.0);
}

void TestSpectrumMarkers::movedSpotIsDrawnOnceAtItsOldPlace()
{
    FakeMainServices services;
    SpotStand st;
    st.m_lSpots = {spot(5, QStringLiteral("DL1ABC"), 14075.0)};
    st.spectrum()->updateDxSpots();
    QCOMPARE(st.spectrum()->bookmarks().at(0).m_dFq, 14075000.0);
    QCOMPARE(st.spectrum()->bookmarks().at(0).moveDistance(), 0);
    QImage shot = st.spectrum()->grab().toImage();
    // Painting writes the label rectangles, so this one is copied after the grab; before that it
    // would not tell where the tag was drawn.
    const QRectF still = st.spectrum()->bookmarks().at(0).m_rectLabel;
    const QColor stateColour = CGlobalSettings::defaultQsoStateColor(0);
    QCOMPARE(shot.pixelColor(int(still.left()) + 2, int(still.top()) + 3), stateColour);
    // Right of a still tag at half height there is nothing.
    QCOMPARE(shot.pixelColor(int(still.right()) + 3, int(still.center().y())), QColor(Qt::black));

    // Same id and call at a frequency 200 Hz higher. The first refresh keeps the old frequency and
    // notes the new one as target, which makes the marker a moving one for a single refresh.
    st.m_lSpots = {spot(5, QStringLiteral("DL1ABC"), 14075.2)};
    st.spectrum()->updateDxSpots();
    // Refers into the widget's list, which the next refresh rebuilds; after that the marker is
    // fetched again through bookmarks().
    const Bookmark &moving = st.spectrum()->bookmarks().at(0);
    QCOMPARE(moving.m_dFq, 14075000.0);
    QCOMPARE(moving.m_dTargetFq, 14075200.0);
    QCOMPARE(moving.moveDistance(), 200);
    shot = st.spectrum()->grab().toImage();
    const QRectF drawn = st.spectrum()->bookmarks().at(0).m_rectLabel;
    QCOMPARE(drawn.left(), still.left());
    // Translucent white over the black waterfall, pointing right.
    const QColor fill = shot.pixelColor(int(drawn.left()) + 2, int(drawn.top()) + 3);
    // White at about half opacity over black gives a grey near 128; one step of rounding is
    // allowed, but the three channels must agree.
    QVERIFY2(qAbs(fill.red() - 128) <= 1 && fill.red() == fill.green() && fill.green() == fill.blue(),
             qPrintable(fill.name()));
    QCOMPARE(shot.pixelColor(int(drawn.right()) + 3, int(drawn.center().y())), fill);

    // A second refresh with the same spot completes the move: the target becomes the frequency and
    // the distance returns to 0.
    st.spectrum()->updateDxSpots();
    QCOMPARE(st.spectrum()->bookmarks().at(0).m_dFq, 14075200.0);
    QCOMPARE(st.spectrum()->bookmarks().at(0).moveDistance(), 0);
}

void TestSpectrumMarkers::statesFromTheMainWindow()
{
    FakeMainServices services;
    services.m_stMyCall = QStringLiteral("DK0ZZ");
    services.m_states.insert(QStringLiteral("JA1XX"), 101);
    SpotStand st;
    st.m_lSpots = {spot(11, QStringLiteral("JA1XX"), 14075.0), spot(12, QStringLiteral("W1AW"), 14076.0)};
    // Cleared after the stand is built, so that only the queries of the next refresh are counted.
    services.m_lQueries.clear();
    st.spectrum()->updateDxSpots();
    const CBookmarks &marks = st.spectrum()->bookmarks();
    QCOMPARE(marks.size(), 2);
    QCOMPARE(marks.at(0).m_iState, 101);
    QCOMPARE(marks.at(0).m_dxData.m_dxQSOState, 101);
    // An unanswered state counts as worked before.
    QCOMPARE(marks.at(1).m_iState, 0);
    QCOMPARE(marks.at(1).m_dxData.m_dxQSOState, 0);
    QCOMPARE(services.m_lQueries.size(), 2);
    QCOMPARE(services.m_lQueries.at(0).uiRecId, 11u);
    QCOMPARE(services.m_lQueries.at(0).stMyCall, QStringLiteral("DK0ZZ"));
    QCOMPARE(services.m_lQueries.at(0).stBand, QStringLiteral("20m"));
    QCOMPARE(services.m_lQueries.at(0).stMode, QStringLiteral("FT8"));
    // No spots: nothing is asked.
    st.m_lSpots.clear();
    services.m_lQueries.clear();
    st.spectrum()->updateDxSpots();
    QCOMPARE(services.m_lQueries.size(), 0);
    QVERIFY(st.spectrum()->bookmarks().isEmpty());
}

void TestSpectrumMarkers::tagsStackAndToggle()
{
    Stand s;
    for (int i = 0; i < 7; ++i)
        s.pSpectrum->bookmarks().append(Bookmark(1000, QStringLiteral("M%1").arg(i), CKovDxData(), 4));
    // The rows are assigned while painting; before it all seven rectangles are still the ones they
    // were constructed with.
    paintNow(s.pSpectrum);
    QList<double> tops;
    for (const Bookmark &marker : s.pSpectrum->bookmarks())
        tops << marker.m_rectLabel.top();
    for (int i = 1; i < 6; ++i)
        QVERIFY2(tops.at(i) < tops.at(i - 1), qPrintable(QString::number(i)));
    // The same rule as in sevenTagsShareTheTopRow(): the seventh tag at one frequency shares the
    // sixth row.
    QCOMPARE(tops.at(6), tops.at(5));
    // The tag sits on the bottom edge: its tip 5 pixels above it.
    QCOMPARE(s.pSpectrum->bookmarks().at(0).m_rectLabel.bottom(), double(s.pSpectrum->height() - 12));

    // Toggling on a tag removes that marker.
    const QRectF third = s.pSpectrum->bookmarks().at(2).m_rectLabel;
    s.pSpectrum->setMenuPos(third.center().toPoint());
    s.pSpectrum->onBookmark();
    QCOMPARE(s.pSpectrum->bookmarks().size(), 6);
    for (const Bookmark &marker : s.pSpectrum->bookmarks())
        QVERIFY(marker.text() != QStringLiteral("M2"));
    // Elsewhere it adds a bookmark at the audio frequency of the position.
    s.pSpectrum->setMenuPos(QPoint(500, 100));
    s.pSpectrum->onBookmark();
    QCOMPARE(s.pSpectrum->bookmarks().size(), 7);
    QCOMPARE(s.pSpectrum->bookmarks().last().text(), QStringLiteral("A"));
    // 500 pixels are 672.91 Hz at zoom 1, and dividing by the zoom stretches this: at 0.25 it is
    // 2691.65 Hz. With no dial frequency the marker holds plain audio.
    QCOMPARE(s.pSpectrum->bookmarks().last().m_dFq, 500 * 11025.0 / 8192 / s.pSpectrum->zoom());
    QCOMPARE(s.pSpectrum->bookmarks().last().m_iState, 4);
    QCOMPARE(s.pSpectrum->bookmarks().last().m_iSource, -1);
}

void TestSpectrumMarkers::bookmarkSlots()
{
    QTemporaryDir dir;
    NamingPrompt prompt;
    Stand s;
    s.pSpectrum->setMenuPos(QPoint(300, 100));
    // All 27 calls use one position and still add a marker each time, because nothing is painted
    // in between: the new labels keep their initial rectangle near the origin and the point (300,
    // 100) never hits one.
    for (int i = 0; i < 27; ++i)
        s.pSpectrum->onBookmark();
    QCOMPARE(s.pSpectrum->bookmarks().at(25).text(), QStringLiteral("Z"));
    QCOMPARE(s.pSpectrum->bookmarks().at(26).text(), QString());

    // Saving: the dialog's title, the data folder and the filter.
    const QString stPath = dir.filePath(QStringLiteral("saved.txt"));
    prompt.m_stAnswer = stPath;
    s.pSpectrum->onSaveBookmarks();
    QCOMPARE(prompt.m_lAsked.last(),
             QStringLiteral("save Load bookmarks|%1|Text files (*.txt);;All files (*.*)").arg(dataDir()));
    CBookmarks saved;
    QVERIFY(saved.load(stPath));
    QCOMPARE(saved.size(), 27);
    QFile file(stPath);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 27);
    // The unlabelled marker comes last, so its line starts with the separator. The frequency is
    // 300 * 1.3458 / 0.25 = 1614.99 Hz.
    QCOMPARE(lines.last(), QStringLiteral(";%1;#ffffff;#007f00;#ffffff;N").arg(300 * 11025.0 / 8192 / 0.25, 0, 'f', 2));

    // Deleting empties the list; loading appends the file's markers.
    s.pSpectrum->onDeleteBookmarks();
    QVERIFY(s.pSpectrum->bookmarks().isEmpty());
    // Uses the same answer as the save, this time typed into the line edit by runDialog().
    s.pSpectrum->onLoadBookmarks();
    QCOMPARE(prompt.m_lAsked.last(), QStringLiteral("dialog Open file bookmarks"));
    QCOMPARE(s.pSpectrum->bookmarks().size(), 27);
    QCOMPARE(s.pSpectrum->bookmarks().at(0).text(), QStringLiteral("A"));

    // Empty names cancel without a word: nothing read, nothing written.
    prompt.m_stAnswer = QStringLiteral("");
    s.pSpectrum->onLoadBookmarks();
    QCOMPARE(s.pSpectrum->bookmarks().size(), 27);
    // With a null answer runDialog() returns false, so the load is cancelled at the dialog, and
    // the save gets a null file name.
    prompt.m_stAnswer = QString();
    s.pSpectrum->onLoadBookmarks();
    s.pSpectrum->onSaveBookmarks();
    QCOMPARE(s.pSpectrum->bookmarks().size(), 27);
    QVERIFY(!prompt.m_lAsked.join(QLatin1Char(',')).contains(QStringLiteral("warning")));

    // A file that cannot be written is reported, not taken for saved.
    prompt.m_stAnswer = dir.filePath(QStringLiteral("no/such/folder/x.txt"));
    s.pSpectrum->onSaveBookmarks();
    QCOMPARE(prompt.m_lAsked.last(), QStringLiteral("warning Save bookmarks"));
}

void TestSpectrumMarkers::pinsOfTheActiveWindow()
{
    FakeMainServices services;
    Stand s;
    std::unique_ptr<QAction> x4(zoomAction(4));
    s.pSpectrum->slotChangeZoom(x4.get());
    // A window not numbered yet, hosting a BPSK mode.
    s.pClient->m_iNumber = 0;
    s.mode.m_stName = QStringLiteral("BPSK31");
    s.mode.m_dRx = 1000;
    s.mode.m_dTx = 1200;
    auto *pOther = new FakeClient(&s.main);
    TestMode other;
    other.m_dRx = 500;
    other.m_dTx = 500;
    pOther->m_pMode = &other;
    pOther->hide();

    // The other window first, so the report below is the stand's own.
    pOther->m_bCurrent = true;
    paintNow(s.pSpectrum);
    pOther->m_bCurrent = false;
    s.pClient->m_bCurrent = true;
    QSignalSpy told(s.pSpectrum, &SpectrumWidget::signalSetAudioFqToLogBar);
    QImage shot = s.pSpectrum->grab().toImage();
    paintNow(s.pSpectrum);
    paintNow(s.pSpectrum);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.at(0).at(0).toUInt(), 1000u);

    // The numbers do not follow activity: the other window was active at the first paint and still
    // becomes number 2. It is hidden too, which keeps it from neither a number nor a pin.
    QCOMPARE(s.pClient->m_iNumber, short(1));
    QCOMPARE(s.pClient->m_stDockTitle, QStringLiteral("#1: PSK"));
    QCOMPARE(pOther->m_iNumber, short(2));
    QCOMPARE(pOther->m_stDockTitle, QStringLiteral("#2: RTTY"));
    QStringList texts;
    for (const auto &text : s.pSpectrum->pinTexts())
        texts << text.second;
    QCOMPARE(texts, (QStringList {"Tx(1)", "1", "2"}));

    // The receive apex at 743.04: yellow inside the active triangle, dark
    // yellow for the other window at 500 Hz (column 371.5).
    QCOMPARE(shot.pixelColor(743, 31), QColor(Qt::yellow));
    QCOMPARE(shot.pixelColor(371, 31), QColor(Qt::darkYellow));
    // Five pixels left of the apex and one row higher is already outside the narrow tip, so the
    // waterfall shows through.
    QCOMPARE(shot.pixelColor(738, 30), QColor(Qt::black));
    // Without a bandwidth the active window's transmit triangle is blue.
    QCOMPARE(shot.pixelColor(892, 37), QColor(Qt::blue));

    // The other window becomes active: told once, with its frequency.
    s.pClient->m_bCurrent = false;
    pOther->m_bCurrent = true;
    paintNow(s.pSpectrum);
    paintNow(s.pSpectrum);
    QCOMPARE(told.size(), 2);
    QCOMPARE(told.at(1).at(0).toUInt(), 500u);
    // The same two columns swap their colours, so yellow follows the active window and not the
    // window's number.
    shot = s.pSpectrum->grab().toImage();
    QCOMPARE(shot.pixelColor(743, 31), QColor(Qt::darkYellow));
    QCOMPARE(shot.pixelColor(371, 31), QColor(Qt::yellow));
}

QTEST_MAIN(TestSpectrumMarkers)
#include "tst_spectrummarkers.moc"
