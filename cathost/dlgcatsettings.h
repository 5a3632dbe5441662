#pragma once

#include <QDialog>
#include <QJsonObject>

class QComboBox;
class QLineEdit;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

// The entry dialog of one CAT: its driver from the catalogue, its name and
// its description. Accepting writes the entry into CatList.json.
class CDlgCatSettings : public QDialog
{
    Q_OBJECT
public:
    CDlgCatSettings(const QJsonObject &entry, QWidget *pParent, bool bNew);

public slots:
    void slotCatSelected(int iIndex);
    void onItemClicked(QListWidgetItem *pItem);
    void accept() override;

private:
    void fillDriverList(const QJsonObject &entry);

    const QJsonObject m_entry;
    const bool m_bNew;
    QComboBox *m_pCmbCatList = nullptr;
    QLineEdit *m_pEdtName = nullptr;
    QPlainTextEdit *m_pEdtDescription = nullptr;
    QPushButton *m_pOkButton = nullptr;
    QPushButton *m_pBtnClose = nullptr;
};
