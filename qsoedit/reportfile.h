#pragma once

#include "qsoedit/queryreport.h"

#include <QList>
#include <QString>

// The saved reports of the SQL report builder: "ReportList.json" directly in
// the user-data root, a JSON array of report objects in the order their
// names were first saved. A file that cannot be opened logs
// "Couldn't open \"ReportList.json\" file." and is left as it is; a content
// that is not an array counts as empty.
namespace reportfile {

// userDataDir() + "/ReportList.json", taken anew at each call.
QString path();

// The reports of the file in array order, elements without a "Fields"
// array skipped. A missing file gives none and true; a file that cannot be
// opened gives false (warning logged).
bool load(const QString &stPath, QList<SQueryReport> *pReports);

// Writes report under stName: replaces the first element whose "AliasName"
// equals stName exactly, else appends; every other element stays as read.
// The file is replaced only when the whole new content is written (a failed
// write leaves the old file whole). False, with the warning logged, when the
// file cannot be opened or written.
bool save(const QString &stPath, const QString &stName, const SQueryReport &report);

} // namespace reportfile
