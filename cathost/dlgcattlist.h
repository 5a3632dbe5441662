#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QShowEvent;
class QToolButton;

// The CAT list: the configured CATs of CatList.json, created, edited and
// deleted here; the selected driver's own settings; the chosen CAT name for
// the caller (currentCat() after Accepted).
class CDlgCattList : public QDialog
{
    Q_OBJECT
public:
    CDlgCattList(const QString &stCurrentCat, QWidget *pParent);

    QString currentCat() const { return m_stCurrentCat; }

    // The look-up of the CAT bar, without a dialog: field 0 "DllName",
    // field 1 "Name" of the first CAT named stName.
    static bool getCatField(const QString &stName, QString &stOut, int iField);

public slots:
    void slotOnNewCat();
    void slotOnDeleteCat();
    void slotOnEditCat();
    void slotOnSettingsCat();
    void onItemClicked(QListWidgetItem *pItem);
    void onDoubleClicked(QListWidgetItem *pItem);
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *pEvent) override;

private:
    void fillList();
    void restoreDialogGeometry();
    bool editEntry(QListWidgetItem *pItem);

    QString m_stCurrentCat;
    QListWidget *m_pListCats = nullptr;
    QLabel *m_pLblInfo = nullptr;
    QToolButton *m_pBtnNewCat = nullptr;
    QToolButton *m_pBtnEditCat = nullptr;
    QToolButton *m_pBtnDeleteCat = nullptr;
    QToolButton *m_pBtnCatSettings = nullptr;
    QPushButton *m_pOkButton = nullptr;
    QPushButton *m_pBtnClose = nullptr;
};
