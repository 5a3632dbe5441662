#pragma once

#include <QDoubleSpinBox>

// A frequency in whole hertz, as the log stores it (unsigned 32 bits): 0 to
// 4294967295. A fraction typed or set is kept internally but never shown,
// and wholeHertz() drops it (14074000.9 gives 14074000, not 14074001).
class CHertzSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit CHertzSpinBox(QWidget *parent = nullptr);

    uint wholeHertz() const;

protected:
    QString textFromValue(double dValue) const override;
};
