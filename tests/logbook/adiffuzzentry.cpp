/*
 * Drives the ADIF record reader in a loop until it reports the end, and stops at the first result
 * that breaks a rule. Rules about the text apply to each record returned; those about calls,
 * required fields and the log row apply only to records the reader marks complete.
 */
#include "adiffuzzentry.h"

#include "logbook/hamlog.h"
#include "logbook/logrow.h"
#include "logbook/qsodata.h"

#include <QBuffer>
#include <QTextStream>

QString exerciseAdifRecords(const QByteArray &baInput)
{
    // QBuffer needs a pointer to an array it may change, so it works on a copy.
    QByteArray ba = baInput;
    QBuffer buffer(&ba);
    if (!buffer.open(QIODevice::ReadOnly))
        return QStringLiteral("buffer not opened");
    QTextStream in(&buffer);
    in.setCodec("UTF-8");
    // What the stream makes of the bytes, for the part-of-the-input check.
    const QString stText = QString::fromUtf8(baInput.constData(), baInput.size());

    CHamLog ham;
    QsoData qso;
    bool bAtEnd = false;
    // Each call returns a record or the end; a record is at least "<EOR>"
    // or a field, so there are fewer calls than characters.
    const int nMaxCalls = stText.size() + 2;
    int nCalls = 0;
    while (!bAtEnd) {
        if (++nCalls > nMaxCalls)
            return QStringLiteral("no end after %1 calls").arg(nCalls);
        const QString stRecord = ham.readAdifRecord(in, &qso, &bAtEnd);
        if (bAtEnd) {
            if (!stRecord.isEmpty())
                return QStringLiteral("text returned with the end: %1").arg(stRecord.left(80));
            break;
        }
        if (stRecord.isEmpty())
            return QStringLiteral("an empty record before the end");
        // Compares decoded text with decoded text, so the stream above has to use UTF-8 as well.
        if (!stText.contains(stRecord))
            return QStringLiteral("a record that is not in the input: %1").arg(stRecord.left(80));
        // A record that is not complete is no error; only its text is checked.
        if ((qso.stateFlags & QsoData::StateComplete) == 0)
            continue;
        // Exactly 20 characters still pass. An empty stMyCall passes too, while an empty stCall is
        // rejected further down.
        for (const QString *pCall : {&qso.stCall, &qso.stMyCall}) {
            if (pCall->size() > 20)
                return QStringLiteral("a call longer than its column: %1").arg(pCall->left(40));
            for (const QChar c : *pCall) {
                if (c.category() == QChar::Other_Control)
                    return QStringLiteral("a call with a control character: %1")
                        .arg(pCall->toUtf8().toHex().constData());
            }
        }
        if (qso.stCall.isEmpty() || !qso.startTime(false).isValid() || qso.uiFqTx == 0 || qso.stMode.isEmpty())
            return QStringLiteral("a taken record without call, start, frequency or mode: %1").arg(stRecord.left(80));
        CLogRow row;
        qso.sqlRow(row);
        // The number has to follow whenever sqlRow() gains or loses a column.
        if (row.size() != 41)
            return QStringLiteral("a row of %1 columns").arg(row.size());
    }
    return QString();
}
