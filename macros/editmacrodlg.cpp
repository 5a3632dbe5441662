#include "macros/editmacrodlg.h"

#include "platform/userprompt.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The label caption of a slot: function keys in rows of twelve.
QString labelCaption(int n)
{
    if (n <= 11)
        return EditMacroDlg::tr("Label for F%1").arg(n + 1);
    if (n <= 23)
        return EditMacroDlg::tr("Label for Ctrl-F%1").arg(n % 12 + 1);
    if (n <= 35)
        return EditMacroDlg::tr("Label for Shift-F%1").arg(n % 24 + 1);
    return EditMacroDlg::tr("Label for Ctrl+Shift-F%1").arg(n % 36 + 1);
}

} // namespace

// Q_INIT_RESOURCE must stand outside any namespace.
static void initEditMacroQrc()
{
    Q_INIT_RESOURCE(macros);
}

EditMacroDlg::EditMacroDlg(const SMacro &macro, QWidget *pParent, bool bFixedScope, int iScope)
    : QDialog(pParent), m_macro(macro), m_bCatMacro(iScope == MacroSetCat), m_bFixedScope(bFixedScope), m_iScope(iScope)
{
    initEditMacroQrc();
    setObjectName(QStringLiteral("EditMacro"));
    setWindowTitle(tr("Edit user macro"));
    setWindowIcon(QIcon(QStringLiteral(":/res/32x32/scroll_edit.png")));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    resize(724, 503);

    auto *pLayout = new QVBoxLayout(this);
    auto *pTop = new QHBoxLayout;
    auto *pLabel = new QLabel(labelCaption(macro.m_iId), this);
    pLabel->setObjectName(QStringLiteral("label"));
    m_pLineEdit = new QLineEdit(macro.m_stLabel, this);
    m_pLineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_pLineEdit->setMaximumWidth(180);
    m_pBtnColors = new QToolButton(this);
    m_pBtnColors->setObjectName(QStringLiteral("btnColors"));
    m_pBtnColors->setText(QStringLiteral("..."));
    m_pBtnColors->setToolTip(tr("Choose color for button"));
    m_pBtnColors->setIcon(QIcon(QStringLiteral(":/res/32x32/color_wheel.png")));
    m_pBtnColors->setIconSize(QSize(32, 32));
    m_pCmbScope = new QComboBox(this);
    m_pCmbScope->setObjectName(QStringLiteral("cmbMacroType"));
    m_pCmbScope->addItem(tr("For this mode"), int(MacroSetMode));
    m_pCmbScope->addItem(tr("Default, for all modes"), int(MacroSetDefault));
    if (iScope == MacroSetDefault)
        m_pCmbScope->setCurrentIndex(1);
    if (m_bCatMacro) {
        m_pCmbScope->addItem(tr("CAT macros"), int(MacroSetCat));
        m_pCmbScope->setCurrentIndex(m_pCmbScope->count() - 1);
    }
    m_pCmbScope->setVisible(!m_bCatMacro && !bFixedScope);
    pTop->addWidget(pLabel);
    pTop->addWidget(m_pLineEdit);
    pTop->addWidget(m_pBtnColors);
    pTop->addWidget(m_pCmbScope);
    pTop->addStretch(1);
    pLayout->addLayout(pTop);

    m_pTextEdit = new QPlainTextEdit(macro.m_stText, this);
    m_pTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    pLayout->addWidget(m_pTextEdit, 1);

    auto *pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    auto button = [this, pButtons](const char *pszName, const QString &stText, const char *pszIcon) {
        auto *pButton = new QPushButton(stText, this);
        pButton->setObjectName(QString::fromLatin1(pszName));
        pButton->setIcon(QIcon(QString::fromLatin1(pszIcon)));
        pButton->setIconSize(QSize(24, 24));
        pButton->setAutoDefault(false);
        pButtons->addWidget(pButton);
        return pButton;
    };
    m_pBtnRemove = button("btnRemove", tr("Remove"), ":/res/32x32/error.png");
    m_pBtnSave = button("btnSave", tr(" Save "), ":/res/ok24x24.png");
    m_pBtnClose = button("btnClose", tr(" Close "), ":/res/sign_forbidden24x24.png");
    pLayout->addLayout(pButtons);

    connect(m_pBtnSave, &QPushButton::clicked, this, &EditMacroDlg::accept);
    connect(m_pBtnClose, &QPushButton::clicked, this, &EditMacroDlg::reject);
    connect(m_pBtnColors, &QToolButton::clicked, this, &EditMacroDlg::slotChooseColor);
    connect(m_pBtnRemove, &QPushButton::clicked, this, &EditMacroDlg::slotRemoveCommand);
}

void EditMacroDlg::accept()
{
    if (m_pLineEdit->text().isEmpty()) {
        UserPrompt::instance()->warning(tr("Edit macros"), tr("The label is required"));
        return;
    }
    m_macro.m_stLabel = m_pLineEdit->text();
    m_macro.m_stText = m_pTextEdit->toPlainText();
    m_macro.m_iSetType = m_pCmbScope->currentData().toInt();
    if (m_bCatMacro)
        m_macro.m_bModeMacro = false;
    else if (!m_bFixedScope)
        m_macro.m_bModeMacro = m_macro.m_iSetType == MacroSetMode;
    done(QDialog::Accepted);
}

void EditMacroDlg::slotChooseColor()
{
    QColorDialog dlg(this);
    if (m_macro.m_color.isValid())
        dlg.setCurrentColor(m_macro.m_color);
    if (UserPrompt::instance()->runDialog(&dlg))
        m_macro.m_color = dlg.currentColor();
}

void EditMacroDlg::slotRemoveCommand()
{
    if (!UserPrompt::instance()->question(tr("Remove macro"), tr("Are you sure you want to delete the macro?")))
        return;
    m_macro.m_stLabel.clear();
    m_macro.m_stText.clear();
    done(-1);
}
