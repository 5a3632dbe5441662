/*
 * Gives the window's code direct, typed access to its controls. The pointers are null until
 * setupUi has filled them, and the struct does not delete them: the widgets belong to the dialog
 * and go with it. Their order follows the screen, from the left column through the right-hand
 * sections to the bottom row.
 */
#pragma once

// Forward declarations suffice because the struct holds just pointers; code that uses a widget
// includes its Qt header itself.
class FreezeTableWidget;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

// The widgets of the QSO list window, made by setupUi on the window (object
// name "SearchResult", texts in the translation context "SearchResult").
struct SSearchResultForm
{
    // Must run before a member is used, and pDlg must not be null.
    void setupUi(QDialog *pDlg);

    FreezeTableWidget *tableView = nullptr;
    QLabel *lblCaptionQsl = nullptr;
    QTableWidget *allQslTableWidget = nullptr;
    QCheckBox *checkBoxShowNew = nullptr;
    QCheckBox *checkBoxShowUnknown = nullptr;
    QCheckBox *checkBoxSelectAllQsl = nullptr;
    QPushButton *pushButtonAddToLog = nullptr;
    QPushButton *pushButtonCloseQsl = nullptr;

    // In each of the three sections the tool button is the heading and the group box holds the
    // content.
    QToolButton *btnShowFilter_1 = nullptr;
    QGroupBox *grpFilter_1 = nullptr;
    // From here on, every filter check box is followed by the editor it stands beside.
    QCheckBox *chkText = nullptr;
    QLineEdit *editText = nullptr;
    QCheckBox *chkBand = nullptr;
    QComboBox *cmbBandList = nullptr;
    QCheckBox *chkMode = nullptr;
    QComboBox *cmbModeList = nullptr;
    QCheckBox *chkFromDate = nullptr;
    QDateTimeEdit *dateFrom = nullptr;
    QCheckBox *chkToDate = nullptr;
    QDateTimeEdit *dateTo = nullptr;
    QCheckBox *chkContest = nullptr;
    QComboBox *cmbContestList = nullptr;
    QCheckBox *chkCountry = nullptr;
    QComboBox *cmbCountryList = nullptr;
    QCheckBox *chkPrefix = nullptr;
    QComboBox *cmbPrefixList = nullptr;

    QToolButton *btnShowQSL = nullptr;
    QGroupBox *grpFilter_2 = nullptr;
    QPushButton *btnDownloadQSL = nullptr;
    QPushButton *btnUploadQSL = nullptr;
    QPushButton *btnDownloadLoTW = nullptr;
    QPushButton *btnUploadLoTW = nullptr;
    QPushButton *btnExportLogToClubLog = nullptr;

    QToolButton *btnTools = nullptr;
    QGroupBox *grpFilter_3I = nullptr;
    QPushButton *btnImportFromADIF = nullptr;
    QPushButton *btnImportFromCSV = nullptr;
    QPushButton *btnExportLogToADIF = nullptr;
    QPushButton *btnExportLogToCabrillo = nullptr;
    QPushButton *btnExportLogToExcel = nullptr;
    QPushButton *btnManualQSO = nullptr;
    QPushButton *btnCorrectQSO = nullptr;

    QPushButton *pushButtonSettings = nullptr;
    // Acts for the log table, unlike checkBoxSelectAllQsl in the confirmation panel.
    QCheckBox *checkBoxSelectAll = nullptr;
    QPushButton *pushButtonDelete = nullptr;
    QPushButton *pushButtonSearch = nullptr;
    QPushButton *pushButtonClose = nullptr;
};
