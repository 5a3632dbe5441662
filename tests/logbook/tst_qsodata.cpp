/*
 * Checks the QSO record, its coordinate and time helpers, and the mode and band tables that its
 * static functions read. Those tables are shared by the whole process and are filled when the
 * first record is constructed, from built-in names plus a subModes.json in the data folder.
 * initTestCase() therefore points the data folder at a temporary directory and writes that file
 * before a record exists, and the first test watches the tables being filled. The record tests
 * walk the meta-object, so a new property of a type they handle is covered without a change here.
 * Tests of loading and merging call ModeNames directly on their own files and maps and leave the
 * shared tables alone.
 */
#include "logbook/modenames.h"
#include "logbook/qsodata.h"
#include "modehost/adifmodes.h"
#include "platform/folders.h"
#include "platform/installregistry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

QByteArray readFile(const QString &stPath)
{
    QFile f(stPath);
    // A file that cannot be opened gives a null array, which parses to no JSON object and so fails
    // the isObject() checks of the callers.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool writeFile(const QString &stPath, const QByteArray &ba)
{
    QFile f(stPath);
    // Truncating matters where a longer file is replaced, as leftover bytes would corrupt the
    // JSON. The file is closed on return, so the caller can have it read at once.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(ba) == ba.size();
}

QStringList jsonList(const QJsonObject &obj, const QString &stKey)
{
    QStringList list;
    // A missing key or a value that is not an array gives an empty list, and an element that is
    // not a text becomes an empty string. Comparing with the expected names catches all of these.
    const QJsonArray array = obj.value(stKey).toArray();
    for (const QJsonValue &v : array)
        list << v.toString();
    return list;
}

// Gives every data property of the record a value of its own, different from
// the defaults and from every other property.
void fillAllProperties(QsoData &q)
{
    const QMetaObject *mo = q.metaObject();
    // Starting at propertyOffset() skips inherited properties. The position n makes the values
    // differ: the fourth property, uiRecId, gets 1000 + 3 = 1003. Times grow by a minute per
    // position, which keeps the end after the start.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const int n = i - mo->propertyOffset();
        QVariant v;
        switch (p.userType()) {
        case QMetaType::QDateTime:
            v = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC).addSecs(60 * n);
            break;
        case QMetaType::UInt:
            v = static_cast<uint>(1000 + n);
            break;
        case QMetaType::QDate:
            v = QDate(2019, 1, 1).addDays(n);
            break;
        case QMetaType::QString:
            v = QStringLiteral("v_") + QLatin1String(p.name());
            break;
        // varData stands for the whole record, so writing it would replace the values set so far.
        default:
            continue; // varData
        }
        QVERIFY2(p.write(&q, v), p.name());
    }
}

// Reads both records property by property, so a failure names the member that differs. Properties
// of type QVariant are left out because varData would hand back the record itself.
void compareAllProperties(const QsoData &a, const QsoData &b)
{
    const QMetaObject *mo = a.metaObject();
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (p.userType() == QMetaType::QVariant)
            continue;
        QVERIFY2(p.read(&a) == p.read(&b), p.name());
    }
}

// A fresh record: times between the two clock readings, everything else default.
void verifyFresh(const QsoData &q, const QDateTime &before, const QDateTime &after)
{
    QCOMPARE(q.dtStartTime.timeSpec(), Qt::UTC);
    QCOMPARE(q.dtEndTime.timeSpec(), Qt::UTC);
    // The three checks together pin down before <= start <= end <= after, so the caller must read
    // the clock directly around the action under test.
    QVERIFY(q.dtStartTime >= before);
    QVERIFY(q.dtStartTime <= q.dtEndTime);
    QVERIFY(q.dtEndTime <= after);
    const QMetaObject *mo = q.metaObject();
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QVariant v = p.read(&q);
        switch (p.userType()) {
        case QMetaType::UInt:
            QVERIFY2(v.toUInt() == 0, p.name());
            break;
        case QMetaType::QString:
            QVERIFY2(v.toString().isEmpty(), p.name());
            break;
        case QMetaType::QDate:
            QVERIFY2(v.toDate().isNull(), p.name());
            break;
        // The two times were checked above, and types without a case are not compared.
        default:
            break;
        }
    }
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, which is what lets
// firstRecordFillsTablesOnce() see the tables empty. Later tests construct a record before they
// use a table, so they also work when run alone.
class TstQsoData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Must stay first: it sees the process-wide tables before any record exists.
    void firstRecordFillsTablesOnce();

    void propertiesInOrder();
    void freshRecordIsEmpty();
    void clearResetsEverything();
    void copyKeepsEveryMember();
    void timeSetters_data();
    void timeSetters();
    void localTimes();
    void coordinateFormat_data();
    void coordinateFormat();
    void parseCoordinate_data();
    void parseCoordinate();
    void formatCoordinate_data();
    void formatCoordinate();
    void convertCoordinate_data();
    void convertCoordinate();
    void varDataReadAndWrite();
    void varDataResetsOnForeignValue_data();
    void varDataResetsOnForeignValue();
    void metaTypeName();

    void normalizeModeName_data();
    void normalizeModeName();
    void mainModeOfSubmode_data();
    void mainModeOfSubmode();
    void bandFrequency_data();
    void bandFrequency();
    void loadModeTable_data();
    void loadModeTable();
    void loadModeTableRejectsMalformedFile_data();
    void loadModeTableRejectsMalformedFile();
    void loadModeTableWithoutWritableFolder();
    void reverseTableLaterModeWins_data();
    void reverseTableLaterModeWins();

private:
    // Lives as long as the test object, so the data folder exists for the whole run and is removed
    // with it.
    QTemporaryDir m_userData;
    QString m_stSubModesPath;
};

void TstQsoData::initTestCase()
{
    QVERIFY(m_userData.isValid());
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_userData.path());
    // The folder is looked up again only after the cache is dropped, so this has to follow the new
    // setting. The comparison below stops the run if the data folder is still a different one,
    // before a file is written there.
    resetFolderCache();
    QCOMPARE(dataDir(), m_userData.path() + QStringLiteral("/Data"));
    QVERIFY(QDir().mkpath(dataDir()));
    m_stSubModesPath = dataDir() + QStringLiteral("/subModes.json");
    // DIGIVOICE is not among the built-in submodes, so finding it later proves that this file was
    // read.
    QVERIFY(writeFile(m_stSubModesPath, R"({"SSB": ["DIGIVOICE"]})"));
}

void TstQsoData::firstRecordFillsTablesOnce()
{
    // These lookups must not fill the tables themselves: before the first record a mode gives an
    // empty text and a band 0.0.
    QVERIFY(QsoData::mainModeOfSubmode(QStringLiteral("USB")).isEmpty()); // nothing built yet
    QCOMPARE(QsoData::bandFrequency(QStringLiteral("20M")), 0.0);

    {
        // Constructing the record is the whole action; the tables stay filled after it is
        // destroyed.
        QsoData first;
    }
    QCOMPARE(QsoData::mainModeOfSubmode(QStringLiteral("DIGIVOICE")), QStringLiteral("SSB"));
    QCOMPARE(QsoData::mainModeOfSubmode(QStringLiteral("USB")), QStringLiteral("SSB"));
    QCOMPARE(QsoData::bandFrequency(QStringLiteral("20M")), 14.07);

    // Rewritten at once with every mode and its full list.
    const QJsonDocument doc = QJsonDocument::fromJson(readFile(m_stSubModesPath));
    QVERIFY(doc.isObject());
    const QJsonObject obj = doc.object();
    // The file only extended SSB, so the number of modes is still that of the built-in table.
    QCOMPARE(obj.size(), adifModeTable().size());
    // Names from the file come after the built-in ones, whose order is kept.
    QCOMPARE(jsonList(obj, QStringLiteral("SSB")), (QStringList {QStringLiteral("SSB"), QStringLiteral("LSB"),
                                                                 QStringLiteral("USB"), QStringLiteral("DIGIVOICE")}));
    for (auto it = adifModeTable().constBegin(); it != adifModeTable().constEnd(); ++it) {
        if (it.key() != QLatin1String("SSB"))
            QCOMPARE(jsonList(obj, it.key()), it.value());
    }

    // Later records neither read nor write the file.
    const QByteArray baOther = R"({"CW": ["NEWCW"]})";
    QVERIFY(writeFile(m_stSubModesPath, baOther));
    {
        QsoData second;
    }
    // Calling the initialisation directly must have no effect either once the tables are filled.
    // The file would otherwise be rewritten, and NEWCW would turn up as a submode.
    QsoData::initModeTables();
    QCOMPARE(readFile(m_stSubModesPath), baOther);
    QVERIFY(QsoData::mainModeOfSubmode(QStringLiteral("NEWCW")).isEmpty());
    QCOMPARE(QsoData::mainModeOfSubmode(QStringLiteral("DIGIVOICE")), QStringLiteral("SSB"));
}

void TstQsoData::propertiesInOrder()
{
    // The order counts as well as the names: fillAllProperties() derives its values from the
    // position, and copyKeepsEveryMember() expects 1002 and 1003 for the third and fourth entries.
    const QStringList expected = {
        "dtStartTime",     "dtEndTime",    "stateFlags",   "uiRecId",        "uiMyIdx",      "uiDxPfx",
        "uiFqRx",          "uiFqTx",       "qslFlags",     "iDxcc",          "iItuz",        "iCqz",
        "priority",        "dateQslSent",  "dateQslRcvd",  "dateEQslSent",   "dateEQslRcvd", "dateLoTWQslSent",
        "dateLoTWQslRcvd", "stMyCall",     "stCall",       "stDxPfx",        "stMode",       "stRstSent",
        "stRstRcvd",       "stExchgSent",  "stExchgRcvd",  "stName",         "stQTH",        "stInfo",
        "stQslVia",        "stQslMessage", "stState",      "stCardFileName", "stCnty",       "stIota",
        "stLoc",           "stCustom",     "stLat",        "stLon",          "stCont",       "stCountry",
        "stRegion",        "stQslRcvdVia", "stQslSentVia", "stBand",         "varData",      "jsObj"};
    const QMetaObject &mo = QsoData::staticMetaObject;
    QStringList actual;
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        actual << QLatin1String(p.name());
        // Other code can reach these members by name through the meta-object, so a property that
        // becomes read-only or drops out of scripting fails here.
        QVERIFY(p.isReadable() && p.isWritable() && p.isStored() && p.isScriptable() && p.isDesignable());
        QVERIFY(!p.hasNotifySignal());
    }
    QCOMPARE(actual, expected);
}

void TstQsoData::freshRecordIsEmpty()
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    QsoData q;
    const QDateTime after = QDateTime::currentDateTimeUtc();
    verifyFresh(q, before, after);
}

void TstQsoData::clearResetsEverything()
{
    QsoData q;
    fillAllProperties(q);
    // Shows that the fill really changed the record; on an untouched record the check after
    // clear() would prove nothing.
    QCOMPARE(q.stCall, QStringLiteral("v_stCall"));
    QVERIFY(q.uiRecId != 0 && q.stateFlags != 0 && q.dateLoTWQslRcvd.isValid());
    const QDateTime before = QDateTime::currentDateTimeUtc();
    q.clear();
    const QDateTime after = QDateTime::currentDateTimeUtc();
    verifyFresh(q, before, after);
}

void TstQsoData::copyKeepsEveryMember()
{
    QsoData src;
    fillAllProperties(src);
    // The values follow from the positions, 1000 + 3 for uiRecId and 1000 + 2 for stateFlags, and
    // confirm that the source is not at its defaults before it is copied.
    QCOMPARE(src.uiRecId, 1003u);
    QCOMPARE(src.stateFlags, 1002u);

    const QsoData copied(src);
    compareAllProperties(src, copied);

    QsoData assigned;
    QsoData &ret = (assigned = src);
    // The assignment must return its left-hand object itself, not a copy, so the addresses are
    // compared.
    QCOMPARE(&ret, &assigned);
    compareAllProperties(src, assigned);

    // Copies are independent of the original.
    assigned.stCall = QStringLiteral("DL1ABC");
    QCOMPARE(src.stCall, QStringLiteral("v_stCall"));
}

void TstQsoData::timeSetters_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<bool>("setStart"); // else the end is set
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QDateTime>("expectedStart");
    QTest::addColumn<QDateTime>("expectedEnd");

    const QDateTime t10 = utc(2024, 1, 1, 10, 0);
    const QDateTime t11 = utc(2024, 1, 1, 11, 0);
    const QDateTime t12 = utc(2024, 1, 1, 12, 0);
    const QDateTime t13 = utc(2024, 1, 1, 13, 0);
    // The rows fix one rule, that the end is not before the start. Setting an end that is too
    // early raises it to the start, and setting a start that is too late moves the end along with
    // it. With 11:00 to 12:00 stored, an end of 10:00 becomes 11:00, and a start of 13:00 gives
    // 13:00 for both.
    QTest::newRow("end before start takes the start") << t11 << t12 << false << t10 << t11 << t11;
    QTest::newRow("end after start kept") << t11 << t12 << false << t13 << t11 << t13;
    QTest::newRow("end equal to start kept") << t11 << t12 << false << t11 << t11 << t11;
    QTest::newRow("start after end moves the end") << t11 << t12 << true << t13 << t13 << t13;
    QTest::newRow("start before end leaves it") << t11 << t12 << true << t10 << t10 << t12;
    // By the clock alone 00:10 is earlier than 23:50; only with the date is the new end later and
    // kept.
    QTest::newRow("across midnight") << utc(2024, 1, 1, 23, 50) << utc(2024, 1, 1, 23, 50) << false
                                     << utc(2024, 1, 2, 0, 10) << utc(2024, 1, 1, 23, 50) << utc(2024, 1, 2, 0, 10);
    // Instants are compared, not clock digits: 12:30+02:00 is before 11:00 UTC.
    const QDateTime offset(QDate(2024, 1, 1), QTime(12, 30), Qt::OffsetFromUTC, 2 * 3600);
    // The value is 10:30 UTC, so the end is raised to the start at 11:00.
    QTest::newRow("other zone earlier instant") << t11 << t12 << false << offset << t11 << t11;
}

void TstQsoData::timeSetters()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(bool, setStart);
    QFETCH(QDateTime, value);
    QFETCH(QDateTime, expectedStart);
    QFETCH(QDateTime, expectedEnd);

    QsoData q;
    // The members are written directly so that the starting state does not depend on the setters
    // under test.
    q.dtStartTime = start;
    q.dtEndTime = end;
    if (setStart)
        q.setStartTime(value);
    else
        q.setEndTime(value);
    QCOMPARE(q.dtStartTime, expectedStart);
    QCOMPARE(q.dtEndTime, expectedEnd);
    QCOMPARE(q.startTime(), q.dtStartTime);
    QCOMPARE(q.endTime(), q.dtEndTime);
}

void TstQsoData::localTimes()
{
    QsoData q;
    const QDateTime start = utc(2024, 6, 1, 12, 0);
    q.setStartTime(start, true);
    // QDateTime compares instants and ignores the time specification, so the conversion to local
    // time has to be checked separately from the value.
    QCOMPARE(q.dtStartTime.timeSpec(), Qt::LocalTime);
    QCOMPARE(q.dtStartTime, start); // same instant
    // Passing false returns the time as stored; it does not turn a local time back into UTC.
    QCOMPARE(q.startTime(false).timeSpec(), Qt::LocalTime);
    QCOMPARE(q.startTime(true), start.toLocalTime());

    // A UTC end later than a local start stays, whatever the local clock says.
    q.setEndTime(utc(2024, 6, 1, 12, 30));
    QCOMPARE(q.dtEndTime, utc(2024, 6, 1, 12, 30));
    QCOMPARE(q.dtEndTime.timeSpec(), Qt::UTC);
    QCOMPARE(q.endTime(true).timeSpec(), Qt::LocalTime);
    QCOMPARE(q.endTime(true), utc(2024, 6, 1, 12, 30));

    // An earlier UTC end is raised to the local start.
    q.setEndTime(utc(2024, 6, 1, 11, 59));
    // The stored start is a local time and the new end a UTC one, so the raised end matches the
    // start as an instant.
    QCOMPARE(q.dtEndTime, start);
}

void TstQsoData::coordinateFormat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("format");
    // The result 2 stands for a plain decimal number, 1 for a hemisphere letter with three degree
    // digits, a blank and minutes with exactly three decimals, and 0 for text that is neither. The
    // rows with 0 each break one part of the second form or are no number at all.
    QTest::newRow("decimal") << "55.75" << 2;
    QTest::newRow("negative decimal") << "-37.5" << 2;
    QTest::newRow("integer") << "12" << 2;
    QTest::newRow("deg-min") << "N055 45.000" << 1;
    QTest::newRow("deg-min west") << "W122 30.500" << 1;
    QTest::newRow("two degree digits") << "N55 45.000" << 0;
    QTest::newRow("bad letter") << "X055 45.000" << 0;
    QTest::newRow("lower-case letter") << "n055 45.000" << 0;
    QTest::newRow("minutes 60") << "N055 60.000" << 0;
    QTest::newRow("trailing char") << "N055 45.0001" << 0;
    QTest::newRow("two decimals") << "N055 45.00" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("words") << "north" << 0;
    QTest::newRow("not a number") << "nan" << 0;
    QTest::newRow("infinity") << "inf" << 0;
}

void TstQsoData::coordinateFormat()
{
    QFETCH(QString, text);
    QFETCH(int, format);
    QCOMPARE(QsoData::coordinateFormat(text), format);
}

void TstQsoData::parseCoordinate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("degrees");
    // Minutes are divided by 60 and the letter sets the sign: 33 + 30 / 60 = 33.5, negative for
    // south.
    QTest::newRow("south") << "S033 30.000" << -33.5;
    // The sign cannot come from the degrees here, since 000 has none; it must be applied to the
    // sum, which gives -0.5.
    QTest::newRow("west below one degree") << "W000 30.000" << -0.5;
    QTest::newRow("north") << "N055 45.000" << 55.75;
    QTest::newRow("east decimals") << "E037 15.600" << 37.26;
    QTest::newRow("decimal") << "12.5" << 12.5;
    QTest::newRow("negative decimal") << "-7.25" << -7.25;
    // Unreadable text gives 0.0, the same as a real zero position. A caller that must tell them
    // apart has to ask coordinateFormat() first.
    QTest::newRow("unknown format") << "N55 45.000" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void TstQsoData::parseCoordinate()
{
    QFETCH(QString, text);
    QFETCH(double, degrees);
    // For doubles QCOMPARE allows a tiny relative difference, so 37 + 15.6 / 60 need not equal
    // 37.26 to the last bit.
    QCOMPARE(QsoData::parseCoordinate(text), degrees);
}

void TstQsoData::formatCoordinate_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<bool>("latitude");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    // The letter comes from the sign of the whole value, as the degree part is 0 and would lose
    // the minus.
    QTest::newRow("small negative latitude") << -0.5 << true << 1 << "S000 30.000";
    QTest::newRow("longitude deg-min") << 37.25 << false << 1 << "E037 15.000";
    QTest::newRow("longitude decimal") << 37.25 << false << 2 << "37.2500";
    QTest::newRow("west") << -122.5 << false << 1 << "W122 30.000";
    QTest::newRow("north") << 55.75 << true << 1 << "N055 45.000";
    QTest::newRow("zero latitude") << 0.0 << true << 1 << "N000 00.000";
    QTest::newRow("negative decimal") << -33.5 << true << 2 << "-33.5000";
    // Formats other than 1 and 2 give an empty text, as do values that are not finite.
    QTest::newRow("format 0") << 37.25 << false << 0 << "";
    QTest::newRow("format 3") << 37.25 << false << 3 << "";
    QTest::newRow("format -1") << 37.25 << true << -1 << "";
    // Minutes that would print as 60.000 carry into the degrees.
    QTest::newRow("carry east") << 37.9999999 << false << 1 << "E038 00.000";
    // 0.9999999 degrees is 59.999994 minutes, which rounds to 60.000. It is written as one full
    // degree, because coordinateFormat() does not accept 60 minutes.
    QTest::newRow("carry south") << -0.9999999 << true << 1 << "S001 00.000";
    // 0.99998 degrees is 59.9988 minutes, which rounds to 59.999 and stays below the carry.
    QTest::newRow("no carry") << 37.99998 << false << 1 << "E037 59.999";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << true << 1 << "";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false << 2 << "";
}

void TstQsoData::formatCoordinate()
{
    QFETCH(double, degrees);
    QFETCH(bool, latitude);
    QFETCH(int, format);
    QFETCH(QString, text);
    const QString st = QsoData::formatCoordinate(degrees, latitude, format);
    QCOMPARE(st, text);
    // The text written must be readable again, so the minutes form is passed back through the
    // format check.
    if (format == 1 && !text.isEmpty())
        QCOMPARE(QsoData::coordinateFormat(st), 1);
}

void TstQsoData::convertCoordinate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("latitude");
    QTest::addColumn<QString>("expected");
    // The source format is found from the text, and the number in the second column is the target.
    // 55.5 with target 1 becomes 55 degrees and 0.5 * 60 = 30 minutes.
    QTest::newRow("decimal to deg-min") << "55.5" << 1 << true << "N055 30.000";
    QTest::newRow("decimal to deg-min lon") << "-3.75" << 1 << false << "W003 45.000";
    QTest::newRow("deg-min to decimal") << "S033 30.000" << 2 << true << "-33.5000";
    QTest::newRow("deg-min unchanged") << "N055 30.000" << 1 << true << "N055 30.000";
    // A text already in the target form comes back as it is; parsing and formatting it again would
    // give 55.5000.
    QTest::newRow("decimal unchanged") << "55.5" << 2 << true << "55.5";
    // Without a recognised source format the result is empty, so unreadable text does not turn
    // into the position 0.
    QTest::newRow("format 0 text") << "N55 30.000" << 1 << true << "";
    QTest::newRow("empty text") << "" << 2 << false << "";
    QTest::newRow("unknown target") << "55.5" << 5 << true << "";
}

void TstQsoData::convertCoordinate()
{
    QFETCH(QString, text);
    QFETCH(int, format);
    QFETCH(bool, latitude);
    QFETCH(QString, expected);
    QCOMPARE(QsoData::convertCoordinate(text, format, latitude), expected);
}

void TstQsoData::varDataReadAndWrite()
{
    QsoData src;
    fillAllProperties(src);
    const QVariant v = src.property("varData");
    // The variant must carry the record type itself, because value<QsoData>() gives a default
    // record for a type it cannot convert.
    QCOMPARE(v.userType(), qMetaTypeId<QsoData>());
    compareAllProperties(src, v.value<QsoData>());

    QsoData dst;
    // Writing varData replaces the whole record, so a single property carries all the others
    // across.
    QVERIFY(dst.setProperty("varData", v));
    compareAllProperties(src, dst);

    // The variant holds a copy, not a reference.
    src.stCall = QStringLiteral("OTHER");
    QCOMPARE(v.value<QsoData>().stCall, QStringLiteral("v_stCall"));
}

void TstQsoData::varDataResetsOnForeignValue_data()
{
    QTest::addColumn<QVariant>("value");
    // None of these values holds a record. Setting one clears the target and does not leave the
    // old data in place.
    QTest::newRow("number") << QVariant(42);
    QTest::newRow("text") << QVariant(QStringLiteral("DL1ABC"));
    QTest::newRow("invalid") << QVariant();
}

void TstQsoData::varDataResetsOnForeignValue()
{
    QFETCH(QVariant, value);
    QsoData q;
    // The record is filled first, so that a setter which merely ignored the foreign value would
    // fail the check for a fresh record.
    fillAllProperties(q);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    q.setVarData(value);
    const QDateTime after = QDateTime::currentDateTimeUtc();
    verifyFresh(q, before, after);
}

void TstQsoData::metaTypeName()
{
    const int id = qMetaTypeId<QsoData>();
    // The registered name must match the text used in signal signatures, because queued
    // connections look the type up by that name.
    QCOMPARE(QByteArray(QMetaType::typeName(id)), QByteArray("QsoData"));
    QCOMPARE(QMetaType::type("QsoData"), id);

    // Through the meta-type system, as a queued signal copies it.
    QsoData q;
    q.stCall = QStringLiteral("K1ABC");
    q.uiRecId = 7;
    // create() copies the record through the registered copy constructor and hands over ownership,
    // so the copy has to be destroyed with the same type id.
    void *p = QMetaType::create(id, &q);
    QVERIFY(p);
    QCOMPARE(static_cast<QsoData *>(p)->stCall, QStringLiteral("K1ABC"));
    QCOMPARE(static_cast<QsoData *>(p)->uiRecId, 7u);
    QMetaType::destroy(id, p);
}

void TstQsoData::normalizeModeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("adif");
    // Several everyday names may share one ADIF name, as PACKET, AX25 and AX.25 do with PKT. A
    // name without an entry, including an empty or lower-case one, is returned unchanged.
    QTest::newRow("BPSK") << "BPSK"
                          << "PSK";
    QTest::newRow("BPSK31") << "BPSK31"
                            << "PSK31";
    QTest::newRow("BPSK63") << "BPSK63"
                            << "PSK63";
    QTest::newRow("BPSK125") << "BPSK125"
                             << "PSK125";
    QTest::newRow("AMTOR") << "AMTOR"
                           << "TOR";
    QTest::newRow("PACKET") << "PACKET"
                            << "PKT";
    QTest::newRow("AX25") << "AX25"
                          << "PKT";
    QTest::newRow("AX.25") << "AX.25"
                           << "PKT";
    QTest::newRow("THROB") << "THROB"
                           << "THRB";
    QTest::newRow("THORB") << "THORB"
                           << "THRB";
    QTest::newRow("PACTOR") << "PACTOR"
                            << "PAC";
    QTest::newRow("CLOVER") << "CLOVER"
                            << "CLO";
    QTest::newRow("CONTESTIA") << "CONTESTIA"
                               << "CONTESTI";
    QTest::newRow("ADIF name unchanged") << "RTTY"
                                         << "RTTY";
    QTest::newRow("case matters") << "bpsk"
                                  << "bpsk";
    QTest::newRow("empty") << ""
                           << "";
}

void TstQsoData::normalizeModeName()
{
    QFETCH(QString, name);
    QFETCH(QString, adif);
    QsoData q; // fills the tables in case this runs alone
    QCOMPARE(QsoData::normalizeModeName(name), adif);
}

void TstQsoData::mainModeOfSubmode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mode");
    QTest::newRow("USB") << "USB"
                         << "SSB";
    QTest::newRow("SSB itself") << "SSB"
                                << "SSB";
    QTest::newRow("FT4") << "FT4"
                         << "MFSK";
    QTest::newRow("blank in name") << "OLIVIA 8/250"
                                   << "OLIVIA";
    QTest::newRow("PSK31") << "PSK31"
                           << "PSK";
    QTest::newRow("mode without submodes") << "FT8"
                                           << "FT8";
    // Depends on the file that initTestCase() wrote; the built-in table alone has no such name.
    QTest::newRow("added by the file") << "DIGIVOICE"
                                       << "SSB";
    QTest::newRow("unknown") << "NOSUCHMODE"
                             << "";
    QTest::newRow("lower case") << "usb"
                                << "";
    // Names outside the ADIF table are not translated here. BPSK31 has to pass through
    // normalizeModeName() first, which gives PSK31, and that belongs to PSK.
    QTest::newRow("legacy name") << "BPSK31"
                                 << "";
}

void TstQsoData::mainModeOfSubmode()
{
    QFETCH(QString, name);
    QFETCH(QString, mode);
    QsoData q;
    QCOMPARE(QsoData::mainModeOfSubmode(name), mode);
}

void TstQsoData::bandFrequency_data()
{
    QTest::addColumn<QString>("band");
    QTest::addColumn<double>("mhz");
    // The keys are band names in capitals and the values are in MHz. A band that is not held gives
    // 0.0, so 0.0 must be read as no answer and not as a frequency.
    QTest::newRow("160M") << "160M" << 1.838;
    QTest::newRow("20M") << "20M" << 14.07;
    QTest::newRow("17M") << "17M" << 18.109;
    QTest::newRow("12M") << "12M" << 24.919;
    QTest::newRow("6M") << "6M" << 50.0;
    QTest::newRow("70CM") << "70CM" << 432.0;
    QTest::newRow("60M not held") << "60M" << 0.0;
    QTest::newRow("lower case not held") << "20m" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void TstQsoData::bandFrequency()
{
    QFETCH(QString, band);
    QFETCH(double, mhz);
    // Constructed only for its side effect: it fills the tables when this test runs alone.
    QsoData q;
    QCOMPARE(QsoData::bandFrequency(band), mhz);
}

void TstQsoData::loadModeTable_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("expected"); // empty: the mode must not exist

    const QStringList ssb = {"SSB", "LSB", "USB"};
    const QStringList cw = {"CW", "PCW"};
    // Two file layouts are accepted. An object maps a mode to an array of submodes, and an array
    // holds objects that map a mode to one text with semicolons. In both, new names are appended
    // to the built-in list and names already present are skipped, so USB and the second DIGIVOICE
    // in the next row add nothing.
    QTest::newRow("object adds a submode")
        << QByteArray(R"({"SSB": ["DIGIVOICE"]})") << "SSB" << (ssb + QStringList {"DIGIVOICE"});
    QTest::newRow("object skips names present")
        << QByteArray(R"({"SSB": ["USB", "DIGIVOICE", "DIGIVOICE"]})") << "SSB" << (ssb + QStringList {"DIGIVOICE"});
    QTest::newRow("object adds a mode") << QByteArray(R"({"NEWMODE": ["A", "B"]})") << "NEWMODE"
                                        << QStringList {"A", "B"};
    // A value of the wrong type leaves the mode with its built-in names; the rest of the table is
    // still loaded.
    QTest::newRow("object value not an array") << QByteArray(R"({"SSB": "DIGIVOICE"})") << "SSB" << ssb;
    // The number 7 is read as a text and becomes an empty name, which is kept in the list.
    QTest::newRow("object element not a text")
        << QByteArray(R"({"SSB": [7, "X"]})") << "SSB" << (ssb + QStringList {"", "X"});
    // Empty parts are kept when the text is split, so the semicolon at the end adds an empty name
    // after BAR.
    QTest::newRow("array splits at semicolons")
        << QByteArray(R"([{"CW": "FOO;BAR;"}])") << "CW" << (cw + QStringList {"FOO", "BAR", ""});
    // QJsonObject sorts its keys, so AA comes before ZZ although the file names ZZ first. Only
    // that first key is used, and the next row checks that ZZ is not added.
    QTest::newRow("array uses first key by name")
        << QByteArray(R"([{"ZZ": "X", "AA": "Y"}])") << "AA" << QStringList {"Y"};
    QTest::newRow("array ignores other keys") << QByteArray(R"([{"ZZ": "X", "AA": "Y"}])") << "ZZ" << QStringList();
    QTest::newRow("array value not a text") << QByteArray(R"([{"CW": 5}])") << "CW" << (cw + QStringList {""});
    QTest::newRow("array skips non-objects and empty objects")
        << QByteArray(R"(["CW", {}, {"CW": "X"}])") << "CW" << (cw + QStringList {"X"});
    // A default-constructed array is null and tells the test to write no file. An existing but
    // empty file is a different case, covered with the malformed ones.
    QTest::newRow("missing file") << QByteArray() << "SSB" << ssb;
}

void TstQsoData::loadModeTable()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, mode);
    QFETCH(QStringList, expected);

    QTemporaryDir tmp;
    const QString stPath = tmp.filePath(QStringLiteral("subModes.json"));
    if (!json.isNull())
        QVERIFY(writeFile(stPath, json));

    const QMap<QString, QStringList> modes = ModeNames::loadModeTable(stPath);
    // QMap::value() would return an empty list for an absent mode as well, so absence is checked
    // with contains().
    if (expected.isEmpty())
        QVERIFY(!modes.contains(mode));
    else
        QCOMPARE(modes.value(mode), expected);
    // The built-in names are always there.
    for (auto it = adifModeTable().constBegin(); it != adifModeTable().constEnd(); ++it)
        QCOMPARE(modes.value(it.key()).mid(0, it.value().size()), it.value());

    // The file now holds the whole table, in the object form.
    const QJsonDocument doc = QJsonDocument::fromJson(readFile(stPath));
    QVERIFY(doc.isObject());
    // Equal sizes rule out extra modes in the file; the loop below then compares the lists of the
    // modes that were returned.
    QCOMPARE(doc.object().size(), modes.size());
    for (auto it = modes.constBegin(); it != modes.constEnd(); ++it)
        QCOMPARE(jsonList(doc.object(), it.key()), it.value());

    // Reading the rewritten file gives the same table again.
    QCOMPARE(ModeNames::loadModeTable(stPath), modes);
}

void TstQsoData::loadModeTableRejectsMalformedFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("SSB: DIGIVOICE");
    QTest::newRow("truncated") << QByteArray(R"({"SSB": ["DIGIVOICE")");
    // This array is empty but not null, so the file is created with no content, and that is not
    // valid JSON.
    QTest::newRow("empty file") << QByteArray("");
}

void TstQsoData::loadModeTableRejectsMalformedFile()
{
    QFETCH(QByteArray, content);
    QTemporaryDir tmp;
    const QString stPath = tmp.filePath(QStringLiteral("subModes.json"));
    QVERIFY(writeFile(stPath, content));

    QMap<QString, QStringList> merged = adifModeTable();
    // Parsing has to succeed before the map is touched: a rejected text returns false and leaves
    // the table as it was, even when it breaks off after a readable name.
    QVERIFY(!ModeNames::mergeSubModes(merged, content));
    QCOMPARE(merged, adifModeTable());

    // The caller still gets a usable table when the file is malformed, since loading falls back to
    // the built-in names.
    QCOMPARE(ModeNames::loadModeTable(stPath), adifModeTable());
    // Replaced by the built-in table.
    const QJsonDocument doc = QJsonDocument::fromJson(readFile(stPath));
    QVERIFY(doc.isObject());
    QCOMPARE(doc.object(), ModeNames::toJson(adifModeTable()));
}

void TstQsoData::loadModeTableWithoutWritableFolder()
{
    QTemporaryDir tmp;
    // The parent folder does not exist, so the file can be neither read nor written. Loading must
    // still return the built-in table, and it does not create the folder for it.
    const QString stPath = tmp.filePath(QStringLiteral("no-such-folder/subModes.json"));
    QCOMPARE(ModeNames::loadModeTable(stPath), adifModeTable());
    QVERIFY(!QFile::exists(stPath));
}

void TstQsoData::reverseTableLaterModeWins_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mode");
    // PCW is listed under CW; SSB sorts later and takes it.
    QTest::newRow("later mode takes the name") << QByteArray(R"({"SSB": ["PCW"]})") << "PCW"
                                               << "SSB";
    // USB is listed under SSB; AM sorts earlier and does not.
    QTest::newRow("earlier mode does not") << QByteArray(R"({"AM": ["USB"]})") << "USB"
                                           << "SSB";
    // A mode maps to itself only when its own list contains its name, as the built-in lists do.
    // The list of NEWMODE holds just A, so looking up NEWMODE finds nothing.
    QTest::newRow("new mode is not its own name") << QByteArray(R"({"NEWMODE": ["A"]})") << "NEWMODE"
                                                  << "";
    QTest::newRow("name of a new mode") << QByteArray(R"({"NEWMODE": ["A"]})") << "A"
                                        << "NEWMODE";
    // An empty object is valid and adds nothing, so this row sees the reverse of the built-in
    // table alone.
    QTest::newRow("every mode maps to itself") << QByteArray("{}") << "WSPR"
                                               << "WSPR";
}

void TstQsoData::reverseTableLaterModeWins()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, name);
    QFETCH(QString, mode);
    // A copy of the built-in table is merged and reversed, so the tables shared by the process
    // keep their content. QMap runs through its keys in sorted order, and a later mode overwrites
    // an earlier one for the same name.
    QMap<QString, QStringList> modes = adifModeTable();
    QVERIFY(ModeNames::mergeSubModes(modes, json));
    QCOMPARE(ModeNames::reverseTable(modes).value(name), mode);
}

// The record and its tables need no GUI, so a QCoreApplication is enough to run the tests.
QTEST_GUILESS_MAIN(TstQsoData)
#include "tst_qsodata.moc"
