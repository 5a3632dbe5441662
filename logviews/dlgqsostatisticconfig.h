#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One entry of a visibility list of the statistic bar: its name (the key
// and the check-box text) and whether it is shown.
struct SShowItem
{
    QString name;
    bool show = true;
};

// The short log's settings and the owner of the bar's visibility lists
// (short-log columns in normal and contest operation, bands, modes, panel
// options), kept under Panels/QSOStatBar of the ini file. The widget reads
// the lists each time it applies its display settings. GUI thread only.
class CDlgQsoStatisticConfig : public QDialog
{
    Q_OBJECT
public:
    CDlgQsoStatisticConfig(bool bContestMode, QWidget *parent);

    void loadSettings();
    void saveSettings();
    void setContestMode(bool bContestMode) { m_bContestMode = bContestMode; }
    bool contestMode() const { return m_bContestMode; }
    // Sets the show flag of the entries of that name in every list.
    void setItemChecked(const QString &stName, bool bState);

    QList<SShowItem> &logColumns() { return m_lstLogColumns; }
    QList<SShowItem> &logContestColumns() { return m_lstLogContestColumns; }
    QList<SShowItem> &bands() { return m_lstBands; }
    QList<SShowItem> &modes() { return m_lstModes; }
    QList<SShowItem> &panels() { return m_lstPanels; }

    // The column names of the two column lists, untranslated.
    static QStringList columnNames();

private:
    // The ini subgroup of each list.
    QList<QPair<const char *, QList<SShowItem> *>> subgroups();

    QList<SShowItem> m_lstBands;
    QList<SShowItem> m_lstModes;
    QList<SShowItem> m_lstLogColumns;
    QList<SShowItem> m_lstLogContestColumns;
    QList<SShowItem> m_lstPanels;
    bool m_bContestMode = false;
};
