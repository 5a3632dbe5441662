#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CFrmFontShortLog;
class CWidgetColumnSettings;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;

// One entry of a visibility list of the statistic bar: its name (the key
// and the check-box text) and whether it is shown.
struct SShowItem
{
    QString name;
    bool show = true;
};

// "Short Log Settings": the owner of the bar's visibility lists (short-log
// columns in normal and contest operation, bands, modes, panel options) and
// of the table's font and colours, kept under Panels/QSOStatBar of the ini
// file. Six pages: five of check boxes and the Display page. The widget
// reads the lists each time it applies its display settings. GUI thread
// only.
class CDlgQsoStatisticConfig : public QDialog
{
    Q_OBJECT
public:
    CDlgQsoStatisticConfig(bool bContestMode, QWidget *parent);

    void loadSettings();
    void loadBands();
    void loadModes();
    void saveSettings();
    void reloadLists();
    void setContestMode(bool bContestMode);
    bool contestMode() const { return m_bContestMode; }
    // Ticks or clears the boxes of that name on every check-box page.
    void setItemChecked(const QString &stName, bool bState);
    QString tableStyleSheet() const;

    QList<SShowItem> &logColumns() { return m_lstLogColumns; }
    QList<SShowItem> &logContestColumns() { return m_lstLogContestColumns; }
    QList<SShowItem> &bands() { return m_lstBands; }
    QList<SShowItem> &modes() { return m_lstModes; }
    QList<SShowItem> &panels() { return m_lstPanels; }
    QFont tableFont() const { return m_tableFont; }
    QListWidget *pageList() const { return m_pPageList; }
    QStackedWidget *pageStack() const { return m_pStack; }

    // The column names of the two column lists, untranslated.
    static QStringList columnNames();

public slots:
    void changePage(QListWidgetItem *current, QListWidgetItem *previous);
    void slotAccept();

private:
    // The ini subgroup of each list.
    QList<QPair<const char *, QList<SShowItem> *>> subgroups();
    void createIcons();
    void loadDistinct(const QString &stSql, const char *szSubgroup, QList<SShowItem> &list);

    QList<SShowItem> m_lstBands;
    QList<SShowItem> m_lstModes;
    QList<SShowItem> m_lstLogColumns;
    QList<SShowItem> m_lstLogContestColumns;
    QList<SShowItem> m_lstPanels;
    bool m_bContestMode = false;
    QFont m_tableFont;
    QColor m_fontColor;
    QColor m_backgroundColor;
    QColor m_alternativeColor;

    QListWidget *m_pPageList = nullptr;
    QStackedWidget *m_pStack = nullptr;
    QList<CWidgetColumnSettings *> m_lPages;
    CFrmFontShortLog *m_pDisplay = nullptr;
};
