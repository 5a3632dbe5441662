// The contest log bar on its own, for a look at it
// (scripts/screenshot-contestbar): the MASTER.SCP list as the master call
// list, "DL1AB" typed with DL1AG and DL1AX worked before (a stand-in contest
// engine), and with the argument "font" its font dialog open over it. Not a
// test; run it in a temporary home.

#include "config/frmfontlogbarcontest.h"
#include "contest/globalsettings.h"
#include "logbar/lineedit.h"
#include "logbar/logbarcontest.h"
#include "platform/folders.h"
#include "tests/common/fakemainservices.h"
#include "tests/common/testdirs.h"
#include "tests/logbar/fakecontest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDir().mkpath(dataDir());
    QFile::copy(testdirs::testData("/country/master.scp"), dataDir() + QStringLiteral("/master.dat"));
    CGlobalSettings global;
    globalSettings = &global;
    FakeMainServices services;
    FakeContest contest;
    contest.states.insert(QStringLiteral("DL1AG"), 0);
    contest.states.insert(QStringLiteral("DL1AX"), 0);
    services.m_pContestMode = &contest;

    CLogbarContest bar;
    bar.slotSetModeToLogBar(QStringLiteral("CW"), QString());
    bar.slotSetFqToLogBar(14025000);
    bar.setContestActive(true);
    bar.slotLogRstExhnageChanged(nullptr, QStringLiteral("14"), QString());
    bar.resize(900, 320);
    bar.show();
    QTimer::singleShot(300, &bar, [&bar, &app] {
        auto *pCall = bar.findChild<LineEdit *>(QStringLiteral("editCall"));
        for (const char c : QByteArray("DL1AB")) {
            const int iKey = c >= 'A' ? Qt::Key_A + (c - 'A') : Qt::Key_0 + (c - '0');
            QKeyEvent press(QEvent::KeyPress, iKey, Qt::NoModifier, QString(QLatin1Char(c)));
            QApplication::sendEvent(pCall, &press);
        }
        if (app.arguments().contains(QStringLiteral("font"))) {
            auto *pDialog = new CFrmFontLogBarContest(&bar);
            pDialog->setFontStyle(QStringLiteral("100 10pt \"MS Shell Dlg 2\""));
            pDialog->setFontColor(QStringLiteral("#000000"));
            pDialog->setBackgroundColor(QStringLiteral("#fffee2"));
            pDialog->setInputFontStyle(QStringLiteral("100 37pt \"MS Shell Dlg 2\""));
            pDialog->setInputBackgroundColor(QStringLiteral("#fffee2"));
            pDialog->show();
        }
    });
    return app.exec();
}
