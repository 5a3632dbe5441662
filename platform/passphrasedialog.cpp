/*
 * Asks for a passphrase in one masked field, or in two when a new one is chosen. Each field's
 * textChanged signal runs check(), which works out the message and the state of OK afresh from the
 * current texts. The caller must read passphrase() while the dialog exists, since the text lives
 * only in the field and the destructor clears it.
 */
#include "platform/passphrasedialog.h"

#include "platform/userprompt.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CPassphraseDialog::CPassphraseDialog(const QString &stTitle, const QString &stText, bool bNew, QWidget *parent)
    : QDialog(parent), m_bNew(bNew)
{
    setObjectName(QStringLiteral("CPassphraseDialog"));
    setWindowTitle(stTitle);
    setWindowIcon(QIcon(QStringLiteral(":/icon.ico")));
    auto *pLayout = new QVBoxLayout(this);
    auto *pText = new QLabel(stText, this);
    pText->setObjectName(QStringLiteral("lblText"));
    pText->setWordWrap(true);
    pText->setMinimumWidth(420);
    pLayout->addWidget(pText);

    auto *pForm = new QFormLayout;
    m_pPassphrase = new QLineEdit(this);
    m_pPassphrase->setObjectName(QStringLiteral("editPassphrase"));
    m_pPassphrase->setEchoMode(QLineEdit::Password);
    pForm->addRow(tr("Passphrase:"), m_pPassphrase);
    // m_pRepeat stays null when an existing passphrase is asked for, so each use of it needs a
    // test of m_bNew or of the pointer.
    if (m_bNew) {
        m_pRepeat = new QLineEdit(this);
        m_pRepeat->setObjectName(QStringLiteral("editRepeat"));
        m_pRepeat->setEchoMode(QLineEdit::Password);
        pForm->addRow(tr("Once more:"), m_pRepeat);
        connect(m_pRepeat, &QLineEdit::textChanged, this, &CPassphraseDialog::check);
    }
    pLayout->addLayout(pForm);
    m_pProblem = new QLabel(this);
    m_pProblem->setObjectName(QStringLiteral("lblProblem"));
    pLayout->addWidget(m_pProblem);

    m_pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pButtons->setObjectName(QStringLiteral("buttons"));
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(m_pButtons);
    connect(m_pPassphrase, &QLineEdit::textChanged, this, &CPassphraseDialog::check);
    m_pPassphrase->setFocus();
    // No text has changed yet, so the first state is set by hand. check() uses m_pProblem and
    // m_pButtons, so both must exist by now.
    check();
}

CPassphraseDialog::~CPassphraseDialog()
{
    // The fields' texts go with the widgets; nothing of them is kept.
    m_pPassphrase->clear();
    if (m_pRepeat)
        m_pRepeat->clear();
}

QString CPassphraseDialog::passphrase() const
{
    return m_pPassphrase->text();
}

void CPassphraseDialog::check()
{
    // The first rule that fails supplies the message: empty, too short, then unequal. Length is
    // counted in UTF-16 units, and an existing passphrase is not checked for length.
    QString stProblem;
    const QString stText = m_pPassphrase->text();
    if (stText.isEmpty())
        stProblem = m_bNew ? tr("Choose a passphrase of at least %1 characters.").arg(UserPrompt::kMinPassphraseLength)
                           : QString();
    else if (m_bNew && stText.size() < UserPrompt::kMinPassphraseLength)
        stProblem = tr("At least %1 characters, please.").arg(UserPrompt::kMinPassphraseLength);
    else if (m_bNew && m_pRepeat->text() != stText)
        stProblem = tr("The two entries differ.");
    m_pProblem->setText(stProblem);
    m_pProblem->setVisible(!stProblem.isEmpty());
    // The text is tested separately because an empty field for an existing passphrase gives no
    // message; by stProblem alone, OK would be on with nothing typed.
    m_pButtons->button(QDialogButtonBox::Ok)->setEnabled(!stText.isEmpty() && (!m_bNew || stProblem.isEmpty()));
}
