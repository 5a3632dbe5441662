// How long the receive window's drain takes for one received line of 200
// words (calls, reports and plain words, so every blank runs the line
// analysis and every call asks for its QSO state) against a worked-calls
// index of 10,000 QSOs (or the count given as the first argument).
#include "app/hub/mainservices.h"
#include "cluster/workedindex.h"
#include "config/generalsettings.h"
#include "country/dxccdatabase.h"
#include "country/resolver.h"
#include "logbook/qsodata.h"
#include "platform/scriptedprompt.h"
#include "tests/common/testdirs.h"
#include "textviews/rxview.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

const char *const kModes[] = {"CW", "SSB", "FT8", "RTTY", "BPSK31", "FT4"};
const char *const kBands[] = {"160m", "80m", "40m", "30m", "20m", "17m", "15m", "10m"};
const char *const kPrefixes[] = {"K", "DL", "G", "JA", "VK", "F", "I", "UA", "PY", "ZS"};

// Prefix and digit both come from i % 10, so each prefix keeps one digit; the rest of i becomes a
// three-place base 26 suffix padded with A. For i = 37 that is UA, 7, X and 3 padded to AA3:
// UA7XAA3.
QString stationCall(int i)
{
    return QStringLiteral("%1%2X%3")
        .arg(QLatin1String(kPrefixes[i % 10]))
        .arg(i % 10)
        .arg(i / 10, 3, 26, QLatin1Char('A'))
        .toUpper();
}

// The main window's part: the worked-calls index answers, no contest.
class BenchServices : public CMainServices
{
public:
    QString myCall() const override { return QStringLiteral("DL9XYZ"); }
    QString currentModeName() const override { return QStringLiteral("RTTY"); }
    QString myLocator() const override { return QStringLiteral("JO62QM"); }
    bool shiftTxEnabled() const override { return false; }
    double shiftTxOptimalAudioFq() const override { return 1000.0; }
    bool isContestRunning() const override { return false; }
    bool isSearchAndPounce() const override { return true; }
    QString currentQsoBand() const override { return QStringLiteral("20m"); }
    // Goes to the real index, so the measured drain includes the cost of these lookups.
    QMap<uint, int> getQsoStates(const QList<QsoData> &list) override
    {
        return CWorkedIndex::instance().qsoStates(list);
    }
    void addQsoSpot(const QsoData &, int, int) override {}
    void clearQSO() override {}
    void saveQSO(bool) override {}
    void statusMessage(const QString &) override {}
    void runSingleMacro(const QString &) override {}
    bool isExchValid(const QString &) override { return false; }
    const SGeneralSettings &generalSettings() const override { return m_settings; }

private:
    // A member because generalSettings() returns a reference, which must stay valid after the
    // call.
    SGeneralSettings m_settings;
};

} // namespace

int main(int argc, char *argv[])
{
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // already set by the caller is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Text that is no number gives 0, and the run then goes against an empty index.
    const int iCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    ScriptedUserPrompt prompt;
    CDxccDatabase db;
    if (!db.loadCtyFile(testdirs::sourceDir("/resources/data/cty.dat"))) {
        std::fprintf(stderr, "cannot load cty.dat\n");
        return 1;
    }
    for (int i = 0; i < iCount; ++i) {
        QsoData qso;
        // With 10,000 QSOs the divisor is 3334, so QSOs 0, 3334 and 6668 share a call. The + 1
        // keeps the divisor above zero for counts below 3.
        qso.stCall = stationCall(i % (iCount / 3 + 1)); // a third worked again
        qso.stMode = QString::fromLatin1(kModes[i % 6]);
        // The band moves on every seven QSOs and the mode at each one, so repeats of a call
        // differ: QSO 0 is CW on 160m, QSO 3334 BPSK31 on 20m.
        qso.stBand = QString::fromLatin1(kBands[(i / 7) % 8]);
        DxccInfoData info;
        // A negative result becomes 0 here, as the cast would turn it into a huge unsigned number.
        qso.uiDxPfx = static_cast<uint>(qMax(0, lookupDxccInfo(qso.stCall, info)));
        CWorkedIndex::instance().addQso(qso);
    }
    BenchServices services;
    CMainServices::setInstance(&services);

    // 200 words: a CQ call, calls, reports and plain words in turn.
    QString stLine = QStringLiteral("CQ");
    // Starts at 1 because CQ is already the first word. Odd w give 100 calls, the even ones 49
    // reports and 50 plain words.
    for (int w = 1; w < 200; ++w) {
        switch (w % 4) {
        case 0:
            stLine += QStringLiteral(" 5NN");
            break;
        case 2:
            stLine += QStringLiteral(" TNX");
            break;
        default:
            // The step of 37 mixes worked and new calls: with the default count, w = 89 gives
            // 3293, inside the 3334 filled, and w = 91 gives 3367, beyond them.
            stLine += QLatin1Char(' ') + stationCall(w * 37);
        }
    }
    stLine += QLatin1Char('\r');

    QVector<double> vMs;
    // Each round gets a new view, so no text is left from the round before. Building it and
    // feeding the characters stay outside the timed part.
    for (int r = 0; r < 7; ++r) {
        CRxView view(nullptr, QStringLiteral("RTTY"));
        for (const QChar ch : qAsConst(stLine))
            view.slotCharReceived(ch);
        QElapsedTimer t;
        t.start();
        view.processRxQueues();
        vMs.append(t.nsecsElapsed() / 1e6);
    }
    // Cleared while services still exists, so the global pointer never outlives the object.
    CMainServices::setInstance(nullptr);
    std::sort(vMs.begin(), vMs.end());
    // After the sort the first entry is the minimum and entry 3 of the seven the median. The
    // character count includes the closing carriage return.
    std::printf("drain of a 200-word line (%d characters) against %d QSOs (%d calls): min %.1f ms, median %.1f ms\n",
                int(stLine.size()), iCount, CWorkedIndex::instance().callCount(), vMs.first(), vMs[vMs.size() / 2]);
    return 0;
}
