#pragma once

#include "platform/secretstore.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

// The line of a settings page that says where its passwords are kept (the
// desktop keyring, the passphrase-sealed file, or this session only): a
// label "lblSecretStore" under everything else on the page. Added once the
// page has read its passwords, so it tells the state that reading left.
inline QLabel *addSecretStoreNote(QWidget *pPage)
{
    auto *pNote = new QLabel(SecretStore::instance().storeDescription(), pPage);
    pNote->setObjectName(QStringLiteral("lblSecretStore"));
    pNote->setWordWrap(true);
    if (auto *pGrid = qobject_cast<QGridLayout *>(pPage->layout()))
        pGrid->addWidget(pNote, pGrid->rowCount(), 0, 1, qMax(1, pGrid->columnCount()));
    else if (auto *pBox = qobject_cast<QBoxLayout *>(pPage->layout()))
        pBox->addWidget(pNote);
    // A window sizes itself from minimum sizes, which do not follow the
    // wrapping: the note asks for the lines it needs at the page's narrowest.
    if (QLayout *pLayout = pPage->layout()) {
        const QMargins margins = pLayout->contentsMargins();
        const int iWidth = pLayout->minimumSize().width() - margins.left() - margins.right();
        pNote->setMinimumHeight(pNote->heightForWidth(qMax(iWidth, 100)));
    }
    return pNote;
}
