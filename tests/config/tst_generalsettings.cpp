/*
 * Checks that SGeneralSettings reads its values from the settings file when constructed and writes
 * them back when destroyed or on save(). Each test gets an empty directory, so without preparation
 * the defaults apply. Because the destructor writes, the tests use inner scopes to decide when a
 * file appears and which object writes last. Values prepared through Settings are likewise closed
 * in a scope of their own before an SGeneralSettings reads them.
 */
#include "config/generalsettings.h"
#include "config/settings.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class TstGeneralSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void defaultsWithoutGroup();
    void defaultCursorIsArrow();
    void otherCursorIsBuiltFromPicture();
    void destructionWritesAllKeys();
    void copyTouchesNothingUntilDestroyed();
    void assignedCopyOverwrites();
    void roundTrip_data();
    void roundTrip();
    void textThatIsNoNumberReadsZero();

private:
    // A pointer, so that init() can replace the directory; resetting it also deletes the previous
    // test's directory with its file.
    QScopedPointer<QTemporaryDir> m_pDir;
};

void TstGeneralSettings::init()
{
    m_pDir.reset(new QTemporaryDir);
    QVERIFY(m_pDir->isValid());
    // Has to come before any SGeneralSettings or Settings object is made, so that they work on
    // this test's file.
    setSettingsFile(m_pDir->filePath(QStringLiteral("Kova4.ini")));
}

void TstGeneralSettings::defaultsWithoutGroup()
{
    SGeneralSettings g;
    QCOMPARE(g.m_bEchoTX, true);
    QCOMPARE(g.m_bUseRTS, true);
    // The u suffix matters: QCOMPARE wants the same type on both sides, and these two fields are
    // unsigned.
    QCOMPARE(g.m_iQsoDeltaTime, 10u);
    QCOMPARE(g.m_iTextBlockAmount, 500u);
    QCOMPARE(g.m_iRxViewFreezeFor_sec, 5);
    QCOMPARE(g.m_bRxViewLogEnabled, true);
    QCOMPARE(g.m_iRxViewLogKeepMode, 3);
    QCOMPARE(g.m_iRxViewLogMaxAge_days, 31);
    QCOMPARE(g.m_strHostUDPServer, QString("127.0.0.1"));
    QCOMPARE(g.m_iPortUDPServer, 2333);
    QCOMPARE(g.m_bUseAudioFq, true);
    QCOMPARE(g.m_dWaterfallMouseWhellStep, 10.0);
    QCOMPARE(g.m_dWaterfallMouseCtrlWhellStep, 100.0);
    QCOMPARE(g.m_dShiftTxOptimalAudioFq, 1000.0);
    QCOMPARE(g.m_stCurWaterfallName, QString(":/res/24x24/arrow_up_red.png"));
    const bool others[] = {g.m_bNewQsoOnNewCall,  g.m_bNewQsoOnNewFq,        g.m_bShowHairLines,
                           g.m_bShowFlags,        g.m_bStringLocationFormat, g.m_bEnableHook,
                           g.m_setFqOnModeChange, g.m_bShiftTxEnabled,       g.m_bEnableUDPService};
    for (bool b : others)
        QCOMPARE(b, false);
}

void TstGeneralSettings::defaultCursorIsArrow()
{
    SGeneralSettings g;
    // The default name is a picture path as well, yet it gives the plain arrow shape and no bitmap
    // cursor.
    QCOMPARE(g.m_cursorWaterfall.shape(), Qt::ArrowCursor);
}

void TstGeneralSettings::otherCursorIsBuiltFromPicture()
{
    // Width and height differ, so swapped sides would be noticed.
    QImage img(20, 16, QImage::Format_ARGB32);
    img.fill(Qt::red);
    const QString stPicture = m_pDir->filePath("cursor.png");
    QVERIFY(img.save(stPicture));
    {
        Settings s;
        s.setValue("KovSettings data/m_stCurWaterfallName", stPicture);
    }
    SGeneralSettings g;
    QCOMPARE(g.m_cursorWaterfall.shape(), Qt::BitmapCursor);
    QCOMPARE(g.m_cursorWaterfall.pixmap().size(), QSize(20, 16));
    // QCursor puts the hot spot in the middle when none is given, which would be 10, 8 here, so 0,
    // 0 must be passed on purpose.
    QCOMPARE(g.m_cursorWaterfall.hotSpot(), QPoint(0, 0));
}

void TstGeneralSettings::destructionWritesAllKeys()
{
    QVERIFY(!QFile::exists(g_stSettingsFile));
    {
        SGeneralSettings g;
    }
    Settings s;
    s.beginGroup("KovSettings data");
    // The 15 values checked singly in defaultsWithoutGroup() and the 9 flags of its list make 24.
    // A new stored field changes this number; the cursor is built from its picture's name and not
    // stored.
    QCOMPARE(s.childKeys().size(), 24);
    QCOMPARE(s.value("m_iPortUDPServer").toInt(), 2333);
    QVERIFY(!s.contains("m_cursorWaterfall"));
}

void TstGeneralSettings::copyTouchesNothingUntilDestroyed()
{
    // On the heap, so that the original outlives the copy and the file found after the inner scope
    // can only be the copy's work.
    auto *pMain = new SGeneralSettings;
    pMain->m_iPortUDPServer = 4000;
    QVERIFY(!QFile::exists(g_stSettingsFile));
    {
        SGeneralSettings copy(*pMain);
        QCOMPARE(copy.m_iPortUDPServer, 4000);
        QVERIFY(!QFile::exists(g_stSettingsFile));
    }
    QCOMPARE(Settings().value("KovSettings data/m_iPortUDPServer").toInt(), 4000);
    pMain->m_iPortUDPServer = 2333;
    delete pMain;
}

void TstGeneralSettings::assignedCopyOverwrites()
{
    SGeneralSettings a;
    a.m_strHostUDPServer = "10.1.1.1";
    a.save();
    {
        SGeneralSettings b;
        QCOMPARE(b.m_strHostUDPServer, QString("10.1.1.1"));
        SGeneralSettings c;
        c.m_strHostUDPServer = "192.168.0.9";
        b = c;
    }
    // The last destroyed instance wins.
    QCOMPARE(Settings().value("KovSettings data/m_strHostUDPServer").toString(), QString("192.168.0.9"));
    // a is still alive and writes once more at the end of the test.
    a.m_strHostUDPServer = "192.168.0.9";
}

void TstGeneralSettings::roundTrip_data()
{
    QTest::addColumn<int>("keepMode");
    QTest::addColumn<int>("maxAge");
    // 2147483647 is the largest int, so the age must survive without any arithmetic that
    // overflows. The second row shows that mode and age are read back as stored, without one being
    // fitted to the other.
    QTest::newRow("for ever") << 8 << 2147483647;
    QTest::newRow("mismatched pair stays") << 0 << 365;
}

void TstGeneralSettings::roundTrip()
{
    QFETCH(int, keepMode);
    QFETCH(int, maxAge);
    {
        SGeneralSettings g;
        g.m_iRxViewLogKeepMode = keepMode;
        g.m_iRxViewLogMaxAge_days = maxAge;
        g.m_bEnableHook = true;
        g.m_dShiftTxOptimalAudioFq = 1234.5;
        // Larger than the largest int, so reading it back as a signed number would fail.
        g.m_iQsoDeltaTime = 4000000000u;
    }
    SGeneralSettings back;
    QCOMPARE(back.m_iRxViewLogKeepMode, keepMode);
    QCOMPARE(back.m_iRxViewLogMaxAge_days, maxAge);
    QCOMPARE(back.m_bEnableHook, true);
    QCOMPARE(back.m_dShiftTxOptimalAudioFq, 1234.5);
    QCOMPARE(back.m_iQsoDeltaTime, 4000000000u);
}

void TstGeneralSettings::textThatIsNoNumberReadsZero()
{
    {
        Settings s;
        s.setValue("KovSettings data/m_iPortUDPServer", "abc");
        s.setValue("KovSettings data/m_dWaterfallMouseWhellStep", "x");
    }
    SGeneralSettings g;
    // The default 2333 stands in only for a missing key. A key whose text is not a number converts
    // to 0.
    QCOMPARE(g.m_iPortUDPServer, 0);
    QCOMPARE(g.m_dWaterfallMouseWhellStep, 0.0);
}

QTEST_MAIN(TstGeneralSettings)
#include "tst_generalsettings.moc"
