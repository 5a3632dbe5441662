#pragma once

// Reading a driver's settings dialog in tests, whether the test built it or
// a driver library showed it modally.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QString>
#include <QStringList>

namespace catdialog {

// The entries of a list, in order.
inline QStringList items(const QComboBox *pCombo)
{
    QStringList list;
    for (int i = 0; i < pCombo->count(); ++i)
        list.append(pCombo->itemText(i));
    return list;
}

// The picture label's style sheet showing a picture of the resources.
inline QString pictureStyle(const QString &stPicture)
{
    return QStringLiteral("background-image:url(:/res/") + stPicture
           + QStringLiteral(");background-repeat: no-repeat;background-position: top;");
}

// The dialog that is showing, other than pExcept; null when there is none.
inline QDialog *shownDialog(const QWidget *pExcept = nullptr)
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *pWidget : widgets) {
        auto *pDialog = qobject_cast<QDialog *>(pWidget);
        if (pDialog && pDialog->isVisible() && pDialog != pExcept)
            return pDialog;
    }
    return nullptr;
}

} // namespace catdialog
