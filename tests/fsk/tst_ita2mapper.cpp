// The ITA2 character mapper of the RTTYM mode: codes, shifts, the pending
// queue, and decoding with the receive shift.

#include "bench/mtfsk_loop/loopback.h"
#include "plugins/fsk/ita2mapper.h"

#include <QtTest>

#include <QLoggingCategory>

#include <memory>

namespace {

struct Fixture
{
    mtfskloop::TxHost host {QByteArray()};
    CIta2Mapper mapper;
    std::unique_ptr<CMtFskModem> modem;
    Fixture() : modem(std::make_unique<CMtFskModem>(MtFskProfile(), &host, &mapper)) {}
    // The codes of n block positions after the lead block.
    QList<int> codes(const QByteArray &text, int n)
    {
        host.m_text = text;
        host.m_iPos = 0;
        QList<int> out;
        for (int i = 0; i < n; ++i) {
            int log = 0;
            out << mapper.txCode(*modem, false, log);
        }
        return out;
    }
};

} // namespace

class TstIta2Mapper : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("kova.fsk.debug=false")); }
    void tables();
    void encode_data();
    void encode();
    void shiftSurvivesTransmissions();
    void pendingBeforeIdle();
    void decode();
};

void TstIta2Mapper::tables()
{
    const char *l = CIta2Mapper::table(CIta2Mapper::kLetters);
    const char *f = CIta2Mapper::table(CIta2Mapper::kFigures);
    QCOMPARE(l[24], 'A');
    QCOMPARE(f[24], '-');
    QCOMPARE(l[30], 'K');
    QCOMPARE(f[30], '(');
    for (int code : {0, 27}) {
        QCOMPARE(l[code], '`');
        QCOMPARE(f[code], '`');
    }
    QCOMPARE(l[31], '\0');
    QCOMPARE(f[31], '\0');
    for (int code : {2, 4, 8}) // carriage return, space, line feed in both
        QCOMPARE(l[code], f[code]);
    QCOMPARE(f[20], '\'');
    QCOMPARE(f[26], '\'');
}

void TstIta2Mapper::encode_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("codes");
    // A1B at 8 tones: 24, 27, 29 in the first block, 0, 19 in the next.
    QTest::newRow("A1B") << QByteArray("A1B") << QList<int> {24, 27, 29, 0, 19};
    QTest::newRow("lower case as upper") << QByteArray("ab") << QList<int> {24, 19};
    QTest::newRow("% as figures ?") << QByteArray("%") << QList<int> {27, 19};
    QTest::newRow("* as figures ?") << QByteArray("*") << QList<int> {27, 19};
    QTest::newRow("grave accent") << QByteArray("`") << QList<int> {0};
    QTest::newRow("space keeps letters") << QByteArray("A B") << QList<int> {24, 4, 19};
    QTest::newRow("apostrophe as 20") << QByteArray("'") << QList<int> {27, 20};
    QTest::newRow("end of text is idle") << QByteArray("T") << QList<int> {1, 31, 31};
}

void TstIta2Mapper::encode()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, codes);
    Fixture fx;
    QCOMPARE(fx.codes(text, codes.size()), codes);
}

void TstIta2Mapper::shiftSurvivesTransmissions()
{
    Fixture fx;
    QCOMPARE(fx.codes("12", 3), (QList<int> {27, 29, 25}));
    QCOMPARE(fx.mapper.txShift(), int(CIta2Mapper::kFigures));
    // Resets of the modem leave the shift alone: the next transmission
    // sends figures without a shift code.
    fx.modem->resetTx();
    QCOMPARE(fx.codes("3", 1), (QList<int> {16}));
    // A grave accent is code 0 in either shift and keeps the transmitter's.
    QCOMPARE(fx.codes("`", 1), (QList<int> {0}));
    QCOMPARE(fx.mapper.txShift(), int(CIta2Mapper::kFigures));
}

void TstIta2Mapper::pendingBeforeIdle()
{
    Fixture fx;
    fx.codes("1", 1);
    QCOMPARE(fx.mapper.pending(), std::string(1, char(29)));
    int log = -1;
    // A pending code goes out even in an idle position; then idle.
    QCOMPARE(fx.mapper.txCode(*fx.modem, true, log), 29);
    QCOMPARE(log, 0);
    QCOMPARE(fx.mapper.txCode(*fx.modem, true, log), 31);
    QCOMPARE(CIta2Mapper::sendable('%'), int('?'));
    QCOMPARE(CIta2Mapper::sendable('a'), int('a'));
    QCOMPARE(fx.mapper.encodeChar('%'), -1);
}

void TstIta2Mapper::decode()
{
    CIta2Mapper m;
    QByteArray out;
    for (int code : {24, 27, 29, 0, 19, 31, 4, 27, 19, 0, 20})
        out.append(char(m.rxChar(code)));
    QCOMPARE(out, QByteArray("A\0"
                             "1\0B\0 \0?\0S",
                             11));
    // The receiver keeps its shift: figures now, with no reset.
    m.rxChar(27);
    QCOMPARE(m.rxChar(1), int('5'));
    QCOMPARE(m.rxShift(), int(CIta2Mapper::kFigures));
}

QTEST_GUILESS_MAIN(TstIta2Mapper)
#include "tst_ita2mapper.moc"
