// The QSO list engine over a filled logbook, for pictures
// (scripts/screenshot-logviews): "table" shows the frozen-column table of
// 5,000 QSOs scrolled sideways; "organiser" the column organiser over it,
// unscrolled (flags on), with two columns hidden; "window" the whole QSO
// list window with its filters open (a band and a text filter stored);
// "export" the window's spreadsheet export with three QSOs selected, at its
// column organiser (run modally, as the operator sees it); "qsl" the window
// with its QSL section open and the panel of downloaded confirmations
// filled (eQSL, some of logged QSOs, some unknown). Its
// logbook and ini file live in a temporary folder; not a test.

#include "../common/demolook.h"
#include "../common/fakemainservices.h"
#include "../common/filledlogbook.h"
#include "../common/typingprompt.h"
#include "app/widgets/countryflags.h"
#include "config/generalsettings.h"
#include "config/settings.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "logviews/dlgtablecolumnssetting.h"
#include "logviews/freezetablewidget.h"
#include "logviews/qsolistloader.h"
#include "logviews/searchresultsdlg.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString stWhich = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("table");
    QTemporaryDir dir;
    setSettingsFile(dir.filePath(QStringLiteral("Kova4.ini")));
    CDBQuorvel db;
    if (!db.openFile(dir.filePath(QStringLiteral("quorvel.db3"))))
        return 1;
    const kovatest::SFixtureResult r = kovatest::fillLogbookFixture(5000);
    if (!r.bOk) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(r.stError));
        return 1;
    }
    CCountryMap countryMap;
    SGeneralSettings settings;
    settings.m_bShowFlags = true;
    FakeMainServices services;
    services.m_pSettings = &settings;

    if (stWhich == QLatin1String("window")) {
        QFont::insertSubstitution(QStringLiteral("MS Shell Dlg 2"), QStringLiteral("DejaVu Sans"));
        kovatest::applyDemoLook(app);
        {
            Settings ini;
            ini.setValue(QStringLiteral("searchResultsDlg/Filter-Band"), QStringLiteral("20m"));
            ini.setValue(QStringLiteral("searchResultsDlg/Filter-Text"), QStringLiteral("DL"));
        }
        SearchResultsDlg dlg(nullptr, QString());
        dlg.resize(1400, 900);
        dlg.show();
        return app.exec();
    }

    if (stWhich == QLatin1String("qsl")) {
        QFont::insertSubstitution(QStringLiteral("MS Shell Dlg 2"), QStringLiteral("DejaVu Sans"));
        kovatest::applyDemoLook(app);
        reloadBandLists();
        SearchResultsDlg dlg(nullptr, QString());
        dlg.resize(1400, 900);
        dlg.show();
        QTimer::singleShot(200, &dlg, [&dlg] {
            dlg.findChild<QToolButton *>(QStringLiteral("btnShowQSL"))->click();
            QString stAdif = QStringLiteral("demo inbox\n<EOH>\n");
            for (int i = 1; i < 40; i += 3) {
                QsoData qso = kovatest::fixtureQso(i * 11, 5000);
                if (i % 2 == 0)
                    qso.stCall = QStringLiteral("JA%1XYZ").arg(i % 10);
                qso.qslFlags = 0;
                stAdif += qso.toAdif() + QLatin1Char('\n');
            }
            dlg.processQslAdif(stAdif, 5);
        });
        return app.exec();
    }

    if (stWhich == QLatin1String("export")) {
        QFont::insertSubstitution(QStringLiteral("MS Shell Dlg 2"), QStringLiteral("DejaVu Sans"));
        kovatest::applyDemoLook(app);
        TypingPrompt prompt;
        prompt.m_fnDialog = [](QDialog *pDialog) { pDialog->exec(); };
        SearchResultsDlg dlg(nullptr, QString());
        dlg.resize(1400, 900);
        dlg.show();
        QTimer::singleShot(200, &dlg, [&dlg] {
            auto *pTable = dlg.findChild<FreezeTableWidget *>(QStringLiteral("tableView"));
            for (int row : {0, 2, 3})
                pTable->selectionModel()->select(pTable->model()->index(row, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
            dlg.slotExportLogToExcel();
        });
        return app.exec();
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Search results"));
    auto *pLayout = new QVBoxLayout(&window);
    auto *pTable = new FreezeTableWidget(&window);
    pLayout->addWidget(pTable);
    QsoListLoader loader(pTable, &window);
    loader.loadQsoList(QString());
    window.resize(1400, 700);
    window.show();
    if (stWhich == QLatin1String("table"))
        pTable->horizontalScrollBar()->setValue(600);
    if (stWhich == QLatin1String("organiser")) {
        pTable->setColumnHiddenSynced(7, true);
        pTable->setColumnHiddenSynced(12, true);
        auto *pDlg = new CDlgTableColumnsSetting(pTable, &window);
        pDlg->setFixedColumns(pTable->frozenColumnCount(), true);
        pDlg->setAttribute(Qt::WA_DeleteOnClose);
        QTimer::singleShot(0, pDlg, &QDialog::show);
    }
    return app.exec();
}
