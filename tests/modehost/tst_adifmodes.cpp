/*
 * Checks a table of ADIF modes and their sub-modes, a map that leads from a name back to its mode,
 * and the text lookup that callers use. Table and map exist once per process. The map starts out
 * empty and fillSubModeMap() fills it, so the order of the slots matters: Qt Test runs them as
 * declared, and the test of the empty map stands before those that fill it. The later slots call
 * fillSubModeMap() themselves and so don't depend on an earlier one having run.
 */
#include "modehost/adifmodes.h"

#include <QSet>
#include <QtTest>

class TstAdifModes : public QObject
{
    Q_OBJECT

private slots:
    void tableShape();
    void modeLists_data();
    void modeLists();
    // Must run before fillSubModeMap() is called.
    void subModeMapEmptyUntilFilled();
    void subModeMapLookups_data();
    void subModeMapLookups();
    void subModeMapIsSubsetOfTable();
    void fillingTwiceChangesNothing();
    void modeOfText_data();
    void modeOfText();
};

void TstAdifModes::tableShape()
{
    const QMap<QString, QStringList> &table = adifModeTable();
    QCOMPARE(table.size(), 47);
    // Every list starts with the mode itself, so its size less one is the number of sub-modes:
    // {CW, PCW} adds 1 and {AM} adds 0.
    int iSubModes = 0;
    QSet<QString> seen;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        QVERIFY2(!it.value().isEmpty() && it.value().first() == it.key(), qPrintable(it.key()));
        iSubModes += it.value().size() - 1;
        for (const QString &st : it.value()) {
            // Names must be stored in upper case, because a lookup upper-cases the text and then
            // needs an exact match.
            QCOMPARE(st, st.toUpper());
            QVERIFY2(!seen.contains(st), qPrintable(st)); // no name under two modes
            seen.insert(st);
        }
    }
    QCOMPARE(iSubModes, 177);
    // One table for the whole process.
    QCOMPARE(&adifModeTable(), &table);
}

void TstAdifModes::modeLists_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("list");
    QTest::newRow("AM") << "AM" << QStringList {"AM"};
    QTest::newRow("CW") << "CW" << QStringList {"CW", "PCW"};
    QTest::newRow("SSB") << "SSB" << QStringList {"SSB", "LSB", "USB"};
    QTest::newRow("RTTY") << "RTTY" << QStringList {"RTTY", "ASCI"};
    QTest::newRow("MFSK") << "MFSK"
                          << QStringList {"MFSK",   "FSQCALL", "FST4",    "FST4W",    "FT4",    "JS8",    "JTMS",
                                          "MFSK4",  "MFSK8",   "MFSK11",  "MFSK16",   "MFSK22", "MFSK31", "MFSK32",
                                          "MFSK64", "MFSK64L", "MFSK128", "MFSK128L", "Q65"};
    QTest::newRow("OLIVIA") << "OLIVIA"
                            << QStringList {"OLIVIA",       "OLIVIA 4/125",  "OLIVIA 4/250",   "OLIVIA 8/250",
                                            "OLIVIA 8/500", "OLIVIA 16/500", "OLIVIA 16/1000", "OLIVIA 32/1000"};
    QTest::newRow("TOR") << "TOR" << QStringList {"TOR", "AMTORFEC", "GTOR", "NAVTEX", "SITORB"};
    // FT4 appears in the list of MFSK but is no key of the table, so value() yields an empty list.
    QTest::newRow("not a mode") << "FT4" << QStringList();
}

void TstAdifModes::modeLists()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, list);
    QCOMPARE(adifModeTable().value(mode), list);
}

void TstAdifModes::subModeMapEmptyUntilFilled()
{
    QVERIFY(subModeMap().isEmpty());
    fillSubModeMap();
    // The map holds fewer names than the table, which has 47 modes and 177 sub-modes, 224 names in
    // all.
    QCOMPARE(subModeMap().size(), 146);
}

void TstAdifModes::subModeMapLookups_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mode"); // empty: not a key
    QTest::newRow("JS8") << "JS8"
                         << "MFSK";
    QTest::newRow("MFSK128") << "MFSK128"
                             << "MFSK";
    QTest::newRow("FT4 is its own mode") << "FT4"
                                         << "FT4";
    QTest::newRow("QPSK250") << "QPSK250"
                             << "PSK";
    QTest::newRow("blank in name") << "JT9H FAST"
                                   << "JT9";
    QTest::newRow("mode itself") << "WSPR"
                                 << "WSPR";
    QTest::newRow("lower case after upper-casing") << "psk31"
                                                   << "PSK";
    // FST4 and MFSK64L stand in the table's MFSK list and still have to be absent from the map;
    // being listed doesn't make a name a key.
    QTest::newRow("FST4 not a key") << "FST4"
                                    << "";
    QTest::newRow("THOR4 not a key") << "THOR4"
                                     << "";
    QTest::newRow("MFSK64L not a key") << "MFSK64L"
                                       << "";
}

void TstAdifModes::subModeMapLookups()
{
    QFETCH(QString, text);
    QFETCH(QString, mode);
    fillSubModeMap();
    const QString stKey = text.toUpper();
    // A missing key and an empty value look the same through value(), so presence is checked
    // separately.
    QCOMPARE(subModeMap().contains(stKey), !mode.isEmpty());
    QCOMPARE(subModeMap().value(stKey), mode);
}

void TstAdifModes::subModeMapIsSubsetOfTable()
{
    fillSubModeMap();
    const QMap<QString, QStringList> &table = adifModeTable();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        QCOMPARE(subModeMap().value(it.key()), it.key());
    for (auto it = subModeMap().constBegin(); it != subModeMap().constEnd(); ++it) {
        // FT4 maps to itself although the table lists it under MFSK. It has no list of its own
        // there, so the check below would fail.
        if (it.key() == QLatin1String("FT4"))
            continue;
        QVERIFY2(table.value(it.value()).contains(it.key()), qPrintable(it.key()));
    }
}

void TstAdifModes::fillingTwiceChangesNothing()
{
    fillSubModeMap();
    // This is a copy, not a reference; a reference would change along with the map and the
    // comparison would prove nothing.
    const QMap<QString, QString> before = subModeMap();
    fillSubModeMap();
    QCOMPARE(subModeMap(), before);
    QCOMPARE(subModeMap().size(), 146);
}

// A hit gives the mode in the map's upper case, while a miss gives back the text untouched. Blanks
// aren't trimmed, so " PSK31" is a miss.
void TstAdifModes::modeOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mode");
    QTest::newRow("spot psk31") << "psk31"
                                << "PSK";
    QTest::newRow("mixed case") << "Js8"
                                << "MFSK";
    QTest::newRow("olivia with blank") << "olivia 8/250"
                                       << "OLIVIA";
    QTest::newRow("mode itself") << "ft8"
                                 << "FT8";
    QTest::newRow("FT4") << "ft4"
                         << "FT4";
    // Not a key: the caller's own text, case and all.
    QTest::newRow("unknown keeps text") << "Thor4"
                                        << "Thor4";
    QTest::newRow("mfsk64l keeps text") << "mfsk64l"
                                        << "mfsk64l";
    QTest::newRow("padded is not a key") << " PSK31"
                                         << " PSK31";
    QTest::newRow("empty") << ""
                           << "";
}

void TstAdifModes::modeOfText()
{
    QFETCH(QString, text);
    QFETCH(QString, mode);
    fillSubModeMap();
    QCOMPARE(adifModeOfText(text), mode);
}

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstAdifModes)
#include "tst_adifmodes.moc"
