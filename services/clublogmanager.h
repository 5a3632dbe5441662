#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class ServiceNetwork;
struct ServiceReply;

// Uploads a log, as one ADIF file, to the ClubLog service, optionally asking
// it to clear the log it holds for the call first, and shows the service's
// answer in a "ClubLog" box. The login (section "ClubLogSettingsDlg") and the
// own call are read when the client is made; the application key that names
// the program to the service is a value of the installation record (group
// "Kova4", key "ClubLogApiKey"), never shown or logged. The client never
// writes the logbook.
//
// Threading: GUI thread. uploadLog() waits in a local event loop, so the
// windows keep working; a client deleted while it waits ends the wait.
class CClubLogManager : public QObject
{
    Q_OBJECT
public:
    explicit CClubLogManager(QObject *parent = nullptr);

    // Sends the ADIF text; bClear asks the service to clear the log it holds
    // first. False, with nothing sent, when the service is off, the text, the
    // e-mail, the password, the own call or the application key is missing;
    // false as well when the request failed or the service refused it (the
    // box shows why); true when the service took it.
    bool uploadLog(const QString &stAdif, bool bClear);

    // The clock that names the uploaded file (UTC), for tests.
    void setClock(std::function<QDateTime()> clock);

private:
    // Shows the answer in the "ClubLog" box; the upload's result.
    bool slotNetworkReplyFinished(const ServiceReply &reply);
    bool m_bEnabled = false;
    QString m_stEmail;
    QString m_stPassword; // in memory only; never logged
    QString m_stCall;
    QString m_stApiKey; // never shown or logged
    std::function<QDateTime()> m_clock;
    ServiceNetwork *m_pNetwork = nullptr;
};
