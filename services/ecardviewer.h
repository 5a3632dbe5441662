#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QPrinter;

// Draws a picture on a printer's page: as large as the page allows with its
// aspect ratio kept, anchored at the top-left corner.
void printImage(QPrinter &printer, const QImage &image);

// Shows a received eQSL card at its natural size, with Print, Save As and
// Close. It gets the picture ready-made and reads nothing itself. The print
// and file dialogs go through UserPrompt; only the first save of a program
// run starts in the pictures folder. GUI thread only.
class ECardViewer : public QDialog
{
    Q_OBJECT
public:
    ECardViewer(const QImage &image, QWidget *parent = nullptr);
    ~ECardViewer() override;

    QLabel *imageLabel() const { return m_pImageLabel; }

public slots:
    void print();
    void saveAs();

private:
    QImage m_image;
    QLabel *m_pImageLabel = nullptr;
};
