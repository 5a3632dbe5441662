// The QSO list's workbook export over the logbook fixture
// (tests/common/filledlogbook.h), offscreen: every QSO with every titled
// column (38, the frequency-and-band one in two) formatted as a table and
// written to an .xlsx file by the xlsx writer. Reports the seconds, the
// file's size and the peak resident memory beside the column organiser's
// estimate of 30 ms a cell (goal: under 5 s, under 200 MB).
// Usage: xlsx_export [QSOs] (default 5,000).
#include "../tests/common/fakemainservices.h"
#include "../tests/common/filledlogbook.h"
#include "../tests/common/typingprompt.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "logviews/excelexport.h"
#include "logviews/searchresultsdlg.h"
#include "logviews/xlsxbackend.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>

namespace {

long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    const int nQsos = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    QTemporaryDir dir;
    setSettingsFile(dir.filePath(QStringLiteral("Kova4.ini")));
    CDBQuorvel db;
    if (!db.openFile(dir.filePath(QStringLiteral("quorvel.db3"))))
        return 1;
    const kovatest::SFixtureResult r = kovatest::fillLogbookFixture(nQsos);
    if (!r.bOk) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(r.stError));
        return 1;
    }
    FakeMainServices services;
    TypingPrompt prompt;
    prompt.m_fnDialog = [](QDialog *pDialog) {
        if (auto *pBox = pDialog->findChild<QCheckBox *>(QStringLiteral("checkBoxFormatAsTable")))
            pBox->setChecked(true);
        pDialog->accept();
    };
    // The workbook goes to the temporary folder, not the user data folder.
    CExcelExport::setBackendFactory([&dir] { return std::make_unique<XlsxBackend>(dir.path()); });
    QString stFile;
    XlsxBackend::setOpener([&](const QString &stPath) { stFile = stPath; });

    SearchResultsDlg dlg(nullptr, QString());
    dlg.show();
    QCoreApplication::processEvents();
    const long iBeforeKiB = peakResidentKiB();
    QElapsedTimer timer;
    timer.start();
    dlg.slotExportLogToExcel();
    const double dSeconds = timer.nsecsElapsed() / 1e9;
    const long iPeakKiB = peakResidentKiB();
    XlsxBackend::setOpener({});
    if (stFile.isEmpty() || prompt.count("warning") != 0) {
        std::fprintf(stderr, "no workbook written: %s\n", qPrintable(prompt.m_lBoxes.join(QLatin1Char('\n'))));
        return 1;
    }

    const int nColumns = 38;
    const double dEstimate = double(nColumns) * nQsos * 30 / 1000;
    std::printf("xlsx export: %d QSOs x %d columns in %.2f s (goal 5 s: %s); organiser's estimate %.0f s\n", nQsos,
                nColumns, dSeconds, dSeconds < 5 ? "met" : "missed", dEstimate);
    std::printf("file: %.1f MB; peak resident memory %.1f MB (%.1f MB before the export; goal 200 MB: %s)\n",
                QFileInfo(stFile).size() / 1e6, iPeakKiB / 1024.0, iBeforeKiB / 1024.0,
                iPeakKiB < 200 * 1024 ? "met" : "missed");
    return 0;
}
