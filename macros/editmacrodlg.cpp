/*
 * Edits a private copy of one macro in a modal form and reports through the dialog's result code
 * how the caller should treat it. The constructor fills the form from the macro and selects the
 * scope. The help list, filtered on request, feeds tags or CAT bytes into the text field. Label,
 * text and scope reach the copy in accept(), while a colour choice and a removal change it
 * directly. The caller therefore reads macro() only after looking at the result code.
 */
#include "macros/editmacrodlg.h"

#include "app/hub/mainservices.h"
#include "macros/catcommandexamples.h"
#include "macros/macrokeywords.h"
#include "macros/macroset.h"
#include "platform/userprompt.h"
#include "ui_editmacro.h"

#include <QApplication>
#include <QListWidgetItem>
#include <QTextCursor>

// Q_INIT_RESOURCE must stand outside any namespace.
static void initEditMacroQrc()
{
    // Explicit registration is what Qt requires for resources linked in from a static library. The
    // constructor does it before setupUi, so resource paths used by the form can resolve.
    Q_INIT_RESOURCE(macros);
}

namespace {

bool isContestRunning()
{
    // Without a CMainServices instance the answer is simply that no contest runs.
    const CMainServices *pMain = CMainServices::instance();
    return pMain && pMain->isContestRunning();
}

} // namespace

// The slot number is zero-based and each block of twelve restarts at F1. Slot 13 gives 13 % 12 + 1
// = 2, so "Label for Ctrl-F2", and slot 35 gives 35 % 24 + 1 = 12, so "Label for Shift-F12".
QString EditMacroDlg::labelCaption(int n)
{
    if (n <= 11)
        return tr("Label for F%1").arg(n + 1);
    if (n <= 23)
        return tr("Label for Ctrl-F%1").arg(n % 12 + 1);
    if (n <= 35)
        return tr("Label for Shift-F%1").arg(n % 24 + 1);
    return tr("Label for Ctrl+Shift-F%1").arg(n % 36 + 1);
}

EditMacroDlg::EditMacroDlg(const SMacro &macro, QWidget *pParent, bool bFixedScope, int iScope)
    : QDialog(pParent), m_pUi(std::make_unique<Ui::EditMacro>()), m_macro(macro), m_bCatMacro(iScope == MacroSetCat),
      m_bFixedScope(bFixedScope), m_iScope(iScope)
{
    initEditMacroQrc();
    // Named before setupUi, whose generated code gives the form a name only when it has none yet.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("EditMacro"));
    m_pUi->setupUi(this);
    // The form's font is the program's own, at the form's size.
    QFont font = QApplication::font();
    font.setPointSize(10);
    setFont(font);
    connect(m_pUi->btnSave, &QPushButton::clicked, this, &EditMacroDlg::accept);
    connect(m_pUi->btnClose, &QPushButton::clicked, this, &EditMacroDlg::reject);

    m_pUi->label->setText(labelCaption(macro.m_iId));
    m_pUi->lineEdit->setText(macro.m_stLabel);
    m_pUi->plainTextEdit->setPlainText(macro.m_stText);
    m_pUi->listWidget->setSortingEnabled(false);
    fillHelpList();

    m_pUi->btnRemove->setVisible(true);
    connect(m_pUi->toolButton, &QToolButton::clicked, this, qOverload<>(&EditMacroDlg::add));
    connect(m_pUi->listWidget, &QListWidget::itemDoubleClicked, this, qOverload<QListWidgetItem *>(&EditMacroDlg::add));
    connect(m_pUi->btnColors, &QToolButton::clicked, this, &EditMacroDlg::slotChooseColor);
    connect(m_pUi->btnRemove, &QPushButton::clicked, this, &EditMacroDlg::slotRemoveCommand);
    connect(m_pUi->edtFilter, &CEditLineTimed::signalEditFinished, this, &EditMacroDlg::slotFilterEditFinished);

    // The hidden check box still carries the per-mode flag: accept() reads it back, which
    // preserves the flag when the scope is fixed.
    m_pUi->cnkMacrosForContest->hide();
    m_pUi->chkMacrosForMode->hide();
    m_pUi->chkMacrosForMode->setChecked(!m_bCatMacro && macro.m_bModeMacro);

    if (isContestRunning())
        m_pUi->cmbMacroType->addItem(tr("For current contest"), int(MacroSetContest));
    m_pUi->cmbMacroType->addItem(tr("For this mode"), int(MacroSetMode));
    m_pUi->cmbMacroType->addItem(tr("Default, for all modes"), int(MacroSetDefault));
    // The contest entry is optional, so positions are counted from the end. With a contest c is 3,
    // mode is at index 1 and default at 2; without one c is 2 and they are at 0 and 1.
    const int c = m_pUi->cmbMacroType->count();
    switch (iScope) {
    case MacroSetDefault:
        m_pUi->cmbMacroType->setCurrentIndex(c - 1);
        break;
    case MacroSetMode:
        m_pUi->cmbMacroType->setCurrentIndex(c - 2);
        break;
    case MacroSetContest:
        m_pUi->cmbMacroType->setCurrentIndex(0);
        break;
    case MacroSetCat:
        m_pUi->cmbMacroType->addItem(tr("CAT macros"), int(MacroSetCat));
        // Index c is the entry just appended, since c was counted before it was added.
        m_pUi->cmbMacroType->setCurrentIndex(c);
        break;
    case MacroSetSmart:
        m_pUi->cmbMacroType->addItem(tr("Smart macros"), int(MacroSetSmart));
        m_pUi->cmbMacroType->setCurrentIndex(c);
        break;
    default:
        m_pUi->cmbMacroType->setCurrentIndex(0);
        break;
    }
    // Even when hidden, the combo's current entry supplies the set type in accept(), so the
    // selection above matters for fixed scopes too.
    m_pUi->cmbMacroType->setVisible(!m_bCatMacro && !m_bFixedScope);
}

EditMacroDlg::~EditMacroDlg()
{
    // The form's widgets outlive this body (QWidget deletes them later), and
    // a focused filter field reports its edit when it loses focus then: that
    // report must not reach a dialog whose form is already gone.
    disconnect(m_pUi->edtFilter, nullptr, this, nullptr);
}

void EditMacroDlg::fillHelpList()
{
    m_pUi->listWidget->clear();
    m_pUi->listWidget->setSortingEnabled(false);
    const char *const *ppLines = m_bCatMacro ? g_catCommandExampleLines : g_macroKeywordLines;
    // The table ends at a null pointer or at an empty string, so an empty line inside it would cut
    // off the rest.
    for (const char *const *pp = ppLines; *pp && **pp; ++pp) {
        const QString stLine = QString::fromLatin1(*pp);
        if (m_stFilter.isEmpty() || stLine.contains(m_stFilter, Qt::CaseInsensitive))
            m_pUi->listWidget->addItem(stLine);
    }
}

void EditMacroDlg::slotFilterEditFinished()
{
    m_stFilter = m_pUi->edtFilter->text();
    fillHelpList();
}

void EditMacroDlg::add()
{
    const QList<QListWidgetItem *> selected = m_pUi->listWidget->selectedItems();
    // Inserting leaves the list widget alone, so the item pointers stay valid throughout the loop.
    for (QListWidgetItem *pItem : selected)
        add(pItem);
}

void EditMacroDlg::add(QListWidgetItem *pItem)
{
    if (!pItem)
        return;
    const QString stLine = pItem->text();
    // Lines with three hyphens insert nothing, in either kind of list.
    if (stLine.contains(QLatin1String("---")))
        return;
    QString stInsert;
    if (m_bCatMacro) {
        // Only an example command inserts: its bytes before the " - ".
        if (!stLine.startsWith(QLatin1String("00 ")))
            return;
        stInsert = stLine.section(QLatin1String(" - "), 0, 0);
    } else {
        const int p = stLine.indexOf(QLatin1Char('-'));
        if (p < 0)
            return;
        // The character before the hyphen is dropped as well, being the separating space: in "<TX>
        // - text" the hyphen is at 5 and left(4) yields "<TX>".
        stInsert = stLine.left(p - 1);
        if (stInsert.startsWith(QLatin1String("<AUTOCQ")))
            stInsert += CMacroSet::autoCqText();
    }
    // Text goes in at the cursor and replaces a selection. The cursor moves along, so several
    // selected lines end up one after another.
    m_pUi->plainTextEdit->insertPlainText(stInsert);
}

void EditMacroDlg::accept()
{
    // An empty label keeps the dialog open, and nothing has been copied into the macro yet.
    if (m_pUi->lineEdit->text().isEmpty()) {
        UserPrompt::instance()->warning(tr("Edit macros"), tr("The label is required"));
        return;
    }
    m_macro.m_stLabel = m_pUi->lineEdit->text();
    m_macro.m_stText = m_pUi->plainTextEdit->toPlainText();
    m_macro.m_iSetType = m_pUi->cmbMacroType->currentData().toInt();
    m_macro.m_bModeMacro = m_pUi->chkMacrosForMode->isChecked();
    // A scope the operator chose decides the flag both ways: a macro moved
    // into the default set keeps no per-mode mark, which would blank it in
    // that set's file.
    if (!m_bFixedScope && !m_bCatMacro)
        m_macro.m_bModeMacro = m_macro.m_iSetType == MacroSetMode;
    done(QDialog::Accepted);
}

void EditMacroDlg::slotChooseColor()
{
    const QString stColor = UserPrompt::instance()->getColor(
        tr("Select Color"), m_macro.m_color.isValid() ? m_macro.m_color.name() : QString());
    // An empty or unparsable answer keeps the present colour.
    if (!stColor.isEmpty() && QColor::isValidColor(stColor))
        m_macro.m_color = QColor(stColor);
}

void EditMacroDlg::slotRemoveCommand()
{
    if (!UserPrompt::instance()->question(tr("Remove macro"), tr("Are you sure you want to delete the macro?")))
        return;
    m_macro.m_stLabel.clear();
    m_macro.m_stText.clear();
    m_macro.m_color = QColor(QStringLiteral("#ffffff"));
    // The code -1 differs from both Accepted (1) and Rejected (0), so the caller can tell a
    // removal from a plain close. Slot number, name and set type stay in the macro.
    done(-1);
}
