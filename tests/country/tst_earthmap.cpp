// The world map window offscreen: the scene's dots, hover, click-to-tune,
// the marked call through the hub, re-centring, the arrows, the export, and
// the settings dialog with its ini group.

#include "app/hub/managerslotsignal.h"
#include "cluster/kovdxdatacontainer.h"
#include "config/settings.h"
#include "contest/globalsettings.h"
#include "country/dlgworldmapsettings.h"
#include "country/earthbutton.h"
#include "country/earthscene.h"
#include "country/earthview.h"
#include "country/resolver.h"
#include "country/sunterminator.h"
#include "platform/scriptedprompt.h"

#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/peertools.h"
#include "tests/country/countrytest.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {
// storeSpots() walks through these in turn, and some tests rely on the order: the first resolves
// to Japan, the second is the W1AW0 that highlightSurvivesNewList() picks.
const QStringList kCalls = {QStringLiteral("JA1XYZ"), QStringLiteral("W1AW"),  QStringLiteral("VK2ABC"),
                            QStringLiteral("ZS6AB"),  QStringLiteral("PY2XX"), QStringLiteral("UA9AA")};
} // namespace

// Country tables, main services and prompt are set up once for the class. The hub, spot store,
// global settings and settings file are made afresh for each test, because the tests change them.
class TstEarthMap : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void plainViewportOffscreen();
    void spotsLimit_data();
    void spotsLimit();
    void hoverHighlightsWithinFourPixels();
    void highlightSurvivesNewList();
    void clickTunes_data();
    void clickTunes();
    void dotsAreColouredSquares();
    void callThroughHubMarksMap();
    void contestCall();
    void callLabelShownAfterThePaint();
    void labelTickerRestsWithoutACall();
    void arrowsOnlyRedrawGreyLine();
    void newPersonalDataRecentres();
    void settingsButtonTakesDialogValues();
    void exportPicture();
    void dialogDefaults();
    void dialogCloseWritesNothing();
    void dialogOkWrites();
    void storedTwoCountsAsOn();

private:
    // Spots stored in the spot store, as the cluster hands them on.
    QList<CKovDxData> storeSpots(int iCount, int iState = 1);
    std::unique_ptr<EarthView> makeView(int iSpotsLimit = 50, int iTuneOnClick = 1);
    QImage render(EarthScene *pScene);
    void moveMouse(EarthView &view, const QPointF &scenePos);
    void hoverScene(EarthScene *pScene, const QPointF &scenePos);

    std::unique_ptr<kovatest::MessageRecorder> m_pWarnings;
    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<FakeMainServices> m_pServices;
    std::unique_ptr<ScriptedUserPrompt> m_pPrompt;
    // Created in init() and deleted in cleanup(); the spot store and the global settings are also
    // reachable through global access points, which is how other code gets at them.
    CKovDxDataContainer *m_pStore = nullptr;
    CGlobalSettings *m_pGlobal = nullptr;
};

void TstEarthMap::initTestCase()
{
    // The spot and QSO lists travel through signals as custom types, which Qt has to know before
    // it can store them in a QVariant, as QSignalSpy does.
    registerDxDataMetaTypes();
    qRegisterMetaType<QList<QsoData>>("QList<QsoData>");
    // The calls used here must resolve to real countries, so the shipped country file is loaded,
    // once for all tests because of its size.
    loadSequence({shippedCtyPath()});
    m_pServices = std::make_unique<FakeMainServices>();
    setHomePosition(m_pServices->m_dLatitude, m_pServices->m_dLongitude);
    // Emptied after the home position is set, so that no result found before it is used again.
    clearDxccCache();
    m_pPrompt = std::make_unique<ScriptedUserPrompt>();
}

void TstEarthMap::cleanupTestCase()
{
    m_pPrompt.reset();
    m_pServices.reset();
}

void TstEarthMap::init()
{
    // Made before the objects whose messages it is to record, and released last in cleanup().
    m_pWarnings = std::make_unique<kovatest::MessageRecorder>();
    // The global settings take the sound device list; no sound server runs.
    m_pWarnings->allowAlways(QStringLiteral("pa_context_connect"));
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    // The settings file lies in a new, empty folder for each test, so every test starts from the
    // defaults. dialogDefaults() and dialogCloseWritesNothing() depend on that.
    setSettingsFile(m_pDir->filePath(QStringLiteral("Kova4.ini")));
    delete m_pManagerSS;
    // The hub must exist before a view is made, since the tests reach the view by calling the
    // hub's slots.
    m_pManagerSS = new CManagerSlotSignal;
    m_pStore = new CKovDxDataContainer;
    CKovDxDataContainer::setInstance(m_pStore);
    m_pGlobal = new CGlobalSettings;
    globalSettings = m_pGlobal;
    m_pServices->m_lCommands.clear();
    // newPersonalDataRecentres() changes the position in the shared services, so it is put back
    // for every test.
    m_pServices->m_dLongitude = 13.4;
    m_pServices->m_dLatitude = 52.5;
}

void TstEarthMap::cleanup()
{
    delete m_pGlobal;
    m_pGlobal = nullptr;
    // The views are local to the test functions and already gone. The instance pointer is cleared
    // before the store is deleted, so that nothing can be handed a deleted store.
    CKovDxDataContainer::setInstance(nullptr);
    delete m_pStore;
    m_pStore = nullptr;
    delete m_pManagerSS;
    m_pManagerSS = nullptr;
    m_pWarnings.reset();
}

// The returned list holds the spots as read back from the store, so they carry the ids it
// assigned; the tests compare dots with spots by these ids.
QList<CKovDxData> TstEarthMap::storeSpots(int iCount, int iState)
{
    QList<CKovDxData> spots;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int n = 0; n < iCount; ++n) {
        CKovDxData d;
        d.setValid(true);
        d.m_dxQSOSource = DxSourceTelnet;
        // The number of the round is appended to keep the calls distinct: n = 0 gives JA1XYZ0, n =
        // 7 gives W1AW1.
        d.m_stCall = kCalls.at(n % kCalls.size()) + QString::number(n / kCalls.size());
        d.m_iFq = 14000 + n;
        d.m_stMode = QStringLiteral("CW");
        d.m_stBand = QStringLiteral("20m");
        d.m_timeUTC = now;
        d.m_dxQSOState = iState;
        CDxSpotterData s;
        s.m_stCallSpotter = QStringLiteral("DL0XX");
        d.addSpotter(s);
        const int iId = m_pStore->addDxData(&d);
        spots << m_pStore->getDxData(iId);
    }
    return spots;
}

// The settings are saved before the view is made, because the scene takes its values when it is
// created and does not notice a later save by itself. The size of 400 by 300 is behind the fixed
// numbers in the tests: centre (200, 150), map 300 by 300.
std::unique_ptr<EarthView> TstEarthMap::makeView(int iSpotsLimit, int iTuneOnClick)
{
    EarthMapSettings s;
    s.m_iSpotsLimit = iSpotsLimit;
    s.m_iTuneOnClick = iTuneOnClick;
    s.save();
    auto pView = std::make_unique<EarthView>();
    pView->resize(400, 300);
    pView->show();
    // Lets the events that are pending after show() be handled before the test goes on.
    QTest::qWait(0);
    return pView;
}

// Draws the scene at a scale of 1, so a scene position can be used directly as a pixel position in
// the image.
QImage TstEarthMap::render(EarthScene *pScene)
{
    QImage image(pScene->sceneRect().size().toSize(), QImage::Format_ARGB32);
    // A colour the map does not use shows places that were left unpainted, and isRed() does not
    // mistake it for the line because of its blue part.
    image.fill(Qt::magenta);
    QPainter p(&image);
    pScene->render(&p, QRectF(QPointF(0, 0), image.size()), pScene->sceneRect());
    return image;
}

// mapFromScene() rounds to whole pixels, so this suits a position on or near a dot; tests of the
// exact distance use hoverScene(). sendEvent() returns after delivery, so the highlight can be
// checked at once.
void TstEarthMap::moveMouse(EarthView &view, const QPointF &scenePos)
{
    const QPoint local = view.mapFromScene(scenePos);
    QMouseEvent move(QEvent::MouseMove, local, view.viewport()->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
}

// A mouse move at an exact scene position, as the view hands it on.
void TstEarthMap::hoverScene(EarthScene *pScene, const QPointF &scenePos)
{
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setScenePos(scenePos);
    move.setScreenPos(scenePos.toPoint());
    move.setButtons(Qt::NoButton);
    QApplication::sendEvent(pScene, &move);
}

namespace {
// x moved by d pixels in the direction that keeps it in its binade, so that
// the distance comes back exactly.
double exactlyOff(double x, double d)
{
    // Example: x = 254 and d = 4 would give 258, across the power of two at 256, so 250 is
    // returned instead. Across that border the last bits could be rounded away, and a distance of
    // exactly 4 might come back a little larger.
    return std::ilogb(x + d) == std::ilogb(x) ? x + d : x - d;
}

bool isRed(QRgb px)
{
    return qRed(px) > 200 && qGreen(px) < 60 && qBlue(px) < 60;
}
} // namespace

void TstEarthMap::plainViewportOffscreen()
{
    const auto pView = makeView();
    QVERIFY(!pView->hasGlViewport());
    QCOMPARE(pView->size(), QSize(400, 300));
    QCOMPARE(pView->scene()->sceneRect(), QRectF(0, 0, 400, 300));
    // The map picture is 2a square, a the half of the smaller side.
    QCOMPARE(pView->earthScene()->mapPicture().size(), QSize(300, 300));
    // The night picture is the world picture with the night cells of the
    // moment 75 % opaque.
    const QImage night = pView->earthScene()->nightPicture();
    QCOMPARE(night.size(), QSize(635, 317));
    // The mask is worked out again here for the present moment, a little later than the scene did
    // it, so the two can differ along the edge of the night. The tolerance is one percent of the
    // cells, 635 * 317 / 100 = 2012.
    const SunTerminator sun(635, 317, QDateTime::currentDateTimeUtc());
    const int iNightCells = int(sun.mask().count('\0'));
    int iNightPixels = 0, iOther = 0;
    for (int y = 0; y < night.height(); ++y) {
        for (int x = 0; x < night.width(); ++x) {
            const int iAlpha = qAlpha(night.pixel(x, y));
            // 75 % of 255 is 191 when cut to a whole number. Together with the check on iOther,
            // this means that the picture has only two alpha values, 191 for night and 255 for
            // day.
            iNightPixels += iAlpha == 191;
            iOther += iAlpha != 191 && iAlpha != 255;
        }
    }
    QCOMPARE(iOther, 0);
    QVERIFY2(std::abs(iNightPixels - iNightCells) < 635 * 317 / 100,
             qPrintable(QStringLiteral("%1 night pixels, %2 night cells").arg(iNightPixels).arg(iNightCells)));
    // Night lies where the mask says: the subsolar column is day at the
    // equator (picture row and mask row flip).
    const int iNoonCol = qBound(0, int((std::atan2(sun.sunY(), sun.sunX()) * 180 / M_PI + 180) / 360 * 635), 634);
    QCOMPARE(qAlpha(night.pixel(iNoonCol, 158)), 255);
    // Half a turn further on, 317 of 635 columns, it is midnight. The remainder wraps the column
    // around the edge of the picture; row 158 is the middle one of 317.
    QCOMPARE(qAlpha(night.pixel((iNoonCol + 317) % 635, 158)), 191);
    // The settings button sits two arrow widths and 4 px left of the corner.
    const QList<EarthButton *> buttons = pView->earthScene()->buttons();
    QCOMPARE(buttons.size(), 5);
    QCOMPARE(buttons.at(0)->graphicsProxyWidget()->pos(), QPointF(0, 0));
    QCOMPARE(buttons.at(3)->graphicsProxyWidget()->pos(),
             QPointF(400 - buttons.at(3)->width(), 300 - buttons.at(3)->height()));
    QCOMPARE(buttons.at(4)->graphicsProxyWidget()->pos(),
             QPointF(400 - (2 * buttons.at(3)->width() + 4), 300 - buttons.at(3)->height()));
}

// One dot more than the limit stays: 60 spots with limit 50 leave 51 dots, and limit 0 still
// leaves one.
void TstEarthMap::spotsLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("spots");
    QTest::addColumn<int>("dots");
    QTest::newRow("limit 50, 60 spots") << 50 << 60 << 51;
    QTest::newRow("limit 50, 20 spots") << 50 << 20 << 20;
    QTest::newRow("limit 0") << 0 << 60 << 1;
    QTest::newRow("negative limit counts as 0") << -5 << 3 << 1;
}

void TstEarthMap::spotsLimit()
{
    QFETCH(int, limit);
    QFETCH(int, spots);
    QFETCH(int, dots);
    const auto pView = makeView(limit);
    const QList<CKovDxData> list = storeSpots(spots);
    m_pManagerSS->slotSSNewListDxData(nullptr, list);
    const CWorldDotArray &arr = pView->earthScene()->dots();
    QCOMPARE(arr.size(), dots);
    // The oldest are the ones dropped; the newest is last.
    QCOMPARE(arr.at(arr.size() - 1).m_iIdData, list.last().m_IDdata);
    // With 60 spots and 51 dots, the first dot left is spot 60 - 51 = 9, the tenth stored. When
    // nothing was dropped, the index is 0.
    QCOMPARE(arr.at(0).m_iIdData, list.at(spots - dots).m_IDdata);
    QVERIFY(arr.at(0).m_stLabel.startsWith(list.at(spots - dots).m_stCall + QStringLiteral("<br>")));
}

void TstEarthMap::hoverHighlightsWithinFourPixels()
{
    const auto pView = makeView();
    m_pManagerSS->slotSSNewListDxData(nullptr, storeSpots(1));
    EarthScene *pScene = pView->earthScene();
    render(pScene); // a paint places the dots
    const CWorldDot dot = pScene->dots().at(0);
    // A call that resolves lies off the centre.
    QVERIFY(std::hypot(dot.m_dPixelX - 200, dot.m_dPixelY - 150) > 20);

    // Five pixels are too far and exactly four still count. The distance is tried along x and then
    // y, and leaving the dot must also hide its label again.
    hoverScene(pScene, QPointF(exactlyOff(dot.m_dPixelX, 5), dot.m_dPixelY));
    QCOMPARE(pScene->highlightedDot(), -1);
    hoverScene(pScene, QPointF(exactlyOff(dot.m_dPixelX, 4), dot.m_dPixelY));
    QCOMPARE(pScene->highlightedDot(), 0);
    QCOMPARE(pScene->spotLabel()->text(), dot.m_stLabel);
    QVERIFY(pScene->spotLabel()->text().contains(QStringLiteral("Japan")));
    hoverScene(pScene, QPointF(dot.m_dPixelX, exactlyOff(dot.m_dPixelY, 5)));
    QCOMPARE(pScene->highlightedDot(), -1);
    QVERIFY(pScene->spotLabel()->isHidden());
    // Through the view, on the dot's own pixel.
    moveMouse(*pView, QPointF(dot.m_dPixelX, dot.m_dPixelY));
    QCOMPARE(pScene->highlightedDot(), 0);
}

void TstEarthMap::highlightSurvivesNewList()
{
    // With limit 3 four dots stay, so the four spots stored next just fill the map and each
    // further one pushes out the oldest.
    const auto pView = makeView(3);
    EarthScene *pScene = pView->earthScene();
    const QList<CKovDxData> first = storeSpots(4);
    m_pManagerSS->slotSSNewListDxData(nullptr, first);
    render(pScene);
    // Highlight the second dot (W1AW0).
    const CWorldDot target = pScene->dots().at(1);
    moveMouse(*pView, QPointF(target.m_dPixelX, target.m_dPixelY));
    QCOMPARE(pScene->highlightedDot(), 1);

    // One more spot drops the oldest dot: the highlight follows its id.
    m_pManagerSS->slotSSNewListDxData(nullptr, storeSpots(1));
    // The mouse has not moved since; the same dot has only slid from index 1 to 0. An index kept
    // unchanged would now point at a different spot.
    QCOMPARE(pScene->highlightedDot(), 0);
    QCOMPARE(pScene->dots().at(0).m_iIdData, target.m_iIdData);

    // Once its dot is gone, nothing is highlighted.
    m_pManagerSS->slotSSNewListDxData(nullptr, storeSpots(1));
    QCOMPARE(pScene->highlightedDot(), -1);
}

void TstEarthMap::clickTunes_data()
{
    QTest::addColumn<int>("tuneOnClick");
    QTest::addColumn<bool>("tunes");
    QTest::newRow("off") << 0 << false;
    QTest::newRow("on (1)") << 1 << true;
    // The stored value is 0 for off, and both 1 and 2 count as on.
    QTest::newRow("on (2, as the dialog writes)") << 2 << true;
}

void TstEarthMap::clickTunes()
{
    QFETCH(int, tuneOnClick);
    QFETCH(bool, tunes);
    const auto pView = makeView(50, tuneOnClick);
    EarthScene *pScene = pView->earthScene();
    const QList<CKovDxData> spots = storeSpots(3);
    m_pManagerSS->slotSSNewListDxData(nullptr, spots);
    render(pScene);
    QSignalSpy spy(pView.get(), &EarthView::signalDxSelected);
    const CWorldDot dot = pScene->dots().at(2);
    // One pixel beside the middle in both directions is about 1.4 pixels away, well within the
    // four that highlight a dot.
    moveMouse(*pView, QPointF(dot.m_dPixelX + 1, dot.m_dPixelY + 1));
    QCOMPARE(pScene->highlightedDot(), 2);
    const QPoint at = pView->mapFromScene(QPointF(dot.m_dPixelX + 1, dot.m_dPixelY + 1));
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(spy.count(), tunes ? 1 : 0);
    if (tunes) {
        // The signal carries the whole spot, which has to match the stored one that the dot's id
        // refers to.
        const CKovDxData got = spy.at(0).at(0).value<CKovDxData>();
        QCOMPARE(got.m_IDdata, spots.at(2).m_IDdata);
        QCOMPARE(got.m_stCall, spots.at(2).m_stCall);
        QCOMPARE(got.m_iFq, spots.at(2).m_iFq);
    }
    // Every release gives the focus back to the log bar.
    QVERIFY(m_pServices->m_lCommands.contains(QStringLiteral("focusLogBar")));

    // A dot whose spot has left the store tunes to nothing.
    spy.clear();
    // The dot is still on the map and the mouse has not moved, but the spot can no longer be found
    // by its id, so the click must send no signal.
    m_pStore->removeOld(0);
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(spy.count(), 0);
}

void TstEarthMap::dotsAreColouredSquares()
{
    const auto pView = makeView();
    EarthScene *pScene = pView->earthScene();
    pScene->onTimer(); // the first tick takes the colours
    QVERIFY(pScene->hasBrush(101));
    QCOMPARE(pScene->brushColor(101), QColor(QStringLiteral("#C1C100")));
    // The spot's state is also the number of the brush that paints its dot, here the 101 checked
    // above.
    m_pManagerSS->slotSSNewListDxData(nullptr, storeSpots(1, 101));
    const QImage image = render(pScene);
    const CWorldDot dot = pScene->dots().at(0);
    // Inside the 5 px square: the state's colour; its edge the white outline.
    QCOMPARE(QColor(image.pixel(int(dot.m_dPixelX), int(dot.m_dPixelY))), QColor(QStringLiteral("#C1C100")));
    // 2.5 pixels up and left of the middle is the corner of the 5 pixel square, where the outline
    // runs.
    QCOMPARE(QColor(image.pixel(int(dot.m_dPixelX - 2.5), int(dot.m_dPixelY - 2.5))), QColor(Qt::white));
}

void TstEarthMap::callThroughHubMarksMap()
{
    const auto pView = makeView();
    EarthScene *pScene = pView->earthScene();
    m_pManagerSS->slotLogBarCallChanged(nullptr, QStringLiteral("DL1ABC"));
    // Only the direction is asked for; the other results are passed as null. The expected label is
    // built from this lookup, so no fixed number of degrees has to be kept here.
    double dDirection = 0;
    lookupDxcc(QStringLiteral("DL1ABC"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               &dDirection);
    QCOMPARE(pScene->callLabelText(),
             QStringLiteral("<b>DL1ABC</b><br> DL<br>EU-14-28<br>%1%2").arg(dDirection, 0, 'f', 0).arg(QChar(0x00B0)));
    // The red line runs from the centre towards the call.
    const EarthMarker marker = pScene->marker();
    QVERIFY(std::hypot(marker.m_dBearX, marker.m_dBearY) > 0.01);
    const QImage image = render(pScene);
    // The radius of the globe in the picture is a little less than half its width: 0.495 * 300 =
    // 148.5.
    const double R = 0.495 * pScene->mapPicture().width();
    // The middle of the line, clear of the marks at its ends. The marker's y counts upwards and
    // image rows count downwards, hence the minus sign.
    const QPointF mid(200 + marker.m_dBearX * R / 2, 150 - marker.m_dBearY * R / 2);
    QVERIFY2(isRed(image.pixel(mid.toPoint())), qPrintable(QColor(image.pixel(mid.toPoint())).name()));

    // An empty call removes the line and the label.
    m_pManagerSS->slotLogBarCallChanged(nullptr, QString());
    // An empty continent is how the marker shows that no call is set.
    QVERIFY(pScene->marker().m_stContinent.isEmpty());
    const QImage cleared = render(pScene);
    QVERIFY(!isRed(cleared.pixel(mid.toPoint())));
    QVERIFY(pScene->callLabel()->isHidden());
}

// The call label's ticker runs twenty times a second only while a call is
// marked: an idle map has nothing to show or hide.
void TstEarthMap::labelTickerRestsWithoutACall()
{
    const auto pView = makeView();
    EarthScene *pScene = pView->earthScene();
    // The ticker runs at first and stops by itself when it finds no call, so the test has to wait
    // for it.
    QTRY_VERIFY(!pScene->labelTickerRunning());
    QVERIFY(pScene->hasBrush(101)); // its first tick took the colours
    QVERIFY(pScene->callLabel()->isHidden());
    m_pManagerSS->slotLogBarCallChanged(nullptr, QStringLiteral("DL1ABC"));
    QVERIFY(pScene->labelTickerRunning());
    // Long enough for several ticks, which shows that a marked call keeps the ticker going rather
    // than just starting it.
    QTest::qWait(200);
    QVERIFY(pScene->labelTickerRunning());
    m_pManagerSS->slotLogBarCallChanged(nullptr, QString());
    QTRY_VERIFY(!pScene->labelTickerRunning());
    QVERIFY(pScene->callLabel()->isHidden());
    // The pointer on the map wakes it; with no call it rests again.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 100), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pView->viewport(), &move);
    QVERIFY(pScene->labelTickerRunning());
    QTRY_VERIFY(!pScene->labelTickerRunning());
}

// Tells whether a window is shown while a widget paints: the paint is
// handed on from inside the filter, so its whole length is known.
class ShowDuringPaint : public QObject
{
public:
    ShowDuringPaint(QWidget *pPainted, QWidget *pShown) : m_pPainted(pPainted), m_pShown(pShown)
    {
        pPainted->installEventFilter(this);
        pShown->installEventFilter(this);
    }
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        // The event sent on below passes through this filter again. The flag lets that second pass
        // go through to the widget; without it the filter would call itself without end.
        if (pWatched == m_pPainted && pEvent->type() == QEvent::Paint && !m_bInPaint) {
            m_bInPaint = true;
            QCoreApplication::sendEvent(pWatched, pEvent);
            m_bInPaint = false;
            // The widget has already painted, so the original event is held back; passing it on
            // would paint a second time.
            return true;
        }
        if (pWatched == m_pShown && pEvent->type() == QEvent::Show)
            (m_bInPaint ? iShownInPaint : iShownOutside)++;
        return false;
    }
    int iShownInPaint = 0;
    int iShownOutside = 0;

private:
    QWidget *m_pPainted;
    QWidget *m_pShown;
    bool m_bInPaint = false;
};

// The label of the marked call is a window of its own. Shown from inside
// the map's paint, its first show handed on the window events still due,
// and an exposure of the map's window among them painted that window again
// while the map's painter was still open on it, which Qt warns of. So it is
// placed and shown once the paint is over.
void TstEarthMap::callLabelShownAfterThePaint()
{
    const auto pView = makeView();
    EarthScene *pScene = pView->earthScene();
    QLabel *pLabel = pScene->callLabel();
    ShowDuringPaint watch(pView->viewport(), pLabel);
    QApplication::setActiveWindow(pView.get());
    QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    m_pManagerSS->slotLogBarCallChanged(nullptr, QStringLiteral("DL1ABC"));
    // repaint() paints at once rather than through the event queue, so a label shown from inside
    // the paint would be counted there.
    pView->viewport()->repaint();
    QTRY_VERIFY(pLabel->isVisible());
    QCOMPARE(watch.iShownInPaint, 0);
    QCOMPARE(watch.iShownOutside, 1);
    QCOMPARE(pLabel->text(), pScene->callLabelText());
    // Above the centre when the line runs down towards the call, else below.
    const QPointF centre = pScene->sceneRect().center();
    const double R = 0.495 * pScene->mapPicture().width();
    // Scene y grows downwards, so a negative m_dBearY puts the far end of the line below the
    // centre, and the label goes above, out of its way.
    const bool bAbove = centre.y() < centre.y() - pScene->marker().m_dBearY * R;
    // With the centre at (200, 150) this gives (180, 50) above or (180, 170) below. As the label
    // is a window of its own, its position is compared in screen coordinates.
    const QPointF anchor(std::trunc(centre.x() - 20), std::trunc(centre.y() + (bAbove ? -100 : 20)));
    QCOMPARE(pLabel->pos(), pView->viewport()->mapToGlobal(pView->mapFromScene(anchor)));

    // A new size moves it with the centre.
    pView->resize(500, 400);
    // The new size arrives through events, so the test waits until the scene's centre has followed
    // the viewport before it works out the new place.
    QTRY_COMPARE(pScene->sceneRect().center(), QRectF(pView->viewport()->rect()).center());
    const QPointF moved = pScene->sceneRect().center();
    const QPointF movedAnchor(std::trunc(moved.x() - 20), std::trunc(moved.y() + (bAbove ? -100 : 20)));
    QTRY_COMPARE(pLabel->pos(), pView->viewport()->mapToGlobal(pView->mapFromScene(movedAnchor)));

    m_pManagerSS->slotLogBarCallChanged(nullptr, QString());
    QTRY_VERIFY(pLabel->isHidden());
    QCOMPARE(watch.iShownInPaint, 0);
    // Fails if Qt warned of anything unexpected, such as a repaint while a painter was still open.
    QVERIFY(m_pWarnings->check());
}

void TstEarthMap::contestCall()
{
    const auto pView = makeView();
    EarthScene *pScene = pView->earthScene();
    m_pManagerSS->slotLogBarCallChanged(nullptr, QStringLiteral("DL1ABC"));
    const QString stBefore = pScene->callLabelText();
    // An empty list is no change: the call marked before stays.
    m_pManagerSS->slotContestCallChanged(nullptr, {});
    QCOMPARE(pScene->callLabelText(), stBefore);
    QsoData qso;
    qso.stCall = QStringLiteral("JA1XYZ");
    QsoData second;
    second.stCall = QStringLiteral("W1AW");
    // With several QSOs the first one decides which call is marked. The direction at the end of
    // the label is left out of the comparison.
    m_pManagerSS->slotContestCallChanged(nullptr, {qso, second});
    QVERIFY2(pScene->callLabelText().startsWith(QStringLiteral("<b>JA1XYZ</b><br> JA<br>AS-25-45<br>")),
             qPrintable(pScene->callLabelText()));
}

void TstEarthMap::arrowsOnlyRedrawGreyLine()
{
    const auto pView = makeView();
    EarthScene *pScene = pView->earthScene();
    const QImage before = pScene->mapPicture();
    const QList<EarthButton *> buttons = pScene->buttons();
    for (int i = 0; i < 4; ++i) {
        // Drawn elsewhere first: the arrow takes the own station again.
        pScene->updateImage(-33.9, 18.4);
        // Proves that the picture really changed, so that the match after the click shows a new
        // drawing for the own station and not one that was never touched.
        QVERIFY(pScene->mapPicture() != before);
        buttons.at(i)->click();
        QCOMPARE(pScene->centreLongitude(), 13.4);
        QCOMPARE(pScene->centreLatitude(), 52.5);
        const QImage after = pScene->mapPicture();
        QCOMPARE(after.size(), before.size());
        // Colours stay; only the night's opacity may have moved a little.
        int iAlphaChanged = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                // Masks out the alpha byte and compares only the colours. Time passes between the
                // two drawings, so the edge of the night may move; that is allowed for less than
                // one percent of the pixels, 900 of 90000.
                QCOMPARE(after.pixel(x, y) & 0xffffffu, before.pixel(x, y) & 0xffffffu);
                iAlphaChanged += (after.pixel(x, y) >> 24) != (before.pixel(x, y) >> 24);
            }
        }
        QVERIFY(iAlphaChanged < after.width() * after.height() / 100);
    }
}

void TstEarthMap::newPersonalDataRecentres()
{
    const auto pView = makeView();
    EarthScene *pScene = pView->earthScene();
    const QImage before = pScene->mapPicture();
    QSignalSpy spy(pView.get(), &EarthView::signalSetCoordinates);
    // The services get the new position as well as the view, so both sources agree whichever one
    // the scene reads.
    m_pServices->m_dLongitude = -70.6;
    m_pServices->m_dLatitude = -33.4;
    pView->setHomeCoordinates(-70.6, -33.4);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toDouble(), -70.6);
    QCOMPARE(spy.at(0).at(1).toDouble(), -33.4);
    QCOMPARE(pScene->centreLongitude(), -70.6);
    QCOMPARE(pScene->centreLatitude(), -33.4);
    QVERIFY(pScene->mapPicture() != before);
    // The centre stays yellow, the corners black.
    const QImage map = pScene->mapPicture();
    // Pixel (150, 150) is the middle of the 300 pixel picture, where the own station is always
    // marked. The corners lie outside the round globe.
    QCOMPARE(map.pixel(150, 150), qRgb(250, 250, 0));
    QCOMPARE(map.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(map.pixel(299, 299), qRgb(0, 0, 0));
}

void TstEarthMap::settingsButtonTakesDialogValues()
{
    const auto pView = makeView(50, 1);
    EarthScene *pScene = pView->earthScene();
    // Saved after the view was made, in place of what the dialog would write. The scene must
    // ignore these values until the dialog is accepted.
    EarthMapSettings s;
    s.m_dSpotSize = 9;
    s.m_iSpotsLimit = 7;
    s.m_iTuneOnClick = 0;
    s.save();
    // Rejected: the scene keeps its values.
    pScene->buttons().at(4)->click();
    QCOMPARE(m_pPrompt->m_lEntries.last().stTitle, QStringLiteral("dlgWorldMapSettings"));
    QCOMPARE(pScene->spotsLimit(), 50);
    // The prompt rejects a dialog when no answer is queued, as the click above showed; this entry
    // makes the next one count as accepted.
    m_pPrompt->m_qDialogs.enqueue(true);
    pScene->buttons().at(4)->click();
    QCOMPARE(pScene->spotSize(), 9.0);
    QCOMPARE(pScene->spotsLimit(), 7);
    QCOMPARE(pScene->tuneOnClick(), false);
}

void TstEarthMap::exportPicture()
{
    const auto pView = makeView();
    EarthScene *pScene = pView->earthScene();
    const QRectF rect = pScene->sceneRect();
    const QString path = m_pDir->filePath(QStringLiteral("map.png"));
    pView->exportEarthMap(path, QStringLiteral("PNG"), 300);
    // The export draws at its own size and has to put the scene and its map picture back
    // afterwards, since the view goes on showing them.
    QCOMPARE(pScene->sceneRect(), rect);
    QCOMPARE(pScene->mapPicture().size(), QSize(300, 300));
    QVERIFY(QFile::exists(path));
    // An independent program confirms format and size where it is installed; otherwise the checks
    // with QImage have to do.
    if (peer::available(QStringLiteral("identify"))) {
        const QString out =
            peer::run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %wx%h"), path});
        QCOMPARE(out.trimmed(), QStringLiteral("PNG 300x300"));
    }
    QCOMPARE(QImage(path).pixel(150, 150), qRgb(250, 250, 0));

    // An odd side gives the even picture below side + 1.
    const QString odd = m_pDir->filePath(QStringLiteral("odd.png"));
    pView->exportEarthMap(odd, QStringLiteral("PNG"), 301);
    // The picture is twice a whole half side. Half of 301 is rounded up to 151, which makes 302.
    QCOMPARE(QImage(odd).size(), QSize(302, 302));

    // Above 4096 nothing is saved, and the scene is as it was.
    const QString big = m_pDir->filePath(QStringLiteral("big.png"));
    pView->exportEarthMap(big, QStringLiteral("PNG"), 5000);
    QVERIFY(!QFile::exists(big));
    QCOMPARE(pScene->sceneRect(), rect);

    // Side 0: the current picture as it is.
    const QString current = m_pDir->filePath(QStringLiteral("current.jpg"));
    pView->exportEarthMap(current, QStringLiteral("JPG"), 0);
    QCOMPARE(QImage(current).size(), QSize(300, 300));
}

void TstEarthMap::dialogDefaults()
{
    CDlgWorldMapSettings dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("World map settings"));
    QCOMPARE(dlg.size(), QSize(245, 188));
    auto *pSize = dlg.findChild<QDoubleSpinBox *>(QStringLiteral("edtSpotSize"));
    auto *pMax = dlg.findChild<QDoubleSpinBox *>(QStringLiteral("edtMaxSpots"));
    auto *pTune = dlg.findChild<QCheckBox *>(QStringLiteral("chckTuneOnClick"));
    // findChild() returns null when the name or the type does not fit, so the pointers are checked
    // before they are used.
    QVERIFY(pSize && pMax && pTune);
    QCOMPARE(pSize->value(), 5.0);
    QCOMPARE(pSize->suffix(), QStringLiteral(" px's"));
    QCOMPARE(pMax->value(), 50.0);
    QVERIFY(pTune->isChecked());
    QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("okButton"))->text(), QStringLiteral("Accept "));
    QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("btnClose"))->text(), QStringLiteral("Close"));
}

void TstEarthMap::dialogCloseWritesNothing()
{
    CDlgWorldMapSettings dlg;
    dlg.show();
    auto *pMax = dlg.findChild<QDoubleSpinBox *>(QStringLiteral("edtMaxSpots"));
    // The old value is selected first so that typing replaces it; otherwise the digits would be
    // added to the 50.
    pMax->selectAll();
    QTest::keyClicks(pMax, QStringLiteral("120"));
    QCOMPARE(dlg.spotsLimit(), 120);
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    Settings settings;
    // The file is new for this test, so even the group must be absent: neither opening nor closing
    // the dialog may write to it.
    QVERIFY(!settings.childGroups().contains(QStringLiteral("EarthScene")));
}

void TstEarthMap::dialogOkWrites()
{
    CDlgWorldMapSettings dlg;
    dlg.show();
    auto *pSize = dlg.findChild<QDoubleSpinBox *>(QStringLiteral("edtSpotSize"));
    auto *pMax = dlg.findChild<QDoubleSpinBox *>(QStringLiteral("edtMaxSpots"));
    pSize->selectAll();
    QTest::keyClicks(pSize, QStringLiteral("8"));
    pMax->selectAll();
    QTest::keyClicks(pMax, QStringLiteral("30"));
    // The box is checked by default, so one click turns it off and 0 is stored.
    QTest::mouseClick(dlg.findChild<QCheckBox *>(QStringLiteral("chckTuneOnClick")), Qt::LeftButton);
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    Settings settings;
    settings.beginGroup(QStringLiteral("EarthScene"));
    QCOMPARE(settings.value(QStringLiteral("spotSize")).toDouble(), 8.0);
    QCOMPARE(settings.value(QStringLiteral("spotsLimit")).toInt(), 30);
    QCOMPARE(settings.value(QStringLiteral("tuneOnClick")).toInt(), 0);
    settings.endGroup();

    // Checked again, OK writes 2.
    CDlgWorldMapSettings again;
    again.show();
    auto *pTune = again.findChild<QCheckBox *>(QStringLiteral("chckTuneOnClick"));
    // A new dialog reads back what the first one stored, which covers loading as well as saving.
    QVERIFY(!pTune->isChecked());
    QCOMPARE(again.findChild<QDoubleSpinBox *>(QStringLiteral("edtSpotSize"))->value(), 8.0);
    QTest::mouseClick(pTune, Qt::LeftButton);
    QTest::mouseClick(again.findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    Settings reread;
    QCOMPARE(reread.value(QStringLiteral("EarthScene/tuneOnClick")).toInt(), 2);
}

void TstEarthMap::storedTwoCountsAsOn()
{
    {
        // The inner block ends this object, and with it the writing, before the dialog and the
        // view read the file.
        Settings settings;
        settings.setValue(QStringLiteral("EarthScene/tuneOnClick"), 2);
    }
    CDlgWorldMapSettings dlg;
    QVERIFY(dlg.findChild<QCheckBox *>(QStringLiteral("chckTuneOnClick"))->isChecked());
    // Made directly and not with makeView(), which would save its own settings over the stored 2.
    EarthView view;
    QVERIFY(view.earthScene()->tuneOnClick());
}

// The full application is needed here because the tests create widgets.
QTEST_MAIN(TstEarthMap)
#include "tst_earthmap.moc"
