#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVector>

// One task of the scheduler (config/scheduler.h): a macro to run, a reminder
// to show or the check for new add-ons and updates, at its start time or
// periodically on chosen weekdays until its finish time. A plain value type.
//
// Its text form is one tagged record, eleven tags with nothing between
// them, each "<NAME:length>" followed by exactly that many characters
// (UTF-16 code units) of value:
//   <LABEL:n>label <TYPE:1>kind <TEXT:n>text <DISABLED:1>0|1 <RUNONCE:1>0|1
//   <START:19>yyyy-MM-ddThh:mm:ss <FINISH:19>... <HOURLY:8>hh:mm:ss
//   <DAYS:n>mask <LASTRUN:5>hh:mm <EOR>
// An invalid start or finish, a null period and a last run that is not set
// write an empty value under the same declared length; the reader takes
// such a tag as empty when its value does not parse and the next tag
// follows at once, so files of that form read back as they were written.
//
// The file "schedule.txt" in dataDir() holds the records in list order,
// each followed by "\n"; it is written in UTF-8 and read with "\n" or
// "\r\n" line ends.
struct SSchedulerTask
{
    enum Type { Macro = 0, Reminder = 1, UpdateCheck = 2 };

    // A reminder, run once, enabled, starting and finishing at dtNow, no
    // period, no day, no last run.
    SSchedulerTask();
    explicit SSchedulerTask(const QDateTime &dtNow);

    // Weekday numbers as QDate::dayOfWeek: 1 Monday to 7 Sunday; bit
    // (day - 1) of m_iDays. Other numbers: false / no change.
    bool isDay(int iDay) const;
    void setDay(int iDay, bool bOn);

    // The period in milliseconds, its own milliseconds left out; 0 for a
    // null or invalid period.
    qint64 periodMs() const;

    // The record text, ending with "<EOR>" (no line break).
    QString toText() const;
    // Sets every field of the file form from the text of one record (without
    // or with its "<EOR>"); fields missing from the text take their empty
    // values (kind 0, both flags false, invalid times, no days). The
    // in-memory fields (identity, dated last run) are cleared.
    void fromText(const QString &stRecord);

    // Every field of the file form and the dated last run equal; the
    // identity is not compared.
    bool sameContent(const SSchedulerTask &other) const;

    int m_iType = Reminder;
    QString m_stLabel;
    QString m_stText;
    bool m_bDisabled = false;
    bool m_bRunOnce = true;
    QDateTime m_dtStart;
    QDateTime m_dtFinish;
    QTime m_tmPeriod {0, 0};
    int m_iDays = 0;
    QTime m_tmLastRun;

    // In memory only, never in the file:
    // The scheduler's identity of the task (0: not yet in its list), by
    // which the configuration dialog's edited list is put back.
    quint64 m_uiId = 0;
    // The last periodic run with its date. Unset for a last run read from
    // the file: the scheduler then takes m_tmLastRun as today, or as
    // yesterday when that lies after now.
    QDateTime m_dtLastRun;
};

// Caps of "schedule.txt": a few tasks of short texts take a few KB, and the
// file is read whole on the GUI thread at start-up, so a larger file, or a
// field declared longer than any reminder or macro text, is not a task list.
constexpr int kMaxSchedulerFileBytes = 1024 * 1024;
constexpr int kMaxSchedulerFieldChars = 64 * 1024;

// The records of a "schedule.txt" read as bytes, in file order, in time
// linear in the file's size. Reading stops at damage: bytes that are not
// UTF-8, or a record that is cut off or whose declared length runs past the
// end of the file; the whole records before it are kept, and *pstDamage
// (when given) gets one line telling where, else it is left empty. Text
// after the last "<EOR>" that holds no tag is ignored. A file over
// kMaxSchedulerFileBytes, or with a field declared longer than
// kMaxSchedulerFieldChars, is refused whole: no task, *pstRefused (when
// given) tells why (else it is left empty), *pstDamage is empty.
QVector<SSchedulerTask> readSchedulerTasks(const QByteArray &baFile, QString *pstDamage = nullptr,
                                           QString *pstRefused = nullptr);

// The file form of the tasks: each record followed by "\n", in UTF-8.
QByteArray writeSchedulerTasks(const QVector<SSchedulerTask> &vecTasks);
