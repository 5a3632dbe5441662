/*
 * Turns tasks into the text records of the schedule file and back. Writing joins the toText of the
 * tasks; reading cuts the decoded text into records at "<EOR>" with one TaskTagWalker, and
 * fromText walks each record again with another to collect its fields. The lengths in the tags
 * count QString's UTF-16 units, not bytes, so the text is decoded before any tag is read. Damage
 * that stops the walk costs the record it is in and what follows; a file or field over its limit
 * costs the whole list.
 */
#include "config/schedulertask.h"

#include <QHash>

#include <algorithm>

namespace {

// The widths of these formats, 19, 8 and 5, are the lengths toText declares. The last run keeps
// hours and minutes only.
const char kDateTimeFormat[] = "yyyy-MM-ddThh:mm:ss";
const char kPeriodFormat[] = "hh:mm:ss";
const char kLastRunFormat[] = "hh:mm";

// iLength is what the tag declares, whatever the value holds: an invalid period becomes
// "<HOURLY:8>" with nothing behind it, a case the walker knows.
QString taskTag(const char *pszName, const QString &stValue, int iLength)
{
    return QLatin1Char('<') + QLatin1String(pszName) + QLatin1Char(':') + QString::number(iLength) + QLatin1Char('>')
           + stValue;
}

QString taskTag(const char *pszName, const QString &stValue)
{
    return taskTag(pszName, stValue, stValue.size());
}

// True when a value of the fixed-form field stName parses; the free texts
// (and names this reader does not know) always do.
bool taskValueParses(const QString &stName, const QString &stValue)
{
    if (stName == QLatin1String("START") || stName == QLatin1String("FINISH"))
        return QDateTime::fromString(stValue, QLatin1String(kDateTimeFormat)).isValid();
    if (stName == QLatin1String("HOURLY"))
        return QTime::fromString(stValue, QLatin1String(kPeriodFormat)).isValid();
    if (stName == QLatin1String("LASTRUN"))
        return QTime::fromString(stValue, QLatin1String(kLastRunFormat)).isValid();
    if (stName == QLatin1String("TYPE") || stName == QLatin1String("DISABLED") || stName == QLatin1String("RUNONCE")
        || stName == QLatin1String("DAYS")) {
        bool bOk = false;
        stValue.toInt(&bOk);
        return bOk;
    }
    return true;
}

// Walks the tags of a text one after the other: "<NAME:length>" and its
// value, or a tag without a length such as "<EOR>". Text between tags (the
// line break before a record, the rest of a value written longer than its
// declared length) is stepped over.
class TaskTagWalker
{
public:
    explicit TaskTagWalker(const QString &stText) : m_stText(stText) {}

    // TooLong: a value declared longer than kMaxSchedulerFieldChars.
    enum Step { Tag, End, PastEnd, TooLong };

    // Every search looks only at text no earlier search has passed over, so
    // a walk is linear in the text, runs of "<" or of tags without a colon
    // included.
    Step next()
    {
        for (;;) {
            const int iLt = m_stText.indexOf(QLatin1Char('<'), m_iPos);
            if (iLt < 0)
                return End;
            const int iGt = nextGreater(iLt + 1);
            if (iGt < 0)
                return PastEnd;
            const int iInner = indexBefore(QLatin1Char('<'), iLt + 1, iGt);
            if (iInner >= 0) {
                // A stray "<" between records: the tag starts at the next one.
                m_iPos = iInner;
                continue;
            }
            m_iTagAt = iLt;
            const int iColon = indexBefore(QLatin1Char(':'), iLt + 1, iGt);
            if (iColon < 0) {
                m_stName = m_stText.mid(iLt + 1, iGt - iLt - 1);
                m_stValue.clear();
                m_bHasLength = false;
                m_iPos = iGt + 1;
                return Tag;
            }
            bool bOk = false;
            // A length that is no number, is negative or overflows int voids the tag: the walk
            // goes on behind its ">".
            const int iLength = m_stText.midRef(iColon + 1, iGt - iColon - 1).toInt(&bOk);
            if (!bOk || iLength < 0) {
                m_iPos = iGt + 1;
                continue;
            }
            m_stName = m_stText.mid(iLt + 1, iColon - iLt - 1);
            m_bHasLength = true;
            const int iValueAt = iGt + 1;
            m_stValue = m_stText.mid(iValueAt, iLength);
            // An invalid time is written empty, so "<LASTRUN:5><EOR>" would give "<EOR>" as the
            // value and the record would lose its end. That is no time and begins with "<", so the
            // value is taken as empty and "<EOR>" is read as the next tag. The end of the text
            // counts too, because fromText gets the record without its "<EOR>". The test must come
            // before the length checks, which would report such a field near the end as PastEnd.
            if (!taskValueParses(m_stName, m_stValue)
                && (iValueAt == m_stText.size() || m_stText.at(iValueAt) == QLatin1Char('<'))) {
                // Written empty under its fixed length: the next tag follows.
                m_stValue.clear();
                m_iPos = iValueAt;
                return Tag;
            }
            // Subtracting keeps a huge declared length from overflowing, as iValueAt + iLength
            // could. Since this test comes first, a length of 100000 with 200 characters left is
            // damage (PastEnd); TooLong needs the value to be really there.
            if (iLength > m_stText.size() - iValueAt)
                return PastEnd;
            if (iLength > kMaxSchedulerFieldChars)
                return TooLong;
            // The length alone ends a value here, so a label or text may itself contain "<" or
            // "<EOR>".
            m_iPos = iValueAt + iLength;
            return Tag;
        }
    }

    const QString &name() const { return m_stName; }
    const QString &value() const { return m_stValue; }
    bool hasLength() const { return m_bHasLength; }
    int tagAt() const { return m_iTagAt; }
    int pos() const { return m_iPos; }

private:
    // The first ">" at or after iFrom; the last answer is kept, since the
    // walk only moves forward. -1 when none follows.
    int nextGreater(int iFrom)
    {
        // An answer of -1 is kept too, so a text without a further ">" is searched only once.
        if (m_iGreater == kNotSearched || (m_iGreater >= 0 && m_iGreater < iFrom))
            m_iGreater = m_stText.indexOf(QLatin1Char('>'), iFrom);
        return m_iGreater;
    }
    // The first c in [iFrom, iTo), or -1.
    int indexBefore(QChar c, int iFrom, int iTo) const
    {
        const QChar *pBegin = m_stText.constData();
        const QChar *pEnd = pBegin + iTo;
        const QChar *pFound = std::find(pBegin + iFrom, pEnd, c);
        return pFound == pEnd ? -1 : int(pFound - pBegin);
    }

    static constexpr int kNotSearched = -2;
    // A reference, so the text must outlive the walker and stay unchanged during the walk.
    const QString &m_stText;
    int m_iGreater = kNotSearched;
    int m_iPos = 0;
    int m_iTagAt = 0;
    QString m_stName;
    QString m_stValue;
    bool m_bHasLength = false;
};

// The length of the longest start of ba that is whole UTF-8 (no broken,
// overlong or surrogate sequence).
int utf8PrefixLength(const QByteArray &ba)
{
    const auto *p = reinterpret_cast<const unsigned char *>(ba.constData());
    const int n = ba.size();
    int i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        int iMore = 0;
        // The smallest code that needs this many bytes. A smaller one is overlong: C0 80 decodes
        // to 0, which is below 0x80.
        unsigned int uiMin = 0;
        unsigned int uiCode = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            iMore = 1;
            uiMin = 0x80;
            uiCode = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            iMore = 2;
            uiMin = 0x800;
            uiCode = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            iMore = 3;
            uiMin = 0x10000;
            uiCode = c & 0x07;
        } else {
            return i;
        }
        // i + iMore is the index of the sequence's last byte: a three-byte lead at i = 0 with n =
        // 2 gives 2 >= 2, so the cut-off sequence is left out.
        if (i + iMore >= n)
            return i;
        for (int k = 1; k <= iMore; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
            uiCode = (uiCode << 6) | (p[i + k] & 0x3F);
        }
        if (uiCode < uiMin || uiCode > 0x10FFFF || (uiCode >= 0xD800 && uiCode <= 0xDFFF))
            return i;
        i += iMore + 1;
    }
    return n;
}

} // namespace

SSchedulerTask::SSchedulerTask() : SSchedulerTask(QDateTime::currentDateTime()) {}

SSchedulerTask::SSchedulerTask(const QDateTime &dtNow) : m_dtStart(dtNow), m_dtFinish(dtNow) {}

bool SSchedulerTask::isDay(int iDay) const
{
    // Day 1 is bit 0 and day 7 is bit 6, so mask 5 is Monday and Wednesday. The range test comes
    // first to keep the shift count from being negative.
    return iDay >= 1 && iDay <= 7 && (m_iDays & (1 << (iDay - 1))) != 0;
}

void SSchedulerTask::setDay(int iDay, bool bOn)
{
    if (iDay < 1 || iDay > 7)
        return;
    if (bOn)
        m_iDays |= 1 << (iDay - 1);
    else
        m_iDays &= ~(1 << (iDay - 1));
}

// 01:30:00 gives 3600000 + 1800000 = 5400000. An invalid time and 00:00:00 both give 0, which
// stands for no period.
qint64 SSchedulerTask::periodMs() const
{
    if (!m_tmPeriod.isValid())
        return 0;
    return m_tmPeriod.hour() * 3600000LL + m_tmPeriod.minute() * 60000LL + m_tmPeriod.second() * 1000LL;
}

// Neither m_uiId nor m_dtLastRun is written, and the start and finish lose their milliseconds.
QString SSchedulerTask::toText() const
{
    const QString stDays = QString::number(m_iDays);
    return taskTag("LABEL", m_stLabel) + taskTag("TYPE", QString::number(m_iType), 1) + taskTag("TEXT", m_stText)
           + taskTag("DISABLED", QLatin1String(m_bDisabled ? "1" : "0"))
           + taskTag("RUNONCE", QLatin1String(m_bRunOnce ? "1" : "0"))
           + taskTag("START", m_dtStart.toString(QLatin1String(kDateTimeFormat)), 19)
           + taskTag("FINISH", m_dtFinish.toString(QLatin1String(kDateTimeFormat)), 19)
           + taskTag("HOURLY", m_tmPeriod.toString(QLatin1String(kPeriodFormat)), 8) + taskTag("DAYS", stDays)
           + taskTag("LASTRUN", m_tmLastRun.toString(QLatin1String(kLastRunFormat)), 5) + QLatin1String("<EOR>");
}

// The first field of a name wins, and a missing one reads as empty, 0, false or an invalid time,
// so the task's former content in these fields does not survive. The walk ends at the first step
// that is not a Tag; fields behind it count as missing.
void SSchedulerTask::fromText(const QString &stRecord)
{
    QHash<QString, QString> fields;
    TaskTagWalker walker(stRecord);
    while (walker.next() == TaskTagWalker::Tag) {
        if (!walker.hasLength())
            continue;
        if (!fields.contains(walker.name()))
            fields.insert(walker.name(), walker.value());
    }
    const auto field = [&fields](const char *pszName) { return fields.value(QLatin1String(pszName)); };
    m_stLabel = field("LABEL");
    m_stText = field("TEXT");
    m_iType = field("TYPE").toInt();
    m_iDays = field("DAYS").toInt();
    m_bDisabled = field("DISABLED").toInt() == 1;
    m_bRunOnce = field("RUNONCE").toInt() == 1;
    m_dtStart = QDateTime::fromString(field("START"), QLatin1String(kDateTimeFormat));
    m_dtFinish = QDateTime::fromString(field("FINISH"), QLatin1String(kDateTimeFormat));
    m_tmPeriod = QTime::fromString(field("HOURLY"), QLatin1String(kPeriodFormat));
    m_tmLastRun = QTime::fromString(field("LASTRUN"), QLatin1String(kLastRunFormat));
    // The identity is 0 until the scheduler gives one; LASTRUN carries no date, so m_dtLastRun
    // starts null.
    m_uiId = 0;
    m_dtLastRun = QDateTime();
}

bool SSchedulerTask::sameContent(const SSchedulerTask &other) const
{
    return m_iType == other.m_iType && m_stLabel == other.m_stLabel && m_stText == other.m_stText
           && m_bDisabled == other.m_bDisabled && m_bRunOnce == other.m_bRunOnce && m_dtStart == other.m_dtStart
           && m_dtFinish == other.m_dtFinish && m_tmPeriod == other.m_tmPeriod && m_iDays == other.m_iDays
           && m_tmLastRun == other.m_tmLastRun && m_dtLastRun == other.m_dtLastRun;
}

// Either output pointer may be null. Text in *pstRefused means the file was refused and the list
// is empty; text in *pstDamage means the list holds the whole records before the damage.
QVector<SSchedulerTask> readSchedulerTasks(const QByteArray &baFile, QString *pstDamage, QString *pstRefused)
{
    QVector<SSchedulerTask> vecTasks;
    QString stDamage;
    const auto refuse = [pstDamage, pstRefused](const QString &stWhy) {
        if (pstDamage)
            pstDamage->clear();
        if (pstRefused)
            *pstRefused = stWhy;
        return QVector<SSchedulerTask>();
    };
    if (pstRefused)
        pstRefused->clear();
    if (baFile.size() > kMaxSchedulerFileBytes)
        return refuse(QStringLiteral("it is larger than 1 MB"));
    // The text is cut before the first bad byte, since fromUtf8 would put replacement characters
    // there and hide the damage.
    const int iWhole = utf8PrefixLength(baFile);
    if (iWhole < baFile.size())
        stDamage = QStringLiteral("not UTF-8 at byte %1").arg(iWhole);
    QString stText = QString::fromUtf8(baFile.constData(), iWhole);
    // The lengths count a line break as one character; a file whose breaks became "\r\n" would
    // otherwise hold longer values than its tags declare.
    stText.replace(QLatin1String("\r\n"), QLatin1String("\n"));

    TaskTagWalker walker(stText);
    int iRecordAt = 0;
    bool bTagSinceRecord = false;
    for (;;) {
        const TaskTagWalker::Step step = walker.next();
        if (step == TaskTagWalker::End)
            break;
        if (step == TaskTagWalker::TooLong)
            return refuse(QStringLiteral("record %1 has a field longer than 64 KB").arg(vecTasks.size() + 1));
        if (step == TaskTagWalker::PastEnd) {
            if (stDamage.isEmpty())
                stDamage = QStringLiteral("record %1 runs past the end of the file").arg(vecTasks.size() + 1);
            bTagSinceRecord = false;
            break;
        }
        // Only the bare "<EOR>" ends a record; one with a length, such as "<EOR:3>", is a field
        // like any other.
        if (walker.hasLength() || walker.name() != QLatin1String("EOR")) {
            bTagSinceRecord = true;
            continue;
        }
        SSchedulerTask task;
        task.fromText(stText.mid(iRecordAt, walker.tagAt() - iRecordAt));
        vecTasks.append(task);
        iRecordAt = walker.pos();
        bTagSinceRecord = false;
    }
    // Tags were read with no "<EOR>" behind them: the unfinished record is reported and not
    // returned.
    if (bTagSinceRecord && stDamage.isEmpty())
        stDamage = QStringLiteral("record %1 is cut off").arg(vecTasks.size() + 1);
    if (pstDamage)
        *pstDamage = stDamage;
    return vecTasks;
}

// The line break lies outside the tags, so the walker steps over it on reading. An empty list
// gives an empty array.
QByteArray writeSchedulerTasks(const QVector<SSchedulerTask> &vecTasks)
{
    QByteArray ba;
    for (const SSchedulerTask &task : vecTasks)
        ba += task.toText().toUtf8() + '\n';
    return ba;
}
