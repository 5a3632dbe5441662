/*
 * Feeds texts to the validator and checks that it accepts them, turns them into capitals in place
 * and leaves the cursor where it was.
 */
#include "logbar/uppercasevalidator.h"

#include <QtTest>

class TstUpperCaseValidator : public QObject
{
    Q_OBJECT
private slots:
    void validate_data();
    void validate();
};

void TstUpperCaseValidator::validate_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("output");
    QTest::newRow("empty") << "" << 0 << "";
    QTest::newRow("locator in lower case") << "jo62qm" << 6 << "JO62QM";
    QTest::newRow("cursor inside stays") << "dl1abc/p" << 3 << "DL1ABC/P";
    QTest::newRow("capitals unchanged") << "UA9XYZ" << 2 << "UA9XYZ";
    // Letters outside ASCII have to be raised too, so a conversion of a to z alone would fail
    // here.
    QTest::newRow("non-latin letters") << QString::fromUtf8("ra3ääж") << 4 << QString::fromUtf8("RA3ÄÄЖ");
}

void TstUpperCaseValidator::validate()
{
    QFETCH(QString, input);
    QFETCH(int, pos);
    QFETCH(QString, output);
    CUpperCaseValidator v;
    QVERIFY(!v.parent());
    // validate() may change both arguments, so the cursor goes in as a copy and pos keeps the
    // value to compare with.
    int iPos = pos;
    QCOMPARE(v.validate(input, iPos), QValidator::Acceptable);
    QCOMPARE(input, output);
    QCOMPARE(iPos, pos);
}

QTEST_GUILESS_MAIN(TstUpperCaseValidator)
#include "tst_uppercasevalidator.moc"
