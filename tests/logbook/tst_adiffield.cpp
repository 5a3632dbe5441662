/*
 * Checks the two string functions that write and read a single ADIF field, mostly by tables of
 * input and expected text. The writer puts name, length and an optional type in front of the
 * value, with the length in UTF-16 code units. The reader searches for the name followed by a
 * colon, wherever that stands, and takes as many units after the next ">" as the length says. The
 * last test joins both: what is written without a type has to be read back unchanged from between
 * two other fields.
 */
#include "logbook/adiffield.h"

#include <QtTest>

// Qt Test runs each test once per row of the slot with the same name plus _data. The column names
// and types there have to match the QFETCH lines of the test.
class TstAdifField : public QObject
{
    Q_OBJECT

private slots:
    void writesField_data();
    void writesField();
    void readsField_data();
    void readsField();
    void roundTrip_data();
    void roundTrip();
};

void TstAdifField::writesField_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no type") << "EQSL_USER"
                             << ""
                             << "ABC"
                             << "<EQSL_USER:3>ABC";
    QTest::newRow("with type") << "EQSL_USER"
                               << "S"
                               << "ABC"
                               << "<EQSL_USER:3:S>ABC";
    // An empty value yields no field at all, not one of length 0, and a given type does not change
    // that. Optional fields can therefore be joined without a check.
    QTest::newRow("empty value") << "EQSL_USER"
                                 << ""
                                 << ""
                                 << "";
    QTest::newRow("empty value with type") << "EQSL_PSWD"
                                           << "S"
                                           << ""
                                           << "";
    QTest::newRow("one blank is kept") << "X"
                                       << ""
                                       << " "
                                       << "<X:1> ";
    QTest::newRow("name case kept") << "eqsl_user"
                                    << ""
                                    << "abc"
                                    << "<eqsl_user:3>abc";
    QTest::newRow("value not trimmed") << "X"
                                       << ""
                                       << " a b "
                                       << "<X:5> a b ";
    // In UTF-8 this name has 7 bytes, so a length of 6 shows that bytes are not counted.
    QTest::newRow("umlaut counts one") << "NAME"
                                       << "" << QString::fromUtf8("J\xc3\xbcrgen")
                                       << QString::fromUtf8("<NAME:6>J\xc3\xbcrgen");
    // U+1F600 is two UTF-16 code units.
    QTest::newRow("non-BMP counts two") << "X"
                                        << "" << QString::fromUtf8("\xf0\x9f\x98\x80")
                                        << QString::fromUtf8("<X:2>\xf0\x9f\x98\x80");
    QTest::newRow("two digit length") << "TEXT"
                                      << ""
                                      << "CQ CQ DE DL1ABC"
                                      << "<TEXT:15>CQ CQ DE DL1ABC";
}

// QString treats null and empty as equal in a comparison, so the rows for empty values leave open
// which of the two the writer returns.
void TstAdifField::writesField()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    const QString st = adifField(name, type, value);
    QCOMPARE(st, expected);
    if (expected.isEmpty())
        QVERIFY(st.isEmpty());
}

// The reader gives two kinds of nothing, told apart by the isNull column. Null means no usable
// field: name not found, no ">" after it, or a length outside 0 to 300. Empty but not null means
// that the field was found and has no value.
void TstAdifField::readsField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("isNull");

    const QString stTask = QStringLiteral("<LABEL:4>Test<TYPE:1>2");
    QTest::newRow("second field") << stTask << "TYPE"
                                  << "2" << false;
    QTest::newRow("first field") << stTask << "LABEL"
                                 << "Test" << false;
    QTest::newRow("case matters") << stTask << "label"
                                  << "" << true;
    QTest::newRow("absent name") << stTask << "TEXT"
                                 << "" << true;
    // 300 is the greatest length accepted. The field behind it shows that reading stops after
    // exactly 300 characters; one more in the next row and the field is refused, not shortened.
    QTest::newRow("length 300 read whole")
        << (QStringLiteral("<TEXT:300>") + QString(300, QLatin1Char('a')) + QStringLiteral("<X:1>y")) << "TEXT"
        << QString(300, QLatin1Char('a')) << false;
    QTest::newRow("length 301 refused") << (QStringLiteral("<TEXT:301>") + QString(301, QLatin1Char('a'))) << "TEXT"
                                        << "" << true;
    QTest::newRow("negative length refused") << "<TEXT:-1>abc"
                                             << "TEXT"
                                             << "" << true;
    // The text between colon and ">" is taken as the number. "3:S" is none and counts as 0, so
    // fields that the writer made with a type read as empty.
    QTest::newRow("typed field reads empty") << "<TEXT:3:S>abc"
                                             << "TEXT"
                                             << "" << false;
    QTest::newRow("length not a number") << "<TEXT:ab>abc"
                                         << "TEXT"
                                         << "" << false;
    QTest::newRow("length zero") << "<TEXT:0>abc"
                                 << "TEXT"
                                 << "" << false;
    QTest::newRow("no closing bracket") << "<TEXT:3abc"
                                        << "TEXT"
                                        << "" << true;
    QTest::newRow("bracket only before") << "<X:1>a<TEXT:3"
                                         << "TEXT"
                                         << "" << true;
    // A length greater than the rest of the text is no error; the value is what remains.
    QTest::newRow("length beyond text") << "<TEXT:10>abc"
                                        << "TEXT"
                                        << "abc" << false;
    QTest::newRow("value at very end") << "<TEXT:3>"
                                       << "TEXT"
                                       << "" << false;
    // The search does not require "<" before the name, so "TEXT:" is first found inside "CONTEXT:"
    // and its length 2 gives "ab".
    QTest::newRow("tail of longer name wins") << "<CONTEXT:2>ab<TEXT:3>xyz"
                                              << "TEXT"
                                              << "ab" << false;
    // Values are searched too. "B:1>" within the value of A comes before the real field B and
    // gives "x".
    QTest::newRow("inside earlier value wins") << "<A:6>B:1>xy<B:1>z"
                                               << "B"
                                               << "x" << false;
    QTest::newRow("no bracket needed") << "DAYS:3>Mon"
                                       << "DAYS"
                                       << "Mon" << false;
    QTest::newRow("value with bracket") << "<TEXT:5>a>b<c<X:1>z"
                                        << "TEXT"
                                        << "a>b<c" << false;
    QTest::newRow("only first occurrence") << "<TEXT:1>a<TEXT:1>b"
                                           << "TEXT"
                                           << "a" << false;
    QTest::newRow("empty text") << ""
                                << "TEXT"
                                << "" << true;
}

void TstAdifField::readsField()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QFETCH(bool, isNull);
    const QString st = adifFieldValue(text, name);
    QCOMPARE(st, expected);
    // Needed besides the comparison above, which cannot tell a null string from an empty one.
    QCOMPARE(st.isNull(), isNull);
}

// A value must not contain "DAYS:", which the reader would find before the real field, and must
// not exceed the 300 characters that the reader accepts.
void TstAdifField::roundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "DL1ABC";
    QTest::newRow("brackets and colons") << "<CALL:3>ABC";
    QTest::newRow("blanks") << "  ";
    QTest::newRow("non-BMP") << QString::fromUtf8("a\xf0\x9f\x98\x80z");
    QTest::newRow("300 chars") << QString(300, QLatin1Char('x'));
}

// LABEL in front and DAYS behind show that the value is found past another field and ends where
// the next one begins, even if it contains brackets and colons itself.
void TstAdifField::roundTrip()
{
    QFETCH(QString, value);
    const QString stText = adifField(QStringLiteral("LABEL"), QString(), QStringLiteral("x"))
                           + adifField(QStringLiteral("TEXT"), QString(), value)
                           + adifField(QStringLiteral("DAYS"), QString(), QStringLiteral("127"));
    QCOMPARE(adifFieldValue(stText, QStringLiteral("TEXT")), value);
    QCOMPARE(adifFieldValue(stText, QStringLiteral("DAYS")), QStringLiteral("127"));
}

QTEST_GUILESS_MAIN(TstAdifField)
#include "tst_adiffield.moc"
