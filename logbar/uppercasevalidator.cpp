/*
 * Upper-cases the edited text in place and accepts it, so typing is never refused.
 */
#include "logbar/uppercasevalidator.h"

CUpperCaseValidator::CUpperCaseValidator(QObject *parent) : QValidator(parent) {}

QValidator::State CUpperCaseValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    input = input.toUpper();
    return Acceptable;
}
