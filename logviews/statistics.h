#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

class CLogDb;
class CLogProgress;
class QComboBox;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTableView;

// "Statistics": DXCC entities (all, or one entity by mode class) and CQ
// zones by band, each cell confirmed "C", worked "W" or empty, from the
// logbook. A top-level window without parent; the main window opens one per
// request and each deletes itself when closed. The fills are statfill's.
class CStatistics : public QWidget
{
    Q_OBJECT
public:
    enum StatisticsType { DxccAll = 0, DxccCountry = 1, CQz = 2 };
    Q_ENUM(StatisticsType)
    enum StatisticsMode { MIXED = 0, CW = 1, PHONE = 2, RTTY = 3, DIGITAL = 4, DIGRTTY = 5 };
    Q_ENUM(StatisticsMode)

    explicit CStatistics(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CStatistics() override;

    char markCell(QStandardItem *pItem, const QString &stCriteria);
    bool fillDxccAll(QStandardItemModel *pModel, int iMode, CLogProgress *pProgress);
    bool fillDxccCountry(QStandardItemModel *pModel, int iDxcc, CLogProgress *pProgress);
    bool fillCqZones(QStandardItemModel *pModel, int iMode, CLogProgress *pProgress);
    // Writes the table into a new workbook (CExcelExport): headers bold on
    // grey, cells in their own colours (no background: white), the header
    // row frozen. False when the workbook cannot be made (the writer has
    // warned).
    bool exportToExcel(QStandardItemModel *pModel, CLogProgress *pProgress);

    QStandardItemModel *model() const { return m_pModel; }

private slots:
    void showDxcc();
    void showDxccCountry();
    void showCQz();
    void exportExcel();
    void on_comboBoxStatistics_currentIndexChanged(int index);
    void on_comboBoxCountry_currentIndexChanged(int index);
    void on_comboBoxMode_currentIndexChanged(int index);
    void on_pushButtonShow_clicked();
    void on_pushButtonExcel_clicked();

private:
    void buildForm();
    // The common frame of the three show slots.
    void runShow(QComboBox *pSelector, const QString &stMissing,
                 bool (CStatistics::*fill)(QStandardItemModel *, int, CLogProgress *));

    QComboBox *comboBoxStatistics = nullptr;
    QComboBox *comboBoxCountry = nullptr;
    QComboBox *comboBoxMode = nullptr;
    QPushButton *pushButtonShow = nullptr;
    QPushButton *pushButtonExcel = nullptr;
    QTableView *tableView = nullptr;

    CLogDb *m_pLog = nullptr;
    QHash<QString, int> m_hashCountries;
    QStringList m_listBands;
    QStandardItemModel *m_pModel = nullptr;
};
