/*
 * Holds crc12() against fixed values, against a slow bitwise division written here, and against
 * properties such as the null and length handling. The fixed values catch an error that the
 * function and the division might share, while the random data reaches lengths and bytes that the
 * fixed values do not. The cases share no state and can run in any order.
 */
#include "platform/crc12.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {
// Plain long division of the message polynomial by x^12+x^11+x^10+x^2+x,
// bit by bit; an independent reference for the table-driven code.
quint16 crc12ByDivision(const QByteArray &ba)
{
    // r stays below 0x1000 between steps: when a shift sets bit 12, the XOR with 0x1C06 clears it.
    // No zero bits are appended to the message, so the bytes 10 00 reach 0x1000 at the last bit
    // and leave 0xC06.
    quint32 r = 0;
    for (const char c : ba) {
        const auto b = static_cast<unsigned char>(c);
        for (int k = 7; k >= 0; --k) {
            r = (r << 1) | ((b >> k) & 1u);
            if (r & 0x1000u)
                r ^= 0x1C06u;
        }
    }
    return static_cast<quint16>(r);
}
} // namespace

class TstCrc12 : public QObject
{
    Q_OBJECT
private slots:
    void knownValues_data();
    void knownValues();
    void nullPointerGivesZero();
    void matchesLongDivision();
    void singleByteChangeIsDetected();
    void lengthLimitsTheBytesRead();
};

void TstCrc12::knownValues_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("abc") << QByteArray("abc") << 0x395;
    QTest::newRow("123456789") << QByteArray("123456789") << 0xE83;
    // A single byte below 0x10 is its own remainder (degree < 12).
    QTest::newRow("one small byte") << QByteArray(1, '\x0A') << 0x00A;
    QTest::newRow("zero bytes") << QByteArray(16, '\0') << 0;
}

void TstCrc12::knownValues()
{
    QFETCH(QByteArray, data);
    QFETCH(int, expected);
    QCOMPARE(int(crc12(data.constData(), quint32(data.size()))), expected);
}

void TstCrc12::nullPointerGivesZero()
{
    QCOMPARE(int(crc12(nullptr, 0)), 0);
    // The length must not lead to a read when the pointer is null.
    QCOMPARE(int(crc12(nullptr, 100)), 0);
}

void TstCrc12::matchesLongDivision()
{
    // The fixed seed makes a failure repeatable.
    QRandomGenerator rng(12345);
    for (int n = 0; n < 300; ++n) {
        // The upper bound is exclusive: 0 to 599 bytes, the empty message included.
        QByteArray ba(int(rng.bounded(0, 600)), '\0');
        for (char &c : ba)
            c = char(rng.bounded(256));
        const quint16 v = crc12(ba.constData(), quint32(ba.size()));
        QVERIFY2(v <= 0xFFF, qPrintable(QString::number(v, 16)));
        QCOMPARE(v, crc12ByDivision(ba));
    }
}

void TstCrc12::singleByteChangeIsDetected()
{
    const QByteArray base("160m SSB 1830 2000 1838\n20m CW 14000 14350 14010\n");
    const quint16 ref = crc12(base.constData(), quint32(base.size()));
    for (int i = 0; i < base.size(); ++i) {
        // The polynomial is x times a factor of degree 11 with constant term 1. That factor cannot
        // divide a change confined to one byte, so a collision here is impossible, not just
        // unlikely.
        for (int delta : {1, 0x55, 0x80, 0xFF}) {
            QByteArray changed = base;
            changed[i] = char(static_cast<unsigned char>(changed[i]) ^ delta);
            QVERIFY2(crc12(changed.constData(), quint32(changed.size())) != ref,
                     qPrintable(QStringLiteral("byte %1 xor %2").arg(i).arg(delta)));
        }
    }
}

void TstCrc12::lengthLimitsTheBytesRead()
{
    const QByteArray ba("abcdef");
    // The same value as for "abc" in knownValues_data().
    QCOMPARE(int(crc12(ba.constData(), 3)), 0x395);
}

QTEST_APPLESS_MAIN(TstCrc12)
#include "tst_crc12.moc"
