#pragma once

#include "logbook/qsodata.h"
#include "services/servicelimits.h"

#include <QList>
#include <QString>

#include <functional>

class CLogScanReporter;

// Downloaded QSL confirmations (the eQSL inbox file, the LoTW report) on
// their way into the log: parsed from the ADIF text, matched against the
// logged QSOs and merged into them. No widgets; the QSO list window drives
// it (parse on a pool thread, matching in the GUI thread on the logbook's
// connection).
namespace qslconfirm {

// Where a list of confirmations comes from; the values are the QSO list
// window's request kinds.
enum Service : int { EQsl = 5, LoTW = 7 };

// The largest download taken (50 MB, the limit of a confirmation download);
// a larger one is refused whole.
constexpr qint64 kMaxDownloadBytes = servicelimits::kConfirmationDownload.iMaxBodyBytes;

// "eQSL" or "LoTW", for messages.
QString serviceName(int iService);
// The received bit of the service in qslFlags (0 for any other kind).
uint receivedBit(int iService);

// A text holds ADIF when it carries an "<EOH>" or an "<EOR>" tag (any case).
// The empty text counts as ADIF with no record: a failed download gives an
// empty list, not a refusal.
bool looksLikeAdif(const QString &stText);

struct SParseResult
{
    QList<QsoData> lstQsos; // the records the reader accepted, in order
    int nRejected = 0; // records without CALL or QSO_DATE (or unreadable)
};

// Reads every record of the text (CHamLog::readAdifRecord on an object of
// its own; no database, no widget: safe on a pool thread). pReporter, when
// given, receives the stream position and "Processing %1 from %2 ... " after
// each record.
SParseResult parseQslAdif(const QString &stText, CLogScanReporter *pReporter = nullptr);

// The first candidate whose start lies at most iWindowSecs from the start of
// the confirmation, either way; -1 when none.
int findLogMatch(const QsoData &confirmation, const QList<QsoData> &lstCandidates, qint64 iWindowSecs);

// An unknown confirmation prepared for the log: reports filled in where the
// service sent none ("00" for FT/JT modes, "59" for SSB/FM/AM, else "599"),
// the paper-sent bit cleared, the service's received bit set.
void prepareUnknown(QsoData &confirmation, int iService);

// A confirmation whose file gives no received date of the service is dated
// today (UTC), so the mark it sets has its date.
void normaliseConfirmation(QsoData &confirmation, int iService);

// Merges the confirmation into the logged QSO: received date (and the sent
// date when the log has none), received bit. False, with the QSO untouched,
// when it already carries the service's received bit.
bool mergeConfirmation(QsoData &logged, const QsoData &confirmation, int iService);

// The matching of a whole download. Each confirmation is looked up by call,
// band (from the receive frequency when the file gives none) and mode, as a
// Filter criteria text (a call that smuggles in a custom item matches
// nothing). A confirmation of a logged QSO that already has the service's
// mark is dropped; one of a logged QSO without it becomes that QSO with the
// confirmation merged (uiRecId set); an unknown one is prepared for the log
// (uiRecId 0). step(k, n) runs after each record.
QList<QsoData> verifyQsls(const QList<QsoData> &lstDownloaded, int iService, int iWindowMinutes,
                          const std::function<void(int, int)> &step = {});

} // namespace qslconfirm
