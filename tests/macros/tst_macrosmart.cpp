// The smart macro's decisions over fakes: operating style, call, exchange,
// the cursor in the exchange field and the contest's answer choose the
// smart tag, which the active macro of that name then supplies.

#include "../common/messagerecorder.h"
#include "enginerig.h"
#include "macros/macroengine.h"
#include "macros/macrosmanager.h"
#include "macrotestutil.h"
#include "platform/scriptedprompt.h"

#include <QtTest>

#include <memory>

// The rig is reset before each test and each data row, so a row sets only what differs from a
// running contest with the live record kLiveId. The table covers the choice of tag; the last two
// tests cover the sending of a chosen macro and the case without a contest.
class TstMacroSmart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void decisions_data();
    void decisions();
    void chosenMacroIsSent();
    void withoutContestNothingIsAsked();

private:
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    macrotest::EngineRig m_rig;
};

namespace {

// The engine asks the contest about a record with this id instead of the live one, so the fake can
// tell a query from the record being logged.
constexpr uint kQuery = uint(CMacroEngine::kSmartQueryRecId);
// Any value will do as long as it differs from kQuery.
constexpr uint kLiveId = 4711;

// Turns the parts into one line that reads well in a failed comparison, each as kind:text, for
// example "1:<TX> | 0:QRL? DL0KOV^Z". Character 26 is made visible as ^Z, and an empty list gives
// an empty string. The text is copied first because replace() changes the string in place.
QString describe(const QList<SMacroPart> &parts)
{
    QStringList out;
    for (const SMacroPart &p : parts)
        out << QStringLiteral("%1:%2").arg(p.kind).arg(QString(p.text).replace(QChar(26), QStringLiteral("^Z")));
    return out.join(QStringLiteral(" | "));
}

} // namespace

void TstMacroSmart::initTestCase()
{
    // Created once and kept for all tests, unlike the rig.
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
}

void TstMacroSmart::init()
{
    // Comes first, since the reset would undo the host settings made below.
    m_rig.reset();
    m_rig.pHost->bContest = true;
    m_rig.pHost->bar.bContestRunning = true;
    m_rig.pHost->bar.qso.uiRecId = kLiveId;
}

void TstMacroSmart::decisions_data()
{
    QTest::addColumn<bool>("sp");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<bool>("exchangeFocus");
    // The contest's answer: "before" (state 0), "new" (state 1), "none"
    // (no entry for the query), "off" (no contest runs).
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("tag"); // empty: nothing chosen
    // The contest matters only while a call is entered, no exchange has been received and the
    // cursor is outside the exchange field. Elsewhere the tag follows from the fields alone.
    QTest::addColumn<bool>("asked"); // whether the contest was asked

    // Search and pounce.
    QTest::newRow("S&P, empty call") << true << ""
                                     << ""
                                     << "" << false << "new"
                                     << "<INTQRL>" << false;
    // With a call and nothing else, the contest's answer decides: state 1 gives <INTDE>.
    QTest::newRow("S&P, new call") << true << "F5ABC"
                                   << ""
                                   << "" << false << "new"
                                   << "<INTDE>" << true;
    QTest::newRow("S&P, new queried call") << true << "F5AB?"
                                           << ""
                                           << "" << false << "new"
                                           << "<INTAGNCALL>" << true;
    // State 0 in search and pounce chooses no tag, so nothing is sent, although the contest was
    // asked.
    QTest::newRow("S&P, worked before") << true << "F5ABC"
                                        << ""
                                        << "" << false << "before"
                                        << "" << true;
    // The answer outranks the question mark: a queried call that was worked before does not get
    // <INTAGNCALL>.
    QTest::newRow("S&P, queried call worked before") << true << "F5AB?"
                                                     << ""
                                                     << "" << false << "before"
                                                     << "" << true;
    // A missing answer counts like "worked before" here. In run mode the same gap is taken as a
    // new call.
    QTest::newRow("S&P, no answer") << true << "F5ABC"
                                    << ""
                                    << "" << false << "none"
                                    << "" << true;
    // Same silence as without an answer, but no query is made, as there is no contest to ask.
    QTest::newRow("S&P, no contest") << true << "F5ABC"
                                     << ""
                                     << "" << false << "off"
                                     << "" << false;
    QTest::newRow("S&P, exchange") << true << "F5ABC"
                                   << "14"
                                   << "" << false << "new"
                                   << "<INTQSL>" << false;
    // Both fields hold a question mark, and the exchange is looked at first: <INTAGNNR>, not
    // <INTAGNCALL>.
    QTest::newRow("S&P, queried exchange") << true << "F5AB?"
                                           << "1?"
                                           << "" << false << "new"
                                           << "<INTAGNNR>" << false;
    QTest::newRow("S&P, exchange, queried call") << true << "F5AB?"
                                                 << "14"
                                                 << "" << false << "new"
                                                 << "<INTAGNCALL>" << false;
    // The cursor in the exchange field has the same effect as a received exchange. The answer
    // "before" would give no tag, so getting <INTQSL> shows that it was not consulted.
    QTest::newRow("S&P, exchange focus, no exchange") << true << "F5ABC"
                                                      << ""
                                                      << "" << true << "before"
                                                      << "<INTQSL>" << false;
    QTest::newRow("S&P, exchange focus, queried call") << true << "F5AB?"
                                                       << ""
                                                       << "" << true << "before"
                                                       << "<INTAGNCALL>" << false;

    // Run.
    QTest::newRow("run, empty call") << false << ""
                                     << ""
                                     << "" << false << "new"
                                     << "<INTCQ>" << false;
    QTest::newRow("run, new call") << false << "F5ABC"
                                   << ""
                                   << "" << false << "new"
                                   << "<INTGA>" << true;
    QTest::newRow("run, new queried call") << false << "F5AB?"
                                           << ""
                                           << "" << false << "new"
                                           << "<INTAGNCALL>" << true;
    // Where search and pounce stays silent, run mode has a tag of its own for a worked call.
    QTest::newRow("run, worked before") << false << "F5ABC"
                                        << ""
                                        << "" << false << "before"
                                        << "<INTQB4>" << true;
    QTest::newRow("run, queried call worked before") << false << "F5AB?"
                                                     << ""
                                                     << "" << false << "before"
                                                     << "<INTQB4>" << true;
    // Only an explicit state 0 leads to <INTQB4>; without an entry the call is treated as new.
    QTest::newRow("run, no answer") << false << "F5ABC"
                                    << ""
                                    << "" << false << "none"
                                    << "<INTGA>" << true;
    QTest::newRow("run, no contest") << false << "F5ABC"
                                     << ""
                                     << "" << false << "off"
                                     << "<INTGA>" << false;
    QTest::newRow("run, exchange") << false << "F5ABC"
                                   << "14"
                                   << "" << false << "new"
                                   << "<INTQRZ>" << false;
    // The custom field matters only once an exchange is there: filled, it turns <INTQRZ> into
    // <INTCALLQRZ>.
    QTest::newRow("run, exchange, custom field") << false << "F5ABC"
                                                 << "14"
                                                 << "x" << false << "new"
                                                 << "<INTCALLQRZ>" << false;
    QTest::newRow("run, queried exchange") << false << "F5ABC"
                                           << "?"
                                           << "" << false << "new"
                                           << "<INTAGNNR>" << false;
    // The custom field is filled here too, but the question mark in the call is tested before it.
    QTest::newRow("run, exchange, queried call") << false << "F5AB?"
                                                 << "14"
                                                 << "x" << false << "new"
                                                 << "<INTAGNCALL>" << false;
    // As in search and pounce, the focus bypasses the answer "before", which would have given
    // <INTQB4>.
    QTest::newRow("run, exchange focus") << false << "F5ABC"
                                         << ""
                                         << "" << true << "before"
                                         << "<INTQRZ>" << false;
}

void TstMacroSmart::decisions()
{
    QFETCH(bool, sp);
    QFETCH(QString, call);
    QFETCH(QString, exchange);
    QFETCH(QString, custom);
    QFETCH(bool, exchangeFocus);
    QFETCH(QString, answer);
    QFETCH(QString, tag);
    QFETCH(bool, asked);

    m_rig.pHost->bSP = sp;
    m_rig.pHost->bar.qso.stCall = call;
    m_rig.pHost->bar.qso.stExchgRcvd = exchange;
    m_rig.pHost->bar.qso.stCustom = custom;
    // 1 serves as a field other than the exchange field.
    m_rig.pHost->bar.iFocusedField = exchangeFocus ? CMacroEngine::kExchangeField : 1;
    // "none" keeps the contest running but adds no entry for kQuery, while "off" takes the contest
    // away. The two need separate words because only the first leads to a query.
    m_rig.pHost->bContest = answer != QLatin1String("off");
    if (answer == QLatin1String("before"))
        m_rig.pHost->contest.answers.insert(kQuery, 0);
    else if (answer == QLatin1String("new"))
        m_rig.pHost->contest.answers.insert(kQuery, 1);
    // An answer under the live record's id is no answer to the query.
    m_rig.pHost->contest.answers.insert(kLiveId, 1);

    const QList<SMacroPart> parts = m_rig.pEngine->runSmartMacro();
    // No active macro of the tag's name: the tag itself is sent.
    QCOMPARE(describe(parts), tag.isEmpty() ? QString() : QStringLiteral("0:") + tag);
    QCOMPARE(!m_rig.pHost->contest.asked.isEmpty(), asked);
    if (asked) {
        // One query per decision, made for the entered call under the query id.
        QCOMPARE(m_rig.pHost->contest.asked.size(), 1);
        QCOMPARE(m_rig.pHost->contest.asked.at(0).uiRecId, kQuery);
        QCOMPARE(m_rig.pHost->contest.asked.at(0).stCall, call);
    }
    // The query must not leave its id on the live record, and choosing a tag must not send the
    // contest any command.
    QCOMPARE(m_rig.pHost->bar.qso.uiRecId, kLiveId);
    QCOMPARE(m_rig.pHost->contest.commands, QStringList());
}

void TstMacroSmart::chosenMacroIsSent()
{
    // Enter in the contest log bar runs "OnCR", whose text is "<INT>".
    m_rig.pManager->activeMacros() = {
        SMacro(48, QStringLiteral("OnCR"), QStringLiteral("<INT>"), QStringLiteral("OnCR"), QColor(Qt::white), false,
               MacroSetContest),
        SMacro(49, QStringLiteral("QRL"), QStringLiteral("QRL? <MYCALL><TX>"), QStringLiteral("INTQRL"),
               QColor(Qt::white), false, MacroSetContest),
    };
    // The call is still empty, so search and pounce chooses <INTQRL>. The active macro named
    // "INTQRL", without the brackets, supplies the text.
    m_rig.pHost->bSP = true;
    m_rig.pEngine->slotRunMacroByName(QStringLiteral("OnCR"));
    QCOMPARE(m_rig.pHost->rx.sent.size(), 1);
    // <TX> stands last in the macro but comes out first as a part of its own kind. <MYCALL> is
    // replaced by the station's call, and the text ends with ^Z.
    QCOMPARE(describe(m_rig.pHost->rx.sent.at(0).parts), QStringLiteral("1:<TX> | 0:QRL? DL0KOV^Z"));

    // Worked before in search and pounce: nothing goes out.
    m_rig.pHost->bar.qso.stCall = QStringLiteral("F5ABC");
    // With a call entered, the answer now counts. State 0 gives no tag, so the number sent stays
    // at one from the first run.
    m_rig.pHost->contest.answers.insert(kQuery, 0);
    m_rig.pEngine->slotRunMacroByName(QStringLiteral("OnCR"));
    QCOMPARE(m_rig.pHost->rx.sent.size(), 1);
}

void TstMacroSmart::withoutContestNothingIsAsked()
{
    m_rig.pHost->bContest = false;
    m_rig.pHost->bar.bContestRunning = false;
    m_rig.pHost->bar.qso.stCall = QStringLiteral("F5ABC");
    // Outside a contest the focus test does not apply.
    m_rig.pHost->bar.iFocusedField = CMacroEngine::kExchangeField;
    // The rig starts in run mode. In a contest this focus would give <INTQRZ>; here the plain call
    // decides and gives <INTGA>.
    QCOMPARE(describe(m_rig.pEngine->runSmartMacro()), QStringLiteral("0:<INTGA>"));
    QVERIFY(m_rig.pHost->contest.asked.isEmpty());
}

QTEST_GUILESS_MAIN(TstMacroSmart)
#include "tst_macrosmart.moc"
