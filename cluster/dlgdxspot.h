#pragma once

#include "cluster/kovdxdata.h"

#include <QDialog>
#include <QString>

class CDBQuorvel;
class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;

// The send-spot dialog: the operator confirms the spotted call, the spotter
// ("DX de"), the frequency in kHz and an info text. It sends nothing
// itself: on acceptance it packs the fields into a spot and emits
// signalSendSpot, which the hub relays to the cluster panel. Its owner
// creates it once, fills the fields and shows it without modality; it is
// hidden, not destroyed, afterwards. Its geometry and the (hidden, unused)
// prompt switch live in the group "dlgDxSpot" of the logbook's settings
// table, read at construction and written at destruction.
//
// Threading: GUI thread only.
class CDlgDxSpot : public QDialog
{
    Q_OBJECT
public:
    // The settings table is the logbook's (instance() when null).
    explicit CDlgDxSpot(QWidget *parent = nullptr, CDBQuorvel *pDb = nullptr);
    ~CDlgDxSpot() override;

    void setCall(const QString &stCall);
    void setDxDe(const QString &stDxDe);
    void setFrequency(double dKHz);
    void setInfo(const QString &stInfo);
    QString call() const;
    QString dxDe() const;
    double frequency() const;
    QString info() const;
    bool promptBeforeSent() const { return m_bPromptBeforeSent; }

public slots:
    // Sends the fields as they stand and hides the dialog.
    void accept() override;

signals:
    void signalSendSpot(QObject *sender, CKovDxData dxData);

private:
    void restoreSettings();
    void saveSettings();

    CDBQuorvel *m_pDb;
    // The fields as the last acceptance read them.
    QString m_stCall;
    QString m_stDxDe;
    double m_dFq = 0;
    QString m_stInfo;
    bool m_bPromptBeforeSent = true;
    QLineEdit *m_pEdtCall = nullptr;
    QLineEdit *m_pEdtDxDe = nullptr;
    QDoubleSpinBox *m_pEdtFq = nullptr;
    QLineEdit *m_pEdtInfo = nullptr;
    QCheckBox *m_pChkPrompt = nullptr;
};
