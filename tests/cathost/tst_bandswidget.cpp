// The VFO and band panel offscreen: its readouts, digit tuning with the
// wheel over the real LCDs, the range every path keeps, the band signals
// and the band buttons with and without a contest.

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "cathost/bandswidget.h"
#include "cathost/vfodigits.h"
#include "cluster/kovdxdata.h"
#include "config/generalsettings.h"
#include "contest/globalsettings.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "platform/scriptedprompt.h"
#include "tests/common/cutwidgets.h"
#include "tests/common/fakemainservices.h"

#include "tests/common/messagerecorder.h"

#include <QLCDNumber>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

BandRecord band(const char *pszName, quint32 uStart, quint32 uEnd, quint32 uDef, quint32 uRecId)
{
    BandRecord r;
    r.bandName = QString::fromLatin1(pszName);
    r.modeName = QStringLiteral("ALL");
    r.startFq = uStart;
    r.endFq = uEnd;
    r.defFq = uDef;
    r.recId = uRecId;
    r.isActive = true;
    return r;
}

// An x over the given cell of the LCD, found with the LCD's own geometry.
int xOfCell(QLCDNumber *pLcd, int iCell)
{
    for (int x = 0; x < pLcd->width(); ++x)
        if (VfoDigits::cellAt(pLcd->width(), pLcd->height(), 16, false, x) == iCell)
            return x + 1;
    return -1;
}

void wheelOver(CBandsWidget &panel, QLCDNumber *pLcd, int iCell, int iDelta)
{
    const QPoint pt(xOfCell(pLcd, iCell), pLcd->height() / 2);
    // A press points at a cell as a move does; Qt delivers a move without
    // a button only to a widget that tracks the mouse.
    QTest::mousePress(pLcd, Qt::LeftButton, Qt::NoModifier, pt);
    QTest::mouseRelease(pLcd, Qt::LeftButton, Qt::NoModifier, pt);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, iDelta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&panel, &wheel);
}

} // namespace

class TestBandsWidget : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    kovatest::MessageRecorder *m_pRecorder = nullptr;
    ScriptedUserPrompt *m_pPrompt = nullptr;
    CManagerSlotSignal *m_pHub = nullptr;
    CGlobalSettings *m_pGlobal = nullptr;
    SGeneralSettings *m_pGeneral = nullptr;
    FakeMainServices *m_pMain = nullptr;

    static QLCDNumber *lcd(CBandsWidget &p, const char *psz) { return p.findChild<QLCDNumber *>(psz); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_dir.path());
        resetFolderCache();
        m_pPrompt = new ScriptedUserPrompt;
        QVERIFY(CDBQuorvel::instance()->open());
        // Made before the recorder: the sound snapshot may find no server.
        m_pGlobal = new CGlobalSettings;
        m_pRecorder = new kovatest::MessageRecorder;
        m_pHub = new CManagerSlotSignal;
        globalSettings = m_pGlobal;
        m_pGlobal->setCurrentMode(QStringLiteral("CW"), QStringLiteral("CW"));
        m_pGeneral = new SGeneralSettings;
        m_pMain = new FakeMainServices;
        m_pMain->m_pSettings = m_pGeneral;
        m_pMain->m_stMyCall = QStringLiteral("N0CALL");
        m_pMain->m_stMode = QStringLiteral("CW");
    }
    void cleanupTestCase()
    {
        delete m_pMain;
        delete m_pGeneral;
        delete m_pGlobal;
        delete m_pHub;
        delete m_pRecorder;
        delete m_pPrompt;
    }
    void init()
    {
        // An 80/40/20 m plan of "ALL" rows, the 20 m default at 14070 kHz.
        activeBandsList = {band("80m", 3500, 3800, 3550, 1), band("40m", 7000, 7200, 7010, 2),
                           band("20m", 14000, 14350, 14070, 3)};
        allBandsList = activeBandsList;
        m_pMain->m_bContest = false;
        m_pGeneral->m_setFqOnModeChange = false;
    }
    void cleanup() { m_pRecorder->check(); }

    void readouts_data()
    {
        QTest::addColumn<double>("hz");
        QTest::addColumn<QString>("text");
        QTest::newRow("20 m") << 14071000.0 << "14.071.000";
        QTest::newRow("500 Hz") << 500.0 << "0.000.500";
        QTest::newRow("40 m") << 7040000.0 << "7.040.000";
    }
    void readouts()
    {
        QFETCH(double, hz);
        QFETCH(QString, text);
        CBandsWidget panel(*m_pHub);
        QCOMPARE(panel.vfoFq(1), 14070000.0); // the 20 m default
        panel.resize(420, 200);
        panel.setVfoFq(hz, 1);
        QCOMPARE(panel.vfoFq(1), hz);
        // The LCD has no text to read back: its drawing equals that of an
        // LCD of the same size given the expected text.
        QLCDNumber *pLcd = lcd(panel, "lcdNumber_VFO_A");
        const QImage img = pLcd->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QLCDNumber reference(16);
        reference.setSmallDecimalPoint(false);
        reference.setSegmentStyle(QLCDNumber::Flat);
        reference.setFrameShape(QFrame::Box);
        reference.resize(pLcd->size());
        reference.display(text);
        QCOMPARE(img, reference.grab().toImage().convertToFormat(QImage::Format_RGB32));
        reference.display(QStringLiteral("1.234.567"));
        QVERIFY(img != reference.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    // Wheel over cells of VFO A's LCD: cell 11 +1 kHz, cell 15 +1 Hz,
    // cell 12 (a point) unchanged but signalled; out of range refused.
    void digitTuning_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("result");
        QTest::newRow("cell 11") << 14071000.0 << 11 << 120 << 14072000.0;
        QTest::newRow("cell 15") << 14071000.0 << 15 << 120 << 14071001.0;
        QTest::newRow("cell 12") << 14071000.0 << 12 << 120 << 14071000.0;
        QTest::newRow("below 0") << 500000.0 << 7 << -120 << 500000.0;
        QTest::newRow("1 GHz") << 950000000.0 << 5 << 120 << 950000000.0;
    }
    void digitTuning()
    {
        QFETCH(double, start);
        QFETCH(int, cell);
        QFETCH(int, delta);
        QFETCH(double, result);
        CBandsWidget panel(*m_pHub);
        panel.resize(420, 200);
        panel.show();
        panel.setCurrentVfo(1);
        panel.setVfoFq(start, 1);
        QSignalSpy spy(&panel, &CBandsWidget::signalCatBarFqChanged);
        wheelOver(panel, lcd(panel, "lcdNumber_VFO_A"), cell, delta);
        QCOMPARE(panel.vfoFq(1), result);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toUInt(), uint(result));
        QCOMPARE(spy[0][1].toInt(), 1);
    }

    // VFO B's LCD while A is current: B moves and is signalled as 2, the
    // band mark stays.
    void vfoBWhileACurrent()
    {
        CBandsWidget panel(*m_pHub);
        panel.resize(420, 200);
        panel.show();
        panel.setCurrentVfo(1);
        const int iBand = panel.currentBandIndex();
        panel.setVfoFq(14071000, 2);
        QSignalSpy spy(&panel, &CBandsWidget::signalCatBarFqChanged);
        QSignalSpy spyBand(&panel, &CBandsWidget::signalCatBarBandChanged);
        wheelOver(panel, lcd(panel, "lcdNumber_VFO_B"), 7, -120); // -1 MHz: into no band
        QCOMPARE(panel.vfoFq(2), 13071000.0);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toUInt(), 13071000u);
        QCOMPARE(spy[0][1].toInt(), 2);
        QCOMPARE(spyBand.size(), 0);
        QCOMPARE(panel.currentBandIndex(), iBand);
    }

    // No path takes a VFO out of range: the spectrum's wheel, a spot, a
    // report; the signal never carries a wrapped value.
    void rangeOnEveryPath()
    {
        CBandsWidget panel(*m_pHub);
        panel.setCurrentVfo(1);
        panel.setVfoFq(5, 1);
        QSignalSpy spy(&panel, &CBandsWidget::signalCatBarFqChanged);
        QWheelEvent down(QPointF(), QPointF(), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        panel.onWheelEvent(&down); // 10 Hz down from 5 Hz
        QCOMPARE(panel.vfoFq(1), 5.0);
        CKovDxData spot;
        spot.m_iFq = 2000000; // 2 GHz
        panel.slotFqDxChangedCAT(spot);
        QCOMPARE(panel.vfoFq(1), 5.0);
        panel.setVfoFq(-100, 1);
        QCOMPARE(panel.vfoFq(1), 5.0);
        panel.setVfoFq(1e9, 1);
        QCOMPARE(panel.vfoFq(1), 5.0);
        QCOMPARE(spy.size(), 4);
        for (const QList<QVariant> &args : qAsConst(spy))
            QCOMPARE(args[0].toUInt(), 5u);
        m_pGeneral->m_dWaterfallMouseWhellStep = 25;
        QWheelEvent up(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                       false);
        panel.onWheelEvent(&up);
        QCOMPARE(panel.vfoFq(1), 30.0);
        m_pGeneral->m_dWaterfallMouseWhellStep = 10;
    }

    // 3600 kHz enters 80 m once: both band signals once; again only the
    // frequency.
    void bandSignalsOnce()
    {
        CBandsWidget panel(*m_pHub);
        panel.setCurrentVfo(1);
        QSignalSpy spyFq(&panel, &CBandsWidget::signalCatBarFqChanged);
        QSignalSpy spyIndex(&panel, &CBandsWidget::signalCatBarBandChanged);
        QSignalSpy spyBand(&panel, &CBandsWidget::signalCatBarbandChanged);
        QSignalSpy spyHub(m_pHub, &CManagerSlotSignal::signalSSCatBarbandChanged);
        panel.setVfoFq(3600000, 1);
        QCOMPARE(spyIndex.size(), 1);
        QCOMPARE(spyIndex[0][0].toUInt(), 0u);
        QCOMPARE(spyBand.size(), 1);
        QCOMPARE(spyBand[0][1].toDouble(), 3600000.0);
        QCOMPARE(spyHub.size(), 1);
        QCOMPARE(spyFq.size(), 1);
        QCOMPARE(spyFq[0][0].toUInt(), 3600000u);
        QCOMPARE(spyFq[0][1].toInt(), 1);
        QVERIFY(panel.findChild<QToolButton *>("m_btn80m")->isChecked());
        panel.setVfoFq(3600000, 1);
        QCOMPARE(spyIndex.size(), 1);
        QCOMPARE(spyBand.size(), 1);
        QCOMPARE(spyFq.size(), 2);
    }

    // A band button: without a contest the mode's default of the plan,
    // with one the frequency last used on the band, else its default.
    void bandButtons()
    {
        const int iCw40 = m_pGlobal->bandPlanValue("40m", "CW");
        QVERIFY(iCw40 > 0);
        CBandsWidget panel(*m_pHub);
        panel.resize(420, 200);
        panel.show();
        panel.setCurrentVfo(1);
        QTest::mouseClick(panel.findChild<QToolButton *>("m_btn40m"), Qt::LeftButton);
        QCOMPARE(panel.vfoFq(1), iCw40 * 1000.0);
        panel.setVfoFq(7123000, 1);

        m_pMain->m_bContest = true;
        QTest::mouseClick(panel.findChild<QToolButton *>("m_btn80m"), Qt::LeftButton);
        QCOMPARE(panel.vfoFq(1), 3550000.0); // never used: the band's default
        QTest::mouseClick(panel.findChild<QToolButton *>("m_btn40m"), Qt::LeftButton);
        QCOMPARE(panel.vfoFq(1), 7123000.0); // the frequency left on 40 m
        QVERIFY(panel.findChild<QToolButton *>("m_btn40m")->isChecked());
        QVERIFY(!panel.findChild<QToolButton *>("m_btn80m")->isChecked());
    }

    void modeChange_data()
    {
        QTest::addColumn<bool>("setFqOnModeChange");
        QTest::newRow("off: nothing moves") << false;
        QTest::newRow("on: the mode's default") << true;
    }
    void modeChange()
    {
        QFETCH(bool, setFqOnModeChange);
        m_pGeneral->m_setFqOnModeChange = setFqOnModeChange;
        CBandsWidget panel(*m_pHub);
        panel.setCurrentVfo(1);
        panel.setVfoFq(7123000, 1);
        m_pGlobal->setCurrentMode("SSB", "SSB");
        m_pGlobal->setCurrentMode("CW", "CW");
        const int iCw = m_pGlobal->bandPlanValue("40m", "CW");
        QVERIFY(iCw > 0 && iCw != 7123);
        QCOMPARE(panel.vfoFq(1), setFqOnModeChange ? iCw * 1000.0 : 7123000.0);
    }

    // Narrow or wide, the buttons are laid out: one column at least.
    void layoutColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("too narrow for one") << 40 << 1;
        QTest::newRow("wide") << 1200 << 3;
    }
    void layoutColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        CBandsWidget panel(*m_pHub);
        panel.resize(width, 300);
        panel.show();
        QCoreApplication::processEvents();
        QToolButton *p80 = panel.findChild<QToolButton *>("m_btn80m");
        QToolButton *p20 = panel.findChild<QToolButton *>("m_btn20m");
        QVERIFY(p80 && p20);
        const bool bSameRow = p80->y() == p20->y();
        QCOMPARE(bSameRow, columns >= 3);
        if (columns == 1)
            QVERIFY(p20->y() > panel.findChild<QToolButton *>("m_btn40m")->y());
    }

    void inScrollArea()
    {
        QScrollArea area;
        area.setWidgetResizable(true);
        auto *pPanel = new CBandsWidget(*m_pHub);
        pPanel->setObjectName("Bands_Flex");
        area.setWidget(pPanel);
        area.resize(300, 160);
        area.show();
        QCoreApplication::processEvents();
        QVERIFY(pPanel->findChild<QToolButton *>("m_btn20m"));
        QSignalSpy spyClose(pPanel, &CBandsWidget::signalCatBarClose);
        pPanel->close();
        QCOMPARE(spyClose.size(), 1);
    }

    // The width a window gives the panel: laid out wide first, then in a
    // scroll area of that width (and room for its vertical scroll bar),
    // it settles with no sideways scroll bar and its VFO digits whole.
    void oneColumnWidthHoldsThePanel()
    {
        QScrollArea area;
        area.setWidgetResizable(true);
        auto *pPanel = new CBandsWidget(*m_pHub);
        area.setWidget(pPanel);
        area.resize(1200, 120);
        area.show();
        QCoreApplication::processEvents();
        const int iWidth = pPanel->oneColumnWidth();
        QVERIFY(iWidth > 0);
        QVERIFY(iWidth < pPanel->sizeHint().width());
        area.resize(iWidth + 2 * area.frameWidth() + area.verticalScrollBar()->sizeHint().width(), 120);
        QTRY_VERIFY(!area.horizontalScrollBar()->isVisible());
        QCOMPARE(pPanel->oneColumnWidth(), iWidth);
        QTRY_VERIFY2(kovatest::cutWidgets(&area).isEmpty(), qPrintable(kovatest::cutWidgets(&area).join('\n')));
    }
};

QTEST_MAIN(TestBandsWidget)
#include "tst_bandswidget.moc"
