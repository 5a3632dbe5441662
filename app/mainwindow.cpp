#include "app/mainwindow.h"

namespace {
MainWindow *g_pMainWindow = nullptr;
}

MainWindow *MainWindow::instance()
{
    if (!g_pMainWindow)
        g_pMainWindow = new MainWindow;
    return g_pMainWindow;
}

void MainWindow::destroyInstance()
{
    delete g_pMainWindow;
    g_pMainWindow = nullptr;
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Kova4"));
    resize(1024, 700);
}

MainWindow::~MainWindow() = default;
