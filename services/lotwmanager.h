#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

// The client of the LoTW service (section "LoTwSettings", read when the
// client is made): the report download of confirmed QSOs, and the signed
// upload, which writes the ADIF text to a temporary file and runs the
// operator's signing program on it. It never writes the logbook.
//
// Threading: GUI thread. Both operations wait in a local event loop, so the
// windows keep working; a client deleted while it waits ends the wait (and
// the signing program) and the operation gives its failure value.
class CLoTwManager : public QObject
{
    Q_OBJECT
public:
    // The default of each of the upload's two waits: for the signing program
    // to start, then for it to end.
    static constexpr int kDefaultWaitMs = 30000;

    explicit CLoTwManager(QObject *parent = nullptr);

    // The report (ADIF text) of the QSOs confirmed since `since`, limited to
    // start .. end where those are valid; empty when there is no login or
    // password (nothing is sent), or the request or its answer failed.
    QString downloadQsl(const QDateTime &since, const QDateTime &start = {}, const QDateTime &end = {});
    // The largest report downloadQsl takes, in bytes (the 4 MiB of every
    // service answer unless set): the report of a large log is far longer.
    // A larger one is cut off while it arrives; the download then gives the
    // empty text and reportTooLarge() is true until the next download.
    void setMaxReportBytes(qint64 iBytes) { m_iMaxReportBytes = iBytes; }
    bool reportTooLarge() const { return m_bReportTooLarge; }
    // Why the last download gave no report (empty when it gave one): for
    // the caller to tell the operator.
    QString downloadError() const { return m_stDownloadError; }

    // Signs and uploads the ADIF text with the signing program; true exactly
    // when the program reported success. A box tells the program's verdict;
    // a program that does not start, or does not end within the wait, is
    // stopped and the upload gives false without a box.
    bool uploadQso(const QString &stAdif);

    // The two waits of uploadQso (ms), for tests; values <= 0 keep 30 s.
    void setProcessWaits(int iStartMs, int iFinishMs);

private:
    QString m_stLogin;
    QString m_stPassword; // in memory only; never logged
    QString m_stLocation;
    QString m_stProgram;
    qint64 m_iMaxReportBytes;
    bool m_bReportTooLarge = false;
    QString m_stDownloadError;
    int m_iStartWaitMs = kDefaultWaitMs;
    int m_iFinishWaitMs = kDefaultWaitMs;
};
