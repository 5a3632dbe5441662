/*
 * Pins down which tags count as macro keywords. One test walks the keyword table to its end and
 * compares a few rows with their exact text, so a row added, lost or moved shows up. The other is
 * data-driven: its rows pair a tag with the expected answer, and isMacroKeyword is asked about one
 * tag per run.
 */
#include "macros/macrokeywords.h"

#include <QtTest>

class TstMacroKeywords : public QObject
{
    Q_OBJECT
private slots:
    void tableHasItsLines();
    void keywords_data();
    void keywords();
};

void TstMacroKeywords::tableHasItsLines()
{
    int n = 0;
    // The table has no stored length; a row starting with a NUL character ends it. With 100 rows,
    // index 99 is the last one that holds text.
    while (g_macroKeywordLines[n][0] != '\0')
        ++n;
    QCOMPARE(n, 100);
    QCOMPARE(QString::fromLatin1(g_macroKeywordLines[0]), QStringLiteral("<MYCALL> - your callsign"));
    QCOMPARE(QString::fromLatin1(g_macroKeywordLines[38]), QStringLiteral("<TX> - start transmission"));
    QCOMPARE(QString::fromLatin1(g_macroKeywordLines[64]), QStringLiteral("<CR> - send Carriage Return  symbol"));
    QCOMPARE(QString::fromLatin1(g_macroKeywordLines[84]), QStringLiteral("<S/P> - switch S/P and RUN mode>"));
    QCOMPARE(QString::fromLatin1(g_macroKeywordLines[99]),
             QStringLiteral("<PLG:plugin_name> - run plugin by the name"));
}

void TstMacroKeywords::keywords_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("keyword");
    const struct
    {
        const char *pszTag;
        bool bKeyword;
    } cases[] = {
        {"<TX>", true},          {"<TXCLEAR>", true},
        {"<TXC>", false},        {"<MODE:PSK31>", true},
        {"<MODE>", true},        {"<FILE:notes.txt>", true},
        {"<FILE>", true},        {"<SP:0>", true},
        {"<SP:1>", true},        {"<SP:7>", true},
        {"<mycall>", false},     {"<:", true},
        {"<TUNE>", false},       {"<TXTOGGLE>", false},
        {"<BPSK31>", false},     {"<REVERSEPADDLE>", false},
        {"<INTQRL>", false},     {"<FQ:+1.5>", true},
        {"<WPM:+2>", true},      {"<CONTESTCMD:{\"a\":1,\"b\":\"c:d\"}>", true},
        {"<SET TONES:4>", true}, {"<S/P>", true},
        {"<SAVE_WAV>", true},    {"<PLG:thing>", true},
        {"<ACALL>", false},      {"<TIME>", true},
        {"<    (use>", false},   {"<-->", false},
    };
    for (const auto &c : cases)
        QTest::newRow(c.pszTag) << QString::fromLatin1(c.pszTag) << c.bKeyword;
}

void TstMacroKeywords::keywords()
{
    QFETCH(QString, tag);
    QFETCH(bool, keyword);
    QCOMPARE(isMacroKeyword(tag), keyword);
}

QTEST_GUILESS_MAIN(TstMacroKeywords)
#include "tst_macrokeywords.moc"
