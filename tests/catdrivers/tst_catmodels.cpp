// The default-mode lists and the model-table look-ups.

#include "catdrivers/flexradio/flexmodels.h"
#include "catdrivers/framework/catmodels.h"

#include <QtTest>

namespace {

// The FlexRadio library's table, as the driver library carries it.
const CCatModelTable &flexTable()
{
    return flexRadioModels();
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name without that ending, which then runs once per row.
class TestCatModels : public QObject
{
    Q_OBJECT

private slots:
    void defaultModeLists_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("listDefCW") << listDefCW() << QStringList {"CW", "CWR", "USB", "LSB", "PKT", "PKTR", "NONE"};
        QTest::newRow("listDefDIG") << listDefDIG() << QStringList {"USB", "LSB", "PKT", "PKTR", "NONE"};
        QTest::newRow("listDefVoice") << listDefVoice() << QStringList {"SSB", "USB", "LSB", "NONE"};
    }
    void defaultModeLists()
    {
        QFETCH(QStringList, list);
        QFETCH(QStringList, expected);
        QCOMPARE(list, expected);
    }

    void defaultModeName_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        // An index outside the list gives its first entry: the DIG list has five names, so 4 is
        // the last valid index and both 5 and 7 give "USB".
        QTest::newRow("DIG 7 past the end") << "DIG" << 7 << "USB";
        QTest::newRow("DIG 5 just past the end") << "DIG" << 5 << "USB";
        QTest::newRow("DIG 4 last") << "DIG" << 4 << "NONE";
        QTest::newRow("CW -1") << "CW" << -1 << "CW";
        QTest::newRow("CW 1") << "CW" << 1 << "CWR";
        QTest::newRow("CW 6 last") << "CW" << 6 << "NONE";
        QTest::newRow("CW 7 past the end") << "CW" << 7 << "CW";
        QTest::newRow("Voice 0") << "Voice" << 0 << "SSB";
        QTest::newRow("Voice 3 last") << "Voice" << 3 << "NONE";
        QTest::newRow("Voice 4 past the end") << "Voice" << 4 << "SSB";
        // This is the smallest int. It is written as a subtraction because 2147483648 does not fit
        // in an int before the minus sign is applied.
        QTest::newRow("Voice very negative") << "Voice" << -2147483647 - 1 << "SSB";
    }
    void defaultModeName()
    {
        QFETCH(QString, list);
        QFETCH(int, index);
        QFETCH(QString, name);
        // A name other than "DIG" or "CW" selects the voice list, so a misspelt row would silently
        // test that one.
        const QStringList &l = list == "DIG" ? listDefDIG() : list == "CW" ? listDefCW() : listDefVoice();
        // The leading :: is needed because the slot of the same name hides the free function
        // inside the class.
        QCOMPARE(::defaultModeName(l, index), name);
        // An empty list has no first entry to fall back to, so the result is empty for every index
        // in the table.
        QVERIFY(::defaultModeName(QStringList(), index).isEmpty());
    }

    void modelRows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("picture");
        QTest::newRow("Kenwood") << "All models (Kenwood commands)" << 0 << "flex_logo_dlg.png";
        QTest::newRow("1000") << "1000 series" << 1 << "flex_1000_dlg.png";
        QTest::newRow("3000") << "3000 series" << 2 << "flex_3000_dlg.png";
        QTest::newRow("5000") << "5000 series" << 3 << "flex_5000_dlg.png";
        QTest::newRow("6000") << "6000 series" << 4 << "flex_6000_dlg.png";
    }
    void modelRows()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QFETCH(QString, picture);
        // The id and the name must lead back to each other, so a row with a wrong id fails in both
        // directions.
        QCOMPARE(flexTable().modelId(name), id);
        QCOMPARE(flexTable().modelName(id), name);
        QCOMPARE(flexTable().modelPicture(name), picture);
    }

    void modelLookupMisses_data()
    {
        QTest::addColumn<QString>("name");
        // Names match exactly: a different case or one extra blank is already a miss.
        QTest::newRow("capital S") << "3000 Series";
        QTest::newRow("trailing blank") << "3000 series ";
        QTest::newRow("empty") << "";
    }
    void modelLookupMisses()
    {
        QFETCH(QString, name);
        // A miss has to be -1, since 0 is a real id, that of the Kenwood row.
        QCOMPARE(flexTable().modelId(name), -1);
        QVERIFY(flexTable().modelPicture(name).isEmpty());
    }

    void modelNameForUnknownId()
    {
        // The ids end at 4, so 9 is unknown. -1 is what modelId() returns for a miss, and passing
        // it on gives an empty name.
        QVERIFY(flexTable().modelName(9).isEmpty());
        QVERIFY(flexTable().modelName(-1).isEmpty());
    }

    void modelListings()
    {
        const QStringList names = flexTable().modelNames();
        QCOMPARE(flexTable().size(), 5);
        // Only the copy is sorted, so the check does not depend on the table's iteration order.
        // names keeps that order for the joined form below.
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(sorted, (QStringList {"1000 series", "3000 series", "5000 series", "6000 series",
                                       "All models (Kenwood commands)"}));
        // The joined form follows the same order, every name with ";".
        QCOMPARE(flexTable().modelNamesJoined(), names.join(QLatin1Char(';')) + QLatin1Char(';'));
    }

    void severalNamesForOneId()
    {
        // Two rows share id 7, so the look-up by id has two candidates; Gamma with id 8 must not
        // be returned.
        const CCatModelTable table {{"Alpha", 7, "a.png"}, {"Beta", 7, "b.png"}, {"Gamma", 8, "g.png"}};
        const QString st = table.modelName(7);
        QVERIFY(st == "Alpha" || st == "Beta");
        // The first of the two in iteration order.
        const QStringList names = table.modelNames();
        // Either name is accepted, but it must stand before the other in modelNames(), so both
        // methods have to walk the table in the same order.
        QVERIFY(names.indexOf(st) < names.indexOf(st == "Alpha" ? QStringLiteral("Beta") : QStringLiteral("Alpha")));
    }
};

QTEST_GUILESS_MAIN(TestCatModels)
#include "tst_catmodels.moc"
