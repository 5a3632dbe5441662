/*
 * Turns the requests of UserPrompt into modal Qt dialogs and their outcome into plain values: a
 * bool, an Answer, a string or the chosen menu entry. The class keeps no state, so calls may come
 * in any order, but a call blocks in the dialog's own event loop until the user is done.
 * Cancelling is reported through the return value alone: false, Cancel, null or an empty string.
 */
#include "platform/qtuserprompt.h"

#include "platform/passphrasedialog.h"

#include <QDialog>

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QIcon>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>

void QtUserPrompt::information(const QString &stTitle, const QString &stText)
{
    QMessageBox::information(QApplication::activeWindow(), stTitle, stText);
}

void QtUserPrompt::warning(const QString &stTitle, const QString &stText)
{
    QMessageBox::warning(QApplication::activeWindow(), stTitle, stText);
}

void QtUserPrompt::critical(const QString &stTitle, const QString &stText)
{
    QMessageBox::critical(QApplication::activeWindow(), stTitle, stText);
}

bool QtUserPrompt::question(const QString &stTitle, const QString &stText)
{
    // Anything but Yes, closing the box included, counts as false.
    return QMessageBox::question(QApplication::activeWindow(), stTitle, stText, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

UserPrompt::Answer QtUserPrompt::questionYesNoCancel(const QString &stTitle, const QString &stText,
                                                     Answer defaultAnswer)
{
    QMessageBox box(QMessageBox::Question, stTitle, stText, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setWindowIcon(QIcon(QStringLiteral(":/icon.ico")));
    // The caller's Answer becomes the preselected button; whatever is neither Yes nor No falls to
    // Cancel.
    box.setDefaultButton(defaultAnswer == Yes ? QMessageBox::Yes
                                              : (defaultAnswer == No ? QMessageBox::No : QMessageBox::Cancel));
    // Escape and closing the window act as Cancel, so dismissing the box does not come back as No.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return Cancel;
    }
}

QString QtUserPrompt::getOpenFileName(const QString &stTitle, const QString &stDir, const QString &stFilter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), stTitle, stDir, stFilter);
}

QString QtUserPrompt::getSaveFileName(const QString &stTitle, const QString &stDir, const QString &stFilter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), stTitle, stDir, stFilter);
}

QString QtUserPrompt::getFileName(const QString &stTitle, const QString &stDir, const QString &stFilter)
{
    QFileDialog dialog(nullptr, stTitle, stDir);
    // AnyFile also accepts a name that does not exist yet, so the dialog can name a new file as
    // well as pick an old one.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(stFilter);
    // constFirst below needs a non-empty list, hence the second test.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

bool QtUserPrompt::runDialog(QObject *pDialog)
{
    // The cast gives null for a null pointer and for an object that is no QDialog; both answer
    // false without running anything. The dialog is not deleted here.
    auto *pModal = qobject_cast<QDialog *>(pDialog);
    return pModal && pModal->exec() == QDialog::Accepted;
}

QString QtUserPrompt::getColor(const QString &stTitle, const QString &stInitial)
{
    const QColor initial(stInitial);
    const QColor chosen =
        QColorDialog::getColor(initial.isValid() ? initial : QColor(Qt::white), QApplication::activeWindow(), stTitle);
    // An invalid colour means cancelled. name() writes #RRGGBB and drops alpha: #80ff0000 accepted
    // unchanged comes back as #ff0000.
    return chosen.isValid() ? chosen.name() : QString();
}

QString QtUserPrompt::getColorWithAlpha(const QString &stTitle, const QString &stInitial)
{
    const QColor initial(stInitial);
    const QColor chosen = QColorDialog::getColor(initial.isValid() ? initial : QColor(Qt::white),
                                                 QApplication::activeWindow(), stTitle, QColorDialog::ShowAlphaChannel);
    // HexArgb puts alpha first: half-transparent red is #80ff0000, opaque red #ffff0000.
    return chosen.isValid() ? chosen.name(QColor::HexArgb) : QString();
}

QString QtUserPrompt::getFont(const QString &stTitle, const QString &stInitial)
{
    QFont initial;
    if (!stInitial.isEmpty())
        initial.fromString(stInitial);
    bool bOk = false;
    const QFont chosen = QFontDialog::getFont(&bOk, initial, QApplication::activeWindow(), stTitle);
    // toString() writes the form that fromString() above reads, so a returned font can be passed
    // back as stInitial.
    return bOk ? chosen.toString() : QString();
}

QString QtUserPrompt::getMonospacedFont(const QString &stTitle, const QString &stInitial)
{
    QFont initial;
    if (!stInitial.isEmpty())
        initial.fromString(stInitial);
    bool bOk = false;
    const QFont chosen =
        QFontDialog::getFont(&bOk, initial, QApplication::activeWindow(), stTitle, QFontDialog::MonospacedFonts);
    return bOk ? chosen.toString() : QString();
}

QObject *QtUserPrompt::execMenu(QObject *pMenu, const QPoint &globalPos)
{
    auto *pQMenu = qobject_cast<QMenu *>(pMenu);
    // Null stands for a dismissed menu as well as for an object that is no QMenu.
    return pQMenu ? pQMenu->exec(globalPos) : nullptr;
}

QString QtUserPrompt::getText(const QString &stTitle, const QString &stLabel, const QString &stInitial)
{
    bool bOk = false;
    const QString stText =
        QInputDialog::getText(QApplication::activeWindow(), stTitle, stLabel, QLineEdit::Normal, stInitial, &bOk);
    // An accepted empty text and a cancelled dialog both give a string for which isEmpty() is
    // true.
    return bOk ? stText : QString();
}

QString QtUserPrompt::getPassphrase(const QString &stTitle, const QString &stText, bool bNew)
{
    CPassphraseDialog dialog(stTitle, stText, bNew, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted ? dialog.passphrase() : QString();
}
