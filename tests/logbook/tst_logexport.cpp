// Exports of a 100,000-QSO log with QSOs on every ADIF band (6 m FT8 at
// 50.313 MHz beyond the plan's 6 m "ALL" row among them): every QSO is
// written with its band, the band look-ups of the log know every band, and
// an export that fails on a full disk, or is killed, leaves the older file
// of the same name as it was.

#include "logbook/adifbands.h"
#include "logbook/hamlog.h"
#include "logbook/logdb.h"
#include "logtesthelpers.h"
#include "platform/scriptedprompt.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/filledlogbook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

using namespace logtest;

namespace {

constexpr int kQsos = 100000;

QByteArray fileBytes(const QString &stPath)
{
    QFile f(stPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &stPath, const QByteArray &ba)
{
    QFile f(stPath);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(ba) == ba.size();
}

// The older export the failing ones must leave alone.
QByteArray olderExport()
{
    return QByteArrayLiteral("older export\n<CALL:5>DL1AA <EOR>\n");
}

} // namespace

class TstLogExport : public QObject
{
    Q_OBJECT

private:
    TempLog m_log;
    QMap<QString, int> m_mapBandCount; // the fixture's QSOs per band
    QString path(const char *sz) { return m_log.dir.filePath(QLatin1String(sz)); }

private slots:
    void initTestCase()
    {
        quietLogbookLog();
        QVERIFY(kovatest::loadFixtureCountries());
        QVERIFY(m_log.open());
        const kovatest::SFixtureResult r = kovatest::fillLogbookFixture(kQsos, kovatest::FixtureBands::EveryAdifBand);
        QVERIFY2(r.bOk, qPrintable(r.stError));
        for (int i = 0; i < kQsos; ++i)
            ++m_mapBandCount[kovatest::fixtureQso(i, kQsos, nullptr, kovatest::FixtureBands::EveryAdifBand).stBand];
        QCOMPARE(m_mapBandCount.size(), kovatest::kFixtureAdifBandCount);
    }

    void adifBandOfFrequency_data()
    {
        QTest::addColumn<quint64>("hz");
        QTest::addColumn<QString>("band");
        QTest::newRow("6m FT8") << quint64(50313000) << "6m";
        QTest::newRow("6m upper edge") << quint64(54000000) << "6m";
        QTest::newRow("5m above it") << quint64(54000001) << "5m";
        QTest::newRow("60m") << quint64(5357000) << "60m";
        QTest::newRow("160m lower edge") << quint64(1800000) << "160m";
        QTest::newRow("below 160m") << quint64(1799999) << "";
        QTest::newRow("23cm") << quint64(1296200000) << "23cm";
        QTest::newRow("below 23cm") << quint64(1239999999) << "";
        QTest::newRow("between 30m and 20m") << quint64(12000000) << "";
    }
    // As the log's queries compute it, over a plan without "ALL" rows: the
    // ADIF band alone.
    void adifBandOfFrequency()
    {
        QFETCH(quint64, hz);
        QFETCH(QString, band);
        QString stBand;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("noPlan"));
            db.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE tbl_bandsList (bandName, modeName, startFq, endFq)")));
            QVERIFY(query.exec(QStringLiteral("SELECT ") + qsoBandSql(QString::number(hz))) && query.next());
            stBand = query.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("noPlan"));
        QCOMPARE(stBand, band);
    }

    // Every QSO is written, each with the band it was made on.
    void adifExportWritesEveryQso()
    {
        ScriptedUserPrompt prompt;
        QElapsedTimer timer;
        timer.start();
        CHamLog ham;
        QVERIFY(ham.exportAdif(path("all.adi"), QString(), 0));
        qInfo("ADIF export of %d QSOs: %lld ms", kQsos, timer.elapsed());
        QCOMPARE(prompt.m_lEntries.size(), 0); // nothing to tell
        const QString stText = QString::fromUtf8(fileBytes(path("all.adi")));
        QCOMPARE(stText.count(QStringLiteral("<EOR>")), kQsos);
        QMap<QString, int> mapWritten;
        static const QRegularExpression s_reBand(QStringLiteral("<BAND:\\d+>([^ <\\r\\n]+)"));
        for (auto it = s_reBand.globalMatch(stText); it.hasNext();)
            ++mapWritten[it.next().captured(1)];
        QCOMPARE(mapWritten, m_mapBandCount);
        // The FT8 QSOs at 50.313 MHz, beyond the plan's 6 m "ALL" row.
        static const QRegularExpression s_reSixMetres(QStringLiteral("<FREQ:6>50\\.313<((?!<EOR>).)*<BAND:2>6m<"),
                                                      QRegularExpression::DotMatchesEverythingOption);
        QVERIFY2(s_reSixMetres.match(stText).hasMatch(),
                 qPrintable(stText.mid(stText.indexOf(QStringLiteral("50.313")) - 200, 600)));
    }

    // The band filter's list, and the band criteria of the statistics.
    void bandLookUpsKnowEveryBand()
    {
        ScriptedUserPrompt prompt;
        QStringList lExpected;
        for (const kovatest::SFixtureBand &band : kovatest::kFixtureAdifBands)
            lExpected << QLatin1String(band.szName);
        QElapsedTimer timer;
        timer.start();
        CLogDb log;
        QCOMPARE(log.runDistinctListTask(true), lExpected);
        qInfo("band list of %d QSOs: %lld ms", kQsos, timer.elapsed());
        timer.restart();
        for (const QString &stBand : qAsConst(lExpected)) {
            QCOMPARE(log.selectRecIds(QStringLiteral("band=") + stBand).size(), m_mapBandCount.value(stBand));
            QCOMPARE(log.countQsos(QString(), stBand), m_mapBandCount.value(stBand));
        }
        qInfo("band criteria, 2 x %d bands: %lld ms", int(lExpected.size()), timer.elapsed());
    }

    // A QSO in no band at all is written too, and the operator is told.
    void qsoInNoBandIsWrittenAndTold()
    {
        ScriptedUserPrompt prompt;
        CLogDb log;
        QsoData outside = makeQso(QStringLiteral("OUT1"), utc("2030-05-01T10:00:00"), QStringLiteral("CW"), 12000000);
        QVERIFY(log.insertQso(outside));
        CHamLog ham;
        QVERIFY(ham.exportAdif(path("out1.adi"), QStringLiteral("stcall=OUT1"), 0));
        const QString stText = QString::fromUtf8(fileBytes(path("out1.adi")));
        QCOMPARE(stText.count(QStringLiteral("<EOR>")), 1);
        QVERIFY(stText.contains(QStringLiteral("<FREQ:6>12.000")));
        QVERIFY(!stText.contains(QStringLiteral("<BAND:")));
        QCOMPARE(prompt.count(QStringLiteral("information")), 1);
        QVERIFY2(prompt.m_lEntries.last().stText.startsWith(QStringLiteral("1 QSOs have a frequency in no band")),
                 qPrintable(prompt.m_lEntries.last().stText));
        log.deleteQsos(log.selectRecIds(QStringLiteral("stcall=OUT1")));
    }

    // A write that crosses the limit comes back short: larger writes at
    // once, smaller ones when the buffer is flushed at the end.
    void fullDiskLeavesOlderFile_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<int>("limit");
        QTest::newRow("whole log, cut in a large write") << QString() << 1000000;
        QTest::newRow("few QSOs, cut in the last flush") << QStringLiteral("stcall=DL1AAA") << 300;
    }
    void fullDiskLeavesOlderFile()
    {
        QFETCH(QString, criteria);
        QFETCH(int, limit);
        ScriptedUserPrompt prompt;
        const QString stFile = path("older.adi");
        QVERIFY(writeBytes(stFile, olderExport()));
        CHamLog ham;
        bool bExported = true;
        {
            kovatest::FileSizeLimit full(rlim_t(limit) + 0);
            QVERIFY(full.isSet());
            bExported = ham.exportAdif(stFile, criteria, 0);
        }
        QVERIFY(!bExported);
        QCOMPARE(fileBytes(stFile), olderExport());
        QCOMPARE(prompt.count(QStringLiteral("warning")), 1);
        QVERIFY2(prompt.m_lEntries.last().stText.startsWith(QStringLiteral("Can't write file \"%1\"").arg(stFile)),
                 qPrintable(prompt.m_lEntries.last().stText));
        // No temporary file is left beside it.
        QCOMPARE(QDir(m_log.dir.path()).entryList({QStringLiteral("older.adi*")}, QDir::Files),
                 QStringList {QStringLiteral("older.adi")});
        // Without the limit the same export replaces it.
        QVERIFY(ham.exportAdif(stFile, criteria, 0));
        QVERIFY(fileBytes(stFile).contains("<EOH>"));
    }

    void killedExportLeavesOlderFile()
    {
        const QString stFile = path("killed.adi");
        QVERIFY(writeBytes(stFile, olderExport()));
        QProcess helper;
        helper.setProcessChannelMode(QProcess::SeparateChannels);
        helper.start(QStringLiteral(KOVA_IMPORT_HELPER), {m_log.stPath, stFile, QStringLiteral("--export")});
        QVERIFY(helper.waitForStarted());
        QByteArray baOut;
        bool bKilled = false;
        while (!bKilled && helper.state() == QProcess::Running) {
            if (!helper.waitForReadyRead(30000))
                break;
            baOut += helper.readAllStandardOutput();
            const QList<QByteArray> lLines = baOut.split('\n');
            if (lLines.size() >= 2 && lLines.at(lLines.size() - 2).toInt() > kQsos / 2) {
                QCOMPARE(fileBytes(stFile), olderExport()); // while it writes
                ::kill(static_cast<pid_t>(helper.processId()), SIGKILL);
                bKilled = true;
            }
        }
        QVERIFY2(bKilled, "the export ended before it could be killed");
        QVERIFY(helper.waitForFinished(30000));
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
        QCOMPARE(fileBytes(stFile), olderExport());
    }
};

QTEST_GUILESS_MAIN(TstLogExport)
#include "tst_logexport.moc"
