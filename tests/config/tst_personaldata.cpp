/*
 * Checks that the station record reads itself from the settings file when it is built and writes
 * itself back on save() and on destruction. As a dying record rewrites the group, the order in
 * which records go decides what the file holds, so the tests steer it with inner scopes and an
 * explicit delete. Results are read back through a second record or through the raw keys. init()
 * gives each function a settings file of its own in a new folder.
 */
#include "config/personaldata.h"
#include "config/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstPersonalData : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void firstStartDefaults();
    void destructionWritesTwelveKeys();
    void roundTrip();
    void destroyedCopyRewritesGroup();
    void assignmentCopiesEveryField();
    void coordinateThatIsNoNumberReadsZero();

private:
    // Replacing the folder deletes the previous one with its content.
    QScopedPointer<QTemporaryDir> m_pDir;
};

// Sets each field to something other than its default, so that a field forgotten in saving or
// copying shows up; the negative latitude covers the sign.
static void fill(PersonalData &d)
{
    d.call = "DL1ABC";
    d.name = "Anna";
    d.qth = "Kiel";
    d.rst = "579";
    d.info = "info text";
    d.stLocator = "JO54";
    d.equipments = "100 W, dipole";
    d.longitude = 10.13;
    d.latitude = -54.32;
    d.state = "SH";
    d.cnty = "Kiel county";
    d.iota = "EU-128";
}

// A failed QCOMPARE returns from this helper only, but the running test is still marked as failed.
static void compareAll(const PersonalData &a, const PersonalData &b)
{
    QCOMPARE(a.call, b.call);
    QCOMPARE(a.name, b.name);
    QCOMPARE(a.qth, b.qth);
    QCOMPARE(a.rst, b.rst);
    QCOMPARE(a.info, b.info);
    QCOMPARE(a.stLocator, b.stLocator);
    QCOMPARE(a.equipments, b.equipments);
    QCOMPARE(a.longitude, b.longitude);
    QCOMPARE(a.latitude, b.latitude);
    QCOMPARE(a.state, b.state);
    QCOMPARE(a.cnty, b.cnty);
    QCOMPARE(a.iota, b.iota);
}

void TstPersonalData::init()
{
    m_pDir.reset(new QTemporaryDir);
    QVERIFY(m_pDir->isValid());
    setSettingsFile(m_pDir->filePath(QStringLiteral("Kova4.ini")));
}

void TstPersonalData::firstStartDefaults()
{
    // Without a file the values below can come only from the defaults in the code.
    QVERIFY(!QFile::exists(g_stSettingsFile));
    PersonalData d;
    QVERIFY(d.call.isEmpty());
    QCOMPARE(d.rst, QString("599"));
    QCOMPARE(d.longitude, 0.0);
    QCOMPARE(d.latitude, 0.0);
    for (const QString *p : {&d.name, &d.qth, &d.info, &d.stLocator, &d.equipments, &d.state, &d.cnty, &d.iota})
        QVERIFY(p->isEmpty());
}

void TstPersonalData::destructionWritesTwelveKeys()
{
    {
        // Building and dropping an untouched record is enough to write the group.
        PersonalData d;
    }
    Settings s;
    s.beginGroup("Personal data");
    QStringList lKeys = s.childKeys();
    lKeys.sort();
    QCOMPARE(lKeys, QStringList({"call", "cnty", "equipments", "info", "iota", "latitude", "longitude", "name", "qth",
                                 "rst", "stLocator", "state"}));
    QCOMPARE(s.value("rst").toString(), QString("599"));
}

void TstPersonalData::roundTrip()
{
    PersonalData written;
    fill(written);
    // Saved by hand because the record is still alive when the next one reads the file.
    written.save();
    PersonalData back;
    compareAll(back, written);
    // The coordinates are stored as numbers, not as texts with a locale.
    QCOMPARE(Settings().value("Personal data/latitude").toDouble(), -54.32);
}

void TstPersonalData::destroyedCopyRewritesGroup()
{
    // On the heap, so that its end can be placed after the copy's.
    auto *pMain = new PersonalData;
    {
        PersonalData copy(*pMain);
        copy.call = "OH2XYZ";
        copy.longitude = 24.5;
    }
    PersonalData back;
    QCOMPARE(back.call, QString("OH2XYZ"));
    QCOMPARE(back.longitude, 24.5);
    delete pMain; // the main record writes its own values last
    // The main record never had a call, so its empty one replaces "OH2XYZ".
    QCOMPARE(Settings().value("Personal data/call").toString(), QString());
}

void TstPersonalData::assignmentCopiesEveryField()
{
    PersonalData source;
    fill(source);
    PersonalData target;
    target = source;
    compareAll(target, source);
}

void TstPersonalData::coordinateThatIsNoNumberReadsZero()
{
    {
        // The scope ends these settings before the record below reads them.
        Settings s;
        s.setValue("Personal data/longitude", "east");
        s.setValue("Personal data/latitude", "12.5");
    }
    PersonalData d;
    QCOMPARE(d.longitude, 0.0);
    QCOMPARE(d.latitude, 12.5);
}

QTEST_MAIN(TstPersonalData)
#include "tst_personaldata.moc"
