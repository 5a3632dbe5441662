// The window an operator meets at a first start, from an empty home: its
// size on the screen, and every caption whole at the two common screen
// sizes (no button, check box or label narrower than its own text, no
// splitter pane below its minimum).

#include "app/kovamain.h"
#include "app/mainwindow.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "platform/scriptedprompt.h"

#include "tests/common/cutwidgets.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TstFirstStartFit : public QObject
{
    Q_OBJECT
private slots:
    void firstStartSize_data();
    void firstStartSize();
    void captionsWholeAtBothSizes();
};

void TstFirstStartFit::firstStartSize_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("size");
    QTest::newRow("1600x1000") << QSize(1600, 1000) << QSize(1520, 950);
    QTest::newRow("1280x800") << QSize(1280, 800) << QSize(1216, 760);
    QTest::newRow("1920x1050") << QSize(1920, 1050) << QSize(1824, 997);
    QTest::newRow("small screen: all of it") << QSize(1024, 600) << QSize(1024, 600);
    QTest::newRow("800x600") << QSize(800, 600) << QSize(800, 600);
}

void TstFirstStartFit::firstStartSize()
{
    QFETCH(QSize, available);
    QFETCH(QSize, size);
    QCOMPARE(MainWindow::firstStartSize(available), size);
}

void TstFirstStartFit::captionsWholeAtBothSizes()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), home.filePath("user"));
    resetFolderCache();
    QList<QByteArray> args {QByteArray("Kova4")};
    std::vector<char *> argv;
    for (QByteArray &ba : args)
        argv.push_back(ba.data());
    argv.push_back(nullptr);
    int argc = int(args.size());
    ScriptedUserPrompt prompt;
    SKovaRunHooks hooks;
    hooks.pPrompt = &prompt;
    QStringList lCut;
    // The screen sizes an operator has; the window takes its share of each.
    hooks.onRunning = [&](MainWindow *pWindow) {
        QTimer::singleShot(0, pWindow, [&, pWindow] {
            for (const QSize &size : {QSize(1280, 800), QSize(1600, 1000)}) {
                // As a first start on a screen of that size: the window at
                // its size, then the docks arranged in it.
                pWindow->resize(MainWindow::firstStartSize(size));
                QTest::qWait(100);
                pWindow->applyFirstStartLayout();
                QTest::qWait(300);
                const QString stAt = QStringLiteral("%1x%2: ").arg(size.width()).arg(size.height());
                for (const QString &st : kovatest::cutWidgets(pWindow) + kovatest::squeezedSplitters(pWindow))
                    lCut << stAt + st;
                if (!qEnvironmentVariableIsEmpty("KOVA_SCREENSHOTS"))
                    pWindow->grab().save(
                        qEnvironmentVariable("KOVA_SCREENSHOTS")
                        + QStringLiteral("/first-start-%1x%2.png").arg(size.width()).arg(size.height()));
            }
            pWindow->close();
            QCoreApplication::quit();
        });
    };
    QCOMPARE(kovaMain(argc, argv.data(), hooks), 0);
    QVERIFY2(lCut.isEmpty(), qPrintable(lCut.join(QLatin1Char('\n'))));
}

QTEST_APPLESS_MAIN(TstFirstStartFit)
#include "tst_firststartfit.moc"
