#pragma once

#include <QJsonObject>

#include "logbar/logbarbasewidget.h"
#include "logbar/uppercasevalidator.h"

#include <QStringList>
#include <QVector>

namespace Ui {
class LogBar;
}
class CDlgDxSpot;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;

// The DX page of the stacked log bar: a two-row strip of labelled fields
// (which ones show is chosen in the column menu, ini "Panels"/"LogBar"),
// with buttons to save, clear, send a spot, pick columns and start contest
// mode. While the operator types it reports the settled call and locator
// (500 ms after the last key), starts a new QSO on a new call or frequency
// when the general settings ask for it, and saves the QSO through the hub.
// It also watches the whole application's keys: Escape in the call field
// empties it, Alt+S saves.
//
// Threading: GUI thread only.
class CLogbarDx : public CLogbarBaseWidget
{
    Q_OBJECT
public:
    // Focus ids of the fields (setFocusField); any id not listed is the call.
    enum FocusId {
        FocusCall = 0,
        FocusName = 2,
        FocusQth = 3,
        FocusRstSent = 4,
        FocusRstRecv = 5,
        FocusFq = 6,
        FocusNotes = 7,
        FocusMode = 8,
        FocusState = 9,
        FocusLocator = 10,
        FocusIota = 11,
        FocusCounty = 12,
        FocusManager = 13,
        FocusUtc = 14,
        FocusExchSent = 15,
        FocusExchRecv = 16,
    };
    // Column-menu entry data that ticks every column.
    static constexpr int kShowAllColumns = 101;

    using CLogbarBaseWidget::slotSentSpot;

    explicit CLogbarDx(QWidget *parent = nullptr);
    ~CLogbarDx() override;

    void loadSettings() override;
    void saveSettings() override;
    // The call field is empty (not the record's call).
    bool isCallEmpty() override;
    // Rebuilt from the fields at every call.
    QsoData *currentQso() override;
    void setQsoData(const QsoData &qso) override;
    void setFocusField(int iId) override;
    // "dd.MM.yyyy hh:mm:ss" into the UTC field; an invalid one empties it.
    void setDateTime(const QDateTime &dt) override;
    void setContestActive(bool bActive) override;

    void setEQslSent(bool bOn) { m_bEQslSent = bOn; }
    bool isEQslSent() const { return m_bEQslSent; }
    QMenu *columnMenu() const { return m_pColumnMenu; }
    Ui::LogBar *form() const { return ui; }
    // The frequency field's digits (grouping blanks and commas dropped).
    uint frequencyFieldValue() const;
    // The UTC field read as UTC; invalid when it does not parse.
    QDateTime utcFieldValue() const;

public slots:
    void onShowHideColumn(QAction *act) override;
    void toUpper(QString str) override;
    void clear() override;
    void clearAll() { clear(); }
    void onNameChaned(QString str) override;
    void onQTHChaned(QString str) override;
    void onLocatorChaned(QString str) override;
    void onQslManagerChaned(QString str) override;
    void onNotesChaned(QString str) override;
    void slotLogCallChanged(QString str) override;
    void slotLogRstChanged(QString str) override;
    void slotLogExchChanged(QString str) override;
    void slotLogBarDxSelected(CKovDxData data) override;
    void slotChangeCallBookSettings(bool _bUseCallBook) override;
    void slotContestActive() override;
    void slotSetFqToLogBar(uint fq) override;
    void slotSetAudioFqToLogBar(uint fq) override;
    void slotSetModeToLogBar(QString _mode, QString _stSubModeName) override;
    void slotSaveQSO() override;
    void slotRxRstChanged(QString str) override;
    void slotTxRstChanged(QString str) override;
    void slotLogLocatorChanged(QString str) override;
    void slotLogRstExhnageChanged(QObject *sender, QString _exchange, QString _exchRecv) override;
    void slotCatBarbandChanged(QObject *sender, int fq) override;
    void slotCheckCallResult(QObject *sender, QsoData qsoData, int result) override;
    // Fills the call, QTH and locator from as many entries as there are.
    void slotFillLogbar(QStringList fields) override;
    void slotTabPressed() override;
    // A spot chosen elsewhere fills the send-spot dialog; without one (or
    // with a spot of no source) the dialog takes the page's fields. The
    // slot without arguments stays the base's empty one.
    void slotSentSpot(QObject *sender, CKovDxData dxData = CKovDxData());

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private slots:
    void slotDelayedEditTimer();
    void slotCallEditingFinished();
    void slotCallChanged(QString _stData);
    void slotCheckCall(QString _st);
    void slotLocatorEditingFinished();
    void slotDelayedLocatorTimer();

private:
    // The fields the live record was last built from.
    QJsonObject m_jsLastFields;
    // One field of the strip: label, line edit and its column-menu entry.
    struct SField
    {
        int iColumn;
        QLabel *pLabel;
        QLineEdit *pEdit;
        QAction *pAction; // null for State and County
        const char *pszKey; // settings key; null without a menu entry
    };
    void buildFields();
    static void fitCaption(QLabel *pLabel);
    void buildColumnMenu();
    const SField *fieldOfColumn(int iColumn) const;
    void layoutColumns();
    void setTabOrderFor(bool bContest);
    // The record of the fields, as currentQso and the save take it.
    void fillFromFields(QsoData &qso) const;
    uint signalFrequency() const;

    Ui::LogBar *ui = nullptr;
    QStringList m_listColumnNames;
    QTimer *m_pCallTimer = nullptr;
    CDlgDxSpot *m_pDxSpotDlg = nullptr;
    uint m_uiAudioFq = 0;
    uint m_uiDialFq = 0;
    QMenu *m_pColumnMenu = nullptr;
    QTimer *m_pLocatorTimer = nullptr;
    bool m_bEQslSent = false;
    QString m_stLastCall;
    uint m_uiCallFq = 0;
    CUpperCaseValidator m_validator;
    QActionGroup *m_pColumnGroup = nullptr;
    QVector<SField> m_fields;
};
