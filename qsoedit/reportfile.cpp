/*
 * Keeps the saved reports as one JSON array on disk. Loading turns array elements into
 * SQueryReport objects, while saving edits the raw array instead, so elements that loading skips
 * survive a save. Both go through the same parser, which turns unusable text into an empty array.
 */
#include "qsoedit/reportfile.h"

#include "platform/folders.h"
#include "platform/wholefile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcReportFile, "kova.qsoedit.reports")

namespace reportfile {

namespace {

void warnNotOpened()
{
    qCWarning(lcReportFile) << "Couldn't open \"ReportList.json\" file.";
}

QJsonArray parseArray(const QByteArray &content)
{
    // Broken JSON gives a null document, for which isArray() is false, so it ends as an empty
    // array just like an empty file.
    const QJsonDocument doc = QJsonDocument::fromJson(content);
    return doc.isArray() ? doc.array() : QJsonArray();
}

} // namespace

QString path()
{
    return userDataDir() + QStringLiteral("/ReportList.json");
}

bool load(const QString &stPath, QList<SQueryReport> *pReports)
{
    pReports->clear();
    QFile file(stPath);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        warnNotOpened();
        return false;
    }
    for (const QJsonValue &v : parseArray(file.readAll())) {
        SQueryReport report;
        if (SQueryReport::fromJson(v.toObject(), &report))
            pReports->append(report);
    }
    return true;
}

bool save(const QString &stPath, const QString &stName, const SQueryReport &report)
{
    // Opened for reading and writing first, as the file is kept: a file the
    // program may not write is refused before anything is replaced.
    QFile file(stPath);
    // ReadWrite also creates a missing file, so a first save starts from empty content and goes on
    // to append.
    if (!file.open(QIODevice::ReadWrite)) {
        warnNotOpened();
        return false;
    }
    QJsonArray reports = parseArray(file.readAll());
    file.close();

    const QJsonObject obj = report.toJson(stName);
    bool bReplaced = false;
    for (int i = 0; i < reports.size() && !bReplaced; ++i) {
        // An element that is no object reads as an empty one; its undefined AliasName equals no
        // string, so it is passed over.
        if (reports.at(i).toObject().value(QLatin1String("AliasName")) == QJsonValue(stName)) {
            reports.replace(i, obj);
            bReplaced = true;
        }
    }
    if (!bReplaced)
        reports.append(obj);

    QSaveFile out(stPath);
    if (!out.open(QIODevice::WriteOnly)) {
        warnNotOpened();
        return false;
    }
    const QByteArray content = QJsonDocument(reports).toJson(QJsonDocument::Indented);
    if (!commitWholeFile(out, content)) {
        qCWarning(lcReportFile) << "Couldn't write \"ReportList.json\" file:" << out.errorString();
        return false;
    }
    return true;
}

} // namespace reportfile
