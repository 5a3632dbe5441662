#pragma once

#include "contest/globalplugins.h"

#include <QList>
#include <QWidget>

#include <memory>

class QSignalMapper;
class QStandardItemModel;

namespace Ui {
class DlgPluginSettings;
}

// The "Plugin settings" page of the configuration dialog: every plug-in
// file of the KovPlugins tree that the registry recognises, one row each,
// with whether it starts with the program, the name macros address it by,
// its parameter text and a button "Load && Show" that stores the row and
// starts a QML plug-in at once. The table is filled on the page's first
// showing (fillOnce); saveSettings writes every row back into the registry,
// and does nothing when the page was never shown. Works only through the
// global settings' forwards. GUI thread only.
class CDlgPluginSettings : public QWidget
{
    Q_OBJECT
public:
    enum Column { NameColumn = 0, AutoLoadColumn, AliasColumn, ParamsColumn, LoadColumn, ColumnCount };
    // The roles of the row data.
    static constexpr int kRecordRole = Qt::UserRole + 1; // column 0: position in the record list
    static constexpr int kTypeRole = Qt::UserRole + 1; // column 4: the plug-in type
    static constexpr int kPathRole = Qt::UserRole + 2; // column 4: the plug-in file
    static constexpr int kNameRole = Qt::UserRole + 3; // column 4: the plug-in name

    explicit CDlgPluginSettings(QWidget *parent = nullptr);
    ~CDlgPluginSettings() override;

    // Fills the table the first time only.
    void fillOnce();
    void saveSettings();

    QStandardItemModel *model() const { return m_pModel; }
    const QList<SPluginRecord> &rowRecords() const { return m_records; }

public slots:
    // The button of a row: writes the row back, then starts it when it is
    // a QML plug-in.
    void slotLoadAndRunPlugin(int row);

private:
    void fillTable();
    void scanEntry(const QString &stPath);
    void addRow(const SPluginRecord &record);
    void saveRow(int iRow);

    std::unique_ptr<Ui::DlgPluginSettings> m_pUi;
    bool m_bFilled = false;
    QList<SPluginRecord> m_records;
    QStandardItemModel *m_pModel = nullptr;
    QSignalMapper *m_pButtonMapper = nullptr;
};
