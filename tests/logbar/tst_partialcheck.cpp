/*
 * Checks how calls get into the partial-check index and come out again: from a master file, from
 * the built-in list that stands in for an unusable one, and one at a time as worked calls. Search
 * results are compared as whole lists, so a wrong order or a call listed twice fails as well as a
 * missing one. The searches of the real master list share one index that has to stay as it was
 * loaded, because the process-wide index is later compared with it. The HTML and stepping tests
 * work on plain lists and numbers and need no index.
 */
#include "logbar/partialcheck.h"
#include "tests/common/testdirs.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

// The partial-check index, the master call list reader and the list's HTML.
class TstPartialCheck : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs the slots in the order they are declared. A slot whose name ends in _data is not
    // a test itself; it fills the table from which the slot of the same name is run once per row.
    void masterScpFigures();
    void masterScpSearch_data();
    void masterScpSearch();
    void workedCallFoundByItsTail();
    void oneCallList_data();
    void oneCallList();
    void masterLines_data();
    void masterLines();
    void unusableFileTakesBuiltInList_data();
    void unusableFileTakesBuiltInList();
    void builtInListShape();
    void fragmentsStoredOnce();
    void lookupNeverInterns();
    void listHtml();
    void stepping_data();
    void stepping();
    void processIndexReadOnAWorker();

private:
    // Hands out a reference, so a test that wants to add calls must copy the index first.
    static CPartialCheckIndex &masterScp();
};

CPartialCheckIndex &TstPartialCheck::masterScp()
{
    static CPartialCheckIndex index;
    static bool loaded = false;
    // The list is read on the first call only; without the flag every row of masterScpSearch would
    // read all the calls again and index them into the same object.
    if (!loaded) {
        loaded = true;
        loadMasterList(testdirs::testData("/country/master.scp"), index);
    }
    return index;
}

// Loads into an index of its own, so that the exact counts depend on the file alone. The numbers
// belong to this copy of master.scp and change whenever the file is replaced.
void TstPartialCheck::masterScpFigures()
{
    CPartialCheckIndex index;
    const SMasterListLoad load = loadMasterList(testdirs::testData("/country/master.scp"), index);
    QCOMPARE(load.iCalls, 85456);
    QVERIFY(!load.bBuiltIn);
    QCOMPARE(load.iLongLines, 0);
    QCOMPARE(index.textCount(), 662129);
    QCOMPARE(index.fragmentIdCount(), qint64(877252));
}

void TstPartialCheck::masterScpSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    // The row shows each kind of near match: DL1A is one shorter, DL1ABR one longer, and DL0AB,
    // DL1AG and DL1ZB differ in one position.
    QTest::newRow("DL1AB") << "DL1AB" << QStringList {"DL0AB", "DL1A",  "DL1AB", "DL1ABR", "DL1AG", "DL1AH",
                                                      "DL1AI", "DL1AN", "DL1AS", "DL1AX",  "DL1HB", "DL1ZB"};
    QTest::newRow("JA1ABC") << "JA1ABC" << QStringList {"JA1AB", "JA1ABV", "JA1BBC", "JQ1ABC"};
    QTest::newRow("one character") << "K" << QStringList {};
    // Both tails find nothing in the master list; workedCallFoundByItsTail relies on that when it
    // expects DL1ABC as the only result for the same two texts.
    QTest::newRow("1ABC") << "1ABC" << QStringList {};
    QTest::newRow("ABC") << "ABC" << QStringList {};
}

void TstPartialCheck::masterScpSearch()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    QCOMPARE(masterScp().search(typed.toLatin1()), listed);
}

void TstPartialCheck::workedCallFoundByItsTail()
{
    // This is a copy. Indexing DL1ABC in the shared index would change the results of
    // masterScpSearch and the text count that processIndexReadOnAWorker compares.
    CPartialCheckIndex index = masterScp();
    index.indexCall("DL1ABC", true);
    QCOMPARE(index.search("1ABC"), QStringList {"DL1ABC"});
    QCOMPARE(index.search("ABC"), QStringList {"DL1ABC"});
    QVERIFY(index.search("DL1AB").contains("DL1ABC"));
}

void TstPartialCheck::oneCallList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("listed");
    // The first flag holds for a call read from the master list, the second for the same call once
    // it is indexed as worked. The rows where they differ, K1, ABC and BC, are the short heads and
    // tails that only a worked call can be found by.
    QTest::addColumn<bool>("listedWhenWorked");
    QTest::newRow("itself") << "K1ABC" << true << true;
    QTest::newRow("one added at the end") << "K1AB" << true << true;
    QTest::newRow("one position differs") << "K1ABX" << true << true;
    QTest::newRow("first position differs") << "W1ABC" << true << true;
    QTest::newRow("one added in front") << "1ABC" << true << true;
    QTest::newRow("two added at the end") << "K1A" << true << true;
    QTest::newRow("three added at the end") << "K1" << false << true;
    // The typed text may also be the longer one: K1ABCD without its last character is K1ABC.
    QTest::newRow("one character more") << "K1ABCD" << true << true;
    QTest::newRow("two added in front") << "ABC" << false << true;
    QTest::newRow("three added in front") << "BC" << false << true;
    QTest::newRow("two positions differ") << "K2ABX" << false << false;
    QTest::newRow("one character") << "K" << false << false;
}

void TstPartialCheck::oneCallList()
{
    QFETCH(QString, typed);
    QFETCH(bool, listed);
    QFETCH(bool, listedWhenWorked);
    QBuffer file;
    // QBuffer accepts new data only while it is closed, so this has to come before open().
    file.setData("K1ABC\n");
    file.open(QIODevice::ReadOnly);
    CPartialCheckIndex index;
    QCOMPARE(readMasterList(file, index).iCalls, 1);
    QCOMPARE(index.search(typed.toLatin1()), listed ? QStringList {"K1ABC"} : QStringList {});
    // The call goes into the same index a second time, now as worked. The comparison below expects
    // it once, so indexing it twice must not list it twice.
    index.indexCall("K1ABC", true);
    QCOMPARE(index.search(typed.toLatin1()), listedWhenWorked ? QStringList {"K1ABC"} : QStringList {});
}

void TstPartialCheck::masterLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("longLines");
    // 26 letters, 10 digits and 4 more letters. A line is stored in pieces of at most 30
    // characters, so this one gives a piece of 30 and one of 10.
    const QByteArray forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ";
    QTest::newRow("40 characters: two entries") << forty + "\nK1ABC\n"
                                                << QStringList {forty.left(30), forty.mid(30), "K1ABC"} << 0;
    QTest::newRow("comments and empty lines") << QByteArray("# list\n\n#K1ABC\nW1AW\n\n") << QStringList {"W1AW"} << 0;
    // The limit counts the line end: "AB" and its newline make three bytes and are dropped, "ABC"
    // with its newline makes four and stays. The last line has no line end and is read all the
    // same.
    QTest::newRow("three bytes with line end skipped")
        << QByteArray("AB\nABC\nABCD") << QStringList {"ABC", "ABCD"} << 0;
    QTest::newRow("CRLF line ends") << QByteArray("K1ABC\r\nDL1AB\r\n") << QStringList {"DL1AB", "K1ABC"} << 0;
    QTest::newRow("blank stays part of it") << QByteArray("K1A BC\n") << QStringList {"K1A BC"} << 0;
    QTest::newRow("cut at a non-ASCII byte") << QByteArray("DL1AB\xe4X\n") << QStringList {"DL1AB"} << 0;
    // A tab among the first three bytes does not cut the line, unlike the byte in the row above,
    // which comes later in its line.
    QTest::newRow("first three bytes kept") << QByteArray("A\tBC\n") << QStringList {"A\tBC"} << 0;
    // Tests both sides of the limit: 65 characters are skipped and counted as one long line, while
    // 40 + 24 = 64 are still read and split into 30, 30 and 4.
    QTest::newRow("a line over 64 characters is skipped")
        << QByteArray(65, 'A') + "\nK1ABC\n" + forty + "abcdefghijklmnopqrstuvwx\n"
        << QStringList {"K1ABC", forty.left(30), forty.mid(30) + "abcdefghijklmnopqrst", "uvwx"} << 1;
}

void TstPartialCheck::masterLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, calls);
    QFETCH(int, longLines);
    QBuffer file(&content);
    file.open(QIODevice::ReadOnly);
    CPartialCheckIndex index;
    const SMasterListLoad load = readMasterList(file, index);
    QCOMPARE(load.iLongLines, longLines);
    QStringList found;
    // Each expected call is looked up as a fragment of itself. Since found is filled in the order
    // of calls, the order of the lines in the file plays no part, as the CRLF row shows. Entries
    // too many are caught by the iCalls comparison below.
    for (const QString &call : calls) {
        const QList<QByteArray> stored = index.lookupFragment(call.toLatin1());
        if (stored.contains(call.toLatin1()))
            found << call;
    }
    QCOMPARE(found, calls);
    QCOMPARE(load.iCalls, calls.size());
}

void TstPartialCheck::unusableFileTakesBuiltInList_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("comments only") << QByteArray("# nothing\n") << true;
    // The length is given because the text holds a zero byte, at which the constructor would
    // otherwise stop. The good line K1ABC in front does not save the file: the whole built-in list
    // is expected.
    QTest::newRow("not text") << QByteArray("K1ABC\n\0\x01\x02\x03\n", 11) << true;
}

void TstPartialCheck::unusableFileTakesBuiltInList()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    const QString path = dir.filePath("master.dat");
    // The QFile lives in this block only, so it is closed and its content written out before
    // loadMasterList() opens the path.
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    CPartialCheckIndex index;
    // Has to be announced before the load. QtTest also fails the test if the message never comes,
    // so this checks that the switch to the built-in list is reported.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("built-in list"));
    const SMasterListLoad load = loadMasterList(path, index);
    QVERIFY(load.bBuiltIn);
    QCOMPARE(load.iCalls, 39771);
    // Counting calls alone would not show that they reached the index, so one of them is searched
    // for.
    QVERIFY(!index.search(builtInCallList().at(100)).isEmpty());
}

void TstPartialCheck::builtInListShape()
{
    const QList<QByteArray> &calls = builtInCallList();
    QCOMPARE(calls.size(), 39771);
    const QRegularExpression shape("^[A-Z0-9/]{3,12}$");
    for (const QByteArray &call : calls)
        QVERIFY2(shape.match(QString::fromLatin1(call)).hasMatch(), call.constData());
    // Taken evenly from the whole list: both ends of the alphabet are there.
    QCOMPARE(calls.first(), QByteArray("1N7N"));
    QVERIFY(calls.last().startsWith('Z'));
}

void TstPartialCheck::fragmentsStoredOnce()
{
    CPartialCheckIndex index;
    index.indexCall("K1ABC", false);
    const qint64 ids = index.fragmentIdCount();
    const int texts = index.textCount();
    QCOMPARE(ids, qint64(10)); // itself, 3 shortened, 5 masked, with "*"
    index.indexCall("K1ABC", false);
    QCOMPARE(index.fragmentIdCount(), ids);
    index.indexCall("K1ABC", true);
    // The three new ids match the rows of oneCallList_data that need a worked call: K1, ABC and
    // BC.
    QCOMPARE(index.fragmentIdCount(), ids + 3); // "K1A" is its shortened form already
    QCOMPARE(index.textCount(), texts + 3);
    // Equal texts share one id, calls and fragments alike.
    index.indexCall("K1ABD", false);
    // "K1AB*" is both calls with the fifth position masked, which is how two calls differing in
    // one place find each other.
    QCOMPARE(index.lookupFragment("K1AB*"), (QList<QByteArray> {"K1ABC", "K1ABD"}));
    QCOMPARE(index.lookupFragment("K1AB"), (QList<QByteArray> {"K1ABC", "K1ABD"}));
}

// A lookup that stored its text would make the index grow with each unknown text that is typed.
void TstPartialCheck::lookupNeverInterns()
{
    CPartialCheckIndex index;
    index.indexCall("K1ABC", false);
    const int texts = index.textCount();
    QVERIFY(index.lookupFragment("ZZ9ZZ").isEmpty());
    QVERIFY(index.search("ZZ9ZZ").isEmpty());
    QCOMPARE(index.textCount(), texts);
}

void TstPartialCheck::listHtml()
{
    const QStringList calls {"DL1AB", "DL1AG", "DL1AX", "K<B>"};
    // A result of 0 is what gets the colour; the other calls stay plain.
    auto worked = [](const QString &call) { return call == "DL1AG" || call == "DL1AX" ? 0 : 1; };
    // Coloured calls move to the front in reverse order, DL1AX before DL1AG, and the call equal to
    // the typed text becomes the heading. Without a function, as in the next check, the order
    // stays as given.
    QCOMPARE(partialListHtml(calls, "DL1AB", "#ff0000", worked),
             QString("<font color='#ff0000'>DL1AX </font><font color='#ff0000'>DL1AG </font>"
                     "<h3>DL1AB</h3> K&lt;B&gt; "));
    QCOMPARE(partialListHtml(calls, "DL1AB", "#ff0000", {}), QString("<h3>DL1AB</h3> DL1AG DL1AX K&lt;B&gt; "));
    // The stepping form keeps the order of the list, so that position 1 is still DL1AG; the
    // heading marks that position and not the typed text.
    QCOMPARE(partialStepHtml(calls, 1, "#ff0000", worked),
             QString("DL1AB <font color='#ff0000'><h3>DL1AG</h3> </font><font color='#ff0000'>DL1AX </font>"
                     "K&lt;B&gt; "));
}

void TstPartialCheck::stepping_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("to");
    // -1 stands for no position chosen yet, and is also the answer for an empty list. Up lowers
    // the index, so 5 goes to 4 and 0 wraps to 11.
    QTest::newRow("Up on a fresh list: last") << -1 << 12 << true << 11;
    QTest::newRow("Down on a fresh list: first") << -1 << 12 << false << 0;
    QTest::newRow("Up past the first wraps") << 0 << 12 << true << 11;
    QTest::newRow("Down past the last wraps") << 11 << 12 << false << 0;
    QTest::newRow("Up") << 5 << 12 << true << 4;
    QTest::newRow("empty list") << -1 << 0 << true << -1;
}

void TstPartialCheck::stepping()
{
    QFETCH(int, from);
    QFETCH(int, size);
    QFETCH(bool, up);
    QFETCH(int, to);
    QCOMPARE(stepPartialIndex(from, size, up), to);
}

// The bar's index reads the master list on a worker; its first use waits
// for the whole list and a second start reads nothing again.
void TstPartialCheck::processIndexReadOnAWorker()
{
    startMasterListLoad(testdirs::testData("/country/master.scp"));
    QCOMPARE(partialCheckIndex().textCount(), masterScp().textCount());
    QCOMPARE(partialCheckIndex().search("DL1AB"), masterScp().search("DL1AB"));
    // Serves as a mark: if the second start replaced or refilled the index, this call or the count
    // would not survive. The count is taken afterwards because the call adds texts of its own.
    partialCheckIndex().indexCall("ZZ9ZZZ", true);
    const int nTexts = partialCheckIndex().textCount();
    startMasterListLoad(testdirs::testData("/country/master.scp"));
    QCOMPARE(partialCheckIndex().textCount(), nTexts);
    QVERIFY(partialCheckIndex().search("ZZ9ZZ").contains(QStringLiteral("ZZ9ZZZ")));
}

QTEST_GUILESS_MAIN(TstPartialCheck)
#include "tst_partialcheck.moc"
