#include "qsoedit/hertzspinbox.h"

#include <cmath>

namespace {
constexpr double kMaxHertz = 4294967295.0;
}

CHertzSpinBox::CHertzSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    // Decimals are kept so that setValue does not round a fraction up; the
    // text shows whole hertz only.
    setDecimals(3);
    setRange(0, kMaxHertz);
}

uint CHertzSpinBox::wholeHertz() const
{
    return uint(std::floor(qBound(0.0, value(), kMaxHertz)));
}

QString CHertzSpinBox::textFromValue(double dValue) const
{
    return QString::number(std::floor(dValue), 'f', 0);
}
