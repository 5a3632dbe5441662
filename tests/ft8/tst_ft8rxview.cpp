// FT8.so bound in the real receive window and its transmit window, as the
// program binds it: through the plug-in registry, by name, switched away
// and back.

#include "modehost/kovmode.h"
#include "modehost/moderegistry.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "tests/common/testdirs.h"
#include "textviews/rxview.h"
#include "textviews/txview.h"

#include "tests/common/fakemainservices.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class TestFt8RxView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void boundInReceiveWindow();
    void settingsKeptAcrossABinding();

private:
    QTemporaryDir m_scratch;
};

void TestFt8RxView::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft8.debug=false"));
    QVERIFY(m_scratch.isValid());
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_scratch.path());
    resetFolderCache();
    loadModePlugins(testdirs::binDir("/plugins"));
    QVERIFY(modeRegistry().contains(QStringLiteral("FT8")));
    QVERIFY(modeRegistry().contains(QStringLiteral("RTTY")));
    CRxView::setModeSwitchPauseMs(0);
}

void TestFt8RxView::boundInReceiveWindow()
{
    FakeMainServices main;
    CRxView view(nullptr, QStringLiteral("FT8"));
    for (int cycle = 0; cycle < 3; ++cycle) {
        CKovMode *mode = view.mode();
        QVERIFY(mode);
        QCOMPARE(mode->objectName(), QStringLiteral("FT8"));
        QWidget *central = view.centralWidget();
        QVERIFY(central);
        QCOMPARE(central->objectName(), QStringLiteral("FT8V2_Container"));
        QVERIFY(central->findChild<QWidget *>(QStringLiteral("FT8V2_JT_Widget")));
        QWidget *toolBar = mode->rxControlWidget();
        QVERIFY(toolBar);
        QCOMPARE(toolBar->parentWidget(), view.statusBar());
        CTxView *tx = view.txView();
        QVERIFY(tx);
        QVERIFY(!tx->findChild<QWidget *>(QStringLiteral("FT8V2_ToolBar")));
        // Blocks through the window's receive path while bound.
        std::vector<short> block(4800, 1000);
        mode->setRxSampleRate(48000.0);
        for (int i = 0; i < 20; ++i)
            mode->processRxSamples(block.data(), int(block.size()));
        view.SetMode(QStringLiteral("RTTY"));
        QCOMPARE(view.mode()->objectName(), QStringLiteral("RTTY"));
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("FT8V2_ToolBar")));
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("FT8V2_Widget")));
        view.SetMode(QStringLiteral("FT8"));
    }
}

// The window writes the mode's settings into "FT8.JSON" when it unbinds the
// mode and hands them to the next binding: a lock clicked on the tool bar
// is back on the tool bar.
void TestFt8RxView::settingsKeptAcrossABinding()
{
    FakeMainServices main;
    CRxView view(nullptr, QStringLiteral("FT8"));
    QVERIFY(view.mode());
    auto *lock = view.statusBar()->findChild<QToolButton *>(QStringLiteral("ToolButtonRxFrequencyLocked"));
    QVERIFY(lock);
    // The plug-in carries its lock pictures.
    QVERIFY(!lock->icon().availableSizes().isEmpty());
    if (lock->isChecked())
        lock->click();
    lock->click();
    QVERIFY(lock->isChecked());
    QVERIFY(view.mode()->isRxLocked());
    view.SetMode(QStringLiteral("RTTY"));
    QFile file(m_scratch.filePath(QStringLiteral("FT8.JSON")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject jo = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(jo.value(QStringLiteral("Name")).toString(), QStringLiteral("FT8V2 Mode Settings"));
    QCOMPARE(jo.value(QStringLiteral("Transceiver_ReceivingCarrierFrequencyLocked")), QJsonValue(true));
    view.SetMode(QStringLiteral("FT8"));
    QVERIFY(view.mode()->isRxLocked());
    lock = view.statusBar()->findChild<QToolButton *>(QStringLiteral("ToolButtonRxFrequencyLocked"));
    QVERIFY(lock);
    QVERIFY(lock->isChecked());
    // Unlocked again for the next run's first binding.
    lock->click();
    view.SetMode(QStringLiteral("RTTY"));
}

QTEST_MAIN(TestFt8RxView)
#include "tst_ft8rxview.moc"
