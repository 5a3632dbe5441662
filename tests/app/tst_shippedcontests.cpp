// The contest modules the program ships, from a fresh home, offscreen: each
// is installed at start-up, appears in "New contest", runs in the main
// window, takes five QSOs through the contest bar (a dupe found, the partial
// check answering, the expected exchange and the sent number or zone from
// the module) and exports a Cabrillo 3.0 log whose QSO lines carry the
// contest's exchange column by column.

#include "../common/dialogprompt.h"
#include "../common/messagerecorder.h"
#include "app/hub/managerslotsignal.h"
#include "app/mainwindow.h"
#include "config/settings.h"
#include "contest/cabrillodlg.h"
#include "contest/contestmode.h"
#include "contest/contestsettings.h"
#include "contest/dlgcontestlist.h"
#include "contest/dlgcontestnew.h"
#include "contest/dlgcustomcontest.h"
#include "logbar/logbar.h"
#include "logbar/logbarcontest.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "tests/common/contestfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// With KOVA_SCREENSHOTS set, a picture of what the operator sees.
void saveScreenshot(QWidget *pWidget, const QString &stName)
{
    if (!qEnvironmentVariableIsEmpty("KOVA_SCREENSHOTS"))
        pWidget->grab().save(qEnvironmentVariable("KOVA_SCREENSHOTS") + QLatin1Char('/') + stName);
}

// Answers the contest list: "New contest" with the module of that name
// (custom rules set where asked), then "Save and Go".
class ShippedPrompt final : public kovatest::DialogPrompt
{
public:
    bool runDialog(QObject *pDialog) override
    {
        if (auto *pList = qobject_cast<CDlgContestList *>(pDialog)) {
            pList->findChild<QPushButton *>(QStringLiteral("btnAddNewContest"))->click();
            if (bCustomCqZone) {
                auto *pEdit = pList->findChild<QToolButton *>(QStringLiteral("toolButtonContestSettings"));
                bCustomButtonShown = pEdit && pEdit->isVisibleTo(pList);
                if (pEdit)
                    pEdit->click();
            }
            pList->findChild<QPushButton *>(QStringLiteral("btnSaveContest"))->click();
            return pList->result() == QDialog::Accepted;
        }
        if (auto *pNew = qobject_cast<CDlgContestNew *>(pDialog)) {
            auto *pModules = pNew->findChild<QListWidget *>(QStringLiteral("listContest"));
            pNew->show();
            saveScreenshot(pNew, QStringLiteral("contest-modules.png"));
            for (int row = 0; pModules && row < pModules->count(); ++row) {
                lModules << pModules->item(row)->text();
                if (pModules->item(row)->text() == stModule)
                    emit pModules->itemClicked(pModules->item(row));
            }
            pNew->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
            return pNew->result() == QDialog::Accepted;
        }
        if (auto *pRules = qobject_cast<CDlgCustomContest *>(pDialog)) {
            pRules->findChild<QAbstractButton *>(QStringLiteral("suggestCQ"))->setChecked(true);
            pRules->findChild<QAbstractButton *>(QStringLiteral("multCountry"))->setChecked(true);
            pRules->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
            return pRules->result() == QDialog::Accepted;
        }
        lOther << (pDialog ? pDialog->metaObject()->className() : "null");
        return false;
    }
    void warning(const QString &stTitle, const QString &stText) override { lWarnings << stTitle + '|' + stText; }

    QString stModule;
    bool bCustomCqZone = false;
    bool bCustomButtonShown = false;
    QStringList lModules;
    QStringList lOther;
    QStringList lWarnings;
};

QString field(const QString &stLine, int iFrom, int iWidth)
{
    return stLine.mid(iFrom, iWidth).trimmed();
}

} // namespace

class TstShippedContests : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void installedOnceAndKept();
    void moduleRunsAWholeContest_data();
    void moduleRunsAWholeContest();

private:
    QTemporaryDir m_dir;
    QString m_stDb;
};

void TstShippedContests::initTestCase()
{
    qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setApplicationName(QStringLiteral("Kova4"));
    QVERIFY(m_dir.isValid());
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"),
                              m_dir.filePath(QStringLiteral("user")));
    resetFolderCache();
    createUserFolders();
    setSettingsFile(userDataDir() + QStringLiteral("/Kova4.ini"));
    m_stDb = userDataDir() + QStringLiteral("/quorvel.db3");
    QVERIFY(CDBQuorvel::instance()->openFile(m_stDb));
    installDefaultContestMacroSets();
}

// A first start copies the modules; an operator's edit of one survives the
// next start.
void TstShippedContests::installedOnceAndKept()
{
    QDir(contestsDir()).removeRecursively();
    const QStringList lCopied = installDefaultContestModules();
    QCOMPARE(lCopied.size(), 7);
    for (const QString &stPath : lCopied)
        QVERIFY2(QFileInfo(contestsDir() + QLatin1Char('/') + stPath).size() > 0, qPrintable(stPath));
    QFile edited(contestsDir() + QStringLiteral("/cqzone.qml"));
    QVERIFY(edited.open(QIODevice::Append));
    edited.write("// edited by the operator\n");
    edited.close();
    QVERIFY(installDefaultContestModules().isEmpty());
    QFile again(contestsDir() + QStringLiteral("/cqzone.qml"));
    QVERIFY(again.open(QIODevice::ReadOnly));
    QVERIFY(again.readAll().endsWith("// edited by the operator\n"));
}

void TstShippedContests::moduleRunsAWholeContest_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("cabrillo");
    QTest::addColumn<QStringList>("sentFirst"); // what the module has the bar send, per QSO
    QTest::addColumn<QString>("expectedOfJa"); // the exchange expected of JA1AAA
    QTest::addColumn<QStringList>("received");
    // Five QSOs on 20 m SSB: DL2ZZZ, JA1AAA, K1ABC, DL2ZZZ again (a dupe),
    // then DL2ZZA, whose partial check lists the worked DL2ZZZ.
    QTest::newRow("DX-SERIAL") << "DX-SERIAL"
                               << "CQ-WPX-SSB" << QStringList {"1", "2", "3", "4", "5"} << QString()
                               << QStringList {"17", "230", "5", "17", "88"};
    QTest::newRow("CQ-ZONE") << "CQ-ZONE"
                             << "CQ-WW-SSB" << QStringList {"14", "14", "14", "14", "14"} << "25"
                             << QStringList {"14", "25", "5", "14", "14"};
    QTest::newRow("ITU-ZONE") << "ITU-ZONE"
                              << "IARU-HF" << QStringList {"28", "28", "28", "28", "28"} << "45"
                              << QStringList {"28", "45", "8", "28", "28"};
    QTest::newRow("STATE-PROVINCE") << "STATE-PROVINCE"
                                    << "ARRL-DX-SSB" << QStringList {"DX", "DX", "DX", "DX", "DX"} << QString()
                                    << QStringList {"DX", "DX", "MA", "DX", "DX"};
    QTest::newRow("CUSTOM") << "CUSTOM"
                            << "CQ-WW-SSB" << QStringList {"14", "14", "14", "14", "14"} << "25"
                            << QStringList {"14", "25", "5", "14", "14"};
}

void TstShippedContests::moduleRunsAWholeContest()
{
    QFETCH(QString, module);
    QFETCH(QString, cabrillo);
    QFETCH(QStringList, sentFirst);
    QFETCH(QString, expectedOfJa);
    QFETCH(QStringList, received);
    const bool bCustom = module == QLatin1String("CUSTOM");
    const bool bTypedSent = module == QLatin1String("STATE-PROVINCE");

    // A fresh start: the shipped modules only, no contest yet, an empty log.
    QDir(contestsDir()).removeRecursively();
    QDir().mkpath(contestMacrosDir());
    installDefaultContestMacroSets();
    installDefaultContestModules();
    QSqlQuery(CDBQuorvel::instance()->database()).exec(QStringLiteral("DELETE FROM tbl_logQSO"));
    {
        QFile ini(userDataDir() + QStringLiteral("/Kova4.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Personal%20data]\ncall=DL1ABC\n");
    }
    Settings().sync();

    kovatest::MessageRecorder recorder;
    recorder.allowAlways(QStringLiteral("pa_context_connect() failed"));
    ShippedPrompt prompt;
    prompt.stModule = module;
    prompt.bCustomCqZone = bCustom;
    auto pWindow = std::make_unique<MainWindow>();
    MainWindow &window = *pWindow;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CManagerSlotSignal::instance()->slotSetContestMode(nullptr, true);
    for (const char *pszName : {"CUSTOM", "DX-SERIAL", "CQ-ZONE", "ITU-ZONE", "STATE-PROVINCE"})
        QVERIFY2(prompt.lModules.contains(QLatin1String(pszName)), qPrintable(prompt.lModules.join(',')));
    QVERIFY2(prompt.lOther.isEmpty(), qPrintable(prompt.lOther.join(',')));
    QCOMPARE(prompt.bCustomButtonShown, bCustom);
    CContestMode *pEngine = window.runningContest();
    QVERIFY(pEngine);
    QCOMPARE(pEngine->definition().bUserDefined(), bCustom);
    QQuickItem *pModule = nullptr;
    QTRY_VERIFY((pModule = kovatest::contestModuleItem(*pEngine)) != nullptr);
    QCOMPARE(pModule->property("contestName").toString(), module);
    // The contest's dock floats beside the window once shown; the operator
    // types in the window after that.
    QTRY_VERIFY(window.findChild<QDockWidget *>(QStringLiteral("dockContestStat"))
                && window.findChild<QDockWidget *>(QStringLiteral("dockContestStat"))->isVisible());
    QTest::qWait(50);
    // Wide enough to read its results (it opened 96 px wide).
    const QSize dock = window.findChild<QDockWidget *>(QStringLiteral("dockContestStat"))->size();
    QVERIFY2(dock.width() >= 320 && dock.height() >= 160,
             qPrintable(QStringLiteral("%1x%2").arg(dock.width()).arg(dock.height())));
    const QVariantList lNames = pModule->property("cabrilloContests").toList();
    QVERIFY(bCustom ? lNames.isEmpty() : lNames.contains(cabrillo));
    const int iFormat = pModule->property("cabrilloFormat").toInt();
    QCOMPARE(iFormat, 0);

    LogBar *pBar = window.logBar();
    // Voice: the call is taken at Enter (in CW it goes on the air first).
    pBar->slotSetFqToLogBar(14250000);
    pBar->slotSetModeToLogBar(QStringLiteral("SSB"), QString());
    CLogbarContest *pPage = pBar->contestPage();
    auto *pCall = pPage->findChild<QLineEdit *>(QStringLiteral("editCall"));
    auto *pExch = pPage->findChild<QLineEdit *>(QStringLiteral("editExchg"));
    auto *pSent = pPage->findChild<QLineEdit *>(QStringLiteral("lineEditNrSent"));
    QVERIFY(pCall && pExch && pSent);
    QApplication::setActiveWindow(&window);
    // A minute between QSOs, as on the air (the log keeps one QSO of a call
    // per start second).
    const QDateTime start = QDateTime::currentDateTimeUtc();
    int iMinute = 0;
    pPage->setClock([&] { return start.addSecs(60 * iMinute); });
    // Whatever fails below, the contest ends before the window goes.
    struct ContestOff
    {
        ~ContestOff() { CManagerSlotSignal::instance()->slotSetContestMode(nullptr, false); }
    } contestOff;

    const QStringList lCalls {"DL2ZZZ", "JA1AAA", "K1ABC", "DL2ZZZ", "DL2ZZA"};
    QList<int> lStates;
    for (int i = 0; i < lCalls.size(); ++i) {
        QApplication::setActiveWindow(&window);
        if (bTypedSent) {
            // The operator types what this station sends.
            pSent->setFocus();
            pSent->selectAll();
            QTest::keyClicks(pSent, sentFirst.at(i));
        } else {
            QTRY_COMPARE(pSent->text(), sentFirst.at(i));
        }
        pCall->setFocus();
        QTRY_VERIFY(pCall->hasFocus());
        if (i == 4) {
            // The partial check lists the worked station for its first letters.
            QTest::keyClicks(pCall, QStringLiteral("DL2ZZ"));
            QVERIFY2(pPage->partialCalls().contains(QStringLiteral("DL2ZZZ")),
                     qPrintable(pPage->partialCalls().join(',')));
            QTest::keyClicks(pCall, QStringLiteral("A"));
        } else {
            QTest::keyClicks(pCall, lCalls.at(i));
        }
        QTest::keyClick(pCall, Qt::Key_Return);
        QCoreApplication::processEvents();
        lStates << pPage->callState();
        if (i == 1)
            QCOMPARE(pExch->placeholderText(), expectedOfJa);
        QTRY_VERIFY2(pExch->hasFocus(),
                     qPrintable(QStringLiteral("QSO %1, focus on %2")
                                    .arg(i)
                                    .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                                     : QStringLiteral("nothing"))));
        QTest::keyClicks(pExch, received.at(i));
        QTest::keyClick(pExch, Qt::Key_Return);
        QCoreApplication::processEvents();
        QTRY_VERIFY(pCall->text().isEmpty());
        ++iMinute;
    }
    // New, new, new, worked before (the dupe), new (or a new multiplier).
    QCOMPARE(lStates.at(3), 0);
    for (int i : {0, 1, 2, 4})
        QVERIFY2(lStates.at(i) == 1 || lStates.at(i) == 2, qPrintable(QString::number(lStates.at(i))));
    // The first QSO's multiplier is known from the call (prefix, zone,
    // country), a state only from its exchange.
    QCOMPARE(lStates.at(0), bTypedSent ? 1 : 2);

    saveScreenshot(&window, QStringLiteral("contest-%1.png").arg(module));
    saveScreenshot(window.findChild<QDockWidget *>(QStringLiteral("dockContestStat")),
                   QStringLiteral("contest-view-%1.png").arg(module));
    // The Cabrillo log in the module's format, column by column.
    const QString stFile = m_dir.filePath(module + QStringLiteral(".cbr"));
    {
        CabrilloDlg header(pEngine->definition(), &window);
        header.findChild<QComboBox *>(QStringLiteral("comboBoxFormat"))->setCurrentIndex(iFormat);
        auto *pContest = header.findChild<QComboBox *>(QStringLiteral("comboBoxContest"));
        pContest->setCurrentText(cabrillo);
        QCOMPARE(pContest->currentText(), cabrillo);
        QVERIFY(header.exportCabrillo(stFile, QStringLiteral("sortby=UTC ASC")));
    }
    QFile file(stFile);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lLines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lLines.first(), QStringLiteral("START-OF-LOG: 3.0"));
    QVERIFY(lLines.contains(QStringLiteral("CONTEST: ") + cabrillo));
    const QStringList lQsos = lLines.filter(QRegularExpression(QStringLiteral("^QSO: ")));
    QCOMPARE(lQsos.size(), 5);
    for (int i = 0; i < lQsos.size(); ++i) {
        const QString &st = lQsos.at(i);
        QCOMPARE(field(st, 5, 5), QStringLiteral("14250"));
        QCOMPARE(field(st, 11, 2), QStringLiteral("PH"));
        QCOMPARE(field(st, 30, 13), QStringLiteral("DL1ABC"));
        QCOMPARE(field(st, 44, 3), QStringLiteral("59"));
        QCOMPARE(field(st, 48, 6), sentFirst.at(i));
        QCOMPARE(field(st, 55, 13), lCalls.at(i));
        QCOMPARE(field(st, 69, 3), QStringLiteral("59"));
        QCOMPARE(field(st, 73, 6), received.at(i));
    }
    QCOMPARE(lLines.filter(QStringLiteral("END-OF-LOG:")).size(), 1);
    QVERIFY2(prompt.lWarnings.isEmpty(), qPrintable(prompt.lWarnings.join(',')));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(recorder.check());
}

QTEST_MAIN(TstShippedContests)
#include "tst_shippedcontests.moc"
