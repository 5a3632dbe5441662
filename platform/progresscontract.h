#pragma once

// The contract of the shared progress dialog (CProgressDlg).
//
// Long operations run in engines that cannot link widgets, so they reach the
// dialog in one of two ways: through the C++ interface CLogProgress (the log
// import, export and write-back, which take a pointer), or by signature text
// on a plain QObject (the country engines through ProgressRelay, the
// whole-log scans through signal/slot connections and invokeMethod). Every
// signature reached by text is listed here once; the callers build their
// names and texts from this table, and the tests check the real dialog and
// every stand-in against it. Header only.

#include "platform/metacontract.h"

#include <QObject>
#include <QString>
#include <QStringList>

// ---------------------------------------------------------------------------
// The C++ interface

// What the long log operations (import, export, bulk insert, write-back)
// report while they run. The progress dialog of the GUI implements it; the
// engines never touch a widget. Every call comes from the thread that runs
// the operation (the GUI thread for all of them). A null pointer where an
// operation takes one means "no progress display".
class CLogProgress
{
public:
    virtual ~CLogProgress() = default;
    virtual void setProgressData(int iMinimum, int iMaximum, int iStep) = 0;
    virtual void setValue(int iValue) = 0;
    virtual void updateActionInfo(const QString &stText) = 0;
    virtual void updateStatusInfo(const QString &stText) = 0;
};

// ---------------------------------------------------------------------------
// Signatures reached by text

// The dialog's six slots, in its meta-object order. Callers connect to them
// by these texts, so they never change.
inline constexpr char kProgressSetRangeStep[] = "setProgressData(int,int,int)";
inline constexpr char kProgressSetRange[] = "setProgressData(int,int)";
inline constexpr char kProgressStepIt[] = "stepIt()";
inline constexpr char kProgressSetValue[] = "setValue(int)";
inline constexpr char kProgressStatusInfo[] = "updateStatusInfo(QString)";
inline constexpr char kProgressActionInfo[] = "updateActionInfo(QString)";
// QDialog's own, used by the callers that run the dialog around a task.
inline constexpr char kProgressClose[] = "close()";
inline constexpr char kProgressExec[] = "exec()";

// Who reaches a signature; a stand-in for the dialog needs only the rows of
// the callers it stands in for.
enum EProgressUser : unsigned {
    PROGRESS_USER_DIALOG = 1u << 0, // the dialog's own slots, open to any caller
    PROGRESS_USER_RELAY = 1u << 1, // ProgressRelay (country files, DXCC tables)
    PROGRESS_USER_SCAN = 1u << 2, // the whole-log scans of the logbook
    PROGRESS_USER_ALL = PROGRESS_USER_DIALOG | PROGRESS_USER_RELAY | PROGRESS_USER_SCAN,
};

struct SProgressMethod
{
    const char *pszSignature;
    MetaEnd eEnd; // Slot: connected to; Method: only invoked
    unsigned uUsers; // EProgressUser bits
};

inline constexpr SProgressMethod kProgressMethods[] = {
    {kProgressSetRangeStep, MetaEnd::Slot, PROGRESS_USER_DIALOG | PROGRESS_USER_RELAY},
    {kProgressSetRange, MetaEnd::Slot, PROGRESS_USER_DIALOG | PROGRESS_USER_SCAN},
    {kProgressStepIt, MetaEnd::Slot, PROGRESS_USER_DIALOG},
    {kProgressSetValue, MetaEnd::Slot, PROGRESS_USER_DIALOG | PROGRESS_USER_RELAY | PROGRESS_USER_SCAN},
    {kProgressStatusInfo, MetaEnd::Slot, PROGRESS_USER_DIALOG | PROGRESS_USER_RELAY | PROGRESS_USER_SCAN},
    {kProgressActionInfo, MetaEnd::Slot, PROGRESS_USER_DIALOG},
    {kProgressClose, MetaEnd::Slot, PROGRESS_USER_SCAN},
    {kProgressExec, MetaEnd::Method, PROGRESS_USER_SCAN},
};
constexpr int kProgressDialogSlotCount = 6; // the first six rows

// The signatures of the rows of the given users that mo lacks; empty when
// an object of that class serves them all.
inline QStringList progressContractMissing(const QMetaObject &mo, unsigned uUsers = PROGRESS_USER_ALL)
{
    QStringList l;
    for (const SProgressMethod &m : kProgressMethods) {
        if ((m.uUsers & uUsers) != 0 && !metaDeclares(mo, m.pszSignature, m.eEnd))
            l << QString::fromLatin1(m.pszSignature);
    }
    return l;
}

// ---------------------------------------------------------------------------
// Connections from a task's progress signals

// A task on a worker thread reports through signals named as
// QFutureWatcher's; the caller connects them to the dialog by these texts.
struct SProgressConnection
{
    const char *pszSignal; // declared by the sender (the watcher or a reporter)
    const char *pszSlot; // one of the dialog's signatures above
};

// The end of the task closes the dialog (and so ends its exec()).
inline constexpr SProgressConnection kProgressFinishedConnection = {"finished()", kProgressClose};

// Range, value and text of the task's progress.
inline constexpr SProgressConnection kProgressReportConnections[] = {
    {"progressRangeChanged(int,int)", kProgressSetRange},
    {"progressValueChanged(int)", kProgressSetValue},
    {"progressTextChanged(QString)", kProgressStatusInfo},
};

// Makes one connection with automatic type (queued when the sender's signal
// comes from a worker thread). An invalid handle comes back when one side
// lacks its end (Qt then warns).
inline QMetaObject::Connection progressConnect(const SProgressConnection &row, QObject *pSender, QObject *pDialog)
{
    return QObject::connect(pSender, metaSignalText(row.pszSignal).constData(), pDialog,
                            metaSlotText(row.pszSlot).constData(), Qt::AutoConnection);
}

// Calls one of the dialog's signatures directly in the calling thread; the
// arguments must match the signature. False when the dialog lacks it (Qt
// then warns).
inline bool progressInvoke(QObject *pDialog, const char *pszSignature, QGenericArgument a0 = QGenericArgument(),
                           QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument())
{
    return QMetaObject::invokeMethod(pDialog, metaMethodName(pszSignature).constData(), Qt::DirectConnection, a0, a1,
                                     a2);
}
