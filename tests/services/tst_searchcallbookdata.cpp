#include "services/searchcallbookdata.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QtTest>

// The main window connects these by signature text: the texts are the contract.
class TstSearchCallBookData : public QObject
{
    Q_OBJECT
private slots:
    void signatures_data();
    void signatures();
    void noLookupIsStarted();
};

void TstSearchCallBookData::signatures_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<int>("kind");
    const int sig = QMetaMethod::Signal, slot = QMetaMethod::Slot;
    QTest::newRow("name") << "callBookName(QString)" << sig;
    QTest::newRow("qth") << "callBookQTH(QString)" << sig;
    QTest::newRow("locator") << "callBookLocator(QString)" << sig;
    QTest::newRow("qsl manager") << "callBookQslManager(QString)" << sig;
    QTest::newRow("notes") << "callBookNotes(QString)" << sig;
    QTest::newRow("settings changed") << "signalChangeCallBookSettings(bool)" << sig;
    QTest::newRow("test finished") << "signalTestConnectionFinished(QObject*,QString)" << sig;
    QTest::newRow("reload") << "reLoadSettings()" << slot;
    QTest::newRow("call changed") << "OnCallChanged(QObject*,QString)" << slot;
}

void TstSearchCallBookData::signatures()
{
    QFETCH(QString, signature);
    QFETCH(int, kind);
    const QMetaObject &mo = CSearchCallBookData::staticMetaObject;
    const int i = mo.indexOfMethod(QMetaObject::normalizedSignature(signature.toLatin1().constData()).constData());
    QVERIFY2(i >= 0, qPrintable(signature));
    QCOMPARE(int(mo.method(i).methodType()), kind);
    QCOMPARE(mo.method(i).access(), QMetaMethod::Public);
}

void TstSearchCallBookData::noLookupIsStarted()
{
    QObject owner;
    auto *pClient = new CSearchCallBookData(&owner);
    QCOMPARE(pClient->parent(), &owner);
    QList<QSharedPointer<QSignalSpy>> lSpies;
    const QMetaObject &mo = CSearchCallBookData::staticMetaObject;
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        if (mo.method(i).methodType() == QMetaMethod::Signal)
            lSpies << QSharedPointer<QSignalSpy>::create(pClient, mo.method(i));
    QCOMPARE(lSpies.size(), 7);
    pClient->reLoadSettings();
    pClient->OnCallChanged(nullptr, "DL1ABC");
    pClient->OnCallChanged(&owner, "K1A");
    QCoreApplication::processEvents();
    for (const auto &spy : lSpies)
        QCOMPARE(spy->count(), 0);
}

QTEST_GUILESS_MAIN(TstSearchCallBookData)
#include "tst_searchcallbookdata.moc"
