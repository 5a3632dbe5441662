// Checks the 77-bit packer and unpacker against an independent encoder: the
// ft8code tool of the Debian package wsjtx, run for every message of the
// corpus. Its "Source-encoded message" must equal our bits, and our
// unpacking of its bits must give its "Decoded" text. Where this system
// deliberately packs differently (types it does not send, values limited
// or refused), the difference itself is asserted.

#include "plugins/dsp/callhash.h"
#include "plugins/dsp/msg77pack.h"
#include "plugins/dsp/msg77unpack.h"
#include "tests/common/peertools.h"

#include <QStandardPaths>
#include <QtTest>

namespace {

struct PeerResult
{
    bool ok = false;
    QByteArray bits; // 77 characters '0'/'1'
    QString decoded;
    QString type; // "1.", "0.4", ...
};

PeerResult runPeer(const QString &program, const QString &message)
{
    PeerResult r;
    const QString output = peer::run(program, {message});
    if (output.isNull())
        return r;
    const QStringList lines = output.split(QLatin1Char('\n'));
    int decodedCol = -1, errCol = -1, typeCol = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &l = lines.at(i);
        if (l.contains(QLatin1String("Decoded")) && l.contains(QLatin1String("i3.n3"))) {
            decodedCol = l.indexOf(QLatin1String("Decoded"));
            errCol = l.indexOf(QLatin1String("Err"));
            typeCol = l.indexOf(QLatin1String("i3.n3"));
        } else if (decodedCol >= 0 && l.startsWith(QLatin1String(" 1. "))) {
            r.decoded = l.mid(decodedCol, errCol - decodedCol).trimmed();
            r.type = l.mid(typeCol, 4).trimmed();
        } else if (l.startsWith(QLatin1String("Source-encoded message")) && i + 1 < lines.size()) {
            r.bits = lines.at(i + 1).trimmed().toLatin1();
        }
    }
    r.ok = r.bits.size() == 77 && !r.type.isEmpty();
    return r;
}

QByteArray bitText(const unsigned char *bits)
{
    QByteArray s(77, '0');
    for (int i = 0; i < 77; ++i)
        s[i] = bits[i] ? '1' : '0';
    return s;
}

QString typeText(int i3, int n3)
{
    return i3 == 0 ? QStringLiteral("0.%1").arg(n3) : QStringLiteral("%1.").arg(i3);
}

QString unpackText(CallHashTable *table, const QByteArray &bitChars, bool *valid = nullptr)
{
    unsigned char bits[77];
    for (int i = 0; i < 77; ++i)
        bits[i] = bitChars.at(i) == '1';
    QString first, second, third, text, typeName;
    int n3 = -1, i3 = -1;
    const bool ok = UnpackMessage77(table, bits, first, second, third, text, &n3, &i3, typeName);
    if (valid)
        *valid = ok;
    return text;
}

} // namespace

class TstMsg77Peer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void agreesWithPeer_data();
    void agreesWithPeer();
    void deliberateDifferences_data();
    void deliberateDifferences();

private:
    QString m_sPeer;
};

void TstMsg77Peer::initTestCase()
{
    m_sPeer = QStandardPaths::findExecutable(QStringLiteral("ft8code"));
    if (m_sPeer.isEmpty())
        QSKIP("ft8code (Debian package wsjtx) is not on PATH; the peer comparison needs it");
}

void TstMsg77Peer::agreesWithPeer_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("type");

    const char *const corpus[][2] = {
        // standard messages, CQ forms, reports, closings
        {"CQ K1ABC FN42", "1."},
        {"CQ DX K1ABC FN42", "1."},
        {"CQ TEST K1ABC FN42", "1."},
        {"CQ NA W9XYZ EN37", "1."},
        {"CQ 145 K1ABC FN42", "1."},
        {"QRZ K1ABC FN42", "1."},
        {"DE K1ABC FN42", "1."},
        {"CQ K1ABC", "1."},
        {"K1ABC W9XYZ", "1."},
        {"K1ABC W9XYZ EN37", "1."},
        {"K1ABC W9XYZ R EN37", "1."},
        {"W9XYZ K1ABC -11", "1."},
        {"K1ABC W9XYZ R-09", "1."},
        {"K1ABC W9XYZ +05", "1."},
        {"K1ABC W9XYZ R+12", "1."},
        {"K1ABC W9XYZ -30", "1."},
        {"K1ABC W9XYZ +49", "1."},
        {"K1ABC W9XYZ R+49", "1."},
        {"K1ABC W9XYZ +00", "1."},
        {"W9XYZ K1ABC RRR", "1."},
        {"K1ABC W9XYZ RR73", "1."},
        {"K1ABC W9XYZ 73", "1."},
        {"KH7Z W9XYZ -03", "1."},
        {"9A1AA W9XYZ -15", "1."},
        {"KH1ABC 2E0XYZ IO91", "1."},
        {"CQ K1ABC FN42XY", "1."}, // a six-character locator goes as four
        {"PJ4/K1ABC W9XYZ FN42", "1."}, // the base call is what type 1 carries
        // /R and /P suffixes
        {"K1ABC/R W9XYZ EN37", "1."},
        {"W9XYZ K1ABC/R R FN42", "1."},
        {"CQ K1ABC/R FN42", "1."},
        {"CQ G4ABC/P IO91", "2."},
        {"G4ABC/P PA9XYZ JO22", "2."},
        {"PA9XYZ G4ABC/P RR73", "2."},
        {"PA9XYZ G4ABC/P R-04", "2."},
        // hashed calls in standard messages
        {"<PJ4/K1ABC> W9XYZ", "1."},
        {"W9XYZ <PJ4/K1ABC> -11", "1."},
        {"<W9XYZ> K1ABC RR73", "1."},
        {"K1ABC <W9XYZ> R-07", "1."},
        // one nonstandard call and one hashed call
        {"CQ PJ4/K1ABC", "4."},
        {"CQ YW18FIFA", "4."},
        {"CQ K1ABC/VE3", "4."},
        {"<W9XYZ> PJ4/K1ABC", "4."},
        {"PJ4/K1ABC <W9XYZ>", "4."},
        {"<W9XYZ> PJ4/K1ABC RRR", "4."},
        {"PJ4/K1ABC <W9XYZ> RR73", "4."},
        {"<W9XYZ> PJ4/K1ABC 73", "4."},
        {"<KA1ABC> YW18FIFA RR73", "4."},
        // DXpedition
        {"K1ABC RR73; W9XYZ <KH1/KH7Z> -08", "0.1"},
        {"W9XYZ RR73; K1ABC <KH1/KH7Z> +12", "0.1"},
        {"K1ABC RR73; W9XYZ <KH1/KH7Z> -30", "0.1"},
        // ARRL Field Day
        {"K1ABC W9XYZ 6A WI", "0.3"},
        {"W9XYZ K1ABC R 2B EMA", "0.3"},
        {"K1ABC W9XYZ 16F ONE", "0.3"},
        {"W9XYZ K1ABC 17B EMA", "0.4"},
        {"K1ABC W9XYZ R 32H DX", "0.4"},
        // ARRL RTTY Roundup
        {"K1ABC W9XYZ 579 WI", "3."},
        {"W9XYZ K1ABC R 589 MA", "3."},
        {"TU; K1ABC W9XYZ 579 NWT", "3."},
        {"K1ABC W9XYZ 559 0013", "3."},
        {"TU; W9XYZ K1ABC R 529 7999", "3."},
        {"K1ABC W9XYZ 599 YT", "3."},
        {"K1ABC W9XYZ 579 DC", "3."},
        {"K1ABC W9XYZ 579 PEI", "3."},
        // free text, 1 to 13 characters and longer
        {"Z", "0.0"},
        {"K1ABC W9XYZ R RR73", "1."}, // RR73 goes as the locator RR73
        {"CQ", "0.0"},
        {"73 GL", "0.0"},
        {"HELLO WORLD", "0.0"},
        {"TNX BOB 73 GL", "0.0"},
        {"PSE QSY 7.074", "0.0"},
        {"WHAT? +-./?", "0.0"},
        {"FT8 IS FUN TODAY", "0.0"},
        {"K1ABC W9XYZ HELLO WORLD", "0.0"},
        {"K1ABC W9XYZ +ABC", "0.0"}, // a report that is no number
    };
    for (const auto &row : corpus)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
}

void TstMsg77Peer::agreesWithPeer()
{
    QFETCH(QString, message);
    QFETCH(QString, type);

    const PeerResult peer = runPeer(m_sPeer, message);
    QVERIFY2(peer.ok, "ft8code gave no parsable answer");
    QCOMPARE(peer.type, type);

    CallHashTable table;
    unsigned char bits[77];
    int i3 = -1, n3 = -1;
    PackMessage77(&table, message, &i3, &n3, bits);
    QCOMPARE(typeText(i3, n3), type);
    QCOMPARE(bitText(bits), peer.bits);

    // The table that packed the message knows its hashed calls, as the
    // peer does.
    bool valid = false;
    QCOMPARE(unpackText(&table, peer.bits, &valid), peer.decoded);
    QVERIFY(valid);
}

void TstMsg77Peer::deliberateDifferences_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("peerType");
    QTest::addColumn<QString>("ourType");
    QTest::addColumn<QString>("ourText"); // our unpacking of our bits
    QTest::addColumn<bool>("peerReadable"); // our unpacking of the peer's bits gives its text

    // EU VHF contest messages of type 0.2, which the peer no longer packs.
    QTest::newRow("0.2 with R and /P") << "PA3XYZ/P R 590003 IO91NP"
                                       << "0.0"
                                       << "0.2"
                                       << "PA3XYZ/P R 590003 IO91NP" << true;
    QTest::newRow("0.2 plain") << "PA3XYZ 570123 IO91NP"
                               << "0.0"
                               << "0.2"
                               << "PA3XYZ 570123 IO91NP" << true;
    // Reports are limited to -30..+49 dB; the peer's wider codes still read.
    QTest::newRow("report -31") << "K1ABC W9XYZ -31"
                                << "1."
                                << "1."
                                << "K1ABC W9XYZ -30" << true;
    QTest::newRow("report R-45") << "K1ABC W9XYZ R-45"
                                 << "1."
                                 << "1."
                                 << "K1ABC W9XYZ R-30" << true;
    QTest::newRow("report +50") << "K1ABC W9XYZ +50"
                                << "1."
                                << "1."
                                << "K1ABC W9XYZ +49" << true;
    // Telemetry is not sent: a hexadecimal word goes as free text.
    QTest::newRow("telemetry 18") << "123456789ABCDEF012"
                                  << "0.5"
                                  << "0.0"
                                  << "123456789ABCD" << true;
    QTest::newRow("telemetry 1") << "A"
                                 << "0.5"
                                 << "0.0"
                                 << "A" << true;
    QTest::newRow("telemetry 13") << "1234567890ABC"
                                  << "0.5"
                                  << "0.0"
                                  << "1234567890ABC" << true;
    // Values that do not fit their field fall back to free text.
    QTest::newRow("RTTY serial 9000") << "K1ABC W9XYZ 579 9000"
                                      << "3."
                                      << "0.0"
                                      << "K1ABC W9XYZ 5" << false;
    QTest::newRow("Field Day class I") << "W9XYZ K1ABC R 17I EMA"
                                       << "0.4"
                                       << "0.0"
                                       << "W9XYZ K1ABC R" << false;
    // Two plain calls have no hashed call for type 4.
    QTest::newRow("two calls, /P") << "K1ABC W9XYZ/P"
                                   << "4."
                                   << "0.0"
                                   << "K1ABC W9XYZ/P" << false;
    QTest::newRow("two calls, prefix") << "K1ABC PJ4/W9XYZ"
                                       << "4."
                                       << "0.0"
                                       << "K1ABC PJ4/W9X" << false;
}

void TstMsg77Peer::deliberateDifferences()
{
    QFETCH(QString, message);
    QFETCH(QString, peerType);
    QFETCH(QString, ourType);
    QFETCH(QString, ourText);
    QFETCH(bool, peerReadable);

    const PeerResult peer = runPeer(m_sPeer, message);
    QVERIFY2(peer.ok, "ft8code gave no parsable answer");
    QCOMPARE(peer.type, peerType);

    CallHashTable table;
    unsigned char bits[77];
    int i3 = -1, n3 = -1;
    PackMessage77(&table, message, &i3, &n3, bits);
    QCOMPARE(typeText(i3, n3), ourType);
    QVERIFY(bitText(bits) != peer.bits);

    bool valid = false;
    QCOMPARE(unpackText(&table, bitText(bits), &valid), ourText);
    QVERIFY(valid);
    if (peerReadable)
        QCOMPARE(unpackText(&table, peer.bits), peer.decoded);
}

QTEST_GUILESS_MAIN(TstMsg77Peer)
#include "tst_msg77peer.moc"
