#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QThread;
class ServiceNetwork;
struct ServiceReply;

// One add-on or update the server offers. Copied by value into lists and
// carried across threads by queued signals ("QList<CExtentionData>").
class CExtentionData
{
public:
    QString m_stType; // kind word: "mode", "lang", "stats", "contests", "sql", ...
    QString m_stTitle; // description; for "sql" the table the script concerns
    QString m_stWebPath; // add-on list: path under the base address; update list: full address
    QDate m_dtDate; // offered date (add-on list only)
    QDate m_dtInstalled; // date of the installed state, when it is one
    QString m_stVersion; // add-on list: "version"; update list: the file's MD5 text
    bool m_bInstalled = false;
    bool m_bFromUpdateList = false;
    // The SHA-256 the list gives for the file (hexadecimal, empty when none).
    // Nothing is applied unless the file matches it (update-list entries
    // without one fall back to the MD5 of m_stVersion).
    QString m_stSha256;

    bool operator==(const CExtentionData &o) const;
};

Q_DECLARE_METATYPE(CExtentionData)
Q_DECLARE_METATYPE(QList<CExtentionData>)

// One list request of the check.
struct SExtCheckItem
{
    int m_iKind = 0; // 0 add-on list, 1 update list
    QString m_stAddress;
    QString m_stListName; // kind 0 only
};

// What the check compares with, taken in the GUI thread before the worker
// starts: the worker opens no database connection of its own.
struct SExtInstalledState
{
    QMap<QString, QString> installed; // group "ExtrasInstalled": key -> value
    QMap<QString, QString> tableVersions; // tbl_dbVersion: table -> version
    QString stAppVersion;

    // From the logbook (CDBQuorvel::instance()) and the application version.
    static SExtInstalledState fromLogbook();
};

// The list rules, without threads or network: what a reply body offers.
class CExtentionListRules
{
public:
    // A list body larger than this is refused whole.
    static constexpr qint64 kMaxListBytes = 4 * 1024 * 1024;

    // The eight requests in their fixed order: the seven add-on lists at
    // stAddOnBase + "extras/x.php", then the update list. An empty address
    // gives an item with an empty address (nothing is requested).
    static QList<SExtCheckItem> checkItems(const QString &stAddOnBase, const QString &stUpdateAddress);
    // The address to request: "v=5.0" then "q=<list>" for kind 0 (any query
    // of the stored address replaced), the address without query for kind 1.
    static QUrl requestUrl(const SExtCheckItem &item);

    // The offered entries of one reply body (kind 0 or 1). A refused body
    // (too large, nested too deep, no array) adds one text to pMessages.
    static QList<CExtentionData> entries(int iKind, const QByteArray &body, const SExtInstalledState &state,
                                         QStringList *pMessages = nullptr);
    static QList<CExtentionData> addOnEntries(const QString &stText, const SExtInstalledState &state);
    static QList<CExtentionData> updateEntries(const QByteArray &body, const SExtInstalledState &state,
                                               QStringList *pMessages = nullptr);
};

// The worker: asks for the lists strictly one after another in its own
// thread and emits one result.
class CCheckExtention : public QObject
{
    Q_OBJECT
public:
    CCheckExtention(int iFirst, const SExtInstalledState &state, const QList<SExtCheckItem> &items);
    // The items from ServiceAddresses.
    CCheckExtention(int iFirst, const SExtInstalledState &state);
    ~CCheckExtention() override;

    const QList<SExtCheckItem> &items() const { return m_items; }

public slots:
    void process();
    void processFinished(quint64 uId, const ServiceReply &reply);
    // Aborts the request in flight; nothing is emitted afterwards.
    void stop();

signals:
    void signalFinished(QList<CExtentionData> _result);
    void finished();

private:
    void advance();

    QList<SExtCheckItem> m_items;
    int m_iIndex = 0;
    QList<CExtentionData> m_result;
    SExtInstalledState m_state;
    ServiceNetwork *m_pNetwork = nullptr;
    quint64 m_uRequest = 0;
    bool m_bStopped = false;
};

// The check controller, owned by the main window (GUI thread).
class CSessionExtention : public QObject
{
    Q_OBJECT
public:
    explicit CSessionExtention(QObject *parent = nullptr);
    ~CSessionExtention() override;

    // Starts one check with the addresses of ServiceAddresses and the
    // installed state of the logbook; nothing while a check runs.
    void start();
    void restart();
    // Aborts a running check, ends its thread and waits for it; its result,
    // even one already on its way, is never delivered.
    void stop();
    bool isRunning() const { return m_pThread != nullptr; }

signals:
    void stopAll();
    void signalCheckExtFinished(QList<CExtentionData> _result);

public slots:
    void slotFinished(QList<CExtentionData> _result);

private:
    QThread *m_pThread = nullptr;
    quint64 m_uGeneration = 0;
};
