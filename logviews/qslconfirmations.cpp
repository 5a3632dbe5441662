/*
 * Turns a service's ADIF download into QSO records that are ready for the log. parseQslAdif()
 * collects the complete records of the text; verifyQsls() dates each one, looks for the logged QSO
 * it confirms and either merges the two or prepares the record as a new one. The smaller functions
 * work on the records they are handed, and only verifyQsls() opens the log. It returns the changed
 * records instead of storing them, so saving is the caller's part.
 */
#include "logviews/qslconfirmations.h"

#include "logbook/bandplan.h"
#include "logbook/hamlog.h"
#include "logbook/logdb.h"

#include <QRegularExpression>
#include <QTextStream>

namespace qslconfirm {

QString serviceName(int iService)
{
    // Any kind other than LoTW is named eQSL here, while receivedBit() gives 0 for an unknown
    // kind.
    return iService == LoTW ? QStringLiteral("LoTW") : QStringLiteral("eQSL");
}

uint receivedBit(int iService)
{
    switch (iService) {
    case EQsl:
        return QsoData::QslRcvdEQsl;
    case LoTW:
        return QsoData::QslRcvdLoTW;
    default:
        return 0;
    }
}

bool looksLikeAdif(const QString &stText)
{
    if (stText.trimmed().isEmpty())
        return true;
    static const QRegularExpression reMark(QStringLiteral("<\\s*(eoh|eor)\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    return reMark.match(stText).hasMatch();
}

SParseResult parseQslAdif(const QString &stText, CLogScanReporter *pReporter)
{
    SParseResult result;
    // The stream needs a string it can point to without const, hence the copy.
    QString stCopy = stText;
    QTextStream in(&stCopy, QIODevice::ReadOnly);
    CHamLog reader;
    const int nTotal = stText.size();
    qint64 iLastPos = -1;
    for (;;) {
        QsoData qso;
        bool bAtEnd = false;
        reader.readAdifRecord(in, &qso, &bAtEnd);
        // The end is tested before the completeness flag, so the empty pass at the end of the text
        // is not counted as a rejected record.
        if (bAtEnd)
            break;
        if (qso.stateFlags & QsoData::StateComplete)
            result.lstQsos.append(qso);
        else
            ++result.nRejected;
        // The reader takes the text in blocks: the position moves once a
        // block, and so do the reports.
        const qint64 iPos = in.pos();
        if (pReporter && iPos != iLastPos) {
            iLastPos = iPos;
            emit pReporter->progressValueChanged(int(iPos));
            emit pReporter->progressTextChanged(QStringLiteral("Processing %1 from %2 ... ").arg(iPos).arg(nTotal));
        }
    }
    return result;
}

int findLogMatch(const QsoData &confirmation, const QList<QsoData> &lstCandidates, qint64 iWindowSecs)
{
    const QDateTime dtStart = confirmation.startTime();
    for (int i = 0; i < lstCandidates.size(); ++i) {
        // The difference is taken without its sign: with a window of 1800 seconds a start 1800
        // seconds earlier or later matches and 1801 does not. The first hit in list order wins,
        // even when a later candidate lies closer.
        const qint64 iDelta = qAbs(lstCandidates.at(i).startTime().secsTo(dtStart));
        if (iDelta <= iWindowSecs)
            return i;
    }
    return -1;
}

void prepareUnknown(QsoData &confirmation, int iService)
{
    const QString &stMode = confirmation.stMode;
    if (confirmation.stRstSent.isEmpty()) {
        // These are substring tests: FT8 and FT4 contain "FT", JT65 contains "JT", and CW or RTTY
        // fall through to "599".
        if (stMode.contains(QLatin1String("FT")) || stMode.contains(QLatin1String("JT")))
            confirmation.stRstSent = QStringLiteral("00");
        else if (stMode.contains(QLatin1String("SSB")) || stMode.contains(QLatin1String("FM"))
                 || stMode.contains(QLatin1String("AM")))
            confirmation.stRstSent = QStringLiteral("59");
        else
            confirmation.stRstSent = QStringLiteral("599");
    }
    // This follows the sent report because it copies it: an FT8 record without reports gets "00"
    // in both.
    if (confirmation.stRstRcvd.isEmpty())
        confirmation.stRstRcvd = confirmation.stRstSent;
    confirmation.qslFlags &= ~uint(QsoData::QslSentPaper);
    confirmation.qslFlags |= receivedBit(iService);
}

bool mergeConfirmation(QsoData &logged, const QsoData &confirmation, int iService)
{
    const uint uBit = receivedBit(iService);
    // An unknown service has bit 0 and leaves here, so the else branch below is reached for LoTW
    // alone.
    if (uBit == 0 || (logged.qslFlags & uBit))
        return false;
    if (iService == EQsl) {
        logged.dateEQslRcvd = confirmation.dateEQslRcvd;
        // A sent date already in the log wins over the one of the service.
        if (!logged.dateEQslSent.isValid() && confirmation.dateEQslSent.isValid())
            logged.dateEQslSent = confirmation.dateEQslSent;
    } else {
        logged.dateLoTWQslRcvd = confirmation.dateLoTWQslRcvd;
        if (!logged.dateLoTWQslSent.isValid() && confirmation.dateLoTWQslSent.isValid())
            logged.dateLoTWQslSent = confirmation.dateLoTWQslSent;
    }
    logged.qslFlags |= uBit;
    return true;
}

void normaliseConfirmation(QsoData &confirmation, int iService)
{
    // A received mark always has its date.
    QDate &rcvd = iService == LoTW ? confirmation.dateLoTWQslRcvd : confirmation.dateEQslRcvd;
    // The name is a reference into the confirmation, so the assignment changes the record itself.
    if (!rcvd.isValid())
        rcvd = QDateTime::currentDateTimeUtc().date();
}

QList<QsoData> verifyQsls(const QList<QsoData> &lstDownloaded, int iService, int iWindowMinutes,
                          const std::function<void(int, int)> &step)
{
    // The cast comes before the multiplication, which is therefore done in 64 bits.
    const qint64 iWindowSecs = qint64(iWindowMinutes) * 60;
    const uint uBit = receivedBit(iService);
    QList<QsoData> lstKept;
    lstKept.reserve(lstDownloaded.size());
    CLogDb log;
    const int n = lstDownloaded.size();
    for (int k = 0; k < n; ++k) {
        QsoData r = lstDownloaded.at(k);
        // The date is settled before any merge, because mergeConfirmation() copies it along with
        // the received bit.
        normaliseConfirmation(r, iService);
        if (r.stBand.isEmpty())
            r.stBand = bandNameForFrequency(r.uiFqRx, r.stMode);
        // Values of the file go in as a Filter criteria text: a call that
        // carries ";custom=" or the like selects nothing. The query asks for
        // the call alone, which its index answers at once; band and mode are
        // compared here, on the band the log's own band join gives (asked
        // together, the query may walk the mode's index instead: about
        // 14 ms a record on a log of 100,000 QSOs).
        QList<QsoData> lstCandidates;
        for (const QsoData &c :
             log.selectQsos(QStringLiteral("stcall=%1").arg(r.stCall), CLogDb::CriteriaSource::Filter))
            if (c.stCall == r.stCall && c.stBand == r.stBand && c.stMode == r.stMode)
                lstCandidates.append(c);
        const int iMatch = findLogMatch(r, lstCandidates, iWindowSecs);
        if (iMatch < 0) {
            r.uiRecId = 0;
            prepareUnknown(r, iService);
            lstKept.append(r);
        } else {
            QsoData logged = lstCandidates.at(iMatch);
            // A QSO that already has the bit adds nothing to the result, so taking the same
            // download again after it was stored changes no such QSO.
            if (uBit != 0 && !(logged.qslFlags & uBit) && mergeConfirmation(logged, r, iService))
                lstKept.append(logged);
        }
        if (step)
            step(k + 1, n);
    }
    return lstKept;
}

} // namespace qslconfirm
