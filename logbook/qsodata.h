#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

class CLogRow;

// One contact (QSO). The record travels by value: it is copied into signals,
// lists and QVariants, and every copy is independent. It is a QObject only so
// that QML and scripts can read and write its fields as properties; it never
// has a parent, signals or slots.
//
// Times are held in UTC unless a caller stores local time on purpose; the end
// is never earlier than the start (compared as instants). QSL dates are null
// until the event has happened. Frequencies are in Hz.
//
// Threading: no locking. Records are built and used on the GUI thread; a copy
// handed to another thread belongs to that thread. The first default
// construction in the process fills the process-wide mode-name and band tables
// (and rewrites subModes.json in the data folder); it must happen on the GUI
// thread during start-up, before any worker thread constructs a record.
class QSqlQuery;

class QsoData : public QObject
{
    Q_OBJECT
    // Property order is part of the interface (QML and scripts enumerate it).
    Q_PROPERTY(QDateTime dtStartTime MEMBER dtStartTime)
    Q_PROPERTY(QDateTime dtEndTime MEMBER dtEndTime)
    Q_PROPERTY(uint stateFlags MEMBER stateFlags)
    Q_PROPERTY(uint uiRecId MEMBER uiRecId)
    Q_PROPERTY(uint uiMyIdx MEMBER uiMyIdx)
    Q_PROPERTY(uint uiDxPfx MEMBER uiDxPfx)
    Q_PROPERTY(uint uiFqRx MEMBER uiFqRx)
    Q_PROPERTY(uint uiFqTx MEMBER uiFqTx)
    Q_PROPERTY(uint qslFlags MEMBER qslFlags)
    Q_PROPERTY(uint iDxcc MEMBER iDxcc)
    Q_PROPERTY(uint iItuz MEMBER iItuz)
    Q_PROPERTY(uint iCqz MEMBER iCqz)
    Q_PROPERTY(uint priority MEMBER priority)
    Q_PROPERTY(QDate dateQslSent MEMBER dateQslSent)
    Q_PROPERTY(QDate dateQslRcvd MEMBER dateQslRcvd)
    Q_PROPERTY(QDate dateEQslSent MEMBER dateEQslSent)
    Q_PROPERTY(QDate dateEQslRcvd MEMBER dateEQslRcvd)
    Q_PROPERTY(QDate dateLoTWQslSent MEMBER dateLoTWQslSent)
    Q_PROPERTY(QDate dateLoTWQslRcvd MEMBER dateLoTWQslRcvd)
    Q_PROPERTY(QString stMyCall MEMBER stMyCall)
    Q_PROPERTY(QString stCall MEMBER stCall)
    Q_PROPERTY(QString stDxPfx MEMBER stDxPfx)
    Q_PROPERTY(QString stMode MEMBER stMode)
    Q_PROPERTY(QString stRstSent MEMBER stRstSent)
    Q_PROPERTY(QString stRstRcvd MEMBER stRstRcvd)
    Q_PROPERTY(QString stExchgSent MEMBER stExchgSent)
    Q_PROPERTY(QString stExchgRcvd MEMBER stExchgRcvd)
    Q_PROPERTY(QString stName MEMBER stName)
    Q_PROPERTY(QString stQTH MEMBER stQTH)
    Q_PROPERTY(QString stInfo MEMBER stInfo)
    Q_PROPERTY(QString stQslVia MEMBER stQslVia)
    Q_PROPERTY(QString stQslMessage MEMBER stQslMessage)
    Q_PROPERTY(QString stState MEMBER stState)
    Q_PROPERTY(QString stCardFileName MEMBER stCardFileName)
    Q_PROPERTY(QString stCnty MEMBER stCnty)
    Q_PROPERTY(QString stIota MEMBER stIota)
    Q_PROPERTY(QString stLoc MEMBER stLoc)
    Q_PROPERTY(QString stCustom MEMBER stCustom)
    Q_PROPERTY(QString stLat MEMBER stLat)
    Q_PROPERTY(QString stLon MEMBER stLon)
    Q_PROPERTY(QString stCont MEMBER stCont)
    Q_PROPERTY(QString stCountry MEMBER stCountry)
    Q_PROPERTY(QString stRegion MEMBER stRegion)
    Q_PROPERTY(QString stQslRcvdVia MEMBER stQslRcvdVia)
    Q_PROPERTY(QString stQslSentVia MEMBER stQslSentVia)
    Q_PROPERTY(QString stBand MEMBER stBand)
    // The whole record as a QVariant holding a QsoData.
    Q_PROPERTY(QVariant varData READ varData WRITE setVarData)
    // The record as a JSON object keyed by property names (toJson/fromJson).
    Q_PROPERTY(QJsonObject jsObj READ toJson WRITE setJsObj)

public:
    // qslFlags: a bit means the step is done; the matching date says when.
    enum QslFlag : uint {
        QslSentPaper = 0x1,
        QslSentEQsl = 0x2,
        QslSentLoTW = 0x4,
        QslRcvdPaper = 0x10000,
        QslRcvdEQsl = 0x20000,
        QslRcvdLoTW = 0x40000,
    };
    // stateFlags: the record holds a complete QSO read from a source. Readers
    // clear it when they start and set it when they succeed; other bits are
    // carried through unchanged.
    static constexpr uint StateComplete = 0x2;

    // Format numbers of the latitude/longitude texts (see coordinateFormat).
    enum CoordinateFormat : int {
        CoordUnknown = 0,
        CoordDegMin = 1, // "N055 45.123": letter, 3-digit degrees, minutes
        CoordDecimal = 2, // "55.7521": signed decimal degrees
    };

    // Fresh record (see clear), then fills the process-wide tables once.
    QsoData();
    // Copies every data member; does not touch the process-wide tables.
    QsoData(const QsoData &other);
    QsoData &operator=(const QsoData &other);
    ~QsoData() override;

    // Both times to the current UTC time, numbers to 0, texts empty, dates null.
    void clear();

    // The stored time, or converted to local time when bLocal is true.
    QDateTime startTime(bool bLocal = false) const;
    QDateTime endTime(bool bLocal = false) const;
    // Store the time (converted to local time when bLocal is true) and keep
    // the end not earlier than the start.
    void setStartTime(const QDateTime &dt, bool bLocal = false);
    void setEndTime(const QDateTime &dt, bool bLocal = false);

    // Latitude/longitude texts. All static, no side effects.
    // 2 when the text is a finite number, 1 when it is exactly the
    // degrees-minutes form, else 0 (also for the empty text).
    static int coordinateFormat(const QString &st);
    // Signed degrees (W and S negative); 0 for a text of no known format.
    static double parseCoordinate(const QString &st);
    // The text in format 1 or 2; empty for any other format number or a
    // value that is not a finite number of degrees.
    static QString formatCoordinate(double dDegrees, bool bLatitude, int iFormat);
    // Re-writes a text into the requested format; unchanged when it already
    // has it; empty when the text has no known format.
    static QString convertCoordinate(const QString &st, int iFormat, bool bLatitude);

    // Mode names and band frequencies (process-wide tables, modenames.cpp).
    // Fill the tables once per process; later calls return at once.
    static void initModeTables();
    static void initBandFrequencies();
    // The ADIF name of a legacy mode name (BPSK31 -> PSK31, exact case), or
    // the name unchanged.
    static QString normalizeModeName(const QString &stName);
    // The ADIF mode whose submode list holds the name (USB -> SSB, SSB -> SSB);
    // empty when no list holds it.
    static QString mainModeOfSubmode(const QString &stName);
    // Typical frequency in MHz of an upper-case band name (20M -> 14.07);
    // 0 for a band the table does not hold.
    static double bandFrequency(const QString &stBand);

    // --- SQL row (qsodata_sql.cpp) ---
    // Column and bind-name lists of the log-table statements, exactly as the
    // statements are built from them ("INSERT INTO tbl_logQSO " + columns +
    // "VALUES " + bind names). Built once, then shared.
    static const QString &sqlColumns();
    static const QString &sqlColumnsWithRecId();
    static const QString &sqlBindNames();
    static const QString &sqlBindNamesWithRecId();
    // The 41 values of sqlColumns() in column order, as they are bound
    // (times as sqlTimeText, null dates as SQL NULL, numbers unsigned).
    // uiDxPfx is taken as the record holds it.
    QVariantList sqlValues() const;
    // The same values as one row made ready for SQLite (texts as UTF-8);
    // row is emptied first.
    void sqlRow(CLogRow &row) const;
    // Binds the 41 named parameters. When uiDxPfx is 0 it is first set to the
    // prefix index of stCall (-1, stored as 4294967295, when unresolved).
    void bindSql(QSqlQuery &query);
    // The stored text of a time: UTC, "yyyy-MM-ddTHH:mm:ss.zzzZ". SQLite's
    // date functions parse it and it orders as text.
    static QString sqlTimeText(const QDateTime &dt);

    // --- CSV line of the older edition ---
    // True, with the record filled, for a line of at least 26 fields.
    bool fromCsv(const QString &stLine, const QString &stSeparator);

    // --- JSON object ---
    QJsonObject toJson() const;
    // True when the object holds a usable QSO (call, valid times, band, mode).
    // Numbers are read from JSON numbers or from decimal texts; times are
    // read as UTC.
    bool fromJson(const QJsonObject &obj);
    void setJsObj(const QJsonObject &obj) { fromJson(obj); }

    // --- ADIF record (qsodata_adif.cpp) ---
    // Clears and fills the record from one ADIF record text; true when usable.
    // Its last step, taken only for a usable record, fills the country
    // fields the record leaves empty (resolveCountry); without
    // bResolveCountry the caller takes it, when it suits it (a parser on
    // several threads resolves a run of records under one hold of the
    // country tables' lock).
    bool fromAdif(const QString &stRecord, bool bResolveCountry = true);
    // Returns the call's prefix index (-1 for a call the tables do not
    // know) and gives its entity in *pCountryIdx (0 for such a call), as
    // lookupDxcc finds them.
    qint32 resolveCountry(qint32 *pCountryIdx = nullptr);
    // One ADIF record, fields without separators, ending with "<EOR>\n".
    QString toAdif() const;
    // The ADIF file header, ending with "<EOH>\n".
    static QString adifHeader();
    // Value of the first occurrence of a tag (case-insensitive), or empty.
    // Lengths are read as characters; a record whose lengths count the UTF-8
    // bytes of its values (as many other programs write them) is recognised
    // and read by bytes.
    static QString adifTagValue(const QString &stRecord, const QString &stTag);
    // One field; empty when the value is blank after trimming. The length
    // counts the untrimmed value in UTF-16 units.
    static QString adifField(const QString &stTag, const QString &stType, const QString &stValue);

    QVariant varData() const;
    // A QsoData value is copied in; anything else is converted through the
    // meta-type system, and when that fails the record becomes a fresh one.
    void setVarData(const QVariant &v);

    // Data members, in their declaration order.
    QDateTime dtStartTime;
    QDateTime dtEndTime;
    uint stateFlags = 0;
    uint uiRecId = 0; // row id in the log table; 0 while not stored
    uint uiMyIdx = 0;
    uint uiDxPfx = 0; // prefix-database index of stCall
    QString stMyCall;
    QString stCall;
    QDate dateQslSent;
    QDate dateQslRcvd;
    QDate dateEQslSent;
    QDate dateEQslRcvd;
    QDate dateLoTWQslSent;
    QDate dateLoTWQslRcvd;
    uint uiFqRx = 0; // Hz
    uint uiFqTx = 0; // Hz, the QSO's frequency
    QString stDxPfx;
    QString stMode; // narrowest ADIF name: the submode where one applies
    QString stRstSent;
    QString stRstRcvd;
    QString stExchgSent;
    QString stExchgRcvd;
    QString stName;
    QString stQTH;
    QString stInfo;
    QString stQslVia;
    QString stQslMessage;
    QString stState;
    QString stCardFileName;
    QString stCnty;
    QString stIota;
    QString stLoc;
    QString stCustom;
    uint qslFlags = 0;
    uint iDxcc = 0;
    uint iItuz = 0;
    uint iCqz = 0;
    QString stLat;
    QString stLon;
    QString stCont;
    QString stCountry;
    QString stRegion;
    QString stQslRcvdVia;
    QString stQslSentVia;
    QString stBand; // as the band plan spells it ("20m")
    uint priority = 0; // for QML users; copied, never stored or exchanged

private:
    void copyFrom(const QsoData &other);
    // Hands the values of sqlColumns() to sink in column order: numbers as
    // uint, texts as QString, times as QDateTime, dates as QDate.
    template <class Sink> void visitSqlValues(Sink &&sink) const;
};

Q_DECLARE_METATYPE(QsoData)
