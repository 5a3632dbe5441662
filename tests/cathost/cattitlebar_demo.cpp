// Not a test: two CAT docks to look at, one bar expanded with the mode
// buttons and one collapsed to its strip (scripts/screenshot-catbar).

#include "cathost/cattitlebar.h"
#include "config/settings.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QPalette>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    setSettingsFile(QDir::temp().filePath(QStringLiteral("cattitlebar_demo.ini")));
    Settings::setSavingDisabled(true);
    // The dark colours of the program's panels.
    app.setStyle(QStringLiteral("Fusion"));
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(79, 79, 79));
    palette.setColor(QPalette::Button, QColor(99, 99, 99));
    palette.setColor(QPalette::WindowText, QColor(180, 205, 229));
    palette.setColor(QPalette::ButtonText, QColor(180, 205, 229));
    app.setPalette(palette);
    QMainWindow main;
    auto *pCentral = new QLabel(QStringLiteral("spectrum"), &main);
    pCentral->setAlignment(Qt::AlignCenter);
    main.setCentralWidget(pCentral);
    const struct
    {
        const char *pszName;
        const char *pszColor;
        int iMode;
        int iState;
        bool bCollapse;
    } docks[] = {{"IC-7300", "#ff8000", 1, CAT_STATE_ON, false}, {"FT-991", "#40a0ff", 5, CAT_STATE_INIT, true}};
    for (const auto &d : docks) {
        auto *pDock = new QDockWidget(QString::fromLatin1(d.pszName), &main);
        pDock->setFeatures(QDockWidget::DockWidgetVerticalTitleBar | QDockWidget::DockWidgetMovable);
        auto *pBar = new CCatTitleBar(nullptr, pDock);
        pBar->setCatName(QString::fromLatin1(d.pszName));
        pBar->setName(QStringLiteral("1"));
        pBar->setBaseColor(QString::fromLatin1(d.pszColor));
        pBar->slotModeChanged(uint(d.iMode), QString());
        pBar->slotCatError(d.iState);
        pDock->setTitleBarWidget(pBar);
        if (d.bCollapse)
            pBar->slotMinimize();
        pDock->setWidget(new QLabel(QStringLiteral("VFO panel"), pDock));
        main.addDockWidget(Qt::LeftDockWidgetArea, pDock);
    }
    main.resize(700, 420);
    main.show();
    return app.exec();
}
