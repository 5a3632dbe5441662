// Shows the scheduler page with sample tasks ("page") or the "Edit task"
// dialog on a periodic macro ("dialog"), for pictures
// (scripts/screenshot-scheduler). Not a test.

#include "config/schedulerdlg.h"
#include "config/schedulerlst.h"
#include "tests/common/demolook.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    kovatest::applyDemoLook(app);
    // Today's date with a fixed time: the tasks stay near the present whenever the picture is
    // taken, while the clock times in it do not change.
    const QDateTime dtStart(QDate::currentDate(), QTime(18, 30));

    // 45 seconds after the common start, so 18:30:45.
    SSchedulerTask check(dtStart.addSecs(45));
    check.m_iType = SSchedulerTask::UpdateCheck;
    check.m_stLabel = QStringLiteral("Check new updates");
    check.m_stText = QStringLiteral("Check new updates on Kova site. Runing each time on start Kova");
    SSchedulerTask net(dtStart);
    net.m_stLabel = QStringLiteral("Club net on 80 m");
    net.m_stText = QStringLiteral("The club net starts in 10 minutes on 3.650 MHz");
    net.m_bRunOnce = false;
    // Sets bits 0, 2 and 4, together 0x15. The beacon task below uses bits 5 and 6, 0x60, so the
    // two repeating tasks share no day.
    net.m_iDays = 0x01 | 0x04 | 0x10;
    // A period of one hour; the beacon's QTime(0, 15) is a quarter of an hour.
    net.m_tmPeriod = QTime(1, 0);
    net.m_dtFinish = dtStart.addDays(90);
    SSchedulerTask beacon(dtStart.addDays(1));
    beacon.m_iType = SSchedulerTask::Macro;
    beacon.m_stLabel = QStringLiteral("Beacon CQ");
    beacon.m_stText = QStringLiteral("CQ CQ de <MYCALL> <MYCALL> pse K");
    beacon.m_bRunOnce = false;
    beacon.m_iDays = 0x20 | 0x40;
    beacon.m_tmPeriod = QTime(0, 15);
    beacon.m_dtFinish = dtStart.addDays(2);
    SSchedulerTask off(dtStart.addDays(3));
    off.m_stLabel = QStringLiteral("Contest reminder");
    off.m_stText = QStringLiteral("Send the log");
    off.m_bDisabled = true;

    CSchedulerLst page({check, net, beacon, off}, nullptr);
    page.setWindowTitle(QStringLiteral("Scheduler"));
    page.resize(720, 360);
    page.move(20, 20);
    page.show();
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("dialog")) {
        // Opened on its own copy of the task data given here and with the page as parent. As the
        // page lives on the stack and was made after app, it goes first and takes a remaining
        // dialog with it. show() does not block, so both windows run in the one event loop below.
        auto *pDlg = new SchedulerDlg(beacon, &page);
        pDlg->move(120, 20);
        pDlg->show();
    }
    return app.exec();
}
