#pragma once

#include "services/callbookreplies.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class CDBQuorvel;
class ServiceNetwork;
struct ServiceReply;

// The callbook client: looks up the call being logged in the callbook the
// operator chose (QRZ, HamQTH, QRZ.ru or QRZCQ) and reports what it finds,
// field by field. Each look-up logs in afresh, then searches; a look-up
// without a sender is the settings page's test, which only logs in and
// reports the outcome. The main window connects its signals to the log bar
// by signature text and its test result to the signal hub.
//
// Settings: section "callBookSettingsDlg" of the settings table, passwords
// through the secret store; service addresses from ServiceAddresses. Only
// https addresses are spoken to (ServiceNetwork), and each password goes
// only to its own service. Nothing is looked up while a contest runs.
//
// A new look-up cancels the request in flight; only the latest is handled.
// Requests run within the callbook's limits (servicelimits::kCallbook). A
// look-up from the log bar that fails (unreachable, cut off, refused login)
// is told once through signalLookupFailed, never in a box: the same reason
// is not told again until a look-up has worked or the settings were read
// anew. A test look-up reports the reason in its result instead.
//
// Threading: GUI thread.
class CSearchCallBookData : public QObject
{
    Q_OBJECT
public:
    // The settings table is the logbook's (its instance()) when null.
    explicit CSearchCallBookData(QObject *parent = nullptr, CDBQuorvel *pDb = nullptr);
    ~CSearchCallBookData() override;

    // The outcome of the last login: empty, "Error Unknown", "Success", the
    // service's error text, "Unknown callbook type" or the refusal of an
    // address that is not https.
    QString statusText() const { return m_stStatus; }
    bool isEnabled() const { return m_bEnabled; }
    QString userAgent() const { return m_stAgent; }
    // Whether a request is in flight.
    bool isBusy() const { return m_uCurrent != 0; }

    // The status of a look-up refused because its address is not https.
    static QString insecureAddressText();

signals:
    void callBookName(QString name);
    void callBookQTH(QString qth);
    void callBookLocator(QString locator);
    void callBookQslManager(QString qslManager);
    void callBookNotes(QString notes);
    void signalChangeCallBookSettings(bool enabled);
    void signalTestConnectionFinished(QObject *sender, QString _result);
    // A look-up from the log bar failed: the text says which call and why
    // (the service's own words where it gave some).
    void signalLookupFailed(QString text);

public slots:
    // Re-reads the callbook settings and reports whether look-ups are on.
    void reLoadSettings();
    // Starts a look-up of the call when it has at least four characters, a
    // service is enabled and no contest runs. A null sender marks a test.
    void OnCallChanged(QObject *sender, QString call);

private slots:
    void logingFinished(const QByteArray &body);
    void searchingQrzDataFinished(const QByteArray &body);
    void searchingQthDataFinished(const QByteArray &body);
    void searchingQrzRuDataFinished(const QByteArray &body);
    void searchingQrzCqDataFinished(const QByteArray &body);

private:
    enum class EPhase { Idle, Login, Search };

    void search();
    // The service's address with the path; invalid for an unknown service.
    QUrl serviceUrl(const QString &stPath) const;
    // Sends the request, or refuses an address that is not https.
    bool send(const QUrl &url, const QList<QPair<QString, QString>> &lItems, EPhase ePhase);
    void onFinished(quint64 uId, const ServiceReply &reply);
    void report(const QByteArray &body);
    void cancelCurrent();
    void finishTest();
    void tellFailure(const QString &stReason);

    CDBQuorvel *m_pDb = nullptr;
    ServiceNetwork *m_pNet = nullptr;
    quint64 m_uCurrent = 0;
    EPhase m_ePhase = EPhase::Idle;

    QString m_stStatus;
    bool m_bTest = false;
    bool m_bEnabled = false;
    QString m_stService;
    ECallbookService m_eService = ECallbookService::Unknown;
    QString m_stLogin;
    QString m_stPassword; // in memory only; never logged
    QString m_stSessionKey;
    QString m_stCall;
    QString m_stAgent;
    QString m_stLastFailure; // the reason told last; not told twice in a row
};
