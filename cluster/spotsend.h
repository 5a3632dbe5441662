#pragma once

#include "cluster/kovdxdata.h"

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// A spot's frequency as the cluster commands write it: at most six
// significant digits, exponent form from 1000 MHz on ("1.296e+06").
QString spotFrequencyText(double dKHz);

// The telnet command announcing a spot: "dx CALL FQ COMMENT", or with
// bBySpotter "dx by SPOTTER FQ CALL COMMENT". The spotter and comment are
// those of the spot's last spotter.
QString telnetSpotCommand(const CKovDxData &spot, bool bBySpotter);

// The web cluster's submission address: "SendSpot.aspx" on the host of
// stServerAddress, every value percent-encoded (a blank as "+"), so no
// "&", "#" or "=" in a call or comment adds or cuts a parameter.
QUrl spotSubmitUrl(const QString &stServerAddress, const CKovDxData &spot);

// Whether the submission page's reply is the status object with "ok" and
// nothing beside it.
bool isSpotSubmitReplyOk(const QByteArray &reply);

// Sends one web submission at a time and reports its outcome. A reply that
// does not come within the timeout fails. GUI thread only.
class CSpotSubmitter : public QObject
{
    Q_OBJECT
public:
    explicit CSpotSubmitter(QObject *parent = nullptr);
    ~CSpotSubmitter() override;

    void setTimeout(int iMs) { m_iTimeoutMs = iMs; }
    // False, sending nothing, while a submission is outstanding.
    bool submit(const QUrl &url);
    bool isBusy() const { return m_pReply != nullptr; }

signals:
    void finished(bool bOk);

private:
    void onFinished();

    QNetworkAccessManager *m_pNet;
    QNetworkReply *m_pReply = nullptr;
    int m_iTimeoutMs = 15000;
};
