// Opens one of the shared small dialogs with sample contents, for pictures
// (../shared/tools/screenshot OUT.png build/tests/smalldialogs_demo NAME):
// "port", "viewer", "tune", "about" or "import". Its logbook and ini file
// live in a temporary folder; not a test.

#include "app/widgets/aboutdlg.h"
#include "app/widgets/dlgtune.h"
#include "app/widgets/importkova32dlg.h"
#include "app/widgets/selectportdlg.h"
#include "app/widgets/settingsviewdlg.h"
#include "catdrivers/framework/catportnames.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Set before the first settings object, because QSettings derives its default location from
    // these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Pelmark"));
    QCoreApplication::setApplicationName(QStringLiteral("Kova4"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("pelmark.example"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.2"));
    const QString stWhich = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Declared before the logbook, so it is destroyed after it and the folder is removed once the
    // database object has gone.
    QTemporaryDir dir;
    setSettingsFile(dir.filePath(QStringLiteral("Kova4.ini")));
    CDBQuorvel db;
    if (!db.openFile(dir.filePath(QStringLiteral("quorvel.db3"))))
        return 1;
    // Sample entries in the logbook's own settings, which the "viewer" dialog is opened on.
    if (db.beginGroup(QStringLiteral("CallBook"))) {
        db.setValue(QStringLiteral("user"), QStringLiteral("DL1ABC"));
        db.setValue(QStringLiteral("password"), QStringLiteral("secret"));
        db.endGroup();
    }

    if (stWhich == QLatin1String("port")) {
        // QSettings gets an existing folder to write to, and the sync below puts both ports into
        // the file before the dialog is built.
        QDir().mkpath(QFileInfo(CatPortNames::iniFile()).path());
        QSettings ini(CatPortNames::iniFile(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("CatSerialPorts/COM3"), QStringLiteral("/dev/ttyUSB0"));
        ini.setValue(QStringLiteral("CatSerialPorts/COM12"), QStringLiteral("/dev/ttyUSB1"));
        ini.sync();
        // The braces matter: with round brackets this line would declare a function instead of a
        // dialog.
        SelectPortDlg dlg {QString()};
        // Port 12 is the COM12 entry written above. The fields are set before exec(), so the
        // dialog opens with them.
        dlg.m_iPortNr = 12;
        dlg.m_iBaudRate = 3;
        dlg.m_iDataBits = 1;
        // A further argument of whatever text switches this on: "port x" makes argc 3.
        dlg.m_bShowMapOptions = argc > 2;
        return dlg.exec() == QDialog::Accepted ? 0 : 2;
    }
    if (stWhich == QLatin1String("viewer")) {
        CSettingsViewDlg dlg(db);
        return dlg.exec() == QDialog::Accepted ? 0 : 2;
    }
    if (stWhich == QLatin1String("tune")) {
        CDlgTune dlg(nullptr, 1000, 48000.0);
        return dlg.exec() == QDialog::Accepted ? 0 : 2;
    }
    if (stWhich == QLatin1String("about")) {
        // Shown as a plain window, so the program runs until it is closed and does not return the
        // 0 or 2 of the dialogs above.
        CAboutDlg page;
        page.show();
        return app.exec();
    }
    if (stWhich == QLatin1String("import")) {
        QStringList lstFiles;
        for (const char *pszName : {"2019.backup.log", "2020.log", "contest.log"}) {
            lstFiles << dir.filePath(QString::fromLatin1(pszName));
            // Opening for writing creates an empty file, and the temporary QFile closes it at the
            // end of the statement.
            QFile(lstFiles.last()).open(QIODevice::WriteOnly);
        }
        CImportKova32Dlg dlg(lstFiles);
        // CustomizeWindowHint drops the default title bar buttons, which leaves a title without a
        // close button.
        dlg.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        return dlg.exec() == QDialog::Accepted ? 0 : 2;
    }
    std::fprintf(stderr, "usage: smalldialogs_demo port|viewer|tune|about|import\n");
    return 2;
}
