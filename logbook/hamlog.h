#pragma once

#include "logbook/qsodata.h"

#include <QString>

#include <functional>

class CLogProgress;
class QTextStream;

// The Cabrillo header step of the log's Cabrillo export. The contest
// subsystem provides it (its header dialog, or the writer driven by plain
// header values): the log export only confirms, chooses the file and hands
// the writing over.
class CCabrilloHeader
{
public:
    virtual ~CCabrilloHeader() = default;
    // Runs the header step; true when the operator confirmed the header.
    virtual bool confirmHeader() = 0;
    // The call sign of the chosen contest (may be empty).
    virtual QString contestCall() const = 0;
    // Writes the file of the QSOs the criteria select; reports its own
    // failures; true when the file was written.
    virtual bool exportCabrillo(const QString &stFileName, const QString &stCriteria, int iReserved) = 0;
};

// Log import (ADIF and the older edition's ";"-separated log files) and
// ADIF export. Callers create one object on the stack per operation (the
// older-edition start-up prompt keeps one for a series of files).
//
// Import: records are read one by one, checked against the log and against
// the records already taken into the current batch (call and start second,
// mode not compared), and inserted in batches of m_iBatchSize, each a unit
// of its own (a savepoint) in a transaction that commits the batches written
// since the event loop last ran (CLogCommitGroup): an interrupted import
// keeps whole batches only. In replace mode the rows being replaced are
// deleted in the same unit as the batch that replaces them, so a failing
// batch loses nothing: it is rolled back whole, counted as failed and named
// in the summary. Rejected records go to "bad_qso.adi" / "bad_qso.log" and records
// already in the log to "exists_qso.adi" in the user data folder.
//
// Threading: called on the GUI thread (pending events are processed after
// each commit of a group of batches, at least every 100 ms of import, with
// no transaction open). During an import the records are cut from the input
// and parsed, with their column values, on threads of the import's own
// (m_nParseThreads) a few chunks ahead; the calling thread takes them in the
// input's order, and checks, counters, reports and batches stay on it. In
// skip mode the look-ups in the log are made on those threads too, each on
// a read-only connection of its own, and completed by the calling thread
// with the rows written since their snapshot; QSOs that came into the log
// while the event loop ran are looked up again by the calling thread.
// readAdifRecord alone may also run on a worker thread with an object of its
// own.
class CHamLog
{
public:
    // Counters of the last import, for callers that report it themselves.
    struct ImportSummary
    {
        int iRead = 0; // records cut from the input (parsed or not)
        int iBad = 0; // rejected by the parser
        int iExisting = 0; // already in the log (or earlier in the batch)
        int iAdded = 0; // rows inserted by committed batches
        int iFailed = 0; // records of batches that were rolled back
        int iBatches = 0; // batches written (committed or not)
        QString stText; // the summary text shown
    };

    CHamLog();
    ~CHamLog();
    CHamLog(const CHamLog &) = delete;
    CHamLog &operator=(const CHamLog &) = delete;

    // False when the file cannot be opened (nothing else happens).
    bool importAdif(const QString &stFileName, bool bReplaceExisting, CLogProgress *pProgress = nullptr);
    bool importCsv(const QString &stFileName, CLogProgress *pProgress = nullptr);
    bool importRecords(bool bAdif, QTextStream &in, CLogProgress *pProgress, qint64 iTotalSize, bool bReplaceExisting);
    // The next ADIF record (up to and including "<EOR>", line ends kept),
    // parsed into *pQso; the empty text with *pbAtEnd set at the end of the
    // input. A rejected record is written to the bad-record stream. A last
    // record that the input ends in before its "<EOR>" is returned as a
    // rejected one; the end is reported on the next call.
    QString readAdifRecord(QTextStream &in, QsoData *pQso, bool *pbAtEnd);
    QString readCsvRecord(QTextStream &in, QsoData *pQso, bool *pbAtEnd);
    // readAdifRecord in two steps: the next record's text (*pbCutShort when
    // the input ended inside it), and its parse, false when the record goes
    // to the bad-record stream (bResolveCountry as QsoData::fromAdif takes
    // it). The parse touches nothing of the object.
    QString cutAdifRecord(QTextStream &in, bool *pbAtEnd, bool *pbCutShort);
    static bool parseAdifRecord(const QString &stRecord, bool bCutShort, QsoData *pQso, bool bResolveCountry = true);
    bool addQso(QsoData *pQso);

    // Writes every QSO the criteria select as ADIF (a QSO in no band
    // without BAND, and told). iCount > 0 asks for confirmation first. False
    // when declined or the file cannot be written whole.
    bool exportAdif(const QString &stFileName, const QString &stCriteria, int iCount,
                    CLogProgress *pProgress = nullptr);

    // How writeQsoFile writes one kind of QSO file.
    struct ExportFormat
    {
        QString stAction; // progress action text
        QString stHeader; // written first
        std::function<QString(const QsoData &)> line; // one QSO
        QString stFooter; // written last
        const char *szCodec = nullptr; // null: the locale's 8-bit encoding
        bool bTextMode = false; // "\n" becomes the platform's line end
    };
    // Writes every QSO that the export query selects, in the criteria's
    // order, through a temporary file that replaces stFileName only when it
    // is whole. False, after a warning, when the file cannot be created or
    // not be written completely: the older file stays as it was. QSOs that
    // could not be read, or that have no band, are told in an information
    // box after the file is written.
    static bool writeQsoFile(const QString &stFileName, const QString &stCriteria, const ExportFormat &format,
                             CLogProgress *pProgress);

    // Confirms (unless iCount is -1; 0 announces "All") and runs
    // writeCabrillo. False when the user declines.
    bool exportCabrillo(const QString &stCriteria, CCabrilloHeader &header, int iCount, const QString &stMyCall);
    // Header step, then the file choice in the contests folder (proposing
    // the contest's call, else stMyCall; ".cbr" added to a name without a
    // suffix), then the header's writer. True when the header step is
    // cancelled (nothing written), false when the file choice is cancelled,
    // else the writer's result.
    bool writeCabrillo(const QString &stCriteria, CCabrilloHeader &header, const QString &stMyCall);

    const ImportSummary &lastImport() const { return m_summary; }

    QTextStream *m_pBadStream = nullptr;
    QTextStream *m_pExistsStream = nullptr;
    // Text read ahead by readAdifRecord; its first m_iAdifFrom characters
    // are records already returned.
    QString m_stAdifBuffer;
    int m_iAdifFrom = 0;
    int m_iBatchSize = 300;
    // Threads that cut and parse an import's records (0: as the machine
    // has cores, at most three), and records per chunk they hand over.
    int m_nParseThreads = 0;
    int m_iReadChunk = 64;

private:
    bool runImport(bool bAdif, const QString &stFileName, bool bReplace, CLogProgress *pProgress);
    ImportSummary m_summary;
};
