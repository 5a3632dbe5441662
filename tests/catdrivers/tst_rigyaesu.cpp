// The Yaesu driver over recording ports: the model table, every mode map
// set and read back, the frames of each command variant, the poll and its
// guard time on the hand-moved clock, and a status record of every family,
// whole and in chunks.

#include "catdrivers/yaesu/rigyaesu.h"
#include "catdrivers/yaesu/yaesumodels.h"

#include "driverhome.h"
#include "fakecathost.h"
#include "hexbytes.h"
#include "recordingdriver.h"

#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

// A recording Yaesu driver whose remembered frequencies a test may set, as
// if the radio had reported them.
class TestRig : public RecordingDriver<CRigYaesu>
{
public:
    using RecordingDriver<CRigYaesu>::RecordingDriver;
    // Writes the remembered values directly, so no record is parsed and no event reaches the host.
    // Frequency commands need this: with nothing remembered the driver sends none, and a request
    // equal to the remembered value is dropped as well.
    void prime(quint32 uA, quint32 uB)
    {
        m_uLastFqA = uA;
        m_uLastFqB = uB;
    }
};

// Bytes as the tables write them: text where every byte is printable,
// otherwise upper-case hexadecimal pairs, blank-separated.
QString show(const QByteArray &ba)
{
    // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where
    // it is unsigned they fail the second. Either way one such byte turns the whole array into
    // hexadecimal, so FA 00 reads "FA 00" and not a mixture.
    for (char c : ba) {
        if (c < 0x20 || c > 0x7E)
            return QString::fromLatin1(ba.toHex(' ').toUpper());
    }
    return QString::fromLatin1(ba);
}

// An empty list gives an empty string, which is how the tables say that nothing was written.
// Separate writes stay apart, so a frame split over two writes does not compare equal to the same
// bytes sent in one.
QString shown(const QList<QByteArray> &list)
{
    QStringList out;
    for (const QByteArray &ba : list)
        out << show(ba);
    return out.join(" | ");
}

// A mode name of the driver's tables to its CAT code ("C14" for the unnamed).
quint32 codeOf(const QString &st)
{
    // The digit test keeps real three-letter names such as CWN out of this branch: "C14" gives 14,
    // while "CWN" goes on to the table.
    if (st.startsWith('C') && st.size() == 3 && st.at(1).isDigit())
        return st.mid(1).toUInt();
    for (const SCatModeCode &m : kCatModeCodes) {
        if (st == QLatin1String(m.pszName))
            return m.uCode;
    }
    // qFatal does not return, so a misspelt name in a test table stops the run at once instead of
    // giving a wrong code, and the function needs no value after it.
    qFatal("unknown mode name %s", qPrintable(st));
}

// "LSB 00, USB 01, ..." to code -> byte.
QMap<quint32, quint8> byteRow(const QString &st)
{
    QMap<quint32, quint8> map;
    // Each pair must be one name, one blank and one hexadecimal byte. "PKTFM 0B" becomes code 24
    // with byte 0x0B. A name listed twice would keep its later byte.
    for (const QString &stPair : st.split(", ")) {
        const QStringList parts = stPair.split(' ');
        map.insert(codeOf(parts.at(0)), quint8(parts.at(1).toUInt(nullptr, 16)));
    }
    return map;
}

} // namespace

// Most tests come in pairs: QtTest runs the slot once for each row of the _data slot of the same
// name. Each test makes its own host and driver, so remembered modes, frequencies and poll
// positions do not pass from one test to another; the settings folder is what they share.
class TestRigYaesu : public QObject
{
    Q_OBJECT

private:
    DriverDataFolder m_data;

    // A driver under a fresh instance name with these settings, attached to
    // host (CAT port on COM5 unless the settings say otherwise).
    std::unique_ptr<TestRig> rigFor(const QJsonObject &values, FakeCatHost *pHost = nullptr)
    {
        // Without a host the driver comes back unattached and has no CAT port yet, which lets a
        // test arrange a failing port before it attaches.
        auto pRig = std::make_unique<TestRig>(m_data.cat("RigYaesu.json", "cat", values));
        // A failed attach gives just a warning, because a QVERIFY cannot end the calling test from
        // a helper that returns a value. The driver is returned all the same.
        if (pHost && !pRig->attachHost(pHost))
            qWarning("attach failed");
        return pRig;
    }

private slots:
    // QtTest runs this slot before the others, so the settings folder is in place before rigFor
    // makes its first driver.
    void initTestCase() { QVERIFY(m_data.install()); }

    // ------------------------------------------------------------------
    // Model table, variants and mode names

    void modelTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("picture");
        // Five words in a fixed order, compared as one string with what the test builds from the
        // driver's profile. A model whose reply is parsed shows the name of its record, such as
        // R4, as the fifth word.
        QTest::addColumn<QString>("variants"); // freq mode PTT poll reply
        QTest::addColumn<QString>("modes");
        // The order of names in these lists is free, because the test sorts both sides before it
        // compares them.
        const QString k12 = "USB LSB CW AM FM PKT FSK FSKR CWN AMN PKTFM";
        const QString kMp = "USB LSB CW CWR AM AMN FM FMW FSK FSKR PKT PKTFM";
        const QString k4 = "USB LSB CW CWN AM AMN FM";
        const QString k11 = "USB LSB CW CWN AM AMN FM FSK FSKR PKT PKTFM";
        const QString k16 = "USB LSB CW CWN AM FM";
        const QString kAll = "USB LSB CW CWR CWN AM AMN FM FSK FSKR PKT PKTFM";
        struct Row
        {
            const char *pszName;
            int iId;
            const char *pszPicture;
            const char *pszVariants;
            QString stModes;
        };
        // There are 37 rows but 36 ids, since two names share id 39. Ids 25 to 29 are a gap, which
        // the id 27 row below makes use of.
        const Row rows[] = {
            {"use PTT only", 0, "yaesu_dlg.png", "none none P1 Q1 discarded", kAll},
            {"FT-990", 1, "ft_990_dlg.png", "F1 M1 P1 Q2 R1", k12},
            {"FT-1000", 2, "ft_1000_dlg.png", "F1 M1 P1 Q1 R2", k12},
            {"FT-1000mp", 3, "ft_1000m_dlg.png", "F3 M1 P1 Q1 R4", kMp},
            {"FT-900", 4, "ft_900_dlg.png", "F1 M1 P1 Q1 R5", k4},
            {"FT-847", 5, "ft_847_dlg.png", "F2 M2 P2 Q3 R10", "USB LSB CW CWR CWN CWNR AM AMN FM FMN"},
            {"FT-890", 6, "ft_890_dlg.png", "F1 M1 P1 Q1 R6", k4},
            {"FT-920", 7, "ft_920_dlg.png", "F1 M1 P1 Q1 R8", "USB LSB CW CWR AM FM FMN RTTY RTTYR PKTFM"},
            {"FT-817", 8, "ft_817_dlg.png", "F2 M2 P2 Q3 R9", "USB LSB CW CWR AM FM FMW DIG PKT"},
            {"FT-100", 9, "ft_100_dlg.png", "F1 M1 P1 Q1 R7", "USB LSB CW CWR AM FM FMW DIG"},
            {"FT-840", 10, "ft_840_dlg.png", "F1 M1 P1 Q1 R6", k4},
            {"FT-1000m", 11, "ft_1000m_dlg.png", "F1 M1 P1 Q1 R3", k11},
            {"FT-1000mp(2)", 12, "ft_1000m_dlg.png", "F1 M1 P1 Q1 R4", kMp},
            {"FT-1000mp(3)", 13, "ft_1000m_dlg.png", "F1 M1 P1 Q1 R4", kMp},
            {"FT-897", 14, "ft_897_dlg.png", "F2 M2 P2 Q3 R11", "USB LSB CW CWR AM FM FMW DIG PKTFM"},
            {"FT-857", 15, "ft_857_dlg.png", "F2 M2 P2 Q3 R11", "USB LSB CW CWR AM FM FMW DIG PKTFM"},
            {"FT-757GXII", 16, "ft_757GX_dlg.png", "none M1 P1 Q1 R12", k16},
            {"FT-757GX", 17, "ft_757GX_dlg.png", "none none P1 Q1 discarded", k16},
            {"FT-1000mp 2ch", 18, "ft_1000m_dlg.png", "F3 M1 P1 Q1 R4", kMp},
            {"FT-980", 19, "ft_980_dlg.png", "none M3 P1 none discarded", "USB LSB CW CWW AM AMW FSK FM"},
            {"FT-747GX", 20, "ft_747GX_dlg.png", "F1 M1 P1 Q1 R13", "USB LSB CW CWN AM AMN FM FMN"},
            {"FT-767GX", 21, "ft_767GX_dlg.png", "none M3 P3 none kept", "USB LSB CW AM FM FSK"},
            {"FT-736R", 22, "ft_736R_dlg.png", "F2 M2 P2 Q1 discarded", "USB LSB CW CWN FM FMN"},
            {"FT-1011", 23, "ft_1011_dlg.png", "F1 M1 P1 none discarded", k11},
            {"FT-600", 24, "ft_600_dlg.png", "F1 M1 P1 Q1 R14", "USB LSB CW CWN AM PKT PKTR"},
            {"FT-9000D", 30, "ft_9000D_dlg.png", "T8 text text text text", kAll},
            {"FT-2000", 31, "ft_2000_dlg.png", "T8 text text text text", kAll},
            {"FT-450", 32, "ft_450_dlg.png", "T8 text text text text", kAll},
            {"FT-950", 33, "ft_950_dlg.png", "T8 text text text text", kAll},
            {"FT-5000", 34, "ft_5000_dlg.png", "T8 text text text text", kAll},
            {"FT-991", 35, "ft_991_dlg.png", "T9 text text text text", kAll},
            {"FT-1200(DX)", 36, "ft_1200_DX_dlg.png", "T8 text text text text", kAll},
            {"FT-3000(DX)", 37, "ft_3000_DX_dlg.png", "T8 text text text text", kAll},
            {"FT-891", 38, "yaesu_dlg.png", "T9 text text text text", kAll},
            {"FTdx-101MP", 39, "ftdx_101mp_dlg.png", "T9 text text text text", kAll},
            {"FTdx-101D", 39, "ftdx_101d_dlg.png", "T9 text text text text", kAll},
            {"FTdx-10", 40, "ftdx_10_dlg.png", "T9 text text text text", kAll},
        };
        for (const Row &r : rows)
            QTest::newRow(r.pszName) << r.pszName << r.iId << r.pszPicture << r.pszVariants << r.stModes;
        // An empty name skips the lookups by name. The id -1 stands for a settings file without a
        // model, which the driver turns into 1, so variants and modes are those of the FT-990 row.
        QTest::newRow("never configured runs as FT-990") << "" << -1 << ""
                                                         << "F1 M1 P1 Q2 R1" << k12;
        // An id in the gap is not replaced by 1: it stays 27 and gets a profile of its own, with
        // the five-byte commands, replies kept unparsed and the full list of mode names.
        QTest::newRow("id 27 outside the table") << "" << 27 << ""
                                                 << "F1 M1 P1 Q1 kept" << kAll;
    }
    void modelTable()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QFETCH(QString, picture);
        QFETCH(QString, variants);
        QFETCH(QString, modes);
        // Counts names, not ids, so a new model has to change this number as well as add a row.
        QCOMPARE(yaesuModels().size(), 37);
        if (!name.isEmpty()) {
            QCOMPARE(yaesuModels().modelId(name), id);
            QCOMPARE(yaesuModels().modelPicture(name), picture);
            // The semicolon closes the name in the joined list. Without it "FT-1000m" would be
            // found inside "FT-1000mp" even if its own entry were gone.
            QVERIFY(yaesuModels().modelNamesJoined().contains(name + ';'));
        }
        const YaesuCat::SProfile &p = YaesuCat::profile(id);
        // These arrays are indexed with the enumerator values, so their order must follow the
        // enums of YaesuCat; inserting an enumerator shifts each name after it. Two frequency
        // values both read "none": they send nothing but may differ in other ways, as
        // frequencySetGuardTime shows for ids 0 and 17.
        const char *const kFreq[] = {"none", "none", "F1", "F2", "F3", "T8", "T9"};
        const char *const kMode[] = {"none", "M1", "M2", "M3", "text"};
        const char *const kPtt[] = {"P1", "P2", "P3", "text"};
        const char *const kPoll[] = {"none", "Q1", "Q2", "Q3", "text"};
        // The record pointer is read just for models that parse records, since the other reply
        // kinds need not have one. A kind not named here counts as text.
        const QString stReply = p.eReply == YaesuCat::ReplyRecord    ? QString::fromLatin1(p.pRecord->pszName)
                                : p.eReply == YaesuCat::ReplyDiscard ? QStringLiteral("discarded")
                                : p.eReply == YaesuCat::ReplyKeep    ? QStringLiteral("kept")
                                                                     : QStringLiteral("text");
        QCOMPARE(QStringList({kFreq[p.eFreq], kMode[p.eMode], kPtt[p.ePtt], kPoll[p.ePoll], stReply}).join(' '),
                 variants);
        // The mode names the driver sets up for that model.
        FakeCatHost host;
        // The host is declared before the driver here and in the other tests. Locals are destroyed
        // in reverse order, so the driver goes first and still has its host while it closes.
        auto pRig = rigFor({{"imodelID", id}}, &host);
        QCOMPARE(pRig->settings().imodelID, id < 0 ? 1 : id);
        QStringList listExpected = modes.split(' ');
        QStringList listNames = pRig->modeNames().values();
        // Sorting makes this a comparison of contents: a missing, additional or doubled name
        // fails, a different order does not.
        listExpected.sort();
        listNames.sort();
        QCOMPARE(listNames, listExpected);
        // The sorted comparison above would miss two names swapped between codes, so each name is
        // also checked against the code it is stored under.
        for (auto it = pRig->modeNames().cbegin(); it != pRig->modeNames().cend(); ++it)
            QCOMPARE(catModeName(quint32(it.key())), it.value());
    }

    void sharedIdShowsOneName()
    {
        // The lookup from id to name cannot tell the two models apart, so either name is accepted.
        // The lookup from name to id, used in modelTable, has no such doubt.
        const QString st = yaesuModels().modelName(39);
        QVERIFY(st == "FTdx-101MP" || st == "FTdx-101D");
        // An id in the gap has no name; QString compares null and empty as equal, so either result
        // passes.
        QCOMPARE(yaesuModels().modelName(27), QString());
    }

    // ------------------------------------------------------------------
    // Mode set: every code of every binary byte row, both CW sides

    void modeSetBinary_data()
    {
        // The ids in one row share their mode bytes but not always the frame around them, which
        // the test picks for each id.
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("row");
        // The byte expected for a code the row does not list. In these tables it equals the USB
        // byte of the same row: 0x01, or 0x11 for the two models with ten-byte frames.
        QTest::addColumn<int>("other");
        const QString kMp = "LSB 00, USB 01, CW 02, CWN 02, CWW 02, CWR 03, CWNR 03, C14 03, AM 04, AMW 04, AMN 05, "
                            "DIG 05, FM 06, FMN 06, FSK 08, FSKR 09, PKT 0A, PKTFM 0B, C22 00, C23 00";
        QTest::newRow("990 1000 1000m 1011") << QList<int> {1, 2, 11, 23}
                                             << "LSB 00, USB 01, CW 02, CWN 03, AM 04, AMN 05, FM 06, FSK 08, "
                                                "FSKR 09, PKT 0A, PKTFM 0B"
                                             << 0x01;
        // These two rows differ in FMW alone, 07 against 06, and so share one string.
        QTest::newRow("1000mp 100 840") << QList<int> {3, 9, 10, 12, 13} << kMp + ", FMW 07" << 0x01;
        QTest::newRow("1000mp 2ch") << QList<int> {18} << kMp + ", FMW 06" << 0x01;
        QTest::newRow("900") << QList<int> {4} << "LSB 00, USB 01, CW 02, CWN 03, AM 04, AMN 05, FM 06" << 0x01;
        QTest::newRow("847") << QList<int> {5}
                             << "LSB 00, USB 01, CW 02, CWW 02, CWR 03, C14 03, AM 04, FM 08, CWN 82, CWNR 83, "
                                "AMN 84, FMN 88"
                             << 0x01;
        // One set of bytes in two frames: for USB the FT-890 gets 00 00 00 01 0C, the other two
        // get 01 00 00 00 07.
        QTest::newRow("890 897 857") << QList<int> {6, 14, 15}
                                     << "LSB 00, USB 01, CW 02, CWR 03, AM 04, FM 08, PKT 0A, PKTR 0A, PKTFM 0A, "
                                        "DIG 0A, FMW 88"
                                     << 0x01;
        QTest::newRow("920") << QList<int> {7}
                             << "LSB 00, USB 01, CW 02, CWR 03, AM 04, FM 06, FMN 07, RTTY 08, RTTYR 0A, PKTFM 0B"
                             << 0x01;
        QTest::newRow("817") << QList<int> {8}
                             << "LSB 00, USB 01, CW 02, CWW 02, CWR 03, C14 03, AM 04, FMW 06, FM 08, DIG 0A, "
                                "PKT 0C"
                             << 0x01;
        QTest::newRow("757GXII") << QList<int> {16} << "LSB 00, USB 01, CW 02, CWN 03, AM 04, FM 05" << 0x01;
        QTest::newRow("980") << QList<int> {19} << "LSB 10, USB 11, CWW 12, CW 13, AMW 14, AM 15, FSK 16, FM 17"
                             << 0x11;
        QTest::newRow("747GX") << QList<int> {20} << "LSB 00, USB 01, CW 02, CWN 03, AM 04, AMN 05, FM 06, FMN 07"
                               << 0x01;
        QTest::newRow("767GX") << QList<int> {21} << "LSB 10, USB 11, CW 12, AM 13, FM 14, FSK 15" << 0x11;
        QTest::newRow("736R") << QList<int> {22} << "LSB 00, USB 01, CW 02, FM 08, CWN 82, FMN 88" << 0x01;
        QTest::newRow("600") << QList<int> {24} << "LSB 00, USB 01, CW 02, CWN 03, AM 04, PKTR 0E, PKT 0F" << 0x01;
    }
    void modeSetBinary()
    {
        QFETCH(QList<int>, ids);
        QFETCH(QString, row);
        QFETCH(int, other);
        const QMap<quint32, quint8> map = byteRow(row);
        // Builds the expected frame apart from the driver's own code. The mode byte comes first
        // with 07 at the end, or fourth in a ten-byte frame, or fourth with 0C at the end. These
        // are the variants M2, M3 and M1 of modelTable, so a model moved to another variant must
        // be moved here too.
        auto frameOf = [](int iId, quint8 m) {
            const QByteArray baM(1, char(m));
            if (iId == 5 || iId == 8 || iId == 14 || iId == 15 || iId == 22)
                return baM + hex("00 00 00 07");
            if (iId == 19 || iId == 21)
                return hex("00 00 00") + baM + hex("0A 00 00 00 0B 00");
            return hex("00 00 00") + baM + hex("0C");
        };
        for (int iId : ids) {
            // Both settings of the CW side run through every code, because the swap takes place
            // before the byte is looked up.
            for (bool bSwap : {false, true}) {
                FakeCatHost host;
                auto pRig = rigFor({{"imodelID", iId}, {"bSWisLSB", bSwap}}, &host);
                // Codes the model has no name for are requested as well: the driver does not
                // refuse them but sends the fallback byte.
                for (quint32 uCode = 0; uCode <= 30; ++uCode) {
                    // Cleared before each request, so the comparison below also proves that one
                    // request makes exactly one write.
                    pRig->m_pCat->clearRecords();
                    request(host, QStringLiteral("mode %1").arg(uCode));
                    // With the swap on, the host's CW (2) becomes the radio's CWR (11), so the
                    // FT-1000mp is sent 03 instead of 02. Without it the code passes unchanged.
                    const quint32 uRadio = YaesuCat::swapCw(uCode, bSwap);
                    // For example AM (3) is not in the FT-736R row, so 01 is expected.
                    const quint8 m = map.contains(uRadio) ? map.value(uRadio) : quint8(other);
                    QCOMPARE(pRig->m_pCat->writes(), QList<QByteArray> {frameOf(iId, m)});
                    // The host's code is held, so its echo is no news.
                    QCOMPARE(pRig->currentModeCode(), int(uCode));
                }
            }
        }
    }

    void modeSetNone()
    {
        // The two models whose mode variant is "none".
        for (int iId : {0, 17}) {
            FakeCatHost host;
            auto pRig = rigFor({{"imodelID", iId}}, &host);
            pRig->m_pCat->clearRecords();
            for (int iCode = 0; iCode <= 30; ++iCode)
                request(host, QStringLiteral("mode %1").arg(iCode));
            QCOMPARE(pRig->m_pCat->writes().size(), 0);
            // The driver remembers the last code requested although no command exists for it.
            QCOMPARE(pRig->currentModeCode(), 30);
        }
    }

    void modeSetText_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("vfoB");
        QTest::addColumn<QChar>("receiver");
        // Ids 30 to 40 are the models controlled by text commands.
        for (int iId = 30; iId <= 40; ++iId) {
            // On these four models the digit after MD follows the selected VFO. On the other text
            // models it stays 0 with VFO B too, so the FT-991 gets MD02; where the FTdx-10 gets
            // MD12;.
            const bool bSub = iId == 30 || iId == 34 || iId == 39 || iId == 40;
            QTest::addRow("id %d, VFO A", iId) << iId << false << QChar('0');
            QTest::addRow("id %d, VFO B", iId) << iId << true << QChar(bSub ? '1' : '0');
        }
    }
    void modeSetText()
    {
        QFETCH(int, id);
        QFETCH(bool, vfoB);
        QFETCH(QChar, receiver);
        // Code to character as the text map lists it; 25 to 30 send nothing.
        const char kChars[] = "213548C696973377D5B42211A";
        for (bool bSwap : {false, true}) {
            FakeCatHost host;
            auto pRig = rigFor({{"imodelID", id}, {"bSWisLSB", bSwap}}, &host);
            // Done before the loop, so the VFO command it causes is wiped by the first
            // clearRecords and does not disturb the comparison.
            if (vfoB)
                request(host, "vfo 2");
            // Goes one past 30 to show that a code beyond the table sends nothing rather than
            // reading outside it.
            for (quint32 uCode = 0; uCode <= 31; ++uCode) {
                pRig->m_pCat->clearRecords();
                request(host, QStringLiteral("mode %1").arg(uCode));
                // With the swap on, code 2 turns into 11, whose character is 7, so the radio gets
                // MD07; instead of MD03;.
                const quint32 uRadio = YaesuCat::swapCw(uCode, bSwap);
                QList<QByteArray> expected;
                // The string has 25 characters, for codes 0 to 24; this check also keeps the index
                // inside it.
                if (uRadio <= 24)
                    expected << QByteArray("MD") + receiver.toLatin1() + kChars[uRadio] + ';';
                QCOMPARE(pRig->m_pCat->writes(), expected);
            }
        }
    }

    // ------------------------------------------------------------------
    // Read-back maps

    void modeReadBack_data()
    {
        QTest::addColumn<int>("id");
        // Holds just what differs from the defaults; the test adds the model id.
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("mode");
        const QJsonObject lsb {{"bSWisLSB", true}};
        // A five-byte reply: four bytes of packed decimal digits, highest first, in tens of hertz,
        // then the mode byte. 01 40 74 00 is 1407400 tens, or 14074000 Hz. The three families
        // tested here share this layout and differ in how they read the last byte.
        auto r9 = [](quint8 m) { return hex("01 40 74 00") + QByteArray(1, char(m)); };
        auto text = [](const char *psz) { return QByteArray(psz); };
        // FT-817 (R9), FT-847 (R10), FT-857 (R11) by mode byte.
        const char *const kR9[][2] = {{"00", "LSB"}, {"01", "USB"}, {"02", "CW"},  {"03", "CWR"}, {"04", "AM"},
                                      {"06", "FM"},  {"08", "FM"},  {"0A", "DIG"}, {"0C", "PKT"}, {"05", ""}};
        // An empty name means that the byte is unknown and no mode may be reported, as for 05.
        // Reading is not the exact reverse of setting: 06 goes out for FMW but comes back as FM.
        for (const auto &r : kR9)
            QTest::addRow("FT-817 %s", r[0])
                << 8 << QJsonObject() << r9(quint8(QByteArray(r[0]).toUInt(nullptr, 16))) << QString(r[1]);
        const char *const kR10[][2] = {{"00", "LSB"},  {"03", "CWR"}, {"08", "FM"},  {"82", "CWN"},
                                       {"83", "CWNR"}, {"84", "AMN"}, {"88", "FMN"}, {"06", ""}};
        for (const auto &r : kR10)
            QTest::addRow("FT-847 %s", r[0])
                << 5 << QJsonObject() << r9(quint8(QByteArray(r[0]).toUInt(nullptr, 16))) << QString(r[1]);
        const char *const kR11[][2] = {{"06", "FMW"}, {"88", "FMW"}, {"08", "FM"}, {"04", "AM"}, {"05", ""}};
        for (const auto &r : kR11)
            QTest::addRow("FT-857 %s", r[0])
                << 15 << QJsonObject() << r9(quint8(QByteArray(r[0]).toUInt(nullptr, 16))) << QString(r[1]);
        // On this model 0A and 0C do not say which digital mode is meant, so the iDIG setting
        // decides: 0 gives PKTR, 1 PKT and 2 PKTFM, the same for both bytes.
        for (int iDig = 0; iDig <= 2; ++iDig) {
            const char *const kNames[] = {"PKTR", "PKT", "PKTFM"};
            for (const char *pszByte : {"0A", "0C"})
                QTest::addRow("FT-857 %s, DIG %d", pszByte, iDig)
                    << 15 << QJsonObject {{"iDIG", iDig}} << r9(quint8(QByteArray(pszByte).toUInt(nullptr, 16)))
                    << QString(kNames[iDig]);
        }
        // The CW side is swapped on the way in too. Byte 03 is the radio's CWR, code 11, and
        // reaches the host as CW, code 2.
        QTest::newRow("CW is LSB: CWR shown as CW") << 8 << lsb << r9(0x03) << "CW";
        QTest::newRow("CW is LSB: CW shown as CWR") << 8 << lsb << r9(0x02) << "CWR";
        // The text read-back map, every character.
        const char *const kText[][2] = {{"1", "LSB"}, {"2", "USB"},  {"3", "CW"},  {"4", "FM"},   {"5", "AM"},
                                        {"6", "FSK"}, {"7", "CWR"},  {"8", "PKT"}, {"9", "FSKR"}, {"A", ""},
                                        {"B", "FMN"}, {"C", "PKTR"}, {"D", "AM"},  {"E", ""}};
        // Several characters do not survive a round trip: AMN is sent as D, which is read as AM,
        // and A is sent for PKTFM but reports nothing when read.
        for (const auto &r : kText)
            QTest::addRow("FT-950 MD0%s;", r[0])
                << 33 << QJsonObject() << text(qPrintable(QStringLiteral("MD0%1;").arg(r[0]))) << QString(r[1]);
        QTest::newRow("FTdx-10 CW is LSB: 7 shown as CW") << 40 << lsb << text("MD07;") << "CW";
    }
    void modeReadBack()
    {
        QFETCH(int, id);
        QFETCH(QJsonObject, settings);
        QFETCH(QByteArray, record);
        QFETCH(QString, mode);
        FakeCatHost host;
        settings.insert("imodelID", id);
        auto pRig = rigFor(settings, &host);
        pRig->m_pCat->feed(record);
        // The frequency in the same record also makes an event, so the list is cut down to the
        // mode events before they are counted.
        const QStringList modes = host.eventsWithout("fq").filter(QRegularExpression("^mode "));
        if (mode.isEmpty()) {
            QCOMPARE(modes, QStringList());
        } else {
            QCOMPARE(modes.size(), 1);
            // An event reads like "mode 11 CWR". The test takes the number and looks up its name,
            // so it checks the code and not the text the driver passed along with it.
            QCOMPARE(catModeName(modes.first().section(' ', 1, 1).toUInt()), mode);
        }
        // The same mode again is not reported twice.
        pRig->m_pCat->feed(record);
        // The list still holds the events of the first feed, so an equal count means that the
        // second feed added none.
        QCOMPARE(host.m_listEvents.filter(QRegularExpression("^mode ")).size(), modes.size());
    }

    void echoOfHostModeNotReported()
    {
        // With CW on LSB the host's CW goes out as the radio's CWR; its echo
        // is the host's CW again and is not reported.
        FakeCatHost host;
        // The swap setting is what makes this case hard: the byte sent and the code held differ,
        // so the driver must swap the reply back before it compares.
        auto pRig = rigFor({{"imodelID", 8}, {"bSWisLSB", true}}, &host);
        request(host, "mode 2");
        QCOMPARE(pRig->m_pCat->writes().last(), hex("03 00 00 00 07"));
        // 03 is code 11, swapped back to 2, which equals the code held since the request.
        pRig->m_pCat->feed(hex("01 40 74 00 03"));
        QCOMPARE(host.m_listEvents.filter("mode"), QStringList());
        // A different mode must still get through; otherwise the empty list above could merely
        // mean that reports had stopped.
        pRig->m_pCat->feed(hex("01 40 74 00 01"));
        QCOMPARE(host.m_listEvents.filter("mode"), QStringList {"mode 0 USB"});
    }

    // ------------------------------------------------------------------
    // Commands: frequency, VFO, PTT, raw

    void commands_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<bool>("primed"); // the radio reported 7074000 on both VFOs
        QTest::addColumn<QStringList>("actions");
        // The writes as shown() joins them: " | " between two writes, an empty string for none.
        QTest::addColumn<QString>("written");
        const QJsonObject none;
        const QJsonObject cat {{"bPTTviaCat", true}};
        auto row = [&](const char *pszName, int iId, const QJsonObject &s, bool bPrimed, const QStringList &actions,
                       const char *pszWritten) {
            QTest::newRow(pszName) << iId << s << bPrimed << actions << QString(pszWritten);
        };
        // The binary commands take tens of hertz as eight packed decimal digits, so 14074000
        // becomes 01 40 74 00. F1 and F3 send these bytes lowest first and end in 0A or 8A; F2
        // sends them highest first and ends in 01.
        const QStringList fqA {"fqA 14074000"};
        row("FT-990 VFO A", 1, none, true, fqA, "00 74 40 01 0A");
        // This command carries no VFO, so a request for B cannot be told from one for A on the
        // wire.
        row("FT-990 VFO B the same frame", 1, none, true, {"fqB 14074000"}, "00 74 40 01 0A");
        row("FT-817", 8, none, true, fqA, "01 40 74 00 01");
        row("FT-1000mp", 3, none, true, fqA, "00 74 40 01 8A");
        row("FT-1000mp 2ch", 18, none, true, fqA, "00 74 40 01 8A");
        row("id 27 takes F1", 27, none, true, fqA, "00 74 40 01 0A");
        for (int iId : {16, 17, 19, 21, 0})
            QTest::addRow("id %d sends no frequency", iId) << iId << none << true << fqA << QString();
        // Until a frequency is known the driver sends none, so a request that comes before the
        // first report is dropped.
        row("FT-990 before any report", 1, none, false, fqA, "");
        row("FT-990 the value reported", 1, none, true, {"fqA 7074000"}, "");
        // 1234567890 Hz is 123456789 tens, nine digits for eight places. The leading 1 falls off
        // and 23456789 goes out lowest pair first.
        row("FT-990 digits above the eighth lost", 1, none, true, {"fqA 1234567890"}, "89 67 45 23 0A");
        // The text commands carry single hertz, so the final 1 survives, where the binary frames
        // would lose it. The number is padded with zeros to eight digits on this model and to nine
        // on the FT-991.
        row("FT-950 8 digits", 33, none, true, {"fqA 7074001"}, "FA07074001;");
        row("FT-991 9 digits", 35, none, true, {"fqA 7074001"}, "FA007074001;");
        // On the eight-digit models VFO A is not sent 70 MHz, though 60 MHz still goes out and VFO
        // B has no such limit. The FT-991 accepts 70 MHz on VFO A.
        row("FT-950 VFO A 70 MHz", 33, none, true, {"fqA 70000000"}, "");
        row("FT-950 VFO A 60 MHz", 33, none, true, {"fqA 60000000"}, "FA60000000;");
        row("FT-950 VFO B 70 MHz", 33, none, true, {"fqB 70000000"}, "FB70000000;");
        row("FT-950 VFO A 123 MHz is not cut", 33, none, true, {"fqA 123456789"}, "");
        // Eight digits are a minimum width and not a cut: a nine-digit value is written in full.
        row("FT-950 VFO B 123 MHz is not cut", 33, none, true, {"fqB 123456789"}, "FB123456789;");
        row("FT-991 VFO A 70 MHz", 35, none, true, {"fqA 70000000"}, "FA070000000;");
        // Modes with their VFO.
        row("FTdx-10 VFO B USB", 40, none, false, {"vfo 2", "mode 0"}, "FT3;VS1; | MD12;");
        row("FT-991 VFO B USB", 35, none, false, {"vfo 2", "mode 0"}, "FT3;VS1; | MD02;");
        row("text NONE", 40, none, false, {"mode 30"}, "");
        row("FT-980 CW", 19, none, false, {"mode 2"}, "00 00 00 13 0A 00 00 00 0B 00");
        row("FT-847 FMN", 5, none, false, {"mode 18"}, "88 00 00 00 07");
        // The swapped code is what gets looked up: 2 becomes 11, and 11 is byte 03 on this model.
        row("FT-1000mp CW on LSB", 3, QJsonObject {{"bSWisLSB", true}}, false, {"mode 2"}, "00 00 00 03 0C");
        row("FT-857 DIG", 15, none, false, {"mode 25"}, "0A 00 00 00 07");
        // FM is not in the FT-600's row, so the fallback byte 01 goes out.
        row("FT-600 FM", 24, none, false, {"mode 4"}, "00 00 00 01 0C");
        row("FT-736R AM", 22, none, false, {"mode 3"}, "01 00 00 00 07");
        // VFO select.
        row("FT-2000 VFO B once", 31, none, false, {"vfo 2", "vfo 2"}, "FT3;VS1;");
        // The driver starts out as if VFO A were selected, so choosing it first changes nothing
        // and sends nothing.
        row("FT-2000 VFO A at start", 31, none, false, {"vfo 1"}, "");
        // After B has been chosen, A is a change and gets its command.
        row("FT-2000 B then A", 31, none, false, {"vfo 2", "vfo 1"}, "FT3;VS1; | FT2;VS0;");
        row("FT-2000 VFO 0 before any request", 31, none, false, {"vfo 0"}, "");
        row("FT-2000 VFO 3", 31, none, false, {"vfo 3"}, "");
        // The binary models have no VFO command in this driver, so the request leaves no trace on
        // the wire.
        row("FT-1000 VFO B sends nothing", 2, none, false, {"vfo 2"}, "");
        // PTT by CAT command.
        row("FT-990 PTT", 1, cat, false, {"ptt", "pttoff"}, "00 00 00 01 0F | 00 00 00 00 0F");
        // A model used for PTT alone still has the five-byte PTT command, although its frequency
        // and mode variants are "none".
        row("use PTT only, PTT by CAT", 0, cat, false, {"ptt", "pttoff"}, "00 00 00 01 0F | 00 00 00 00 0F");
        row("id 27 PTT", 27, cat, false, {"ptt"}, "00 00 00 01 0F");
        // This pair differs in the last byte, 08 for on and 88 for off, whereas the FT-990's
        // differs in the fourth.
        row("FT-817 PTT", 8, cat, false, {"ptt", "pttoff"}, "00 00 00 00 08 | 00 00 00 00 88");
        row("FT-736R PTT", 22, cat, false, {"ptt", "pttoff"}, "00 00 00 00 08 | 00 00 00 00 88");
        row("FT-767GX PTT on = off", 21, cat, false, {"ptt", "pttoff"}, "00 00 00 00 0F | 00 00 00 00 0F");
        row("FT-950 PTT", 33, cat, false, {"ptt", "pttoff"}, "TX1; | TX0;");
        // Without bPTTviaCat the transmitter is keyed by a port line, so the recorded bytes stay
        // empty; usePttOnlyDiscardsReplies looks at the line itself.
        row("PTT by lines sends nothing", 33, none, false, {"ptt", "pttoff"}, "");
        // Raw commands.
        row("hex", 1, none, false, {"hex 00 00 00 00 10"}, "00 00 00 00 10");
        // The closing semicolon is not part of the data, and lower-case digits are accepted.
        row("hex lower case", 1, none, false, {"hex fa;"}, "FA");
        // Text, unlike hexadecimal input, keeps its semicolon, because the radio needs it as the
        // end of the command.
        row("text", 33, none, false, {"raw FA;"}, "FA;");
        row("empty", 33, none, false, {"raw "}, "");
    }
    void commands()
    {
        QFETCH(int, id);
        QFETCH(QJsonObject, settings);
        QFETCH(bool, primed);
        QFETCH(QStringList, actions);
        QFETCH(QString, written);
        FakeCatHost host;
        settings.insert("imodelID", id);
        auto pRig = rigFor(settings, &host);
        if (primed)
            pRig->prime(7074000, 7074000);
        // Drops whatever attaching has written, so the table lists just the answers to the
        // actions.
        pRig->m_pCat->clearRecords();
        // The actions run in order on one driver, so later ones meet the state left by earlier
        // ones. That is how "vfo 2" given twice shows that the repeat is silent.
        for (const QString &st : actions)
            request(host, st);
        QCOMPARE(shown(pRig->m_pCat->writes()), written);
    }

    void frequencySetGuardTime_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("FT-990 frame") << 1 << true;
        QTest::newRow("FT-950 text") << 33 << true;
        // No frequency command goes out for id 0, yet the guard time restarts; id 17 sends nothing
        // either and does not restart it.
        QTest::newRow("use PTT only") << 0 << true;
        QTest::newRow("FT-757GX none") << 17 << false;
        QTest::newRow("FT-980 none") << 19 << false;
    }
    void frequencySetGuardTime()
    {
        QFETCH(int, id);
        QFETCH(bool, restarts);
        FakeCatHost host;
        auto pRig = rigFor({{"imodelID", id}}, &host);
        pRig->prime(7074000, 7074000);
        // Brings the driver to the point where a poll is due, so a silent tick further down can
        // come from the frequency request alone.
        pRig->settle();
        request(host, "fqA 14074000");
        // The requested value is remembered for every model in the table, including those that
        // have no frequency command.
        QCOMPARE(pRig->lastFrequencyA(), 14074000u);
        pRig->m_pCat->clearRecords();
        pRig->tick();
        // The FT-980 has no poll request, so its writes are empty whether the guard time runs or
        // not and prove nothing.
        if (id != 19)
            QCOMPARE(pRig->m_pCat->writes().isEmpty(), restarts);
        // 300 ms is the whole guard time. After it the poll is due again for both kinds of model,
        // and one tick makes one write.
        pRig->m_clock.advance(300);
        pRig->m_pCat->clearRecords();
        pRig->tick();
        if (id != 19)
            QCOMPARE(pRig->m_pCat->writes().size(), 1);
    }

    // ------------------------------------------------------------------
    // Poll

    void poll_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("request");
        // Ten bytes in a single write; two separate five-byte writes would show a bar between them
        // and fail.
        QTest::newRow("FT-990 Q2") << 1 << "00 00 00 00 FA 00 00 00 02 10";
        // Ids 0, 17 and 22 are polled as well, although their replies are thrown away unread.
        for (int iId : {0, 2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 16, 17, 18, 20, 22, 24, 27})
            QTest::addRow("id %d Q1", iId) << iId << "00 00 00 00 10";
        for (int iId : {5, 8, 14, 15})
            QTest::addRow("id %d Q3", iId) << iId << "00 00 00 00 03";
        // pollRig still returns true for these three models: the result says that the poll was
        // due, not that anything was written.
        for (int iId : {19, 21, 23})
            QTest::addRow("id %d none", iId) << iId << "";
    }
    void poll()
    {
        QFETCH(int, id);
        // This local hides the helper function request(), which therefore cannot be called inside
        // this test.
        QFETCH(QString, request);
        FakeCatHost host;
        auto pRig = rigFor({{"imodelID", id}}, &host);
        pRig->m_pCat->clearRecords();
        // Within 300 ms of the start nothing is asked.
        pRig->m_clock.advance(299);
        // The limit is exact: refused at 299 ms, allowed at 300.
        QVERIFY(!pRig->pollRig());
        pRig->m_clock.advance(1);
        QVERIFY(pRig->pollRig());
        QCOMPARE(shown(pRig->m_pCat->writes()), request);
    }

    void textPollCycle_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("vfoB");
        QTest::addColumn<QString>("requests");
        // The cycle has four steps and then starts again; the six ticks show the wrap. The third
        // step asks for the selected VFO, with VS; on the FTdx-10 and FT; on the other two models
        // here.
        QTest::newRow("FTdx-10 A") << 40 << false << "FA; | FB; | VS; | MD0; | FA; | FB;";
        QTest::newRow("FTdx-10 B") << 40 << true << "FA; | FB; | VS; | MD1; | FA; | FB;";
        // The mode question follows the same rule as the mode command: the FT-950 asks MD0; even
        // with VFO B, while the FT-5000 asks MD1;.
        QTest::newRow("FT-950 B") << 33 << true << "FA; | FB; | FT; | MD0; | FA; | FB;";
        QTest::newRow("FT-5000 B") << 34 << true << "FA; | FB; | FT; | MD1; | FA; | FB;";
    }
    void textPollCycle()
    {
        QFETCH(int, id);
        QFETCH(bool, vfoB);
        QFETCH(QString, requests);
        FakeCatHost host;
        auto pRig = rigFor({{"imodelID", id}}, &host);
        if (vfoB)
            request(host, "vfo 2");
        // Removes the command that selected VFO B, which is not part of the poll.
        pRig->m_pCat->clearRecords();
        for (int i = 0; i < 6; ++i) {
            pRig->settle();
            pRig->tick();
        }
        QCOMPARE(shown(pRig->m_pCat->writes()), requests);
    }

    // Guards against a cycle position shared between drivers. With the ticks taken in turn, a
    // common counter would give the first driver steps one and three and the second steps two and
    // four.
    void twoTextDriversPollEachTheirOwn()
    {
        FakeCatHost host1, host2;
        auto pRig1 = rigFor({{"imodelID", 40}}, &host1);
        auto pRig2 = rigFor({{"imodelID", 33}}, &host2);
        pRig1->m_pCat->clearRecords();
        pRig2->m_pCat->clearRecords();
        for (int i = 0; i < 4; ++i) {
            pRig1->settle();
            pRig2->settle();
            pRig1->tick();
            pRig2->tick();
        }
        QCOMPARE(shown(pRig1->m_pCat->writes()), "FA; | FB; | VS; | MD0;");
        QCOMPARE(shown(pRig2->m_pCat->writes()), "FA; | FB; | FT; | MD0;");
    }

    void changedReadBackHoldsThePoll()
    {
        FakeCatHost host;
        auto pRig = rigFor({{"imodelID", 8}}, &host);
        pRig->settle();
        // The frequency and mode are new to the driver, so this reply restarts the guard time from
        // the present moment of the test's clock.
        pRig->m_pCat->feed(hex("01 40 74 00 01"));
        pRig->m_pCat->clearRecords();
        pRig->m_clock.advance(299);
        pRig->tick();
        QCOMPARE(pRig->m_pCat->writes().size(), 0);
        // Completes the 300 ms, and the poll held back until now goes out.
        pRig->m_clock.advance(1);
        pRig->tick();
        QCOMPARE(pRig->m_pCat->writes().size(), 1);
        // The same value again restarts nothing.
        pRig->m_pCat->feed(hex("01 40 74 00 01"));
        pRig->m_pCat->clearRecords();
        // The clock has not moved since the last poll. A write here shows that neither the
        // repeated reply nor the poll itself started a new guard time.
        pRig->tick();
        QCOMPARE(pRig->m_pCat->writes().size(), 1);
    }

    void usePttOnlyDiscardsReplies()
    {
        FakeCatHost host;
        auto pRig = rigFor({{"imodelID", 0}}, &host);
        // A binary reply and a text reply together: neither form is parsed, and neither is left in
        // the buffer.
        pRig->m_pCat->feed(hex("01 40 74 00 01") + "FA14074000;");
        QCOMPARE(pRig->replyBuffer(), QByteArray());
        // Attaching reports the connection state, so those events are left out before the list is
        // expected to be empty.
        QCOMPARE(host.eventsWithout("state"), QStringList());
        // PTT on the CAT port's RTS line (both roles 0) without bPTTviaCat.
        pRig->m_pCat->clearRecords();
        request(host, "ptt");
        // PTT has to show on the line and not in the data, so the next check wants no bytes
        // written.
        QVERIFY(pRig->m_pCat->rts());
        QCOMPARE(pRig->m_pCat->writes().size(), 0);
    }

    // ------------------------------------------------------------------
    // Status records of every family, whole and in chunks

    void records_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("record");
        // The complete list in the order it is reported, which is fixed: VFO, then mode, then
        // frequency A, then frequency B.
        QTest::addColumn<QStringList>("events");
        // The number of bytes that must remain in the reply buffer after the feed.
        QTest::addColumn<int>("left");
        // Makes a record of zeros and lays the given fields over it, each pair being an offset and
        // hexadecimal bytes. Bytes a row does not mention read as 0, which is why a row without a
        // mode byte expects LSB in the families where 0 means LSB.
        auto rec = [](int iLength, const QList<QPair<int, const char *>> &fields) {
            QByteArray ba(iLength, '\0');
            for (const auto &f : fields) {
                const QByteArray baField = QByteArray::fromHex(f.second);
                ba.replace(f.first, baField.size(), baField);
            }
            return ba;
        };
        // 14074000 Hz = 1407400 tens = 15 79 A8; 7074000 = 707400 = 0A CB 48.
        QTest::newRow("R1 FT-990") << 1 << rec(37, {{3, "0990"}, {6, "1579A8"}, {12, "02"}, {13, "02"}, {22, "0ACB48"}})
                                   << QStringList {"mode 12 CWN", "fqA 14074000", "fqB 7074000"} << 0;
        // Bit 02 in byte 9 switches the offset on, and 0001 counts one step of 10 Hz, giving
        // 14074010. Frequency B is zero in this record and is not reported.
        QTest::newRow("R1 clarifier") << 1 << rec(37, {{3, "0990"}, {6, "1579A8"}, {9, "02"}, {10, "0001"}})
                                      << QStringList {"mode 1 LSB", "fqA 14074010"} << 0;
        // This family is recognised by 09 90 in bytes 3 and 4. With another value there the record
        // is not read, and all 37 bytes stay.
        QTest::newRow("R1 without 09 90 unread") << 1 << rec(37, {{3, "0991"}, {6, "1579A8"}}) << QStringList() << 37;
        // One byte short of the 37, so the driver waits for more.
        QTest::newRow("R1 short") << 1 << rec(36, {{3, "0990"}, {6, "1579A8"}}) << QStringList() << 36;
        QTest::newRow("R2 FT-1000 AMN") << 2 << rec(11, {{1, "1579A8"}, {7, "03"}, {8, "04"}})
                                        << QStringList {"mode 16 AMN", "fqA 14074000"} << 0;
        // Byte 11 says AM here and in the next row; byte 12 tells the normal filter (04) from the
        // narrow one (05), which makes it AMN.
        QTest::newRow("R3 FT-1000m AM") << 11 << rec(21, {{5, "1579A8"}, {11, "03"}, {12, "04"}})
                                        << QStringList {"mode 3 AM", "fqA 14074000"} << 0;
        QTest::newRow("R3 FT-1000m AMN") << 11 << rec(21, {{5, "1579A8"}, {11, "03"}, {12, "05"}})
                                         << QStringList {"mode 16 AMN", "fqA 14074000"} << 0;
        // Record R4 holds the frequency in two forms. On this model it is packed decimal, lowest
        // pair first, in tens of hertz: 00 74 40 01 is 1407400 tens. On the FT-1000mp it is a
        // binary count of 0.625 Hz steps.
        QTest::newRow("R4 FT-1000mp(2) BCD") << 12 << rec(16, {{1, "00744001"}, {7, "05"}, {8, "80"}})
                                             << QStringList {"mode 10 FSKR", "fqA 14074000"} << 0;
        // 14074000 / 0.625 = 22518400 = 01 57 9A 80.
        QTest::newRow("R4 FT-1000mp") << 3 << rec(16, {{1, "01579A80"}, {7, "02"}, {8, "80"}})
                                      << QStringList {"mode 11 CWR", "fqA 14074000", "fqB 14074000"} << 0;
        // The offset counts the same 0.625 Hz steps: 0x0010 is 16 steps, or 10 Hz. It is added to
        // frequency A and leaves B alone.
        QTest::newRow("R4 clarifier +16") << 3 << rec(16, {{1, "01579A80"}, {5, "0010"}, {7, "01"}, {9, "02"}})
                                          << QStringList {"mode 0 USB", "fqA 14074010", "fqB 14074000"} << 0;
        // The offset is signed: FFF0 is -16 in two's complement, which takes 10 Hz off.
        QTest::newRow("R4 clarifier -16") << 3 << rec(16, {{1, "01579A80"}, {5, "FFF0"}, {7, "01"}, {9, "02"}})
                                          << QStringList {"mode 0 USB", "fqA 14073990", "fqB 14074000"} << 0;
        // The offset bytes are filled in, but the switch bit in byte 9 is not set, so they are
        // ignored.
        QTest::newRow("R4 clarifier bit clear") << 3 << rec(16, {{1, "01579A80"}, {5, "0010"}, {7, "00"}})
                                                << QStringList {"mode 1 LSB", "fqA 14074000", "fqB 14074000"} << 0;
        // 0.625 Hz products rounded: 1 step is 0.625 -> 1 Hz.
        QTest::newRow("R4 rounding") << 3 << rec(16, {{1, "01579A81"}, {7, "04"}})
                                     << QStringList {"mode 4 FM", "fqA 14074001", "fqB 14074001"} << 0;
        // 7074000 / 0.625 = 11318400 = 00 AC B4 80.
        QTest::newRow("R4 FT-1000mp 2ch") << 18 << rec(32, {{1, "01579A80"}, {7, "06"}, {8, "80"}, {17, "00ACB480"}})
                                          << QStringList {"mode 24 PKTFM", "fqA 14074000", "fqB 7074000"} << 0;
        // This model sends two 16-byte blocks, so 31 bytes are still incomplete even though the
        // first block is all there.
        QTest::newRow("R4 2ch short") << 18 << rec(31, {{1, "01579A80"}}) << QStringList() << 31;
        // Byte 7 gives CW, and bit 80 in byte 9 makes it the narrow CWN. The FT-890 row below
        // marks narrow AM with bit 40 instead.
        QTest::newRow("R5 FT-900 CWN") << 4 << rec(10, {{2, "1579A8"}, {7, "02"}, {9, "80"}})
                                       << QStringList {"mode 12 CWN", "fqA 14074000"} << 0;
        QTest::newRow("R6 FT-890 AMN") << 6 << rec(11, {{2, "1579A8"}, {7, "03"}, {9, "40"}})
                                       << QStringList {"mode 16 AMN", "fqA 14074000"} << 0;
        // 14074000 / 1.25 = 11259200 = 00 AB CD 40.
        QTest::newRow("R7 FT-100 DIG") << 9 << rec(11, {{1, "00ABCD40"}, {5, "0D"}})
                                       << QStringList {"mode 25 DIG", "fqA 14074000"} << 0;
        // 14074000 = 00 D6 C0 90.
        QTest::newRow("R8 FT-920 USB") << 7 << rec(11, {{1, "00D6C090"}, {7, "40"}})
                                       << QStringList {"mode 0 USB", "fqA 14074000"} << 0;
        // Here mode and width share byte 7, so 83 alone stands for narrow FM.
        QTest::newRow("R8 FT-920 FMN") << 7 << rec(11, {{1, "00D6C090"}, {7, "83"}})
                                       << QStringList {"mode 18 FMN", "fqA 14074000"} << 0;
        QTest::newRow("R8 FT-920 CWR") << 7 << rec(11, {{1, "00D6C090"}, {7, "41"}})
                                       << QStringList {"mode 11 CWR", "fqA 14074000"} << 0;
        QTest::newRow("R9 FT-817") << 8 << hex("01 40 74 00 01") << QStringList {"mode 0 USB", "fqA 14074000"} << 0;
        // When two replies arrive together, the later one is reported and the first is dropped,
        // since it is already out of date.
        QTest::newRow("R9 two replies: the second")
            << 8 << hex("01 40 74 00 01 00 70 74 00 00") << QStringList {"mode 1 LSB", "fqA 7074000"} << 0;
        // The whole record is reported, and the two bytes after it stay as the start of the next
        // one.
        QTest::newRow("R9 a record and a part")
            << 8 << hex("01 40 74 00 01 00 70") << QStringList {"mode 0 USB", "fqA 14074000"} << 2;
        QTest::newRow("R10 FT-847") << 5 << hex("01 40 74 00 88") << QStringList {"mode 18 FMN", "fqA 14074000"} << 0;
        QTest::newRow("R11 FT-897") << 14 << hex("01 40 74 00 03") << QStringList {"mode 11 CWR", "fqA 14074000"} << 0;
        // Such a reply is taken out of the buffer but reports nothing, neither a frequency nor the
        // LSB that its mode byte would mean.
        QTest::newRow("R11 00 00 00 00 00") << 14 << hex("00 00 00 00 00") << QStringList() << 0;
        QTest::newRow("R11 01 00 00 00 00") << 14 << hex("01 00 00 00 00") << QStringList() << 0;
        // Unlike the FT-817 row above, a length that is too great empties the buffer without a
        // report, while fewer than five bytes are kept.
        QTest::newRow("R11 7 bytes emptied") << 14 << hex("01 40 74 00 03 00 00") << QStringList() << 0;
        QTest::newRow("R11 3 bytes kept") << 14 << hex("01 40 74") << QStringList() << 3;
        // Here the digits are single hertz, lowest pair first: 00 40 07 01 is read as 01 07 40 00,
        // or 1074000 Hz.
        QTest::newRow("R12 FT-757GXII") << 16 << rec(10, {{5, "00400701"}, {9, "03"}})
                                        << QStringList {"mode 12 CWN", "fqA 1074000"} << 0;
        QTest::newRow("R12 short") << 16 << rec(9, {{5, "00400701"}}) << QStringList() << 9;
        // The digits are single hertz, highest pair first. In the mode byte 84, bit 04 is CW and
        // bit 80 makes it narrow, giving CWN.
        QTest::newRow("R13 FT-747GX") << 20 << rec(341, {{2, "14074000"}, {24, "84"}})
                                      << QStringList {"mode 12 CWN", "fqA 14074000"} << 0;
        QTest::newRow("R13 FM") << 20 << rec(341, {{2, "14074000"}, {24, "01"}})
                                << QStringList {"mode 4 FM", "fqA 14074000"} << 0;
        // In 1F several mode bits are set at once; the test for LSB wins.
        QTest::newRow("R13 LSB first") << 20 << rec(341, {{2, "14074000"}, {24, "1F"}})
                                       << QStringList {"mode 1 LSB", "fqA 14074000"} << 0;
        QTest::newRow("R13 short") << 20 << rec(340, {{2, "14074000"}}) << QStringList() << 340;
        // FSK is read back, but the FT-600 has no name set up for it.
        QTest::newRow("R14 FT-600") << 24 << rec(8, {{2, "1579A8"}, {7, "05"}})
                                    << QStringList {"mode 9 ", "fqA 14074000"} << 0;
        QTest::newRow("R14 FT-600 CWN") << 24 << rec(8, {{2, "1579A8"}, {7, "03"}})
                                        << QStringList {"mode 12 CWN", "fqA 14074000"} << 0;
        // The replies of this model are collected but not parsed, in contrast to the ids in the
        // loop below, whose buffer ends up empty.
        QTest::newRow("FT-767GX kept unparsed") << 21 << rec(8, {{2, "1579A8"}}) << QStringList() << 8;
        for (int iId : {17, 19, 22, 23})
            QTest::addRow("id %d discarded", iId) << iId << hex("01 40 74 00 01") << QStringList() << 0;
        // The text comes in as FA, FB, FT, MD, yet the events come out in the driver's own order,
        // with the VFO and the mode first.
        QTest::newRow("text FA FB FT MD") << 33 << QByteArray("FA14074000;FB07074000;FT1;MD02;")
                                          << QStringList {"vfo 2", "mode 0 USB", "fqA 14074000", "fqB 7074000"} << 0;
        // This model learns its VFO from VS, so FT0; is not understood and its four characters
        // stay in the buffer.
        QTest::newRow("FTdx-10 reads VS") << 40 << QByteArray("VS1;FT0;") << QStringList {"vfo 2"} << 4;
        // A record that is not understood does not block the ones behind it: FA is taken out, and
        // the two characters before it stay.
        QTest::newRow("text error reply stays")
            << 33 << QByteArray("?;FA14074000;") << QStringList {"fqA 14074000"} << 2;
        // FAxyz; is recognised by its tag and removed, but gives no frequency. The seven digits
        // after FB show that a reading need not have the full width.
        QTest::newRow("text not a number") << 33 << QByteArray("FAxyz;FB7074000;") << QStringList {"fqB 7074000"} << 0;
    }
    void records()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, record);
        QFETCH(QStringList, events);
        QFETCH(int, left);
        // Whole, then a single binary record in chunks of 3 bytes: nothing
        // is reported before its last byte.
        const YaesuCat::SProfile &p = YaesuCat::profile(id);
        // Chunks are tried where just one complete record is expected. Rows with bytes left over,
        // without events or with a length other than the exact one give a result that depends on
        // how the bytes arrive, so they are fed whole in both rounds.
        const bool bSingle = p.eReply == YaesuCat::ReplyRecord && left == 0 && !events.isEmpty()
                             && (p.pRecord->iExactLength == 0 || record.size() == p.pRecord->iExactLength);
        // 0 means whole. Each round needs a new driver, because values remembered from the first
        // round would silence the events of the second.
        for (int iChunk : {0, 3}) {
            FakeCatHost host;
            auto pRig = rigFor({{"imodelID", id}}, &host);
            // Attaching has already reported its states; clearing them lets the row list just what
            // the record causes.
            host.m_listEvents.clear();
            if (iChunk == 0 || !bSingle) {
                pRig->m_pCat->feed(record);
            } else {
                // mid() stops at the end of the data, so the last chunk may be shorter: 341 bytes
                // make 113 chunks of three and one of two.
                for (int i = 0; i < record.size(); i += iChunk)
                    pRig->m_pCat->feed(record.mid(i, iChunk));
            }
            QCOMPARE(host.m_listEvents, events);
            QCOMPARE(pRig->replyBuffer().size(), left);
        }
    }

    void textIncompleteRecord()
    {
        // A pass reports what it took before an incomplete record.
        FakeCatHost host;
        auto pRig = rigFor({{"imodelID", 33}}, &host);
        // The first record is complete; the second breaks off after three digits and must wait
        // without being read as a frequency of 70 Hz.
        pRig->m_pCat->feed("FA14074000;FB070");
        QCOMPARE(host.eventsWithout("state"), QStringList {"fqA 14074000"});
        QCOMPARE(pRig->replyBuffer(), QByteArray("FB070"));
        // Joined to the rest in the buffer this makes FB07074000;, which is then reported.
        pRig->m_pCat->feed("74000;");
        QCOMPARE(host.eventsWithout("state"), QStringList({"fqA 14074000", "fqB 7074000"}));
        QCOMPARE(pRig->replyBuffer(), QByteArray());
    }

    void errorReplyLeavesAt512()
    {
        FakeCatHost host;
        auto pRig = rigFor({{"imodelID", 33}}, &host);
        pRig->m_pCat->feed("?;");
        pRig->m_pCat->feed("FA14074000;");
        // The error reply is not removed by later records; it goes when the buffer grows too long.
        QCOMPARE(pRig->replyBuffer(), QByteArray("?;"));
        // 2 + 510 = 512 bytes, the most the buffer may hold, so nothing is dropped yet.
        pRig->m_pCat->feed(QByteArray(510, 'x'));
        QCOMPARE(pRig->replyBuffer().size(), 512);
        // Byte 513 empties the whole buffer, the old error reply included.
        pRig->m_pCat->feed("y");
        QCOMPARE(pRig->replyBuffer(), QByteArray());
        QCOMPARE(host.eventsWithout("state"), QStringList {"fqA 14074000"});
    }

    void garbageEmptiedAbove512_data()
    {
        // The ids cover the ways a reply can stay unread: a record whose marker is missing,
        // replies kept unparsed for a known and for an unknown model, and text without a known
        // tag.
        QTest::addColumn<int>("id");
        QTest::newRow("FT-990") << 1;
        QTest::newRow("FT-767GX kept") << 21;
        QTest::newRow("id 27") << 27;
        QTest::newRow("FT-950") << 33;
    }
    void garbageEmptiedAbove512()
    {
        QFETCH(int, id);
        FakeCatHost host;
        auto pRig = rigFor({{"imodelID", id}}, &host);
        // Bytes 3 and 4 never 09 90, no text tag.
        const QByteArray baJunk(256, '\x55');
        pRig->m_pCat->feed(baJunk);
        pRig->m_pCat->feed(baJunk);
        // 256 + 256 bytes reach the limit exactly and are still held.
        QCOMPARE(pRig->replyBuffer().size(), 512);
        // One byte more passes the limit, and everything goes, not just the surplus.
        pRig->m_pCat->feed("\x55");
        QCOMPARE(pRig->replyBuffer().size(), 0);
        QCOMPARE(host.eventsWithout("state"), QStringList());
    }

    // ------------------------------------------------------------------
    // Life cycle

    void attachAndClose()
    {
        FakeCatHost host;
        auto pRig = rigFor({{"imodelID", 8}, {"bPTTviaCat", true}}, &host);
        // State 1 comes first, then 0 once the port is open. portErrorOnAttach gets 2 in its place
        // when opening fails.
        QCOMPARE(host.m_listStates, QList<int>({1, 0}));
        QCOMPARE(pRig->settingsFileName(), QStringLiteral("RigYaesu.json"));
        QVERIFY(pRig->pollTimer()->isActive());
        QCOMPARE(pRig->pollTimer()->interval(), 300);
        // Taken before the close, because the driver gives up its port there; the pointer is not
        // used after that.
        RecordingPort *pCat = pRig->m_pCat;
        pCat->clearRecords();
        QByteArray baAtClose;
        // QIODevice emits this signal before it closes, so the copy holds just what was written
        // while the port could still send.
        connect(pCat, &QIODevice::aboutToClose, this, [&baAtClose, pCat] { baAtClose = pCat->written(); });
        pRig->closeConnection();
        // Closing sends the PTT off command first, even though PTT was never switched on here, so
        // that the radio cannot be left transmitting.
        QCOMPARE(baAtClose, hex("00 00 00 00 88"));
        QVERIFY(!pRig->hasPort(CAT_PORT_CAT));
        QVERIFY(!pRig->pollTimer()->isActive());
        const QStringList events = host.m_listEvents;
        // A second close and then the destructor must find nothing left to do: the event list
        // stays as it was.
        pRig->closeConnection();
        pRig.reset();
        QCOMPARE(host.m_listEvents, events);
    }

    void portErrorOnAttach()
    {
        FakeCatHost host;
        // No host is passed, so the driver is not attached yet and the failure can be set up
        // first.
        auto pRig = rigFor({{"imodelID", 33}});
        pRig->m_bCatFails = true;
        QVERIFY(!pRig->attachHost(&host));
        QCOMPARE(host.m_listStates, QList<int>({1, 2}));
        // The timer must not run after a failed attach, or it would go on polling without a port.
        QVERIFY(!pRig->pollTimer()->isActive());
    }

    void noCatPortSendsNothing()
    {
        FakeCatHost host;
        auto pRig = rigFor({{"imodelID", 33}, {"bPTTviaCat", true}});
        QVERIFY(!pRig->pollRig());
        // The slots are called directly, since without an attached host there is nobody to raise
        // the requests.
        pRig->slotOnModeChanged(0, QString());
        pRig->slotSetPttOn();
        pRig->slotSendCatCommand("FA;", false);
        QCOMPARE(pRig->m_pCat, nullptr);
        // Without a port the requested mode is not even remembered. With a port it is, also on
        // models that have no mode command, as modeSetNone shows.
        QCOMPARE(pRig->currentModeCode(), -1);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The included moc file is
// required because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestRigYaesu)
#include "tst_rigyaesu.moc"
