/*
 * Puts a grid over one database table at a time and masks credentials on their way to the screen.
 * The constructor lays out the widgets, lists the tables, opens tbl_settings and restores the
 * stored geometry, which the destructor saves again. The constructor and OnTableSelected both set
 * the table on one shared model and then call fetch, which loads the rows or reports the error.
 * The view reads its cells through MaskedTableModel, so the masking rule applies whichever table
 * is chosen.
 */
#include "app/widgets/settingsviewdlg.h"

#include "logbook/cdbquorvel.h"
#include "platform/userprompt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char kSection[] = "settingsViewDlg";
const char kGeometryKey[] = "geomtry"; // spelled so in every stored logbook

// The settings table's key and value columns.
const char kKeyColumn[] = "propertyName";
const char kValueColumn[] = "propertyvalue";
// Fixed text, so not even the length of the hidden value shows.
const char kMask[] = "********";

// A key that names a credential: its value never appears on screen.
bool isSecretKey(const QString &stKey)
{
    // Matched anywhere in the key and in any case: "UserPassword" is caught by "pass", and so is
    // "bypass".
    static const char *const kWords[] = {"pass", "pwd", "token", "secret"};
    for (const char *pszWord : kWords) {
        if (stKey.contains(QLatin1String(pszWord), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Masks on reading only: the rows held by the base model keep the real values.
class MaskedTableModel : public QSqlTableModel
{
public:
    MaskedTableModel(QObject *pParent, const QSqlDatabase &db) : QSqlTableModel(pParent, db) {}

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The edit role is masked too, otherwise opening a cell's editor would reveal the value.
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && index.isValid()) {
            // Looked up by name on each call because setTable can change the columns; a table
            // lacking either one gives -1 and is shown as it is.
            const int iValue = record().indexOf(QLatin1String(kValueColumn));
            const int iKey = record().indexOf(QLatin1String(kKeyColumn));
            if (iValue >= 0 && iKey >= 0 && index.column() == iValue
                && isSecretKey(QSqlTableModel::data(index.siblingAtColumn(iKey), Qt::DisplayRole).toString()))
                return QString::fromLatin1(kMask);
        }
        return QSqlTableModel::data(index, role);
    }
};

} // namespace

CSettingsViewDlg::CSettingsViewDlg(CDBQuorvel &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("dlgSettingsModel"));
    setWindowTitle(tr("View Quorvel settings"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setWindowOpacity(0.95);
    setStyleSheet(QStringLiteral("background-color: rgb(79, 79, 79);\n"
                                 "font: 75 10pt \"MS Shell Dlg 2\";\n"
                                 "color: rgb(180, 205, 229);"));
    resize(533, 302);

    auto *pOuter = new QHBoxLayout(this);
    pOuter->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *pColumn = new QVBoxLayout;
    pColumn->setObjectName(QStringLiteral("vlLayout"));
    pOuter->addLayout(pColumn);

    m_pTable = new QTableView(this);
    m_pTable->setObjectName(QStringLiteral("settingsTable"));
    m_pTable->setFrameShape(QFrame::Panel);
    m_pTable->setFrameShadow(QFrame::Sunken);
    m_pTable->setLineWidth(3);
    m_pTable->setMidLineWidth(0);
    m_pTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
    m_pTable->setAlternatingRowColors(false);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pColumn->addWidget(m_pTable);

    auto *pRow = new QHBoxLayout;
    pRow->setObjectName(QStringLiteral("hlLayout"));
    auto *pLabel = new QLabel(tr("Settings name"), this);
    pLabel->setObjectName(QStringLiteral("lblTables"));
    pLabel->setStyleSheet(QStringLiteral("background-color: transparent;"));
    pRow->addWidget(pLabel);
    pRow->addSpacerItem(new QSpacerItem(16, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_pTables = new QComboBox(this);
    m_pTables->setObjectName(QStringLiteral("cmbTables"));
    m_pTables->setFixedWidth(178);
    pRow->addWidget(m_pTables);
    pRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *pOk = new QPushButton(QIcon(QStringLiteral(":/res/ok24x24.png")), tr("  OK"), this);
    pOk->setObjectName(QStringLiteral("okButton"));
    pOk->setFixedHeight(32);
    pOk->setIconSize(QSize(24, 24));
    pRow->addWidget(pOk);
    pColumn->addLayout(pRow);
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);

    const QSqlDatabase database = m_db.database();
    // QSql::Tables leaves out views and system tables.
    m_pTables->addItems(database.tables(QSql::Tables));
    m_pModel = new MaskedTableModel(m_pTable, database);
    m_pModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
    m_pModel->setTable(QStringLiteral("tbl_settings"));
    // The box names the table the grid opens with (blank when the logbook
    // lacks it), so that choosing any entry, the first one too, shows it.
    m_pTables->setCurrentIndex(m_pTables->findText(m_pModel->tableName()));
    // Connected only after the box is filled and set, because both steps can change the current
    // index and would run OnTableSelected early.
    connect(m_pTables, qOverload<int>(&QComboBox::currentIndexChanged), this, &CSettingsViewDlg::OnTableSelected);

    // After a failed fetch the view stays without a model and the stored geometry is not applied;
    // OnTableSelected attaches the model once a later fetch succeeds.
    if (!fetch())
        return;
    m_pTable->setModel(m_pModel);
    const int iRecId = m_pModel->record().indexOf(QStringLiteral("recId"));
    if (iRecId >= 0)
        m_pTable->hideColumn(iRecId);
    m_pTable->selectRow(0);
    // In an empty table this index is invalid, so no cell becomes current.
    m_pTable->setCurrentIndex(m_pModel->index(0, 0));
    m_pTable->resizeColumnsToContents();
    QString stGeometry;
    // endGroup is called only when beginGroup succeeded, which keeps the pair balanced; otherwise
    // the text stays empty and the size set above remains.
    if (m_db.beginGroup(QString::fromLatin1(kSection))) {
        stGeometry = m_db.value(QString::fromLatin1(kGeometryKey), QString());
        m_db.endGroup();
    }
    if (!stGeometry.isEmpty())
        restoreGeometry(QByteArray::fromHex(stGeometry.toLatin1()));
}

CSettingsViewDlg::~CSettingsViewDlg()
{
    // Uses m_db, so the database object must outlive the dialog. The geometry is binary, hence the
    // hex text that the constructor decodes.
    if (m_db.beginGroup(QString::fromLatin1(kSection))) {
        m_db.setValue(QString::fromLatin1(kGeometryKey), QString::fromLatin1(saveGeometry().toHex()));
        m_db.endGroup();
    }
}

bool CSettingsViewDlg::fetch()
{
    if (m_pModel->select())
        return true;
    UserPrompt::instance()->critical(tr("Unable to initialize Database"),
                                     tr("Error initializing database: ") + m_pModel->lastError().text());
    return false;
}

void CSettingsViewDlg::OnTableSelected(int idx)
{
    // Switching tables drops the old rows along with any edits not submitted.
    m_pModel->setTable(m_pTables->itemText(idx));
    if (!fetch())
        return;
    // The view may not have had the model yet when the first fetch failed.
    if (m_pTable->model() != m_pModel)
        m_pTable->setModel(m_pModel);
    // Hiding goes by column number, not name: if recId was column 0 before, column 0 of the new
    // table could stay hidden. All are shown first, then recId is looked up afresh.
    for (int i = 0; i < m_pModel->columnCount(); ++i)
        m_pTable->setColumnHidden(i, false);
    const int iRecId = m_pModel->record().indexOf(QStringLiteral("recId"));
    if (iRecId >= 0)
        m_pTable->hideColumn(iRecId);
    m_pTable->resizeColumnsToContents();
}
