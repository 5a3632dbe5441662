// Every window an operator opens on a first start lies inside the screen:
// the program runs from an empty home on a private X display of the size
// KOVA_XVFB_SCREEN gives (1024x600 and 1600x1000 as two entries), opens the
// main window, the statistics window, the QSO list, the configuration
// dialog, the contest list with its module choice, and the CAT list with a
// new CAT's settings; each is read as the operator sees it, mapped.

#include "app/hub/managerslotsignal.h"
#include "app/kovamain.h"
#include "app/mainwindow.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "platform/screenfit.h"
#include "tests/common/dialogprompt.h"
#include "tests/common/programargs.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

QString placeOf(const QWidget *pWindow, const QRect &area)
{
    const QRect frame = pWindow->frameGeometry();
    if (area.contains(frame))
        return QString();
    return QStringLiteral("%1 (%2): %3,%4 %5x%6 outside %7x%8")
        .arg(pWindow->objectName(), QLatin1String(pWindow->metaObject()->className()))
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(area.width())
        .arg(area.height());
}

// Shows each dialog the program runs as it would be shown, notes where it
// lies, opens what it leads to (a new contest's module choice, a new CAT's
// settings), then cancels it.
class FitPrompt final : public kovatest::DialogPrompt
{
public:
    bool runDialog(QObject *pDialog) override
    {
        auto *pWidget = qobject_cast<QWidget *>(pDialog);
        if (!pWidget)
            return false;
        lSeen << QLatin1String(pWidget->metaObject()->className());
        pWidget->show();
        if (!QTest::qWaitForWindowExposed(pWidget))
            lOutside << QLatin1String(pWidget->metaObject()->className()) + QStringLiteral(" never shown");
        QTest::qWait(100);
        const QString st = placeOf(pWidget, pWidget->screen()->availableGeometry());
        if (!st.isEmpty())
            lOutside << st;
        for (const char *pszNext : {"btnAddNewContest", "btnNewCat"}) {
            if (auto *pButton = pWidget->findChild<QAbstractButton *>(QLatin1String(pszNext)))
                pButton->click();
        }
        pWidget->hide();
        return false;
    }

    QStringList lSeen;
    QStringList lOutside;
};

QWidget *visibleStatistics()
{
    for (QWidget *p : QApplication::topLevelWidgets()) {
        if (p->inherits("CStatistics") && p->isVisible())
            return p;
    }
    return nullptr;
}

} // namespace

class TstWindowsFit : public QObject
{
    Q_OBJECT
private slots:
    void fitOnFirstStart();
    void fitMovesAndShrinks_data();
    void fitMovesAndShrinks();
};

void TstWindowsFit::fitOnFirstStart()
{
    if (qEnvironmentVariableIsEmpty("KOVA_XVFB_READY"))
        QSKIP("needs a private X display (Xvfb)");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), home.filePath("user"));
    resetFolderCache();
    ProgramArgs args;
    FitPrompt prompt;
    QStringList lOutside;
    QSize screen;
    SKovaRunHooks hooks;
    hooks.pPrompt = &prompt;
    hooks.onRunning = [&](MainWindow *pWindow) {
        QTimer::singleShot(0, pWindow, [&, pWindow] {
            if (!QTest::qWaitForWindowExposed(pWindow))
                lOutside << QStringLiteral("the main window was never shown");
            QTest::qWait(300);
            const QRect area = pWindow->screen()->availableGeometry();
            screen = pWindow->screen()->size();
            lOutside << placeOf(pWindow, area);
            // The statistics window, on its own.
            pWindow->statistics();
            QWidget *pStatistics = nullptr;
            for (int i = 0; i < 100 && !(pStatistics = visibleStatistics()); ++i)
                QTest::qWait(50);
            if (pStatistics && QTest::qWaitForWindowExposed(pStatistics)) {
                QTest::qWait(300);
                lOutside << placeOf(pStatistics, area);
                pStatistics->close();
            } else {
                lOutside << QStringLiteral("the statistics window was never shown");
            }
            // The dialogs, through the prompt.
            pWindow->searchLog();
            pWindow->slotShowConfigDialog();
            CManagerSlotSignal::instance()->slotSetContestMode(nullptr, true);
            if (auto *pCat = pWindow->findChild<QToolButton *>(QStringLiteral("btnCatSettings")))
                pCat->click();
            pWindow->close();
            QCoreApplication::exit(0);
        });
    };
    QCOMPARE(kovaMain(args.argc, args.argv(), hooks), 0);
    lOutside += prompt.lOutside;
    lOutside.removeAll(QString());
    QVERIFY2(lOutside.isEmpty(), qPrintable(QStringLiteral("on %1x%2: ").arg(screen.width()).arg(screen.height())
                                            + lOutside.join(QStringLiteral("; "))));
    for (const char *pszDialog : {"SearchResultsDlg", "CDlgQuorvelConfig", "CDlgContestList", "CDlgContestNew",
                                  "CDlgCattList", "CDlgCatSettings"})
        QVERIFY2(prompt.lSeen.contains(QLatin1String(pszDialog)), qPrintable(prompt.lSeen.join(',')));
}

// The rule itself, on whatever screen the test has: a window larger than
// the free area is shrunk to it, one partly off it is moved in, one inside
// stays where it is.
void TstWindowsFit::fitMovesAndShrinks_data()
{
    QTest::addColumn<QRect>("asked"); // in parts of the screen's free area: x, y, width, height in percent
    QTest::addColumn<bool>("moves");
    QTest::addColumn<bool>("shrinks");
    QTest::newRow("inside") << QRect(10, 10, 50, 50) << false << false;
    QTest::newRow("below the bottom") << QRect(10, 70, 40, 50) << true << false;
    QTest::newRow("past the right") << QRect(80, 10, 40, 40) << true << false;
    QTest::newRow("taller than the screen") << QRect(0, 0, 50, 150) << false << true;
    QTest::newRow("taller and lower") << QRect(20, 30, 50, 150) << true << true;
}

void TstWindowsFit::fitMovesAndShrinks()
{
    QFETCH(QRect, asked);
    QFETCH(bool, moves);
    QFETCH(bool, shrinks);
    int argc = 1;
    char szName[] = "tst_windowsfit";
    char *argv[] = {szName, nullptr};
    QApplication app(argc, argv);
    ScreenFit filter;
    qApp->installEventFilter(&filter);
    QWidget window;
    const QRect area = window.screen()->availableGeometry();
    const QRect want(area.x() + area.width() * asked.x() / 100, area.y() + area.height() * asked.y() / 100,
                     area.width() * asked.width() / 100, area.height() * asked.height() / 100);
    window.setGeometry(want);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    qApp->removeEventFilter(&filter);
    QVERIFY2(area.contains(window.frameGeometry()), qPrintable(placeOf(&window, area)));
    QCOMPARE(window.geometry().topLeft() != want.topLeft(), moves);
    QCOMPARE(window.size() != want.size(), shrinks);
}

QTEST_APPLESS_MAIN(TstWindowsFit)
#include "tst_windowsfit.moc"
