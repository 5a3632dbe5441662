#pragma once

#include <QMainWindow>

// The program's main window, one per process, reached through instance().
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The process-wide main window, created on first use.
    static MainWindow *instance();
    // Destroys the main window if it exists (teardown at program end).
    static void destroyInstance();

private:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;
};
