// The FT4 panel with a few decodes and the tool bar under it, for pictures
// (scripts/screenshot-ft4); with "dialog" the settings dialog on its
// Receiver tab with the Custom preset open.

#include "plugins/ft4/ft4settingsdialog.h"
#include "plugins/ft4/ft4sharedwidgets.h"
#include "plugins/ft4/ft4widget.h"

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

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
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
