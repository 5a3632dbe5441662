#pragma once

#include <QHeaderView>
#include <QImage>
#include <QList>
#include <QStringList>

class CFilterFieldEdit;
class CFilterFieldCheckBox;
class QAbstractScrollArea;

// A horizontal table header with a filter editor and a group-by box under
// each column title, kept aligned with the sections while the table scrolls
// and sections are resized, and a sort mark in the title of each column
// with an order type. GUI thread only.
class CQueryTableHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit CQueryTableHeader(QAbstractScrollArea *view);
    ~CQueryTableHeader() override;

    QSize sizeHint() const override;
    QList<CFilterFieldEdit *> filterEdits() const { return m_lstFilterEdits; }
    QList<CFilterFieldCheckBox *> groupByBoxes() const { return m_lstGroupByChecks; }

signals:
    void signalFilterDataChanged(int column, QString value);
    void signalFilterGrouptByChanged(int column, Qt::CheckState _state);
    void signalColumnMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void signalSetOrderType(int _field, int type);
    void signalSetGroupBy(int _field, Qt::CheckState type);
    void signalColumnClicked(int _field);

public slots:
    void slotGenerateHeaderFilters(QStringList _lst);
    void slotClearHeaderFilters();
    void slotAdjustPositions();
    void slotSetFilterData(int column, QString _stVal);
    void slotColumnMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void slotSetOrderType(int logicalIndex, int type);
    void slotSetGroupBy(int logicalIndex, int type);

protected:
    void updateGeometries() override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private slots:
    void slotInputFilterChanged(QString _stValue);
    void slotFieldGroupByChanged(int _columnNr, Qt::CheckState _state);
    void slotColumnClicked(int);

private:
    // The filter editors' height; 0 without controls.
    int editHeight() const;

    QImage m_imgSortUp;
    QImage m_imgSortDown;
    QList<CFilterFieldEdit *> m_lstFilterEdits;
    QList<CFilterFieldCheckBox *> m_lstGroupByChecks;
};
