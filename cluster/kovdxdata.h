#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

// The QSO state of a spot or call, as the worked-calls index or the running
// contest answers it.
enum DxQSOStates : int {
    DxStateUnknown = -1, // "Unknown state"
    DxQsoBefore = 0, // same call on the same band and mode, or same contest key
    DxNewQso = 1, // station or country worked before
    DxNewMult = 2,
    DxNewMult2 = 3, // a second kind of multiplier; shown like DxNewMult
    DxOutOfContest = 4, // band or mode outside the running contest
    DxNewDxcc = 101, // a country never worked
};

// Where a spot record came from. The store treats the log bar (0), the RBN
// (2) and grabbed calls (5) specially when reports merge, and 0, 4 and 5 as
// the program's own sources when cluster spots alone are asked for.
enum DxQSOSource : int {
    DxSourceNone = -1,
    DxSourceLogBar = 0,
    DxSourceTelnet = 1,
    DxSourceRbn = 2,
    DxSourceWeb = 3,
    DxSourceSavedQso = 4, // a QSO just saved, or a call double-clicked in a receive window
    DxSourceGrabbed = 5, // a call grabbed from received text
    DxSourceChecked = 6, // a call checked in a receive window
};

// One station that reported a spot. Plain value record.
struct CDxSpotterData
{
    QString m_stCallSpotter;
    QString m_stInfo;
    QString m_stType; // report type of an RBN line
    int m_iSnr = 0; // dB
    int m_iSpeed = 0; // WPM
    double m_iDistance = 0; // km from the own station to the spotter's country
    int m_iCqZone = 0;
    int m_iItuZone = 0;
    QString m_stDxcc;
    QString m_stContinent;
    int m_iCount = 1; // reports merged into this entry; not in the JSON form
};

// A DX spot, or a call the program noticed itself. A value record: it
// derives from QObject only for the meta-object system and QML, and is
// copied by value through signals, tables, buckets and query results.
//
// Copies never take the source's QObject parent: a copy kept in a container
// must not be deleted by whoever owns the original. Assignment copies every
// data member and leaves the target's parent alone.
//
// Threading: no locking; each holder owns its copy.
struct BandRecord;

class CKovDxData : public QObject
{
    Q_OBJECT
public:
    explicit CKovDxData(QObject *parent = nullptr);
    CKovDxData(const CKovDxData &other);
    CKovDxData &operator=(const CKovDxData &other);
    ~CKovDxData() override;

    bool isValid() const { return m_bValid; }
    void setValid(bool bValid) { m_bValid = bValid; }

    QVector<CDxSpotterData> &spotters() { return m_listSpotters; }
    const QVector<CDxSpotterData> &spotters() const { return m_listSpotters; }
    int spotterCount() const { return m_listSpotters.size(); }
    // The spotter with the largest distance; nullptr without spotters.
    const CDxSpotterData *farthestSpotter() const;

    // A spotter already listed by call is replaced as a whole, with the
    // counts summed (the distance index is left alone); a new one is appended.
    void addSpotter(CDxSpotterData spotter);

    // Reporters for tool tips: one line per spotter, farthest first; at most
    // iMaxCount lines unless iMaxCount is negative.
    QString spotterText(int iMaxCount, bool bWithDistance) const;

    // Sets the QSO state of every spot: by one question to the running
    // contest (-1 for a spot it does not answer), else from the worked-calls
    // index by each spot's band and country; a spot whose call has no
    // country keeps its state.
    static void checkQsoStates(QList<CKovDxData> &spots);
    // This spot's state and country name on the given band. An unresolved
    // call changes nothing.
    void checkQsoState(const BandRecord &band);

public slots:
    QVariant toVariant();
    QJsonObject toJsonObj();
    // A variant that neither holds nor converts to a record assigns a
    // default, invalid record.
    void fromVarian(const QVariant &v);
    // Absent keys take the member's default; the spotter array is merged
    // into the spotters already held (the list is not cleared first).
    void fromJsonObj(const QJsonObject &obj);

public:
    int m_IDdata = -1; // store id; -1 while not stored
    bool m_bValid = false;
    QString m_stCall;
    double m_iFq = 0; // kHz
    QDateTime m_timeUTC;
    QString m_stLoc;
    QString m_stMode;
    bool m_bModeByBandPlan = false;
    QString m_stBand;
    QString m_stCountry;
    int m_iCqZone = -1;
    int m_iItuZone = -1;
    QString m_stDxcc;
    QString m_stContinent;
    int m_dxQSOState = DxStateUnknown;
    int m_dxQSOSource = DxSourceNone;
    QDateTime m_timeReceived; // UTC; not in the JSON form
    QMap<double, int> m_mapFqVotes;
    QVector<CDxSpotterData> m_listSpotters;
    QMap<double, int> m_mapSpotterByDistance;
    QMap<QString, int> m_mapSpotterByCall;

private:
    void copyFrom(const CKovDxData &other);
};

Q_DECLARE_METATYPE(CKovDxData)
Q_DECLARE_METATYPE(DxQSOStates)

// Registers "CKovDxData", "QList<CKovDxData>" and "DxQSOStates" with the
// meta-type system; safe to call more than once.
void registerDxDataMetaTypes();
