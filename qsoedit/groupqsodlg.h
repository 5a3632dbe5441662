#pragma once

#include <QDialog>
#include <QString>

class QDoubleSpinBox;
class QLineEdit;
struct QsoData;

// The values of a group edit: a text replaces its field in every QSO when
// it is not empty, a frequency (Hz, cut to a whole number) when it is not 0.
// The call, name, times and QSL fields are never part of it.
struct SGroupQsoValues
{
    QString stMyCall;
    QString stMode;
    QString stRstSent;
    QString stRstRcvd;
    QString stExchgSent;
    QString stExchgRcvd;
    QString stQTH;
    QString stState;
    QString stCnty;
    QString stLoc;
    QString stIota;
    QString stInfo;
    QString stQslMessage;
    QString stQslSentVia;
    QString stCustom;
    double dFrRx = 0;
    double dFrTx = 0;

    void applyTo(QsoData &qso) const;
};

// Asks for the fields that a group edit writes into several QSOs at once.
// Every field starts empty (or 0). Runs through UserPrompt::runDialog.
class CGroupQSODlg : public QDialog
{
    Q_OBJECT
public:
    explicit CGroupQSODlg(QWidget *parent = nullptr);
    ~CGroupQSODlg() override;

    SGroupQsoValues values() const;

private:
    QLineEdit *addLine(const char *szName, const QString &stLabel);

    QLineEdit *m_apEdits[15] = {};
    QDoubleSpinBox *m_pFrRx = nullptr;
    QDoubleSpinBox *m_pFrTx = nullptr;
    class QFormLayout *m_pForm = nullptr;
};
