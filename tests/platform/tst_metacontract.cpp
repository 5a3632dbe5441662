// The helpers of the by-name contracts, and the warning recorder the window
// tests use to catch a by-name connection that does not match.

#include "platform/metacontract.h"

#include "tests/common/messagerecorder.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

// The recorder tests pass this category's name as text to quiet(), texts() and clear(), so the
// string here and the ones there have to stay the same.
Q_LOGGING_CATEGORY(lcContractTest, "kova.contracttest")

namespace {

// Offers one member of each kind that a by-name lookup tells apart: an invokable method, a signal
// and a slot. As a QObject it also brings deleteLater(), which the tests use as an inherited slot.
// Q_OBJECT in a .cpp file needs the .moc include at the end of the file.
class Declarer : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE int ask() { return 7; }
signals:
    void changed(int iValue);
public slots:
    // The qint32 and the const reference are on purpose: the table asks for this slot both as
    // take(int,QString) and as spelled here, and expects both to match.
    void take(qint32 iValue, const QString &stText) { m_stLast = QStringLiteral("%1 %2").arg(iValue).arg(stText); }

public:
    QString m_stLast;
};

} // namespace

class TestMetaContract : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a function ending in _data first, to fill the table for the test of the same
    // name, and does not count it as a test.
    void declares_data();
    void declares();
    void methodName_data();
    void methodName();
    void connectsByTheTexts();

    void recordsFailedConnect();
    void allowLastsUntilCheck();
    void programCategoriesDoNotFail();
    void messagesFromOtherThreads();
};

void TestMetaContract::declares_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("declared");
    // The enum values travel through the table as plain int, so MetaEnd needs no metatype of its
    // own; declares() casts them back.
    const int iSignal = int(MetaEnd::Signal);
    const int iSlot = int(MetaEnd::Slot);
    const int iMethod = int(MetaEnd::Method);
    QTest::newRow("signal") << "changed(int)" << iSignal << true;
    QTest::newRow("signal is no slot") << "changed(int)" << iSlot << false;
    QTest::newRow("signal is a method") << "changed(int)" << iMethod << true;
    QTest::newRow("slot") << "take(int,QString)" << iSlot << true;
    QTest::newRow("slot, spelled as declared") << "take(qint32, const QString &)" << iSlot << true;
    QTest::newRow("slot is no signal") << "take(int,QString)" << iSignal << false;
    QTest::newRow("slot, wrong arguments") << "take(int)" << iSlot << false;
    QTest::newRow("slot, other name") << "takes(int,QString)" << iSlot << false;
    QTest::newRow("invokable") << "ask()" << iMethod << true;
    // Qt's connect by text takes an invokable method as a slot.
    QTest::newRow("invokable serves as slot") << "ask()" << iSlot << true;
    // The lookup has to reach the superclass, because deleteLater() is declared by QObject and not
    // by Declarer.
    QTest::newRow("base class slot") << "deleteLater()" << iSlot << true;
}

void TestMetaContract::declares()
{
    QFETCH(QString, signature);
    QFETCH(int, end);
    QFETCH(bool, declared);
    // The temporary from toLatin1() lives until the whole expression ends, so the pointer stays
    // valid during the call.
    QCOMPARE(metaDeclares(Declarer::staticMetaObject, signature.toLatin1().constData(), MetaEnd(end)), declared);
}

void TestMetaContract::methodName_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("name");
    QTest::newRow("arguments") << "setProgressData(int,int,int)"
                               << "setProgressData";
    QTest::newRow("none") << "stepIt()"
                          << "stepIt";
    // The space must not become part of the name: the result is expected to end at the last letter
    // before it.
    QTest::newRow("space before the parenthesis") << "signalCatError (qint32)"
                                                  << "signalCatError";
    QTest::newRow("no parenthesis") << "exec"
                                    << "exec";
}

void TestMetaContract::methodName()
{
    QFETCH(QString, signature);
    QFETCH(QString, name);
    QCOMPARE(QString::fromLatin1(metaMethodName(signature.toLatin1().constData())), name);
}

void TestMetaContract::connectsByTheTexts()
{
    // Made before the connects, so that the warning of the refused one further down is caught.
    kovatest::MessageRecorder recorder;
    Declarer a;
    // The receiver is on the heap because the connected slot deletes it; the QPointer turns null
    // when that has happened.
    QPointer<Declarer> pB = new Declarer;
    QVERIFY(QObject::connect(&a, metaSignalText("changed(int)").constData(), pB,
                             metaSlotText("deleteLater()").constData()));
    // The signal carries an int and the slot takes nothing, which Qt allows. deleteLater() only
    // posts the deletion, so the next line has to run the event loop until the object is gone.
    emit a.changed(1);
    QTRY_VERIFY(pB.isNull());
    // Qt refuses what the texts do not match, and says so.
    QVERIFY(!QObject::connect(&a, metaSignalText("changed(QString)").constData(), &a,
                              metaSlotText("take(int,QString)").constData()));
    QCOMPARE(recorder.unexpected().size(), 1);
    QVERIFY(recorder.unexpected().at(0).contains(QLatin1String("No such signal")));
    recorder.clear();
}

void TestMetaContract::recordsFailedConnect()
{
    kovatest::MessageRecorder recorder;
    Declarer a;
    QObject plain;
    // A plain QObject has no slot take(), so the connect fails at run time with a warning only;
    // the text macros give no compile error.
    QVERIFY(!QObject::connect(&a, SIGNAL(changed(int)), &plain, SLOT(take(int, QString))));
    QVERIFY(!QMetaObject::invokeMethod(&plain, "stepIt"));
    const QStringList l = recorder.unexpected();
    QCOMPARE(l.size(), 2);
    QVERIFY2(l.at(0).startsWith(QLatin1String("QObject::connect: No such slot QObject::take")), qPrintable(l.at(0)));
    QVERIFY2(l.at(1).startsWith(QLatin1String("QMetaObject::invokeMethod: No such method QObject::stepIt()")),
             qPrintable(l.at(1)));
    QCOMPARE(recorder.messages().at(0).eType, QtWarningMsg);
    QCOMPARE(recorder.messages().at(0).stCategory, QStringLiteral("default"));
    recorder.clear(); // what this test provoked
}

void TestMetaContract::allowLastsUntilCheck()
{
    kovatest::MessageRecorder recorder;
    // allow() and allowAlways() differ only in how long they last: the first ends with the next
    // check(), the second stays. The same two lines are therefore provoked once before the check
    // and once after it.
    recorder.allow(QStringLiteral("No such slot"));
    recorder.allowAlways(QStringLiteral("always fine"));
    Declarer a;
    QObject plain;
    QObject::connect(&a, SIGNAL(changed(int)), &plain, SLOT(take(int, QString)));
    qWarning("always fine");
    QCOMPARE(recorder.unexpected(), QStringList());
    QCOMPARE(recorder.texts().size(), 2); // recorded all the same
    QVERIFY(recorder.check());
    QCOMPARE(recorder.texts(), QStringList()); // the check forgets them

    QObject::connect(&a, SIGNAL(changed(int)), &plain, SLOT(take(int, QString)));
    qWarning("always fine");
    // Of the two lines just logged only the failed connect counts; "always fine" is still covered
    // by allowAlways().
    QCOMPARE(recorder.unexpected().size(), 1); // allow() ended with the check
    recorder.clear();
}

void TestMetaContract::programCategoriesDoNotFail()
{
    kovatest::MessageRecorder recorder;
    recorder.quiet("kova.contracttest");
    qCWarning(lcContractTest) << "a program warning";
    qDebug("a debug line");
    qCritical("a critical line");
    // Three lines were logged and one counts: the warning belongs to the quiet category, the debug
    // line is too low in level, and the critical line in the default category remains.
    QCOMPARE(recorder.unexpected(), QStringList {QStringLiteral("a critical line")});
    QCOMPARE(recorder.texts("kova.contracttest"), QStringList {QStringLiteral("a program warning")});
    // Clearing by category drops only that category's lines, so the debug and the critical line
    // are still there, in their order.
    recorder.clear("kova.contracttest");
    QCOMPARE(recorder.texts(), (QStringList {QStringLiteral("a debug line"), QStringLiteral("a critical line")}));
    recorder.clear();
}

void TestMetaContract::messagesFromOtherThreads()
{
    kovatest::MessageRecorder recorder;
    recorder.quiet("kova.contracttest");
    constexpr int kThreads = 4;
    constexpr int kLines = 100;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, since the loop changes it while earlier threads are still
        // running. The threads log at the same time, so the recorder is entered from several of
        // them at once.
        threads.emplace_back(QThread::create([t] {
            for (int i = 0; i < kLines; ++i)
                qCWarning(lcContractTest, "thread %d line %d", t, i);
        }));
        threads.back()->start();
    }
    // All threads must have ended before the lines are counted and before the vector destroys the
    // QThread objects.
    for (auto &p : threads)
        QVERIFY(p->wait(60000));
    // 4 threads with 100 lines each give 400; a smaller number means that a line was lost between
    // threads.
    QCOMPARE(recorder.texts("kova.contracttest").size(), kThreads * kLines);
    recorder.clear();
}

QTEST_GUILESS_MAIN(TestMetaContract)
#include "tst_metacontract.moc"
