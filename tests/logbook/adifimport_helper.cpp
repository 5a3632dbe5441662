// Runs one ADIF import into a given logbook file, or with --export one
// export of the whole log into the ADIF file, and prints the progress value
// (bytes read, QSOs written) on its own line after every update, so that a
// test can kill it part-way through.
//   adifimport_helper <logbook file> <ADIF file> [--export]

#include "logbook/cdbquorvel.h"
#include "logbook/hamlog.h"
#include "logbook/logprogress.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

namespace {
struct PrintingProgress : CLogProgress
{
    void setProgressData(int, int, int) override {}
    void setValue(int iValue) override
    {
        std::printf("%d\n", iValue);
        std::fflush(stdout);
    }
    void updateActionInfo(const QString &) override {}
    void updateStatusInfo(const QString &) override {}
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.logbook.info=false\nkova.logbook.debug=false"));
    const QStringList lArgs = app.arguments();
    const bool bExport = lArgs.size() == 4 && lArgs.at(3) == QLatin1String("--export");
    if (lArgs.size() != 3 && !bExport)
        return 2;
    CDBQuorvel db;
    if (!db.openFile(lArgs.at(1)))
        return 1;
    PrintingProgress progress;
    CHamLog ham;
    if (bExport)
        return ham.exportAdif(lArgs.at(2), QString(), 0, &progress) ? 0 : 1;
    return ham.importAdif(lArgs.at(2), false, &progress) ? 0 : 1;
}
