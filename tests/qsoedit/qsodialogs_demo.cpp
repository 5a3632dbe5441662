// The QSO dialogs over a filled logbook, for pictures
// (scripts/screenshot-qsodialogs): "manual" the edit-QSO dialog of a QSO
// with a received eQSL card (preview beside the eQSL-sent date), "group" the
// group edit, "qsldate" the QSL date dialog, "pfx" the prefix dialog, "input"
// the text input dialog, "viewer" the eQSL card viewer and "sendvia" Send
// QSL's chooser over the edit-QSO dialog. Logbook and ini
// file live in a temporary folder, the card in the current home's card
// folder; not a test.

#include "../common/demolook.h"
#include "../common/fakemainservices.h"
#include "../common/filledlogbook.h"
#include "app/widgets/countryflags.h"
#include "config/generalsettings.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "platform/folders.h"
#include "platform/qtuserprompt.h"
#include "platform/scriptedprompt.h"
#include "qsoedit/editpfxqsodlg.h"
#include "qsoedit/editqsldatedlg.h"
#include "qsoedit/groupqsodlg.h"
#include "qsoedit/inputstringdialog.h"
#include "qsoedit/manualqsodlg.h"
#include "services/ecardviewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// A made-up card: a sky, a horizon and the two calls.
QImage demoCard(const QsoData &qso)
{
    QImage card(520, 330, QImage::Format_RGB32);
    QPainter painter(&card);
    QLinearGradient sky(0, 0, 0, 330);
    sky.setColorAt(0, QColor(40, 90, 160));
    sky.setColorAt(1, QColor(200, 225, 245));
    painter.fillRect(card.rect(), sky);
    painter.fillRect(0, 240, 520, 90, QColor(60, 110, 60));
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"), 40, QFont::Bold);
    painter.setFont(font);
    painter.drawText(QRect(0, 30, 520, 80), Qt::AlignCenter, qso.stCall);
    font.setPointSize(14);
    painter.setFont(font);
    painter.drawText(QRect(0, 120, 520, 40), Qt::AlignCenter,
                     QStringLiteral("To %1  %2  %3").arg(qso.stMyCall, qso.stMode, qso.stRstSent));
    return card;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("MS Shell Dlg 2"), QStringLiteral("DejaVu Sans"));
    kovatest::applyDemoLook(app);
    const QString stWhich = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("manual");
    QTemporaryDir dir;
    setSettingsFile(dir.filePath(QStringLiteral("Kova4.ini")));
    CDBQuorvel db;
    if (!db.openFile(dir.filePath(QStringLiteral("quorvel.db3"))))
        return 1;
    const kovatest::SFixtureResult r = kovatest::fillLogbookFixture(200);
    if (!r.bOk) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(r.stError));
        return 1;
    }
    CCountryMap countryMap;
    SGeneralSettings settings;
    settings.m_bStringLocationFormat = true;
    FakeMainServices services;
    services.m_pSettings = &settings;
    ScriptedUserPrompt prompt;
    // The chooser is run as the program runs it, modal over the dialog.
    QtUserPrompt shownPrompt;
    if (stWhich == QLatin1String("sendvia"))
        UserPrompt::setInstance(&shownPrompt);

    QSqlQuery q;
    q.exec(QStringLiteral("SELECT recId FROM tbl_logQSO ORDER BY recId LIMIT 1 OFFSET 3"));
    QsoData qso = q.next() ? CLogDb().selectQsoByRecId(q.value(0).toUInt()) : QsoData();
    qso.qslFlags |= QsoData::QslRcvdEQsl | QsoData::QslSentEQsl;
    qso.stCardFileName = QStringLiteral("demo-card.jpg");
    qso.stName = QStringLiteral("Hans");
    qso.stQTH = QStringLiteral("Berlin");
    qso.stLoc = QStringLiteral("JO62QM");
    const QImage card = demoCard(qso);
    QDir().mkpath(ecardsDir());
    card.save(ecardsDir() + QStringLiteral("/demo-card.jpg"));

    std::unique_ptr<QDialog> pDlg;
    if (stWhich == QLatin1String("group")) {
        auto *p = new CGroupQSODlg;
        p->findChild<QLineEdit *>(QStringLiteral("edtManager"))->setText(QStringLiteral("via buro"));
        pDlg.reset(p);
    } else if (stWhich == QLatin1String("qsldate")) {
        auto *p = new CEditQSLDateDlg(QStringLiteral("EQSL Rcvd"));
        p->checkBox()->setChecked(true);
        pDlg.reset(p);
    } else if (stWhich == QLatin1String("pfx")) {
        pDlg.reset(new CEditPfxQsoDlg(nullptr, qso));
    } else if (stWhich == QLatin1String("input")) {
        auto *p =
            new CInputStringDialog(QStringLiteral("Input"), QStringLiteral("Enter your state abbreviation"), QString());
        p->setUpperCase(true);
        pDlg.reset(p);
    } else if (stWhich == QLatin1String("viewer")) {
        pDlg.reset(new ECardViewer(card));
    } else {
        auto *p = new CManualQSODlg(false, qso);
        if (stWhich == QLatin1String("sendvia"))
            QTimer::singleShot(300, p, &CManualQSODlg::slotBtnSendQsl);
        pDlg.reset(p);
    }
    pDlg->move(20, 20);
    pDlg->show();
    return app.exec();
}
