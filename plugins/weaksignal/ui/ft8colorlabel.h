#pragma once

// A label that shows a colour as its background; a click asks for a new one
// (the colour dialog through UserPrompt, alpha offered). The settings
// dialog keeps a table of them and reads the colours back on OK, each label
// telling by tableIndex which entry it holds.

#include <QColor>
#include <QLabel>

class FT8V2_ColorLabel : public QLabel
{
    Q_OBJECT

public:
    explicit FT8V2_ColorLabel(QWidget *parent = nullptr);

    // Stores the colour (with its alpha) and shows it; the style sheet names
    // only its red, green and blue.
    void setBackgroundColor(QColor colour);
    QColor backgroundColor() const;

    qint32 tableIndex = 0;
    QColor backgroundColour {Qt::transparent};
    QColor textColour {Qt::black};

signals:
    // After every press, also when the dialog was cancelled.
    void clicked(QObject *Sender);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
