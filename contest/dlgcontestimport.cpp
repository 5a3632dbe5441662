// The import of the older edition's contests into the contest list.

#include "contest/dlgcontestlist.h"
#include "platform/installregistry.h"
#include "platform/userprompt.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSettings>

Q_DECLARE_LOGGING_CATEGORY(lcContestList)

namespace {

const QString kOldListFile = QStringLiteral("KovContests.ini");
// Fourteen digits without separators: 20240127140000 reads as 27 January 2024, 14:00:00.
const QString kOldDateFormat = QStringLiteral("yyyyMMddHHmmss");

// An old date text as a UTC clock value; false for a text that does not
// parse (an empty text is an unset date, not an error).
bool oldDate(const QString &st, QDateTime &dt)
{
    dt = QDateTime();
    if (st.isEmpty())
        return true;
    dt = QDateTime::fromString(st, kOldDateFormat);
    if (!dt.isValid())
        return false;
    // The parsed value is in local time. This relabels it as UTC without shifting the clock, so
    // 14:00 stays 14:00 whatever the machine's time zone.
    dt.setTimeSpec(Qt::UTC);
    return true;
}

} // namespace

void CDlgContestList::slotImportContest(bool)
{
    const QString stFolder = InstallRegistry::oldEditionUserData();
    if (stFolder.isEmpty())
        return;
    const QDir dir(stFolder);
    const QStringList lFiles = dir.entryList({kOldListFile, QStringLiteral("*.cst")}, QDir::Files, QDir::Unsorted);
    if (lFiles.isEmpty())
        return;
    QString stText = tr("The following files were found:\n");
    for (const QString &stName : lFiles)
        stText += QStringLiteral("%1\n").arg(stName);
    stText += tr("\nDo you want to import them?");
    if (!UserPrompt::instance()->question(tr("Import Kova-3 contests"), stText))
        return;

    int iSkipped = 0;
    for (const QString &stName : lFiles) {
        QSettings old(dir.filePath(stName), QSettings::IniFormat);
        // A file that cannot be read counts as one skipped contest, however many it may hold.
        if (old.status() != QSettings::NoError) {
            ++iSkipped;
            continue;
        }
        if (stName == kOldListFile) {
            const int iCount = old.value(QStringLiteral("Contests/nItems"), 0).toInt();
            for (int i = 0; i < iCount; ++i) {
                // Groups nest, so each beginGroup() needs its endGroup() before the next pass;
                // otherwise the second contest would be looked up under Contest-0/Contest-1.
                old.beginGroup(QStringLiteral("Contest-%1").arg(i));
                importOldContest(old, iSkipped);
                old.endGroup();
            }
        } else {
            old.beginGroup(QStringLiteral("Contest"));
            importOldContest(old, iSkipped);
            old.endGroup();
        }
    }
    // The save has to come first: reloadContestList() replaces m_contests with what the file
    // holds, so unsaved imports would be lost. It also clears the selection, and the form then
    // shows its defaults.
    saveContestList(m_contests, QStringLiteral("contest.json"));
    reloadContestList(QStringLiteral("contest.json"));
    showContestSettings();
    if (iSkipped > 0) {
        qCWarning(lcContestList) << iSkipped << "older-edition contests were not imported";
        UserPrompt::instance()->warning(
            tr("Import Kova-3 contests"),
            tr("%n contest(s) could not be imported: the file could not be read, the contest has no name or a "
               "date is not valid.",
               nullptr, iSkipped));
    }
}

// Reads one contest from the group the caller has opened. A contest without a name or with an
// unparsable date adds one to iSkipped and is left out; an empty date passes and stays unset.
void CDlgContestList::importOldContest(QSettings &old, int &iSkipped)
{
    // m_work serves as scratch space here; starting from a blank record keeps values of the
    // previous contest out of this one.
    m_work = SContestSettings();
    auto text = [&old](const char *pszKey) { return old.value(QLatin1String(pszKey)).toString(); };
    QDateTime dtStart;
    QDateTime dtEnd;
    if (text("m_sName").isEmpty() || !oldDate(text("startDate"), dtStart) || !oldDate(text("endDate"), dtEnd)) {
        ++iSkipped;
        return;
    }
    m_work.setName(text("m_sName"));
    m_work.setYourCall(text("m_sMyCall"));
    m_work.setMacros(text("m_sMacrosFilename"));
    m_work.setMyLocator(text("m_sNrs"));
    m_work.setFileName(text("m_sStatsDllName"));
    m_work.setStartDate(dtStart);
    m_work.setEndDate(dtEnd);
    m_contests << QSharedPointer<SContestSettings>::create(m_work);
}
