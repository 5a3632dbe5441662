#pragma once

#include <QLabel>

// The title of a vertical dock title bar: a label whose text reads from
// bottom to top, with the label's size hints turned on their side. Shorter
// than its text, it shows the beginning of the title with an ellipsis.
class CTitleDocBar : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *pEvent) override;
};
