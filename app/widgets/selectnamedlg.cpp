/*
 * Lets the user type a name or browse for one, and hands it back through fileName. The starting
 * name goes only into the line edit; m_stName stays empty until accept or open sets it.
 */
#include "app/widgets/selectnamedlg.h"

#include "platform/folders.h"
#include "platform/userprompt.h"
#include "ui_selectnamedlg.h"

#include <QDir>
#include <QFileInfo>

SelectNameDlg::SelectNameDlg(const QString &stTitle, const QString &stLabel, const QString &stName, bool bShowBrowse,
                             QWidget *parent, const QString &stFilter, const QString &stDirectory)
    : QDialog(parent), m_pUi(new Ui::SelectName), m_stFilter(stFilter), m_stDirectory(stDirectory)
{
    m_pUi->setupUi(this);
    connect(m_pUi->buttonBox, &QDialogButtonBox::accepted, this, &SelectNameDlg::accept);
    connect(m_pUi->buttonBox, &QDialogButtonBox::rejected, this, &SelectNameDlg::reject);
    connect(m_pUi->pushButton, &QPushButton::clicked, this, &SelectNameDlg::open);
    m_pUi->checkBox->hide();
    if (!stTitle.isEmpty())
        setWindowTitle(stTitle);
    if (!stLabel.isEmpty())
        m_pUi->label->setText(stLabel);
    m_pUi->lineEdit->setText(stName);
    if (!bShowBrowse)
        m_pUi->pushButton->hide();
}

SelectNameDlg::~SelectNameDlg() = default;

bool SelectNameDlg::ask(const QString &stTitle, const QString &stLabel, const QString &stName, bool bShowBrowse,
                        QWidget *parent, const QString &stFilter, const QString &stDirectory, QString *pName)
{
    SelectNameDlg dlg(stTitle, stLabel, stName, bShowBrowse, parent, stFilter, stDirectory);
    // A rejected dialog returns before *pName is written, so the caller's value survives.
    if (!UserPrompt::instance()->runDialog(&dlg))
        return false;
    *pName = dlg.fileName();
    return true;
}

QCheckBox *SelectNameDlg::checkBox() const
{
    return m_pUi->checkBox;
}

// A folder given by the caller wins over the filter. The search for "json" is case-sensitive and
// starts at index 1; in "Macro files (*.json)" it matches at index 15.
QString SelectNameDlg::browseFolder() const
{
    if (!m_stDirectory.isEmpty())
        return m_stDirectory;
    // Macro files live in the macro folder; a filter naming JSON files after
    // its first character ("Macro files (*.json)") starts there.
    if (m_stFilter.indexOf(QLatin1String("json"), 1) >= 1)
        return macrosDir();
    return QDir::homePath();
}

void SelectNameDlg::accept()
{
    // Read again here, so text edited after browsing replaces the browsed path.
    m_stName = m_pUi->lineEdit->text();
    QDialog::accept();
}

void SelectNameDlg::open()
{
    const QString stChosen = UserPrompt::instance()->getFileName(QString(), browseFolder(), m_stFilter);
    // An empty answer counts as cancelled. A chosen file is kept with its absolute path, so the
    // name does not depend on the working directory.
    m_stName = stChosen.isEmpty() ? QString() : QFileInfo(stChosen).absoluteFilePath();
    m_pUi->lineEdit->setText(m_stName);
}
