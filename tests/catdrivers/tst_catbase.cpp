// The driver base's byte conversions and the WinKey set-up file format.

#include "catdrivers/framework/catbase.h"
#include "catdrivers/framework/winkeyini.h"

#include <QtTest>

// Table-driven checks of CatBcd's packed BCD and word conversions, and of parseWinKeyIni(). Each
// method ending in _data builds rows that Qt Test hands, one at a time, to the method of the same
// name without the ending, so both must agree on column names and types. The BCD rows run one
// input through both byte orders. The WinKey rows hold the whole text of a file and expect its
// set-up lines together with the three pot values.
Q_DECLARE_METATYPE(QList<SWinKeySetupLine>)

class TestCatBase : public QObject
{
    Q_OBJECT

private slots:
    void decodeBcd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        // 64 bits because five BCD bytes hold ten digits, up to 9999999999, which is more than 32
        // bits can carry.
        QTest::addColumn<quint64>("lsbFirst");
        QTest::addColumn<quint64>("msbFirst");
        const QByteArray fq = QByteArray::fromHex("0040071400");
        // Least significant byte first, 00 40 07 14 00 is read from its end as 00 14 07 40 00, so
        // 14074000; read forward it is 0040071400. The casts matter: a row value must have exactly
        // the type of its column.
        QTest::newRow("14074000") << fq << 0 << 5 << quint64(14074000) << quint64(40071400);
        QTest::newRow("inner range") << fq << 1 << 3 << quint64(140740) << quint64(400714);
        QTest::newRow("count 0") << fq << 2 << 0 << quint64(0) << quint64(0);
        // Bytes 3 to 5 of a five-byte array: a range that is only partly inside gives 0, not the
        // digits that do exist.
        QTest::newRow("past the end") << fq << 3 << 3 << quint64(0) << quint64(0);
        QTest::newRow("negative start") << fq << -1 << 2 << quint64(0) << quint64(0);
        QTest::newRow("negative count") << fq << 1 << -1 << quint64(0) << quint64(0);
        QTest::newRow("high nibble") << QByteArray::fromHex("99") << 0 << 1 << quint64(99) << quint64(99);
    }
    void decodeBcd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(quint64, lsbFirst);
        QFETCH(quint64, msbFirst);
        QCOMPARE(CatBcd::decodeLsbFirst(bytes, start, count), lsbFirst);
        QCOMPARE(CatBcd::decodeMsbFirst(bytes, start, count), msbFirst);
    }

    void encodeBcd_data()
    {
        QTest::addColumn<quint64>("value");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<QByteArray>("lsbFirst");
        QTest::addColumn<QByteArray>("msbFirst");
        // The 0xEE filler shows which bytes were written: all five here, including the leading
        // zero digits.
        QTest::newRow("14074000 in 5") << quint64(14074000) << 0 << 5 << QByteArray(5, char(0xEE))
                                       << QByteArray::fromHex("0040071400") << QByteArray::fromHex("0014074000");
        QTest::newRow("into the middle") << quint64(1234) << 1 << 2 << QByteArray(4, char(0xEE))
                                         << QByteArray::fromHex("ee3412ee") << QByteArray::fromHex("ee1234ee");
        // Two bytes hold four digits, so 123456 keeps its low four, 3456, in either order.
        QTest::newRow("digits beyond the bytes are lost") << quint64(123456) << 0 << 2 << QByteArray(2, '\0')
                                                          << QByteArray::fromHex("5634") << QByteArray::fromHex("3456");
        // Start 3 plus count 2 passes the end of four bytes, so even byte 3, which is inside, must
        // stay untouched.
        QTest::newRow("outside writes nothing") << quint64(1234) << 3 << 2 << QByteArray(4, char(0xEE))
                                                << QByteArray(4, char(0xEE)) << QByteArray(4, char(0xEE));
    }
    void encodeBcd()
    {
        QFETCH(quint64, value);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QByteArray, initial);
        QFETCH(QByteArray, lsbFirst);
        QFETCH(QByteArray, msbFirst);
        // Each encoder gets its own copy, so bytes left by one cannot make the other pass.
        QByteArray a = initial;
        QByteArray b = initial;
        CatBcd::encodeLsbFirst(value, a, start, count);
        CatBcd::encodeMsbFirst(value, b, start, count);
        QCOMPARE(a.toHex(), lsbFirst.toHex());
        QCOMPARE(b.toHex(), msbFirst.toHex());
    }

    void wordConversions()
    {
        // The bytes form a big-endian number that counts tens: 0x010203 is 66051, giving 660510.
        QCOMPARE(CatBcd::threeBytesToTens(0x01, 0x02, 0x03), quint32(10 * (65536 + 512 + 3)));
        QCOMPARE(CatBcd::threeBytesToTens(0xFF, 0xFF, 0xFF), quint32(167772150));
        QCOMPARE(CatBcd::fourBytesBigEndian(0x00, 0xD6, 0xC0, 0x90), quint32(14074000));
        // The top bit is set, so a conversion through a signed int would show up here.
        QCOMPARE(CatBcd::fourBytesBigEndian(0xFF, 0, 0, 1), quint32(0xFF000001));
    }

    void winKeyIni_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("setup"); // "wait:hex" per line
        QTest::addColumn<int>("minWpm");
        QTest::addColumn<int>("wpmRange");
        QTest::addColumn<int>("potRange");
        // W64 is a hexadecimal wait of 100 ms attached to its line, and 00 is the byte to send.
        // Values the text does not set are expected as 10, 20 and 255.
        QTest::newRow("example") << "[S]\n00 W64\n[Q]\n[Setup Speed Pot]\nMINWPM=15\n"
                                 << QStringList {"100:00"} << 15 << 20 << 255;
        QTest::newRow("outside sections unused") << "00 01\n[S]\n  0e   10 ; mode\n[q]\n02 1e\n"
                                                 << QStringList {"0:0e10"} << 10 << 20 << 255;
        // 7FFF would be 32767 ms but the wait is capped at 1000. On the next line zz yields no
        // byte and 1ff ends as ff.
        QTest::newRow("lower-case marker, last wait counts, cap") << "[s]\nW10 01 w7FFF\nzz 1ff\n"
                                                                  << QStringList {"1000:01", "0:ff"} << 10 << 20 << 255;
        QTest::newRow("empty set-up line still written") << "[S]\nW0A\n" << QStringList {"10:"} << 10 << 20 << 255;
        // Only WPMRANGE=30 takes effect: a blank before the equals sign, a lower-case key and a
        // value that is no number each leave the expected default in place.
        QTest::newRow("pot keys exact") << "[Setup Speed Pot]\nWPMRANGE=30\nPOTRANGE = 9\nminwpm=5\nPOTRANGE=x\n"
                                        << QStringList() << 10 << 30 << 255;
        // [S] does not end the pot section, so MINWPM=12 sets the pot and also counts as a set-up
        // line without bytes.
        QTest::newRow("line in both sections") << "[Setup Speed Pot]\n[S]\nMINWPM=12\n"
                                               << QStringList {"0:"} << 12 << 20 << 255;
        // A line that is blank once its comment is gone makes no entry, unlike a line with only a
        // wait.
        QTest::newRow("comments and blanks") << "; header\n\n[S] ; open\n ; nothing\n"
                                             << QStringList() << 10 << 20 << 255;
    }
    void winKeyIni()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, setup);
        QFETCH(int, minWpm);
        QFETCH(int, wpmRange);
        QFETCH(int, potRange);
        SWinKeyPot pot;
        const QList<SWinKeySetupLine> lines = parseWinKeyIni(text, pot);
        // Flattened to the "wait:hex" form of the table, so order, waits and bytes are compared in
        // one go.
        QStringList got;
        for (const SWinKeySetupLine &l : lines)
            got << QStringLiteral("%1:%2").arg(l.iWaitMs).arg(QString::fromLatin1(l.baBytes.toHex()));
        QCOMPARE(got, setup);
        QCOMPARE(pot.iMinWpm, minWpm);
        QCOMPARE(pot.iWpmRange, wpmRange);
        QCOMPARE(pot.iPotRange, potRange);
    }
};

QTEST_MAIN(TestCatBase)
#include "tst_catbase.moc"
