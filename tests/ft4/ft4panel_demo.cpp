// The FT4 panel with a few decodes and the tool bar under it, for pictures
// (scripts/screenshot-ft4); with "dialog" the settings dialog on its
// Receiver tab with the Custom preset open; with "qso" the mode object in
// the middle of a QSO it runs (a CQ answered, the report on the air), under
// a clock that stands still; with "log" the same QSO offered for logging,
// the log dialog open over the panel.

#include "modehost/kovmode.h"
#include "plugins/ft4/ft4kovmode.h"
#include "plugins/ft4/ft4settingsdialog.h"
#include "plugins/ft4/ft4sharedwidgets.h"
#include "plugins/ft4/ft4widget.h"

#include "plugins/weaksignal/engine/ft8clock.h"

#include "ui_ft4settingsdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QProgressBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

namespace {

// K1ABC's mode object calling CQ, answered by W9XYZ: the report goes out
// 1.2 s into slot 2 of the minute; with log, the roger-report has arrived
// and the log dialog asks.
int runQso(QApplication &app, bool log)
{
    // 12:00:16.2 UTC on a fixed day.
    FT8V2_SteppedClock clock(1699963200000 + 2 * 7500 + 1200);
    QMainWindow window;
    auto *mode = new FT4_KovMode(&window);
    window.setCentralWidget(mode->widget);
    mode->installControls(&window, false);
    mode->setParameter(QStringLiteral("K1ABC"), KovModeParam::OwnCall);
    mode->setParameter(QStringLiteral("FN42"), KovModeParam::OwnLocator);
    mode->setTxFrequency(1200, true);
    mode->setRxFrequency(1200, true);
    mode->GenerateStandardMessages();
    mode->SendMessage(QStringLiteral("CQ K1ABC FN42"));
    mode->slotOnNewMessage(QStringLiteral("CQ K2AAA FN31"), 612, -12, 1, QString());
    mode->slotOnNewMessage(QStringLiteral("K1ABC W9XYZ EN37"), 1210, -7, 1, QString());
    mode->slotOnNewMessage(QStringLiteral("W4DDD K2AAA -15"), 2210, -18, 1, QString());
    if (log) {
        mode->slotOnNewMessage(QStringLiteral("K1ABC W9XYZ R-05"), 1210, -6, 1, QString());
        mode->slotSessionOutputTimerTick();
    }
    // The slot starts the transmission; a block of audio puts it on the air.
    mode->transceiver->slotPreciseTimerTick();
    short block[600];
    mode->getTxSamples(block, 600);
    mode->transceiver->slotPreciseTimerTick();
    mode->slotControlsUpdateTimerTick();
    window.resize(1100, 520);
    window.show();
    const int result = app.exec();
    delete mode;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 1 && (QByteArray(argv[1]) == "qso" || QByteArray(argv[1]) == "log"))
        return runQso(app, QByteArray(argv[1]) == "log");
    if (argc > 1 && QByteArray(argv[1]) == "dialog") {
        FT4_SettingsDialog dialog;
        dialog.decoderPreset = 3;
        dialog.show();
        dialog.ui->TabWidgetSettings->setCurrentWidget(dialog.ui->TabReceiver);
        return app.exec();
    }
    QMainWindow window;
    auto *panel = new FT4_Widget(&window);
    window.setCentralWidget(panel);
    auto *bar = new FT4_ToolBar;
    window.statusBar()->addWidget(bar);
    bar->levelBar->setLevel(-32.0);
    bar->slotTimeLabel->setText(QStringLiteral("3/7 "));
    bar->slotProgressBar->setValue(45);
    bar->rxSpinBox->setRange(0, 5000);
    bar->rxSpinBox->setValue(1500);
    bar->txSpinBox->setRange(0, 5000);
    bar->txSpinBox->setValue(1200);
    bar->rxLockButton->setIcon(QIcon(QStringLiteral(":/Res/16x16/lock.png")));
    bar->txLockButton->setIcon(QIcon(QStringLiteral(":/Res/16x16/unlock_grey.png")));
    const char *decodes[] = {"000015 -12 + 1500 CQ K1ABC FN42", "000015  -7 +  612 K2AAA W4DDD EM73",
                             "000022 -18 + 2210 CQ DX PJ4/K3CCC", "000022  +3 + 1040 K1ABC W9XYZ EN37"};
    for (const char *d : decodes)
        panel->ListWidgetAllMessages->AddPlainRow(QString::fromLatin1(d));
    panel->ListWidgetQSOMessages->AddPlainRow(QString::fromLatin1(decodes[3]));
    panel->EditHisCall->setText(QStringLiteral("W9XYZ"));
    panel->EditHisGrID->setText(QStringLiteral("EN37"));
    panel->EditMyReport->setText(QStringLiteral("+03"));
    for (const char *m : {"W9XYZ K1ABC +03", "W9XYZ K1ABC R+03", "W9XYZ K1ABC RR73", "W9XYZ K1ABC 73"})
        panel->ListWidgetManualMessages->addItem(QString::fromLatin1(m));
    panel->LabelExchangeState->setText(QStringLiteral("Tx: [W9XYZ K1ABC +03] 42%"));
    panel->StatusAnimator->animationMode = 2;
    panel->StatusAnimator->position = 0.42f;
    panel->StatusAnimator->show();
    window.resize(1100, 520);
    window.show();
    return app.exec();
}
