#pragma once

#include <QMainWindow>

// The base of the main window: a QMainWindow with a meta-object of its own
// and nothing else, so code that needs only the window type can name it.
class CKovMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;
};
