// The settings table viewer on a logbook of its own: what it shows first
// and after a choice, the geometry it stores (read back by sqlite3) and
// restores, that an edited cell never reaches the file (sqlite3 .dump
// before and after), the error box of a failing fetch, and masked
// credentials.

#include "app/widgets/settingsviewdlg.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/peertools.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Opens the settings viewer on a new logbook file for each test and compares the combo box, the
// grid's model and the file as a separate sqlite3 process reads it. init() creates the file with
// one known setting, and cleanup() closes it before the recorder is checked. The dialog works on
// the test's logbook by reference, so it has to go first; inner blocks end it early where the test
// then looks at what it stored. A ScriptedUserPrompt in each test records the error boxes.
QComboBox *tables(CSettingsViewDlg &dlg)
{
    return dlg.findChild<QComboBox *>(QStringLiteral("cmbTables"));
}

QTableView *grid(CSettingsViewDlg &dlg)
{
    return dlg.findChild<QTableView *>(QStringLiteral("settingsTable"));
}

// The row of the grid whose column holds the text; -1 when none.
int rowOf(QAbstractItemModel *pModel, int iColumn, const QString &st)
{
    for (int r = 0; r < pModel->rowCount(); ++r) {
        // Compares the displayed text exactly, case included, and takes the first match. On SQLite
        // a table model may count only the rows fetched so far, so this suits small tables.
        if (pModel->index(r, iColumn).data().toString() == st)
            return r;
    }
    return -1;
}
} // namespace

class TstSettingsViewDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsSettingsFirstThenTheChosenTable();
    void geometryStoredAsHexAndRestored();
    void editedCellNeverReachesTheFile();
    void failingFetchShowsOneErrorBox();
    void failingChoiceKeepsTheDialog();
    void credentialsAreMasked();
    void okCloses();

private:
    QString dump() const;
    QString sqlite(const QString &stSql) const;
    void setSetting(const QString &stSection, const QString &stKey, const QString &stValue);

    std::unique_ptr<kovatest::MessageRecorder> m_pWarnings;
    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the database is closed before its folder is
    // deleted.
    std::unique_ptr<CDBQuorvel> m_pDb;
    QString m_stPath;
};

void TstSettingsViewDlg::initTestCase()
{
    m_pWarnings = std::make_unique<kovatest::MessageRecorder>();
    QVERIFY(m_dir.isValid());
}

void TstSettingsViewDlg::init()
{
    // The counter gives every test a folder of its own, run1, run2 and so on, so a table dropped
    // in one test is still there in the next.
    static int s_iRun = 0;
    m_stPath = m_dir.filePath(QStringLiteral("run%1/quorvel.db3").arg(++s_iRun));
    QDir().mkpath(QFileInfo(m_stPath).path());
    m_pDb = std::make_unique<CDBQuorvel>();
    QVERIFY(m_pDb->openFile(m_stPath));
    // The row that the tests look for later, both in the grid and in the file.
    setSetting(QStringLiteral("General"), QStringLiteral("LastBand"), QStringLiteral("20m"));
}

void TstSettingsViewDlg::cleanup()
{
    // Closed first, so that messages from closing the logbook are still covered by the check.
    m_pDb.reset();
    m_pWarnings->check();
}

void TstSettingsViewDlg::setSetting(const QString &stSection, const QString &stKey, const QString &stValue)
{
    // A failed QVERIFY leaves only this helper: the test is marked as failed, but the calling
    // function goes on.
    QVERIFY(m_pDb->beginGroup(stSection));
    QVERIFY(m_pDb->setValue(stKey, stValue));
    m_pDb->endGroup();
}

QString TstSettingsViewDlg::sqlite(const QString &stSql) const
{
    // A separate process sees only what has reached the file, not edits still held by a model.
    // That is what makes it a fair witness.
    return peer::run(QStringLiteral("sqlite3"), {m_stPath, stSql});
}

QString TstSettingsViewDlg::dump() const
{
    // A command of the sqlite3 shell, not SQL. It writes out the schema and rows of the whole
    // database, so a change in any table shows up when two dumps are compared.
    return sqlite(QStringLiteral(".dump"));
}

void TstSettingsViewDlg::showsSettingsFirstThenTheChosenTable()
{
    ScriptedUserPrompt prompt;
    CSettingsViewDlg dlg(*m_pDb);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QStringList lstTables = m_pDb->database().tables(QSql::Tables);
    QVERIFY(lstTables.size() > 2);
    // A condition for the test itself: if the settings were the first table, the box would name
    // them even without choosing them on purpose.
    QVERIFY(lstTables.first() != QLatin1String("tbl_settings"));
    QCOMPARE(tables(dlg)->count(), lstTables.size());
    // The combo box names the table the grid shows: the settings.
    QCOMPARE(tables(dlg)->currentText(), QStringLiteral("tbl_settings"));
    QCOMPARE(dlg.model()->tableName(), QStringLiteral("tbl_settings"));
    QCOMPARE(grid(dlg)->model(), dlg.model());
    const int iRecId = dlg.model()->fieldIndex(QStringLiteral("recId"));
    QVERIFY(grid(dlg)->isColumnHidden(iRecId));
    QVERIFY(rowOf(dlg.model(), dlg.model()->fieldIndex(QStringLiteral("propertyName")), "LastBand") >= 0);
    QCOMPARE(grid(dlg)->currentIndex().row(), 0);
    // Another table, then the settings again; then the first entry: each
    // time the grid shows what the box names.
    const int iSettings = tables(dlg)->currentIndex();
    tables(dlg)->setFocus();
    // Picks the key that has somewhere to go: Up unless the settings are the first entry. The
    // opposite key below then leads back to them.
    QTest::keyClick(tables(dlg), iSettings > 0 ? Qt::Key_Up : Qt::Key_Down);
    QVERIFY(tables(dlg)->currentIndex() != iSettings);
    QCOMPARE(dlg.model()->tableName(), tables(dlg)->currentText());
    QTest::keyClick(tables(dlg), iSettings > 0 ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(tables(dlg)->currentText(), QStringLiteral("tbl_settings"));
    QCOMPARE(dlg.model()->tableName(), QStringLiteral("tbl_settings"));
    // Set from code this time, without a key press: the grid has to follow each change of the
    // index, not only the user's choice.
    tables(dlg)->setCurrentIndex(0);
    QCOMPARE(dlg.model()->tableName(), lstTables.first());
    // The bands list: recId hidden as well, the other columns shown.
    const int iBands = lstTables.indexOf(QStringLiteral("tbl_bandsList"));
    QVERIFY(iBands >= 0);
    // The index comes from the list of tables, which works because the box keeps the same order.
    tables(dlg)->setCurrentIndex(iBands);
    QCOMPARE(dlg.model()->tableName(), QStringLiteral("tbl_bandsList"));
    QVERIFY(dlg.model()->rowCount() > 10);
    QVERIFY(grid(dlg)->isColumnHidden(dlg.model()->fieldIndex(QStringLiteral("recId"))));
    QVERIFY(!grid(dlg)->isColumnHidden(1));
    QCOMPARE(prompt.m_lEntries.size(), 0);
}

void TstSettingsViewDlg::geometryStoredAsHexAndRestored()
{
    ScriptedUserPrompt prompt;
    QByteArray baGeometry;
    {
        CSettingsViewDlg dlg(*m_pDb);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.setGeometry(40, 50, 611, 377);
        // Taken after the last change of size and before the dialog goes, so these are the bytes
        // it should store.
        baGeometry = dlg.saveGeometry();
    }
    // Another reader of the file finds the hexadecimal text.
    const QString stStored =
        sqlite("SELECT propertyvalue FROM tbl_settings WHERE sectionName='settingsViewDlg' AND propertyName='geomtry'")
            .trimmed();
    // The query uses the key exactly as the dialog writes it, "geomtry"; any other spelling would
    // find no row and compare an empty text.
    QCOMPARE(stStored, QString::fromLatin1(baGeometry.toHex()));
    CSettingsViewDlg again(*m_pDb);
    // The second dialog is never shown, so the size must already be restored when the constructor
    // returns.
    QCOMPARE(again.size(), QSize(611, 377));
}

void TstSettingsViewDlg::editedCellNeverReachesTheFile()
{
    ScriptedUserPrompt prompt;
    {
        // A first run stores the geometry, so the second run rewrites the same row.
        CSettingsViewDlg dlg(*m_pDb);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    }
    // Taken after the first dialog is gone, so the geometry row is already part of it.
    const QString stBefore = dump();
    QVERIFY(stBefore.contains(QLatin1String("LastBand")));
    {
        CSettingsViewDlg dlg(*m_pDb);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QSqlTableModel *pModel = dlg.model();
        const int iValue = pModel->fieldIndex(QStringLiteral("propertyvalue"));
        const int iRow = rowOf(pModel, pModel->fieldIndex(QStringLiteral("propertyName")), "LastBand");
        const QModelIndex index = pModel->index(iRow, iValue);
        grid(dlg)->setCurrentIndex(index);
        grid(dlg)->edit(index);
        // The view creates its editor as a child of the viewport, and edit() has done so by the
        // time it returns.
        auto *pEditor = grid(dlg)->viewport()->findChild<QLineEdit *>();
        QVERIFY(pEditor);
        // Selects the old text, so that typing replaces "20m" instead of adding to it.
        QTest::keyClick(pEditor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pEditor, QStringLiteral("160m"));
        // Tab commits the editor (queued) and moves on.
        QTest::keyClick(pEditor, Qt::Key_Tab);
        QCoreApplication::processEvents();
        // Dirty means the new value sits in the model's cache and has not been submitted to the
        // database.
        QVERIFY(pModel->isDirty());
        // Changed on screen only.
        QCOMPARE(pModel->index(iRow, iValue).data().toString(), QStringLiteral("160m"));
        // Closed with OK, not Cancel, to show that even accepting the dialog does not submit the
        // edit.
        QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    // The row of the geometry is rewritten with the same window size, the
    // rest never touched: the whole file dumps as before.
    QCOMPARE(dump(), stBefore);
    QCOMPARE(sqlite("SELECT propertyvalue FROM tbl_settings WHERE propertyName='LastBand'").trimmed(),
             QStringLiteral("20m"));
}

void TstSettingsViewDlg::failingFetchShowsOneErrorBox()
{
    QSqlQuery q(m_pDb->database());
    // Dropped before the dialog exists, so its very first fetch fails. The box is therefore
    // expected straight after the constructor, without show().
    QVERIFY(q.exec(QStringLiteral("DROP TABLE tbl_settings")));
    ScriptedUserPrompt prompt;
    {
        CSettingsViewDlg dlg(*m_pDb);
        QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
        QCOMPARE(prompt.m_lEntries.size(), 1);
        QCOMPARE(prompt.m_lEntries.first().stTitle, QStringLiteral("Unable to initialize Database"));
        QVERIFY2(prompt.m_lEntries.first().stText.startsWith(QStringLiteral("Error initializing database: ")),
                 qPrintable(prompt.m_lEntries.first().stText));
        // Longer than the fixed text, so a reason must follow it.
        QVERIFY(prompt.m_lEntries.first().stText.size() > QStringLiteral("Error initializing database: ").size());
        // The view stays empty and the box names nothing; another table
        // still opens.
        QCOMPARE(grid(dlg)->model(), nullptr);
        // With no current entry, choosing any table is a change of index and so loads it, the
        // first one included.
        QCOMPARE(tables(dlg)->currentIndex(), -1);
        tables(dlg)->setCurrentIndex(tables(dlg)->findText(QStringLiteral("tbl_bandsList")));
        QCOMPARE(grid(dlg)->model(), dlg.model());
        QVERIFY(dlg.model()->rowCount() > 10);
        QCOMPARE(prompt.m_lEntries.size(), 1);
    }
    // Closing still tries to store the geometry; with the table gone that
    // write fails in the logbook's log, and no second box opens.
    QCOMPARE(prompt.m_lEntries.size(), 1);
}

void TstSettingsViewDlg::failingChoiceKeepsTheDialog()
{
    QSqlQuery q(m_pDb->database());
    // Created before the dialog opens, so that the box lists it, and dropped afterwards: the box
    // then offers a name whose table no longer exists.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE tbl_gone (recId integer primary key, a text)")));
    ScriptedUserPrompt prompt;
    CSettingsViewDlg dlg(*m_pDb);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(q.exec(QStringLiteral("DROP TABLE tbl_gone")));
    tables(dlg)->setCurrentIndex(tables(dlg)->findText(QStringLiteral("tbl_gone")));
    QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
    QCOMPARE(prompt.m_lEntries.first().stTitle, QStringLiteral("Unable to initialize Database"));
    QVERIFY(dlg.isVisible());
}

void TstSettingsViewDlg::credentialsAreMasked()
{
    // Written before the dialog opens, so that its first fetch finds them. The keys carry the
    // telling word alone, at the end, and in different case, while "user" is an ordinary key in
    // the same section as a masked one.
    setSetting(QStringLiteral("CallBook"), QStringLiteral("password"), QStringLiteral("hunter2"));
    setSetting(QStringLiteral("LoTW"), QStringLiteral("stPwd"), QStringLiteral("abc"));
    setSetting(QStringLiteral("ClubLog"), QStringLiteral("ApiToken"), QStringLiteral("t0k"));
    setSetting(QStringLiteral("eQSL"), QStringLiteral("clientSecret"), QStringLiteral("s3c"));
    setSetting(QStringLiteral("CallBook"), QStringLiteral("user"), QStringLiteral("DL1ABC"));
    ScriptedUserPrompt prompt;
    CSettingsViewDlg dlg(*m_pDb);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QSqlTableModel *pModel = dlg.model();
    const int iKey = pModel->fieldIndex(QStringLiteral("propertyName"));
    const int iValue = pModel->fieldIndex(QStringLiteral("propertyvalue"));
    // A missing key makes rowOf() return -1, and the invalid index then gives an empty string, so
    // the comparison fails instead of passing unnoticed.
    const auto shown = [&](const char *pszKey) {
        return pModel->index(rowOf(pModel, iKey, QLatin1String(pszKey)), iValue).data().toString();
    };
    // Eight stars whatever the length: the three-character value and the seven-character one look
    // the same, so the mask does not give the length away.
    for (const char *pszKey : {"password", "stPwd", "ApiToken", "clientSecret"})
        QCOMPARE(shown(pszKey), QStringLiteral("********"));
    QCOMPARE(shown("user"), QStringLiteral("DL1ABC"));
    QCOMPARE(shown("LastBand"), QStringLiteral("20m"));
    // Not in the editor either.
    const QModelIndex index = pModel->index(rowOf(pModel, iKey, "password"), iValue);
    // The edit role is what a cell editor is filled from, so masking only the display role would
    // reveal the value on a double click.
    QCOMPARE(pModel->data(index, Qt::EditRole).toString(), QStringLiteral("********"));
}

void TstSettingsViewDlg::okCloses()
{
    ScriptedUserPrompt prompt;
    CSettingsViewDlg dlg(*m_pDb);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("View Quorvel settings"));
    QCOMPARE(dlg.objectName(), QStringLiteral("dlgSettingsModel"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *pOk = dlg.findChild<QPushButton *>(QStringLiteral("okButton"));
    // The two leading spaces belong to the button's text.
    QCOMPARE(pOk->text(), QStringLiteral("  OK"));
    QVERIFY(!pOk->icon().isNull());
    QTest::mouseClick(pOk, Qt::LeftButton);
    // The click closes the window before it returns, so no wait is needed here.
    QVERIFY(!dlg.isVisible());
}

QTEST_MAIN(TstSettingsViewDlg)
#include "tst_settingsviewdlg.moc"
