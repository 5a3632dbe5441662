#pragma once

#include "logbook/qsodata.h"

#include <QList>
#include <QObject>
#include <QString>

class ServiceNetwork;
struct ServiceReply;

// Uploads QSOs to the eQSL service: one ADIF text that carries the eQSL login
// (section "QSLSettingsDlg", read when the client is made), posted as a file
// to the service's ADIF import page; the service's verdict goes to the
// operator through UserPrompt. The caller marks the QSOs as sent; the client
// never writes the logbook.
//
// Threading: GUI thread. uploadToEqsl() waits in a local event loop, so the
// windows keep working; a client deleted while it waits ends the wait.
class CSQSLManager : public QObject
{
    Q_OBJECT
public:
    // bAlwaysShow: show the service's answer every time, not only when it
    // holds an error or a warning.
    explicit CSQSLManager(QObject *parent = nullptr, bool bAlwaysShow = false);

    // Appends a copy of the QSO to the next upload; always true.
    bool setQsoList(const QsoData &qso);
    // Appends copies of the QSOs, in order; always true.
    bool setQsoList(const QList<QsoData> &lQsos);

    // Posts the QSOs given so far and returns once the answer has been shown
    // (or not). False after a network failure or an unreadable answer, when
    // the answer holds "Error:" or when it holds no "Result:". The QSO list
    // is emptied either way, so a kept client never sends a QSO twice.
    bool uploadToEqsl();

private:
    // Shows the answer as the operator needs it; the upload's result.
    bool slotSQSLDataFinished(const ServiceReply &reply);
    QString adifText() const;

    bool m_bAlwaysShow = false;
    QString m_stLogin;
    QString m_stPassword; // in memory only; never logged
    QList<QsoData> m_lQsos;
    ServiceNetwork *m_pNetwork = nullptr;
};
