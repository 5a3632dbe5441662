// The eQSL, LoTW and ClubLog clients against a local HTTPS server whose
// certificate only this test trusts, a fake signing program, and a logbook of
// their own (logins in the settings table, passwords in the secret store's
// file backend of the test's home).

#include "config/personaldata.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "logbook/qsodata.h"
#include "platform/installregistry.h"
#include "platform/scriptedprompt.h"
#include "services/clublogmanager.h"
#include "services/lotwmanager.h"
#include "services/qslsettings.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"
#include "services/sqslmanager.h"
#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/peakmemory.h"
#include "tests/common/peertools.h"
#include "tests/common/testdirs.h"
#include "tests/common/testhttpsserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <memory>

using kovatest::TestHttpsServer;

namespace {

// The expected upload text in eQslSendsOnePartWithTheLoginAndEachQsoOnce spells this login as
// <EQSL_USER:6>DL1ABC, so another login needs another length there.
const QString kEQslLogin = QStringLiteral("DL1ABC");
// Passwords with the characters a query or a form could take for its own.
const QString kEQslPassword = QStringLiteral("eq+P&ss=1");
// Travels in the query of a GET. Sent unencoded, the & would end the item early and the % would
// start an escape, so loTwDownloadQuery gets it back whole only from a client that encodes it.
const QString kLoTwPassword = QStringLiteral("lo+tw&pw=x y%");
const QString kClubLogPassword = QStringLiteral("cl&ub pw");
// cleanup() searches every recorded message for these. A password added to the test settings
// belongs in this list too, or its leaking into a log goes unnoticed.
const QStringList kPasswords = {kEQslPassword, kLoTwPassword, kClubLogPassword};
const QString kApiKey = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

// One part as it came over the wire: headers in the order they were sent, name and value trimmed,
// and the body's bytes untouched.
struct SPart
{
    TestHttpsServer::HeaderList headers;
    QByteArray body;
};

// The parts of a multipart/form-data body.
QList<SPart> multipartParts(const TestHttpsServer::Request &request)
{
    QByteArray type = request.header("Content-Type");
    // The 9 added below is the length of "boundary=". Any other content type gives an empty list,
    // which the callers' part counts then report.
    const int iBoundary = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || iBoundary < 0)
        return {};
    QByteArray boundary = type.mid(iBoundary + 9).trimmed();
    // The header may carry the boundary in quotes, but the body uses it bare, so the quotes must
    // go before the delimiter is built.
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    QList<SPart> parts;
    int iPos = request.body.indexOf(delimiter);
    while (iPos >= 0) {
        iPos += delimiter.size();
        // Two more dashes after a delimiter mark the closing one; nothing after it is a part.
        if (request.body.mid(iPos, 2) == "--")
            break;
        iPos += 2; // CRLF after the delimiter
        // The CRLF before a delimiter belongs to the delimiter and not to the body, so it is part
        // of the search text. A last part without a closing delimiter is dropped, which makes a
        // truncated upload show up as a missing part.
        const int iNext = request.body.indexOf("\r\n" + delimiter, iPos);
        if (iNext < 0)
            break;
        const QByteArray raw = request.body.mid(iPos, iNext - iPos);
        const int iHeadEnd = raw.indexOf("\r\n\r\n");
        SPart part;
        // Splitting at LF leaves the CR at the end of each line; the trimming below removes it.
        for (const QByteArray &line : raw.left(iHeadEnd).split('\n')) {
            const int iColon = line.indexOf(':');
            if (iColon > 0)
                part.headers.append({line.left(iColon).trimmed(), line.mid(iColon + 1).trimmed()});
        }
        // Skips the four bytes of the empty line that ends the headers.
        part.body = raw.mid(iHeadEnd + 4);
        parts.append(part);
        // Steps over the CRLF only, so that iPos stands on the delimiter itself again, as the
        // loop's first statement expects. With iNext at 100 the next round starts at 102.
        iPos = iNext + 2;
    }
    return parts;
}

// The query items of a request target, decoded, in order.
QList<QPair<QString, QString>> queryItems(const QByteArray &target)
{
    QList<QPair<QString, QString>> items;
    const int iQuery = target.indexOf('?');
    if (iQuery < 0)
        return items;
    // The split comes before the decoding, so an encoded & inside a value does not cut the item in
    // two.
    for (const QByteArray &item : target.mid(iQuery + 1).split('&')) {
        const int iEq = item.indexOf('=');
        // Percent decoding leaves a plus sign as it is. A client that wrote a space as + would
        // therefore fail the comparison with the password "lo+tw&pw=x y%".
        items.append({QString::fromUtf8(QByteArray::fromPercentEncoding(item.left(iEq))),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(item.mid(iEq + 1)))});
    }
    return items;
}

// Two QSOs that can be told apart in any output: 0 is OK1XYZ in FT8 at 07:08:09 on 14074000, 1 is
// JA1ZZZ in CW at 07:09:09 on 14075000. All values are fixed, so the expected ADIF can be built by
// calling this again.
QsoData testQso(int i)
{
    QsoData q;
    q.stCall = i == 0 ? QStringLiteral("OK1XYZ") : QStringLiteral("JA1ZZZ");
    q.stMyCall = QStringLiteral("DL1ABC");
    q.dtStartTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8 + i, 9), Qt::UTC);
    q.dtEndTime = q.dtStartTime.addSecs(60);
    q.uiFqRx = q.uiFqTx = 14074000 + 1000 * i;
    q.stBand = QStringLiteral("20M");
    q.stMode = i == 0 ? QStringLiteral("FT8") : QStringLiteral("CW");
    q.stRstSent = QStringLiteral("-10");
    q.stRstRcvd = QStringLiteral("-12");
    return q;
}

// The header followed by one line per QSO; an empty list gives the header alone.
QString adifOf(const QList<QsoData> &lQsos)
{
    QString st = QsoData::adifHeader();
    for (const QsoData &q : lQsos)
        st += q.toAdif() + QLatin1Char('\n');
    return st;
}

// The header's two creation times masked: a second may pass between the
// upload and the expected text.
QString withoutClock(QString st)
{
    st.replace(QRegularExpression(QStringLiteral("created: [0-9. :]+ UTC")), QStringLiteral("created: - UTC"));
    // The 15 in the field is the length of date, space and time (8 + 1 + 6). It stays in the
    // masked text, so a wrong length would still be seen.
    st.replace(QRegularExpression(QStringLiteral("<CREATED_TIMESTAMP:15>[0-9]{8} [0-9]{6}")),
               QStringLiteral("<CREATED_TIMESTAMP:15>-"));
    return st;
}

bool processAlive(qint64 iPid)
{
    // Signal 0 delivers nothing and only asks whether the process exists. The check for a positive
    // number matters because kill() takes 0 and negative values as process groups; it also turns
    // an unreadable pid file, which converts to 0, into "not alive". A killed child that nobody
    // has waited for still counts as existing.
    return iPid > 0 && ::kill(static_cast<pid_t>(iPid), 0) == 0;
}

} // namespace

// Qt Test runs initTestCase() once, then init(), the test and cleanup() for each data row. The
// directory, logbook, prompt and recorder last for the whole run, while the server and the
// settings are renewed for every row. The tests call the clients' blocking methods in the thread
// the server and the timers live in, so the clients must keep an event loop running while they
// wait.
class TstQslClients : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void eQslSendsOnePartWithTheLoginAndEachQsoOnce();
    void eQslAnswers_data();
    void eQslAnswers();
    void eQslFailures_data();
    void eQslFailures();

    void loTwDownloadQuery_data();
    void loTwDownloadQuery();
    void loTwDownloadWithoutPasswordSendsNothing();
    void loTwDownloadFailureGivesNothing_data();
    void loTwDownloadFailureGivesNothing();
    void loTwReportLimit_data();
    void loTwReportLimit();
    void loTwUploadVerdict_data();
    void loTwUploadVerdict();
    void loTwUploadStopsAProgramThatDoesNotEnd();
    void loTwUploadStartsNothingWithoutLocationOrProgram();
    void loTwUploadOfAProgramThatIsMissing();
    void loTwUploadWithTheRealSigningProgram();

    void clubLogSendsSixParts_data();
    void clubLogSendsSixParts();
    void clubLogCallWithoutMainWindow();
    void clubLogSendsNothingWhenSomethingIsMissing_data();
    void clubLogSendsNothingWhenSomethingIsMissing();
    void clubLogRefusalShowsTheErrorAndTheBody();

    void misbehavingServerIsCutOffAndTold_data();
    void misbehavingServerIsCutOffAndTold();

    void untrustedCertificateIsANetworkFailure();
    void clientDeletedWhileWaiting_data();
    void clientDeletedWhileWaiting();

private:
    void storeSettings(bool bClubLogOn = true);
    // Scripts how the server ends the next request: "drop" closes the
    // connection without a byte, "cut" sends a head that promises more
    // body than follows.
    void endNextRequest(const QString &stHow);
    // Reads the logbook's file from outside the application's own database connection, so the
    // comparison in cleanup() sees what is really stored.
    QStringList sqlite(const QString &stSql) const
    {
        return peer::sqliteRows(tmp(QStringLiteral("quorvel.db3")), stSql);
    }
    bool peerRecordCount(const QByteArray &adif, int *pnRecords, QString *pstError);
    // The fake signing program: records its arguments and the file it was
    // given, writes stderrText to its error output; with bSleep it sleeps.
    void writeSigningProgram(const QByteArray &stderrText, bool bSleep = false);
    QString tmp(const QString &stName) const { return m_pDir->filePath(stName); }
    // The pattern is the beginning of the name the LoTW upload gives its ADIF file;
    // loTwUploadVerdict checks the full name.
    QStringList leftTemporaryFiles() const
    {
        return QDir(QDir::tempPath()).entryList({QStringLiteral("Kova4_LoTW_*")}, QDir::Files);
    }

    // Holds the settings file, the logbook, the fake signing program and the files that program
    // leaves behind. Since it outlives the single rows, writeSigningProgram() has to clear the
    // traces of the one before.
    std::unique_ptr<QTemporaryDir> m_pDir;
    // New for every row, so request and connection counts start at zero and no scripted answer is
    // left over from an earlier test.
    std::unique_ptr<TestHttpsServer> m_pServer;
    // Stands in for the operator: message boxes end up in m_lEntries instead of on the screen.
    // Created in initTestCase() and deleted by hand in cleanupTestCase(), as is the recorder.
    ScriptedUserPrompt *m_pPrompt = nullptr;
    kovatest::MessageRecorder *m_pRecorder = nullptr;
    // A working copy. A change here reaches the clients only after save(), and init() puts the
    // full set back before the next row.
    SQslSettings m_settings;
    QStringList m_lRows; // tbl_logQSO as sqlite3 prints it
};

void TstQslClients::initTestCase()
{
    m_pRecorder = new kovatest::MessageRecorder;
    // The prompt and its passphrase have to be in place before storeSettings() saves the first
    // password, since sealing the secret file asks for one.
    m_pPrompt = new ScriptedUserPrompt;
    // The passwords go to the sealed file of the test's home.
    m_pPrompt->m_qPassphrases.enqueue(QStringLiteral("test home passphrase"));
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty(), "sqlite3 is not installed");
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    setSettingsFile(tmp(QStringLiteral("Kova4.ini")));
    QVERIFY(CDBQuorvel::instance()->openFile(tmp(QStringLiteral("quorvel.db3"))));
    // A few QSO rows, so that "unchanged" has something to compare.
    for (int i = 0; i < 2; ++i) {
        QsoData q = testQso(i);
        q.uiDxPfx = 1; // no country look-up
        QSqlQuery query(CDBQuorvel::instance()->database());
        // Columns, bind names and bindSql() all come from QsoData, so the rows keep to the table's
        // layout when a field is added.
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO tbl_logQSO ") + QsoData::sqlColumns()
                              + QStringLiteral("VALUES ") + QsoData::sqlBindNames()));
        q.bindSql(query);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    // The key lives in the install registry and not with the logins, so storeSettings() does not
    // restore it. A test that blanks it must put it back itself.
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("ClubLogApiKey"), kApiKey);
    // Taken after the inserts and before any client has run; cleanup() compares every later state
    // with it.
    m_lRows = sqlite(QStringLiteral("SELECT * FROM tbl_logQSO ORDER BY 1"));
    // An empty snapshot would make the "unchanged" comparison pass without comparing anything.
    QCOMPARE(m_lRows.size(), 2);
}

void TstQslClients::cleanupTestCase()
{
    delete m_pPrompt;
    delete m_pRecorder;
}

void TstQslClients::init()
{
    m_pServer = std::make_unique<TestHttpsServer>();
    QVERIFY2(m_pServer->start(), qPrintable(m_pServer->errorString()));
    // Makes the clients accept this server's certificate. It has to be repeated here because each
    // row starts another server.
    ServiceNetwork::addTestCaCertificates({m_pServer->certificate()});
    // Returns the time-out to the value the other tests expect, in case a row that set its own
    // ended before restoring it.
    ServiceNetwork::setTestTransferTimeout(0);
    // All three services are redirected, even for tests that use one client, so that no request
    // can leave the machine. This also undoes the redirection made by
    // untrustedCertificateIsANetworkFailure.
    for (auto eService :
         {ServiceAddresses::Service::EQsl, ServiceAddresses::Service::LoTW, ServiceAddresses::Service::ClubLog})
        ServiceAddresses::setAddress(eService, m_pServer->url().toString());
    storeSettings();
    // Comes after storeSettings(), so whatever saving the passwords asked is not counted as a box
    // shown by a client.
    m_pPrompt->m_lEntries.clear();
}

// Runs after every row, failed ones included, so the rules checked here hold for each test without
// its repeating them: no password in a message, no temporary file left, logbook rows unchanged.
void TstQslClients::cleanup()
{
    m_pServer.reset();
    // No password, in any message of any category.
    for (const QString &stText : m_pRecorder->texts())
        for (const QString &stPassword : kPasswords)
            QVERIFY2(!stText.contains(stPassword), qPrintable(stText));
    m_pRecorder->check();
    // Must follow the password search and check(): once cleared, the messages of this row are
    // gone.
    m_pRecorder->clear();
    QCOMPARE(leftTemporaryFiles(), QStringList());
    // The clients never write the logbook, whatever the upload's end.
    QCOMPARE(sqlite(QStringLiteral("SELECT * FROM tbl_logQSO ORDER BY 1")), m_lRows);
}

// Starts from default settings rather than from the current ones, so a login, location or program
// that a test cleared does not stay cleared. The passwords are set through edit() and reach the
// secret store with save().
void TstQslClients::storeSettings(bool bClubLogOn)
{
    m_settings = SQslSettings();
    m_settings.bUseQslService = true;
    m_settings.stLoginEQsl = kEQslLogin;
    m_settings.pwdEQsl.edit(kEQslPassword);
    m_settings.bUseClubLogService = bClubLogOn;
    m_settings.stLoginClubLog = QStringLiteral("op@example.org");
    m_settings.pwdClubLog.edit(kClubLogPassword);
    m_settings.bUseLoTwService = true;
    m_settings.stLoginLoTW = QStringLiteral("dl1abc");
    m_settings.pwdLoTW.edit(kLoTwPassword);
    // The space is deliberate: loTwUploadVerdict expects the name to arrive at the signing program
    // as a single argument.
    m_settings.stLocationLoTW = QStringLiteral("Home QTH");
    // Only a path at this point. The program exists once writeSigningProgram() has been called.
    m_settings.stProgramLoTW = tmp(QStringLiteral("fake-tqsl"));
    QVERIFY(m_settings.save(*CDBQuorvel::instance()));
}

void TstQslClients::endNextRequest(const QString &stHow)
{
    // Qt sends a request again once when the connection closes before any
    // answer, so a dropped connection drops every try.
    const bool bDrop = stHow == QLatin1String("drop");
    // The last value, true, keeps the server from answering by itself, so the connection stays
    // open until the timer below ends it. As the default answer it also covers the repeated tries;
    // as an added answer it covers one request only.
    if (bDrop)
        m_pServer->setDefaultAnswer({200, {}, {}, 0, true});
    else
        m_pServer->addAnswer({200, {}, {}, 0, true});
    // A child of the server, so the timer ends with it in cleanup() and cannot fire into the next
    // row.
    QTimer *pPoll = new QTimer(m_pServer.get());
    TestHttpsServer *pServer = m_pServer.get();
    // Shared because the count has to outlive this function and change from one timer call to the
    // next. It starts at the requests already received, so only new ones are ended.
    auto pnHandled = std::make_shared<int>(pServer->requests().size());
    connect(pPoll, &QTimer::timeout, pServer, [pServer, pPoll, pnHandled, bDrop]() {
        if (pServer->requests().size() <= *pnHandled)
            return;
        *pnHandled = pServer->requests().size();
        // A cut answer is sent once and the timer is done. For a drop it keeps running, because
        // each repeated try arrives as a further request that has to be dropped as well.
        if (!bDrop)
            pPoll->stop();
        for (QSslSocket *pSocket : pServer->findChildren<QSslSocket *>()) {
            // The head promises 1000 bytes and 9 follow. Those 9 spell the beginning of a good
            // eQSL result, so a client that evaluated the incomplete body would wrongly report
            // success.
            if (!bDrop)
                pSocket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nResult: 1");
            // disconnectFromHost() still sends what has been written before it closes; an abort()
            // could throw the partial answer away.
            pSocket->disconnectFromHost();
        }
    });
    pPoll->start(10);
}

// Has a parser that is not the application's own read the ADIF: the bytes go to peer-in.adi, node
// runs peer.js on them, and the length of the "records" array in the resulting JSON is the count.
// Both files are overwritten by each call. The count is valid only when the result is true.
bool TstQslClients::peerRecordCount(const QByteArray &adif, int *pnRecords, QString *pstError)
{
    const QString stNode = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (stNode.isEmpty() || !QFile::exists(testdirs::adifPeerDir("/node_modules/adif-parser-ts/package.json"))) {
        *pstError = QStringLiteral("node or adif-parser-ts is missing; run through ctest (adif_peer_setup)");
        return false;
    }
    QFile in(tmp(QStringLiteral("peer-in.adi")));
    if (!in.open(QIODevice::WriteOnly) || in.write(adif) != adif.size())
        return false;
    // Closing writes out the buffer; the other process would otherwise read an incomplete file.
    in.close();
    QProcess p;
    p.start(stNode, {testdirs::adifPeerDir("/peer.js"), QStringLiteral("parse"), in.fileName(),
                     tmp(QStringLiteral("peer-out.json"))});
    // A parser that hangs is given up after 60 s, and one that ends with an error hands its error
    // output to the caller.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *pstError = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    QFile out(tmp(QStringLiteral("peer-out.json")));
    if (!out.open(QIODevice::ReadOnly))
        return false;
    *pnRecords = QJsonDocument::fromJson(out.readAll()).object().value(QStringLiteral("records")).toArray().size();
    return true;
}

void TstQslClients::writeSigningProgram(const QByteArray &stderrText, bool bSleep)
{
    // The text goes through a file that the script prints, so CR, quotes and parentheses such as
    // in "Success(0)" need no shell quoting.
    QFile err(tmp(QStringLiteral("tqsl-stderr")));
    QVERIFY(err.open(QIODevice::WriteOnly));
    err.write(stderrText);
    err.close();
    // The directory is kept between rows. Without the removal, an old tqsl-args or tqsl-pid would
    // look as if the program had been started in this one.
    for (const char *pszLeft : {"tqsl-args", "tqsl-file.adi", "tqsl-pid"})
        QFile::remove(tmp(QLatin1String(pszLeft)));
    const QByteArray dir = m_pDir->path().toUtf8();
    // Writes one argument per line, so "Home QTH" stays recognisable as one. The empty loop leaves
    // the last argument, the ADIF file, in $last; it is copied because the client removes its own
    // file afterwards. The pid lets a test check that the process is really gone.
    QByteArray script = "#!/bin/sh\n"
                        "printf '%s\\n' \"$@\" > '"
                        + dir
                        + "/tqsl-args'\n"
                          "for last; do :; done\n"
                          "cp \"$last\" '"
                        + dir + "/tqsl-file.adi'\n" + "echo $$ > '" + dir + "/tqsl-pid'\n";
    // exec replaces the shell, so the pid just written is that of the sleeping process and
    // stopping it leaves no child behind. The line after it is not reached, so a sleeping program
    // gives no status text.
    if (bSleep)
        script += "exec sleep 60\n";
    script += "cat '" + dir + "/tqsl-stderr' >&2\n";
    QFile file(tmp(QStringLiteral("fake-tqsl")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script);
    // Closed before it is run: Linux refuses to execute a file that is still open for writing.
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// ---------------------------------------------------------------- eQSL

void TstQslClients::eQslSendsOnePartWithTheLoginAndEachQsoOnce()
{
    m_pServer->addAnswer({200, {}, "<HTML><BODY>Result: 2 out of 2 records added<BR></BODY></HTML>"});
    // Answers are used in order, one per request; this one serves the second upload at the end of
    // the test.
    m_pServer->addAnswer({200, {}, "<HTML><BODY>Result: 1 out of 1 records added<BR></BODY></HTML>"});
    CSQSLManager client(nullptr, false);
    QVERIFY(client.setQsoList(QList<QsoData> {testQso(0)}));
    // A second call adds to the list instead of replacing it: both QSOs are expected in the one
    // request. It also covers the variant that takes a single QSO.
    QVERIFY(client.setQsoList(testQso(1)));
    QVERIFY(client.uploadToEqsl());
    // The client was created with false for showing every result, so a plain success opens no box.
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);

    QCOMPARE(m_pServer->requests().size(), 1);
    const TestHttpsServer::Request request = m_pServer->requests().at(0);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/qslcard/ImportADIF.cfm"));
    const QList<SPart> parts = multipartParts(request);
    QCOMPARE(parts.size(), 1);
    // Exactly one header: the part is expected without a Content-Type, unlike the ClubLog parts.
    QCOMPARE(parts.at(0).headers.size(), 1);
    QCOMPARE(parts.at(0).headers.at(0).first, QByteArray("Content-Disposition"));
    QCOMPARE(parts.at(0).headers.at(0).second, QByteArray("form-data; name=\"Filename\"; filename=\"eqsl.adi\""));
    // The login is not a form field of its own but stands as two ADIF fields between the header
    // and the first QSO. The password's field is built with adifField(), so its length follows the
    // constant.
    const QString stExpected = QsoData::adifHeader() + QStringLiteral("<EQSL_USER:6>DL1ABC\n")
                               + QsoData::adifField(QStringLiteral("EQSL_PSWD"), QString(), kEQslPassword)
                               + QStringLiteral("\n") + testQso(0).toAdif() + QStringLiteral("\n") + testQso(1).toAdif()
                               + QStringLiteral("\n");
    QCOMPARE(withoutClock(QString::fromUtf8(parts.at(0).body)), withoutClock(stExpected));
    int nRecords = 0;
    QString stError;
    QVERIFY2(peerRecordCount(parts.at(0).body, &nRecords, &stError), qPrintable(stError));
    // The login fields must not be counted as a record of their own.
    QCOMPARE(nRecords, 2);

    // A kept client sends only what was given since.
    QVERIFY(client.setQsoList(testQso(1)));
    QVERIFY(client.uploadToEqsl());
    QCOMPARE(m_pServer->requests().size(), 2);
    // value(0) gives an empty part when the list is empty, so a malformed request ends in a failed
    // comparison and not in an assertion.
    const QByteArray second = multipartParts(m_pServer->requests().at(1)).value(0).body;
    QCOMPARE(second.count("<EOR>"), 1);
    QVERIFY(second.contains("JA1ZZZ"));
    QVERIFY(!second.contains("OK1XYZ"));
}

// The box text has four sections in the fixed order result, information, warnings, error, each
// ended by CR LF even when empty. A result alone is therefore followed by three empty lines, and
// an error alone is preceded by three. The upload succeeds when the page has a result and no
// error; the last column holds that verdict.
void TstQslClients::eQslAnswers_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("bAlwaysShow");
    QTest::addColumn<bool>("bShown");
    QTest::addColumn<QString>("stText");
    QTest::addColumn<bool>("bResult");

    const QByteArray onlyResult = "<HTML><BODY>Result: 1 out of 1 records added<BR></BODY></HTML>";
    QTest::newRow("result, shown only when asked") << onlyResult << false << false << QString() << true;
    QTest::newRow("result, always shown")
        << onlyResult << true << true << QStringLiteral("Result: 1 out of 1 records added\r\n\r\n\r\n\r\n") << true;
    // The page has the information before the result, the box turns them round. Both warnings
    // share the third section. Even "0 out of 2" counts as success, because the server did process
    // the upload.
    QTest::newRow("two warnings are shown unasked")
        << QByteArray("<HTML><BODY>Information: From: DL1ABC<BR>Result: 0 out of 2 records added<BR>"
                      "Warning: Bad record: Duplicate<BR>Warning: Y=2 Bad record: no band<BR></BODY></HTML>")
        << false << true
        << QStringLiteral("Result: 0 out of 2 records added\r\nInformation: From: DL1ABC\r\n"
                          "Warning: Bad record: Duplicate\r\nWarning: Y=2 Bad record: no band\r\n\r\n")
        << true;
    QTest::newRow("error up to the end of the body, markup kept")
        << QByteArray("<HTML><BODY>Error: No match on eQSL_User/eQSL_Pswd <B>for</B> date<BR>try again</BODY>"
                      "</HTML>")
        << false << true
        << QStringLiteral("\r\n\r\n\r\nError: No match on eQSL_User/eQSL_Pswd <B>for</B> date<BR>try again\r\n")
        << false;
    // A result normally ends at <BR>. Without one the text runs on through the closing tags, and
    // the upload still counts as done.
    QTest::newRow("result without a line break takes the page's rest")
        << QByteArray("<HTML><BODY>Result: 1 out of 1 records added</BODY></HTML>") << true << true
        << QStringLiteral("Result: 1 out of 1 records added</BODY></HTML>\r\n\r\n\r\n\r\n") << true;
    QTest::newRow("no key word, always shown: four empty lines")
        << QByteArray("<HTML><BODY>maintenance</BODY></HTML>") << true << true << QStringLiteral("\r\n\r\n\r\n\r\n")
        << false;
    QTest::newRow("no key word, not shown, still no success")
        << QByteArray("<HTML><BODY>maintenance</BODY></HTML>") << false << false << QString() << false;
}

void TstQslClients::eQslAnswers()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, bAlwaysShow);
    QFETCH(bool, bShown);
    QFETCH(QString, stText);
    QFETCH(bool, bResult);
    m_pServer->addAnswer({200, {{"Content-Type", "text/html"}}, page});
    CSQSLManager client(nullptr, bAlwaysShow);
    client.setQsoList(testQso(0));
    QCOMPARE(client.uploadToEqsl(), bResult);
    QCOMPARE(m_pPrompt->m_lEntries.size(), bShown ? 1 : 0);
    if (bShown) {
        QCOMPARE(m_pPrompt->m_lEntries.at(0).stKind, QStringLiteral("warning"));
        // The title only says that a page arrived and could be read, so it is the same for the row
        // with an error page. "eQSL error" is used when the transfer itself fails, as in
        // eQslFailures.
        QCOMPARE(m_pPrompt->m_lEntries.at(0).stTitle, QStringLiteral("eQSL success"));
        QCOMPARE(m_pPrompt->m_lEntries.at(0).stText, stText);
    }
}

// The bodies that do arrive contain "Result:" on purpose. A status other than 200, invalid UTF-8
// or excessive size has to win over the key word.
void TstQslClients::eQslFailures_data()
{
    QTest::addColumn<QString>("stHow");
    QTest::addColumn<int>("iStatus");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("stReason");

    QTest::newRow("dropped connection") << QStringLiteral("drop") << 0 << QByteArray()
                                        << QStringLiteral("connection closed");
    // Only the server's address is looked for here, not the wording of the reason.
    QTest::newRow("answer cut short") << QStringLiteral("cut") << 0 << QByteArray() << QStringLiteral("127.0.0.1");
    QTest::newRow("server error") << QString() << 500 << QByteArray("Result: oops<BR>")
                                  << QStringLiteral("server answered 500");
    // The bytes FF and FE cannot occur anywhere in UTF-8.
    QTest::newRow("not UTF-8") << QString() << 200 << QByteArray("Result: 1 out of 1 \xff\xfe records added<BR>")
                               << QStringLiteral("not UTF-8");
    // Just over the limit: 4 << 20 is 4194304, and the 13 bytes of "Result: 1<BR>" in front make
    // 4194317.
    QTest::newRow("over 4 MiB") << QString() << 200 << (QByteArray("Result: 1<BR>") + QByteArray(4 << 20, 'x'))
                                << QStringLiteral("larger than 4194304 bytes and was cut off");
}

void TstQslClients::eQslFailures()
{
    QFETCH(QString, stHow);
    QFETCH(int, iStatus);
    QFETCH(QByteArray, body);
    QFETCH(QString, stReason);
    // With stHow set, the row's status and body are not used; the connection's end is the whole
    // answer.
    if (stHow.isEmpty())
        m_pServer->addAnswer({iStatus, {}, body});
    else
        endNextRequest(stHow);
    CSQSLManager client(nullptr, true);
    client.setQsoList(testQso(0));
    QVERIFY(!client.uploadToEqsl());
    // One box per upload, even for the dropped connection that Qt tries again.
    QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stKind, QStringLiteral("warning"));
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stTitle, QStringLiteral("eQSL error"));
    QVERIFY2(m_pPrompt->m_lEntries.at(0).stText.contains(stReason), qPrintable(m_pPrompt->m_lEntries.at(0).stText));
}

// ---------------------------------------------------------------- LoTW

void TstQslClients::loTwDownloadQuery_data()
{
    QTest::addColumn<QDateTime>("since");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QStringList>("lExtra");

    const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0, 0), Qt::UTC);
    QTest::newRow("every confirmation") << epoch << QDateTime() << QDateTime()
                                        << QStringList {QStringLiteral("qso_qslsince=1970-01-01 00:00:00")};
    // The single-digit month, day, minute and second show that the values are padded with zeros:
    // 14:07:09, not 14:7:9.
    QTest::newRow("with a start") << epoch << QDateTime(QDate(2020, 3, 5), QTime(14, 7, 9), Qt::UTC) << QDateTime()
                                  << QStringList {QStringLiteral("qso_qslsince=1970-01-01 00:00:00"),
                                                  QStringLiteral("qso_startdate=2020-03-05"),
                                                  QStringLiteral("qso_starttime=14:07:09")};
    QTest::newRow("start and end, no since")
        << QDateTime() << QDateTime(QDate(2020, 3, 5), QTime(14, 7, 9), Qt::UTC)
        << QDateTime(QDate(2021, 12, 31), QTime(23, 59, 58), Qt::UTC)
        << QStringList {QStringLiteral("qso_startdate=2020-03-05"), QStringLiteral("qso_starttime=14:07:09"),
                        QStringLiteral("qso_enddate=2021-12-31"), QStringLiteral("qso_endtime=23:59:58")};
}

void TstQslClients::loTwDownloadQuery()
{
    QFETCH(QDateTime, since);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QStringList, lExtra);
    const QByteArray report = "ARRL Logbook of the World Status Report\n<eoh>\n<CALL:6>OK1XYZ\n<eor>\n";
    m_pServer->addAnswer({200, {{"Content-Type", "application/x-arrl-adif"}}, report});
    CLoTwManager client;
    QCOMPARE(client.downloadQsl(since, start, end), QString::fromUtf8(report));
    QCOMPARE(m_pServer->requests().size(), 1);
    const TestHttpsServer::Request request = m_pServer->requests().at(0);
    QCOMPARE(request.method, QByteArray("GET"));
    QVERIFY(request.target.startsWith("/lotwuser/lotwreport.adi?"));
    QStringList lItems;
    for (const auto &item : queryItems(request.target))
        lItems << item.first + QLatin1Char('=') + item.second;
    // Order counts: login, password and the two fixed items come first, then the time items of the
    // row. The password is compared after decoding, so it matches only if it was encoded
    // completely.
    QCOMPARE(lItems, QStringList({QStringLiteral("login=dl1abc"), QStringLiteral("password=") + kLoTwPassword,
                                  QStringLiteral("qso_query=1"), QStringLiteral("qso_qsl=yes")})
                         + lExtra);
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
}

void TstQslClients::loTwDownloadWithoutPasswordSendsNothing()
{
    m_settings.pwdLoTW.edit(QString());
    QVERIFY(m_settings.save(*CDBQuorvel::instance()));
    CLoTwManager client;
    QCOMPARE(client.downloadQsl(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)), QString());
    // Gives a connection that was opened in spite of the missing password time to reach the
    // server. Without the wait the check below could pass too early.
    QTest::qWait(50);
    // Counts connections rather than requests: the client is expected not to contact the server at
    // all.
    QCOMPARE(m_pServer->connectionCount(), 0);
}

// The first and last rows contain a record that looks usable, to show that nothing of a failed
// report is handed on, not even in part.
void TstQslClients::loTwDownloadFailureGivesNothing_data()
{
    QTest::addColumn<QString>("stHow");
    QTest::addColumn<int>("iStatus");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("server error") << QString() << 500 << QByteArray("<CALL:6>OK1XYZ<eor>");
    QTest::newRow("dropped connection") << QStringLiteral("drop") << 0 << QByteArray();
    QTest::newRow("cut short") << QStringLiteral("cut") << 0 << QByteArray();
    // C3 opens a two-byte sequence, but the < after it is no continuation byte.
    QTest::newRow("not UTF-8") << QString() << 200 << QByteArray("<CALL:6>OK1XY\xc3<eor>");
}

void TstQslClients::loTwDownloadFailureGivesNothing()
{
    QFETCH(QString, stHow);
    QFETCH(int, iStatus);
    QFETCH(QByteArray, body);
    if (stHow.isEmpty())
        m_pServer->addAnswer({iStatus, {}, body});
    else
        endNextRequest(stHow);
    CLoTwManager client;
    QCOMPARE(client.downloadQsl(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)), QString());
    // Not compared with 1, since a dropped connection leads to a repeated request.
    QVERIFY(!m_pServer->requests().isEmpty());
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
    // The download opens no box; the failure is found in the log category and, for the caller, in
    // downloadError().
    QVERIFY(!m_pRecorder->texts("kova.services.lotw").isEmpty());
}

// The limits in numbers: 5 MiB (5242880 bytes) exceeds the default of 4194304 but fits into
// 8388608, and 9 MiB (9437184) exceeds that too. A limit of 0 leaves the client as it was
// constructed.
void TstQslClients::loTwReportLimit_data()
{
    QTest::addColumn<qint64>("iLimit"); // 0: the client's default
    QTest::addColumn<int>("nBytes");
    QTest::addColumn<bool>("bTaken");
    QTest::newRow("default: 4 MiB at the most") << qint64(0) << (5 << 20) << false;
    QTest::newRow("a larger limit takes more") << qint64(8 << 20) << (5 << 20) << true;
    QTest::newRow("past the larger limit") << qint64(8 << 20) << (9 << 20) << false;
}

void TstQslClients::loTwReportLimit()
{
    QFETCH(qint64, iLimit);
    QFETCH(int, nBytes);
    QFETCH(bool, bTaken);
    QByteArray report = "ARRL Logbook of the World Status Report\n<eoh>\n";
    // Whole records are added until the size is reached, so the report passes nBytes by less than
    // one record, far too little to cross the limit of a row that should be taken.
    while (report.size() < nBytes)
        report += "<CALL:6>OK1XYZ<QSO_DATE:8>20240305<TIME_ON:4>0907<MODE:3>FT8<eor>\n";
    m_pServer->addAnswer({200, {{"Content-Type", "application/x-arrl-adif"}}, report});
    CLoTwManager client;
    if (iLimit > 0)
        client.setMaxReportBytes(iLimit);
    const QString stReport = client.downloadQsl(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
    // The report is plain ASCII, so characters and bytes have the same count. A report over the
    // limit is given up entirely, not shortened.
    QCOMPARE(stReport.size(), bTaken ? report.size() : 0);
    // An empty text can have several causes; this flag lets the caller tell the size limit from
    // the others.
    QCOMPARE(client.reportTooLarge(), !bTaken);
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
}

// The verdict comes from the program's error output alone. Success needs the line "Final Status:
// Success(0)" with its line end, be it CR LF or LF; any other text is an error. No output at all
// gives neither success nor a box.
void TstQslClients::loTwUploadVerdict_data()
{
    QTest::addColumn<QByteArray>("stderrText");
    QTest::addColumn<QString>("stKind");
    QTest::addColumn<QString>("stText");
    QTest::addColumn<bool>("bResult");

    QTest::newRow("success") << QByteArray("Signing using Station Location Home QTH\r\nFinal Status: Success(0)\r\n")
                             << QStringLiteral("information") << QStringLiteral("Loading into LoTW successful") << true;
    // As the signing program writes it on Linux.
    QTest::newRow("success line ended by LF only")
        << QByteArray("Signing\nFinal Status: Success(0)\n") << QStringLiteral("information")
        << QStringLiteral("Loading into LoTW successful") << true;
    // The line may have been cut off here, so it does not count as success.
    QTest::newRow("success without a line end")
        << QByteArray("Signing\nFinal Status: Success(0)") << QStringLiteral("critical")
        << QStringLiteral("Loading into LoTW error") << false;
    QTest::newRow("no status") << QByteArray("tqsl: something went wrong\r\n") << QStringLiteral("critical")
                               << QStringLiteral("Loading into LoTW error") << false;
    QTest::newRow("another status") << QByteArray("Final Status: No QSOs were uploaded(9)\r\n")
                                    << QStringLiteral("critical") << QStringLiteral("Loading into LoTW error") << false;
    QTest::newRow("nothing on the error output") << QByteArray() << QString() << QString() << false;
}

void TstQslClients::loTwUploadVerdict()
{
    QFETCH(QByteArray, stderrText);
    QFETCH(QString, stKind);
    QFETCH(QString, stText);
    QFETCH(bool, bResult);
    writeSigningProgram(stderrText);
    // The extra record carries non-ASCII text: "Grüße" has 5 characters but 7 bytes in UTF-8. It
    // shows that the file is written as UTF-8, and it is the third record counted at the end.
    const QString stAdif = adifOf({testQso(0), testQso(1)}) + QStringLiteral("<COMMENT:5>Grüße<EOR>\n");
    CLoTwManager client;
    QCOMPARE(client.uploadQso(stAdif), bResult);
    if (stKind.isEmpty()) {
        QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
    } else {
        QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
        QCOMPARE(m_pPrompt->m_lEntries.at(0).stKind, stKind);
        QCOMPARE(m_pPrompt->m_lEntries.at(0).stTitle, QStringLiteral("LoTW result"));
        QCOMPARE(m_pPrompt->m_lEntries.at(0).stText, stText);
    }

    QFile args(tmp(QStringLiteral("tqsl-args")));
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QStringList lArgs = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Seven fixed arguments and the file's path. Had the location been split at its space there
    // would be nine.
    QCOMPARE(lArgs.size(), 8);
    QCOMPARE(lArgs.mid(0, 7),
             QStringList({QStringLiteral("-d"), QStringLiteral("-u"), QStringLiteral("-a"), QStringLiteral("all"),
                          QStringLiteral("-x"), QStringLiteral("-l"), QStringLiteral("Home QTH")}));
    const QFileInfo given(lArgs.at(7));
    QCOMPARE(given.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    // The six characters in the middle are the part of the name that changes for each temporary
    // file.
    QVERIFY2(QRegularExpression(QStringLiteral("^Kova4_LoTW_.{6}\\.adi$")).match(given.fileName()).hasMatch(),
             qPrintable(given.fileName()));
    // The client has removed its file by now, so the content is read from the copy the fake
    // program made.
    QVERIFY(!given.exists());
    QFile copy(tmp(QStringLiteral("tqsl-file.adi")));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    const QByteArray written = copy.readAll();
    // Byte for byte: the line ends must not be converted on the way either.
    QCOMPARE(written, stAdif.toUtf8());
    int nRecords = 0;
    QString stError;
    QVERIFY2(peerRecordCount(written, &nRecords, &stError), qPrintable(stError));
    QCOMPARE(nRecords, 3);
}

void TstQslClients::loTwUploadStopsAProgramThatDoesNotEnd()
{
    writeSigningProgram("Final Status: Success(0)\r\n", true);
    CLoTwManager client;
    // Shortens both waits to 1000 ms so that the test need not sit through the normal ones.
    client.setProcessWaits(1000, 1000);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!client.uploadQso(adifOf({testQso(0)})));
    // The bound lies between the two waits of 1 s and the program's 60 s of sleep. It leaves room
    // for a slow machine and still shows that the client did not wait for the program to end.
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
    QFile pidFile(tmp(QStringLiteral("tqsl-pid")));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const qint64 iPid = pidFile.readAll().trimmed().toLongLong();
    QVERIFY(iPid > 0);
    // Giving up is not enough: the client must also have ended the process and collected it.
    QVERIFY(!processAlive(iPid));
    QCOMPARE(leftTemporaryFiles(), QStringList());
}

void TstQslClients::loTwUploadStartsNothingWithoutLocationOrProgram()
{
    // The program is present and would report success, so only the missing setting can keep it
    // from being started. The call also removes an old tqsl-args, whose absence is checked below.
    writeSigningProgram("Final Status: Success(0)\r\n");
    for (int i = 0; i < 2; ++i) {
        // Restores the setting cleared in the first pass, so each pass lacks exactly one thing.
        storeSettings();
        if (i == 0)
            m_settings.stLocationLoTW.clear();
        else
            m_settings.stProgramLoTW.clear();
        QVERIFY(m_settings.save(*CDBQuorvel::instance()));
        CLoTwManager client;
        QVERIFY(!client.uploadQso(adifOf({testQso(0)})));
        QVERIFY(!QFile::exists(tmp(QStringLiteral("tqsl-args"))));
    }
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
}

void TstQslClients::loTwUploadOfAProgramThatIsMissing()
{
    // Nothing creates this file, so starting the process fails. The upload then returns false
    // without a box, unlike a program that ran and reported an error.
    m_settings.stProgramLoTW = tmp(QStringLiteral("no-such-tqsl"));
    QVERIFY(m_settings.save(*CDBQuorvel::instance()));
    CLoTwManager client;
    QVERIFY(!client.uploadQso(adifOf({testQso(0)})));
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
}

// By hand only, never in the suite: Debian's trustedqsl with a station
// location that does not exist. The program needs a display and must reach
// no network:
//   KOVA_REAL_TQSL=/usr/bin/tqsl unshare -n xvfb-run -a
//     tests/run-isolated build/tests/tst_qslclients loTwUploadWithTheRealSigningProgram
// (one command line).
void TstQslClients::loTwUploadWithTheRealSigningProgram()
{
    // An unset variable gives an empty text, and the test skips itself in a normal run.
    const QString stProgram = qEnvironmentVariable("KOVA_REAL_TQSL");
    if (stProgram.isEmpty())
        QSKIP("by hand only: set KOVA_REAL_TQSL to the signing program (see the comment above)");
    m_settings.stProgramLoTW = stProgram;
    m_settings.stLocationLoTW = QStringLiteral("Kova4 No Such Location");
    QVERIFY(m_settings.save(*CDBQuorvel::instance()));
    CLoTwManager client;
    QVERIFY(!client.uploadQso(adifOf({testQso(0)})));
    QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
    // Prints the box, so that whoever runs this by hand can read it even when the comparisons
    // below pass.
    qInfo().noquote() << "box:" << m_pPrompt->m_lEntries.at(0).stKind << m_pPrompt->m_lEntries.at(0).stTitle
                      << m_pPrompt->m_lEntries.at(0).stText;
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stKind, QStringLiteral("critical"));
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stText, QStringLiteral("Loading into LoTW error"));
}

// ---------------------------------------------------------------- ClubLog

void TstQslClients::clubLogSendsSixParts_data()
{
    // Decides the value of the "clear" part: "1" for true, "0" for false.
    QTest::addColumn<bool>("bClear");
    QTest::newRow("flush") << true;
    QTest::newRow("keep") << false;
}

void TstQslClients::clubLogSendsSixParts()
{
    QFETCH(bool, bClear);
    // While this object lives, the client finds it as the main window and takes the own call from
    // it. "DR4X" differs from the QSOs' DL1ABC, so the test shows which of the two is sent.
    FakeMainServices mainWindow;
    mainWindow.m_stMyCall = QStringLiteral("DR4X"); // the running contest's call
    m_pServer->addAnswer({200, {{"Content-Type", "text/plain"}}, "OK: 2 QSOs queued"});
    const QString stAdif = adifOf({testQso(0), testQso(1)});
    CClubLogManager client;
    // The time goes into the file name: 2024-01-02 03:04:05 becomes
    // kova4_clublog_20240102030405.adi.
    client.setClock([]() { return QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC); });
    QVERIFY(client.uploadLog(stAdif, bClear));
    QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stKind, QStringLiteral("information"));
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stTitle, QStringLiteral("ClubLog"));
    // The server's answer is shown word for word.
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stText, QStringLiteral("OK: 2 QSOs queued"));

    QCOMPARE(m_pServer->requests().size(), 1);
    const TestHttpsServer::Request request = m_pServer->requests().at(0);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/putlogs.php"));
    const QList<SPart> parts = multipartParts(request);
    QCOMPARE(parts.size(), 6);
    // One line per part, in the order they are sent: Content-Type, Content-Disposition, body. The
    // semicolon after the name in all but the file part is expected as written, as are the types
    // "file", "text" and "password".
    const QList<QList<QByteArray>> expected = {
        {"file", "form-data; name=\"file\"; filename=\"kova4_clublog_20240102030405.adi\"", stAdif.toUtf8()},
        {"text", "form-data; name=\"email\";", "op@example.org"},
        {"password", "form-data; name=\"password\";", kClubLogPassword.toUtf8()},
        {"text", "form-data; name=\"callsign\";", "DR4X"},
        {"text", "form-data; name=\"clear\";", bClear ? "1" : "0"},
        {"text", "form-data; name=\"api\";", kApiKey.toUtf8()},
    };
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(parts.at(i).headers.size(), 2);
        QCOMPARE(parts.at(i).headers.at(0), qMakePair(QByteArray("Content-Type"), expected.at(i).at(0)));
        QCOMPARE(parts.at(i).headers.at(1), qMakePair(QByteArray("Content-Disposition"), expected.at(i).at(1)));
        QCOMPARE(parts.at(i).body, expected.at(i).at(2));
    }
}

void TstQslClients::clubLogCallWithoutMainWindow()
{
    // The test is about the fallback, so no main window object may be left over from another test.
    QVERIFY(!CMainServices::instance());
    {
        // The block ends the Settings object, and with it the open group, before the client reads
        // the call.
        Settings settings;
        settings.beginGroup(PersonalData::groupName());
        settings.setValue(QStringLiteral("call"), QStringLiteral("DL2PER"));
    }
    m_pServer->addAnswer({200, {}, "OK"});
    CClubLogManager client;
    QVERIFY(client.uploadLog(adifOf({testQso(0)}), false));
    // Part 3, counted from 0, is the call sign. value() yields empty objects when the request or
    // the part is missing, so the comparison fails cleanly.
    QCOMPARE(multipartParts(m_pServer->requests().value(0)).value(3).body, QByteArray("DL2PER"));
}

// The first column names the one thing taken away, the second the words that both the box and the
// log message must contain.
void TstQslClients::clubLogSendsNothingWhenSomethingIsMissing_data()
{
    QTest::addColumn<QString>("stMissing");
    QTest::addColumn<QString>("stLogged");
    QTest::newRow("service off") << QStringLiteral("service") << QStringLiteral("switched off");
    QTest::newRow("no e-mail") << QStringLiteral("email") << QStringLiteral("e-mail");
    QTest::newRow("no password") << QStringLiteral("password") << QStringLiteral("password is missing");
    QTest::newRow("no application key") << QStringLiteral("key") << QStringLiteral("application key is missing");
    QTest::newRow("no QSOs") << QStringLiteral("adif") << QStringLiteral("no QSOs");
    QTest::newRow("no own call") << QStringLiteral("call") << QStringLiteral("own call");
}

void TstQslClients::clubLogSendsNothingWhenSomethingIsMissing()
{
    QFETCH(QString, stMissing);
    QFETCH(QString, stLogged);
    FakeMainServices mainWindow;
    // An empty call from a main window that exists, unlike clubLogCallWithoutMainWindow, where
    // there is none.
    mainWindow.m_stMyCall = stMissing == QLatin1String("call") ? QString() : QStringLiteral("DL1ABC");
    if (stMissing == QLatin1String("service"))
        m_settings.bUseClubLogService = false;
    if (stMissing == QLatin1String("email"))
        m_settings.stLoginClubLog.clear();
    if (stMissing == QLatin1String("password"))
        m_settings.pwdClubLog.edit(QString());
    // Has to come before the client is created, so that it starts from the changed settings.
    QVERIFY(m_settings.save(*CDBQuorvel::instance()));
    if (stMissing == QLatin1String("key"))
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("ClubLogApiKey"), QString());
    CClubLogManager client;
    // Put back right after the constructor and before the first check that could end the function,
    // so later rows find the key again. The row without a key still has to fail, which shows that
    // the client reads the key when it is constructed.
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("ClubLogApiKey"), kApiKey);
    QVERIFY(!client.uploadLog(stMissing == QLatin1String("adif") ? QString() : adifOf({testQso(0)}), true));
    QTest::qWait(50);
    // The checks come before any connection is made, so not even a handshake is expected.
    QCOMPARE(m_pServer->connectionCount(), 0);
    // The operator is told why nothing went out, once.
    QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stKind, QStringLiteral("warning"));
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stTitle, QStringLiteral("ClubLog"));
    QVERIFY2(m_pPrompt->m_lEntries.at(0).stText.startsWith(QStringLiteral("Nothing was sent to ClubLog: "))
                 && m_pPrompt->m_lEntries.at(0).stText.contains(stLogged),
             qPrintable(m_pPrompt->m_lEntries.at(0).stText));
    QVERIFY(!m_pPrompt->m_lEntries.at(0).stText.contains(kApiKey));
    const QStringList lLogged = m_pRecorder->texts("kova.services.clublog");
    // One message and no more: the reason is logged once, and the key must appear neither here nor
    // in the box.
    QCOMPARE(lLogged.size(), 1);
    QVERIFY2(lLogged.at(0).contains(stLogged), qPrintable(lLogged.at(0)));
    QVERIFY(!lLogged.at(0).contains(kApiKey));
}

void TstQslClients::clubLogRefusalShowsTheErrorAndTheBody()
{
    FakeMainServices mainWindow;
    mainWindow.m_stMyCall = QStringLiteral("DL1ABC");
    m_pServer->addAnswer({403, {{"Content-Type", "text/plain"}}, "Invalid login"});
    CClubLogManager client;
    QVERIFY(!client.uploadLog(adifOf({testQso(0)}), false));
    QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stTitle, QStringLiteral("ClubLog"));
    // The text is made up of the reason, the server's address and the body of the answer, so the
    // operator reads the service's own words.
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stText,
             QStringLiteral("The upload to ClubLog failed: server answered 403 (127.0.0.1) Invalid login"));
}

// ---------------------------------------------------------------- all three

// Each client against the servers that misbehave: an answer of 500 MB, a
// body that trickles in (a byte every 200 ms, never idle long enough for the
// inactivity time-out), headers that never come, error pages with and
// without a text. The client stays within its memory, gives up within its
// time limits, and the operator reads why (the service's words included).
void TstQslClients::misbehavingServerIsCutOffAndTold_data()
{
    QTest::addColumn<QString>("stClient");
    QTest::addColumn<QString>("stServer");
    QTest::addColumn<QString>("stTold");
    const QStringList lClients = {QStringLiteral("eqsl"), QStringLiteral("clublog"), QStringLiteral("lotw")};
    // Three clients and five servers make fifteen rows. The expected texts contain the time limits
    // the test sets: 1000 ms reads as "1 s", 2500 ms as "2.5 s".
    for (const QString &stClient : lClients) {
        const QByteArray client = stClient.toLatin1();
        // The limit's number is left out of the expected text, so the row does not depend on it.
        QTest::newRow((client + ": 500 MB answer").constData())
            << stClient << QStringLiteral("huge") << QStringLiteral("bytes and was cut off (127.0.0.1)");
        QTest::newRow((client + ": trickling body").constData())
            << stClient << QStringLiteral("trickle") << QStringLiteral("did not end within 2.5 s (127.0.0.1)");
        QTest::newRow((client + ": no headers").constData())
            << stClient << QStringLiteral("silent") << QStringLiteral("no answer within 1 s (127.0.0.1)");
        // The page's tags and line breaks come out as single spaces, and the "500" from its
        // <title> is not repeated.
        QTest::newRow((client + ": error page with text").constData())
            << stClient << QStringLiteral("page")
            << QStringLiteral("server answered 500 (127.0.0.1) Error Database maintenance until 12:00 UTC");
        QTest::newRow((client + ": error without text").constData())
            << stClient << QStringLiteral("bare") << QStringLiteral("server answered 503 (127.0.0.1)");
    }
}

void TstQslClients::misbehavingServerIsCutOffAndTold()
{
    QFETCH(QString, stClient);
    QFETCH(QString, stServer);
    QFETCH(QString, stTold);
    FakeMainServices mainWindow;
    mainWindow.m_stMyCall = QStringLiteral("DL1ABC");
    // Two separate limits: the first ends a transfer on which nothing arrives, the second ends any
    // transfer however busy. The trickling body sends often enough to pass the first and is
    // stopped only by the second.
    ServiceNetwork::setTestTransferTimeout(1000);
    ServiceNetwork::setTestTransferDeadline(2500);
    const TestHttpsServer::Answer answer =
        TestHttpsServer::misbehaving(stServer, stServer == QLatin1String("page") ? 500 : 503,
                                     "<html><head><title>500</title></head><body><h1>Error</h1>\r\n"
                                     "<p>Database maintenance until 12:00 UTC</p></body></html>");
    m_pServer->addAnswer(answer);

    // Taken before the peak is reset, so the difference below is the growth during this one
    // transfer.
    const qint64 iBefore = kovatest::residentBytes();
    QVERIFY(kovatest::resetPeakResident());
    QElapsedTimer clock;
    clock.start();
    QString stShown;
    bool bResult = true;
    bool bTooLarge = false;
    if (stClient == QLatin1String("eqsl")) {
        CSQSLManager client(nullptr, true);
        client.setQsoList(testQso(0));
        bResult = client.uploadToEqsl();
    } else if (stClient == QLatin1String("clublog")) {
        CClubLogManager client;
        bResult = client.uploadLog(adifOf({testQso(0)}), false);
    } else {
        CLoTwManager client;
        // Turns the download's text into the same kind of verdict as the uploads: an empty report
        // is a failure.
        bResult = !client.downloadQsl(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)).isEmpty();
        // Read inside the block, since the client and its state are gone after it.
        bTooLarge = client.reportTooLarge();
        // The caller (the QSO list) shows the client's reason.
        stShown = client.downloadError();
    }
    const qint64 iElapsed = clock.elapsed();
    const qint64 iPeakGrowth = kovatest::peakResidentBytes() - iBefore;
    // Restored before the checks below, because a failed check leaves the function at once.
    ServiceNetwork::setTestTransferTimeout(0);
    ServiceNetwork::setTestTransferDeadline(0);
    qInfo("peak resident growth %lld KiB in %lld ms", iPeakGrowth / 1024, iElapsed);
    // The answer limits are 4 MiB at the most: nothing near 500 MB (a few MiB
    // of network buffers besides).
    QVERIFY2(iPeakGrowth < 32 * 1024 * 1024, qPrintable(QString::number(iPeakGrowth)));
    // The longest limit is 2.5 s; the rest is room for a slow machine.
    QVERIFY2(iElapsed < 8000, qPrintable(QString::number(iElapsed)));
    QVERIFY(!bResult);
    if (stClient == QLatin1String("lotw")) {
        QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
        // Only the oversized answer sets the flag; time-outs and error pages must not be mistaken
        // for it.
        QCOMPARE(bTooLarge, stServer == QLatin1String("huge"));
    } else {
        QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
        QCOMPARE(m_pPrompt->m_lEntries.at(0).stKind, QStringLiteral("warning"));
        QCOMPARE(m_pPrompt->m_lEntries.at(0).stTitle,
                 stClient == QLatin1String("eqsl") ? QStringLiteral("eQSL error") : QStringLiteral("ClubLog"));
        stShown = m_pPrompt->m_lEntries.at(0).stText;
    }
    QVERIFY2(stShown.contains(stTold), qPrintable(stShown));
    // Never the page's markup, never its hidden head.
    QVERIFY2(!stShown.contains(QLatin1String("<")) && !stShown.contains(QLatin1String("<title>")), qPrintable(stShown));
}

void TstQslClients::untrustedCertificateIsANetworkFailure()
{
    TestHttpsServer stranger; // its certificate is given to nobody
    QVERIFY2(stranger.start(), qPrintable(stranger.errorString()));
    // This server would report success to anyone, so a failed upload can only come from the
    // refused certificate.
    stranger.setDefaultAnswer({200, {}, "Result: 1 out of 1 records added<BR>"});
    for (auto eService :
         {ServiceAddresses::Service::EQsl, ServiceAddresses::Service::LoTW, ServiceAddresses::Service::ClubLog})
        ServiceAddresses::setAddress(eService, stranger.url().toString());
    FakeMainServices mainWindow;
    mainWindow.m_stMyCall = QStringLiteral("DL1ABC");

    CSQSLManager eQsl(nullptr, true);
    eQsl.setQsoList(testQso(0));
    QVERIFY(!eQsl.uploadToEqsl());
    CLoTwManager loTw;
    QCOMPARE(loTw.downloadQsl(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)), QString());
    CClubLogManager clubLog;
    QVERIFY(!clubLog.uploadLog(adifOf({testQso(0)}), false));

    // Two boxes for three clients: the LoTW download tells its caller and opens none.
    QCOMPARE(m_pPrompt->m_lEntries.size(), 2);
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stTitle, QStringLiteral("eQSL error"));
    QCOMPARE(m_pPrompt->m_lEntries.at(1).stTitle, QStringLiteral("ClubLog"));
    // Either word is accepted, as the exact text of the reason is not fixed here.
    for (const auto &entry : m_pPrompt->m_lEntries)
        QVERIFY2(entry.stText.contains(QLatin1String("certificate")) || entry.stText.contains(QLatin1String("secure")),
                 qPrintable(entry.stText));
    // The handshake fails before a request is sent, so no login or password reaches the unknown
    // server.
    QCOMPARE(stranger.requests().size(), 0);
}

void TstQslClients::clientDeletedWhileWaiting_data()
{
    QTest::addColumn<QString>("stClient");
    QTest::newRow("eQSL") << QStringLiteral("eqsl");
    QTest::newRow("LoTW download") << QStringLiteral("download");
    QTest::newRow("LoTW upload") << QStringLiteral("upload");
    QTest::newRow("ClubLog") << QStringLiteral("clublog");
}

void TstQslClients::clientDeletedWhileWaiting()
{
    QFETCH(QString, stClient);
    FakeMainServices mainWindow;
    mainWindow.m_stMyCall = QStringLiteral("DL1ABC");
    m_pServer->setDefaultAnswer({200, {}, {}, 0, true}); // never answers
    // Also removes the old pid file. The timer below takes that file's existence as a sign that
    // this row's program is running.
    writeSigningProgram("Final Status: Success(0)\r\n", true);
    // The clients are created as children of this object, so deleting it destroys the client in
    // the middle of its own call.
    auto *pParent = new QObject; // the window that is closed while the client waits
    // Closed once the client is surely waiting: its request is at the server
    // (or the signing program runs); a slow machine took longer than a fixed
    // 300 ms to get there. After 5 s at the latest, so that nothing hangs.
    const QString stPidFile = tmp(QStringLiteral("tqsl-pid"));
    auto *pCloser = new QTimer(pParent);
    QElapsedTimer waited;
    waited.start();
    // Capturing the local clock by reference works because the timer and this function object go
    // with pParent, which ends while the function is still running. deleteLater() lets the
    // deletion happen in the loop in which the client is waiting, after the timer's handler has
    // returned.
    connect(pCloser, &QTimer::timeout, pParent, [this, pParent, stPidFile, &waited]() {
        if (m_pServer->requests().size() >= 1 || QFile::exists(stPidFile) || waited.elapsed() > 5000)
            pParent->deleteLater();
    });
    pCloser->start(20);
    // Becomes null when the object is destroyed, which is how the check below knows that the
    // window was closed during the call and not after it.
    QPointer<QObject> pGuard(pParent);
    QElapsedTimer clock;
    clock.start();
    if (stClient == QLatin1String("eqsl")) {
        // On the heap, because the parent deletes it; a client on the stack would be destroyed
        // twice. pClient dangles once the call returns and is not used again. The call itself must
        // come back with false without touching the deleted object.
        auto *pClient = new CSQSLManager(pParent, true);
        pClient->setQsoList(testQso(0));
        QVERIFY(!pClient->uploadToEqsl());
    } else if (stClient == QLatin1String("download")) {
        auto *pClient = new CLoTwManager(pParent);
        QCOMPARE(pClient->downloadQsl(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)), QString());
    } else if (stClient == QLatin1String("upload")) {
        auto *pClient = new CLoTwManager(pParent);
        QVERIFY(!pClient->uploadQso(adifOf({testQso(0)})));
    } else {
        auto *pClient = new CClubLogManager(pParent);
        QVERIFY(!pClient->uploadLog(adifOf({testQso(0)}), false));
    }
    QVERIFY(!pGuard);
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    // The window is gone, so no client may still open a box about the interrupted transfer.
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
    // Here the wait was for the program and not the server: it must have been stopped along with
    // the client rather than sleeping on.
    if (stClient == QLatin1String("upload")) {
        QFile pidFile(stPidFile);
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        QVERIFY(!processAlive(pidFile.readAll().trimmed().toLongLong()));
    } else {
        // Exactly one request: the client did reach the server, and its deletion caused no second
        // try.
        QCOMPARE(m_pServer->requests().size(), 1);
    }
    QCOMPARE(leftTemporaryFiles(), QStringList());
}

// Supplies main() with the application object the event loops need. The include after it brings in
// the meta-object code, required because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TstQslClients)
#include "tst_qslclients.moc"
