/*
 * Checks the table of DXCC codes, first by name and then row by row. No country file is loaded
 * beforehand, so the lookups have to work without one. The name tests run from data rows,
 * rowMarks() walks through the whole table, and rowsOutOfRange() reads past both ends.
 */
#include "country/dxcccodes.h"

#include <QRegularExpression>
#include <QtTest>

// No init() is needed, since the tests only read.
class TstDxccCodes : public QObject
{
    Q_OBJECT
private slots:
    void codeOfName_data();
    void codeOfName();
    void flagPathOfName_data();
    void flagPathOfName();
    void rowMarks();
    void rowsOutOfRange();
};

// The name must match exactly, including case and blanks, and 0 means not found. Where a name
// occurs twice, the lower code is returned.
void TstDxccCodes::codeOfName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::newRow("Canada") << "Canada" << 1;
    QTest::newRow("case matters") << "canada" << 0;
    QTest::newRow("row 0 never searched")
        << "None (The Contacted Station Is Known To Not Be Within A Dxcc Entity)" << 0;
    QTest::newRow("Comoros twice, lower code") << "Comoros" << 39;
    QTest::newRow("Palestine twice, lower code") << "Palestine" << 196;
    QTest::newRow("deleted entity") << "Germany" << 81;
    QTest::newRow("Fed. Rep. of Germany") << "Fed. Rep. of Germany" << 230;
    QTest::newRow("apostrophe") << "Cote d'Ivoire" << 428;
    QTest::newRow("last code") << "Republic of Kosovo" << 522;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("trailing blank") << "Canada " << 0;
    // Spellings used by the country file have to lead to a code as well, since the loader looks
    // entities up by the name in their header.
    QTest::newRow("country-file spelling, USA") << "United States of America" << 291;
    QTest::newRow("country-file spelling, Eswatini") << "Kingdom of Eswatini" << 468;
}

void TstDxccCodes::codeOfName()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    QCOMPARE(dxccCodeOfName(name), code);
}

// There are three kinds of result: a full path, the bare folder when the name is known but has no
// flag, and an empty string when the name is not in the table.
void TstDxccCodes::flagPathOfName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("Canada") << "Canada"
                            << ":/res/flags/24x24/flag_canada.png";
    QTest::newRow("Aland shows Finland") << "Aland Islands"
                                         << ":/res/flags/24x24/flag_finland.png";
    QTest::newRow("Alaska shows USA") << "Alaska"
                                      << ":/res/flags/24x24/flag_usa.png";
    QTest::newRow("Aves Island") << "Aves Island"
                                 << ":/res/flags/24x24/flag_india.png";
    QTest::newRow("Amsterdam & St. Paul") << "Amsterdam & St. Paul Is."
                                          << ":/res/flags/24x24/flag_france.png";
    QTest::newRow("Antarctica has no flag") << "Antarctica"
                                            << ":/res/flags/24x24/";
    QTest::newRow("deleted entity has no flag") << "Canal Zone"
                                                << ":/res/flags/24x24/";
    QTest::newRow("not in table") << "Atlantis"
                                  << "";
    QTest::newRow("empty name") << ""
                                << "";
}

void TstDxccCodes::flagPathOfName()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    // The "::" is needed because this slot has the same name as the function under test and would
    // otherwise hide it.
    QCOMPARE(::flagPathOfName(name), path);
}

// The marks follow the rules of the table: "Y" for unassigned codes, empty
// for code 0, no flag for deleted entities and the listed codes, and every
// other flag file has the "flag_<name>.png" form.
void TstDxccCodes::rowMarks()
{
    // Codes that have no flag file although they are not necessarily marked as deleted.
    const QSet<int> noFlag = {0, 13, 23, 37, 238, 247, 255, 264, 289, 309, 510};
    // Lower-case words or digits joined by single underscores: "flag_germany.png" fits, while a
    // capital letter, a blank or a double underscore does not.
    const QRegularExpression reFlag(QStringLiteral("^flag_[a-z0-9]+(_[a-z0-9]+)*\\.png$"));
    int iNamed = 0;
    for (int i = 0; i < kDxccCodeCount; ++i) {
        const QString stName = dxccCodeName(i);
        const QString stDeleted = dxccCodeDeleted(i);
        const QString stFlag = dxccCodeFlagFile(i);
        if (i == 0) {
            QCOMPARE(stDeleted, QString());
        } else if (stName.isEmpty()) {
            QVERIFY2(stDeleted == QLatin1String("Y"), qPrintable(QString::number(i)));
        } else {
            QVERIFY2(stDeleted == QLatin1String("Y") || stDeleted == QLatin1String("N"), qPrintable(stName));
        }
        iNamed += stName.isEmpty() ? 0 : 1;
        if (stDeleted == QLatin1String("Y") || noFlag.contains(i))
            QVERIFY2(stFlag.isEmpty(), qPrintable(QString::number(i)));
        else
            QVERIFY2(reFlag.match(stFlag).hasMatch(), qPrintable(QString::number(i) + QLatin1Char(' ') + stFlag));
    }
    // Fixes the number of rows with a name, so a row lost or added by mistake shows up even if its
    // marks are consistent.
    QCOMPARE(iNamed, 403);
    QCOMPARE(dxccCodeDeleted(81), QStringLiteral("Y"));
    QCOMPARE(dxccCodeDeleted(230), QStringLiteral("N"));
    QCOMPARE(dxccCodeFlagFile(230), QStringLiteral("flag_germany.png"));
    QCOMPARE(dxccCodeName(73), QString());
}

void TstDxccCodes::rowsOutOfRange()
{
    // Rows below 0 or above 522 give an empty string instead of reading outside the table. 522 is
    // the last row, so 523 is the first one beyond it.
    QCOMPARE(dxccCodeName(-1), QString());
    QCOMPARE(dxccCodeName(523), QString());
    QCOMPARE(dxccCodeDeleted(600), QString());
    QCOMPARE(dxccCodeName(522), QStringLiteral("Republic of Kosovo"));
}

QTEST_GUILESS_MAIN(TstDxccCodes)
#include "tst_dxcccodes.moc"
