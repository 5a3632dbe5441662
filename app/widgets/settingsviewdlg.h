#pragma once

#include <QDialog>

class CDBQuorvel;
class QComboBox;
class QSqlTableModel;
class QTableView;

// A look into the tables of the logbook database, first of all the
// settings table. It shows any table in a grid and writes nothing back:
// the model holds edits until they are submitted and the dialog never
// submits, so a changed cell is discarded with the model. Values of
// settings whose key names a password, token or secret are shown masked.
// The one thing it stores is its own geometry, as hexadecimal text in the
// settings table (section "settingsViewDlg", key "geomtry"), on closing.
// A table that cannot be fetched is reported through UserPrompt. GUI
// thread only.
class CSettingsViewDlg : public QDialog
{
    Q_OBJECT
public:
    // The model works on the database object's connection.
    explicit CSettingsViewDlg(CDBQuorvel &db, QWidget *parent = nullptr);
    ~CSettingsViewDlg() override;

    QSqlTableModel *model() const { return m_pModel; }

public slots:
    // Shows the table named by combo box entry idx.
    void OnTableSelected(int idx);

private:
    // Fetches the model's table; reports a failure and returns false.
    bool fetch();

    CDBQuorvel &m_db;
    QTableView *m_pTable = nullptr;
    QComboBox *m_pTables = nullptr;
    QSqlTableModel *m_pModel = nullptr; // owned by the table view
};
