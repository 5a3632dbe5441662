#pragma once

#include <QObject>
#include <QString>

// The values of one country look-up. A plain value type: the resolver's cache
// holds these, never QObjects, so worker threads can share it.
struct DxccInfoData
{
    qint32 prefixIndex = -1; // prefix entry found; -1 when unresolved
    QString sCall; // the call as given
    QString DxccPfx; // the entity's official prefix
    qint32 CountryIdx = 0; // DXCC code (0 when the name has none)
    qint32 ContinentIdx = 0;
    qint32 Waz = 0;
    qint32 Itu = 0;
    qint32 TimeZone = 0; // minutes
    double Lat = 0.0;
    double Long = 0.0;
    double Direction = 0.0; // azimuth from the own station, degrees
    double Distance = 0.0; // km
    double BearX = 0.0; // azimuthal map of radius 1 (the antipode)
    double BearY = 0.0;
    QString bearing; // "az°, km (miles)"
    QString CountryName;
    QString Continent;
    QString FullContinent;
    QString DomainInfo;
    QString DomainId;
    qint64 reserved = 0;
};

// The result record of a look-up for code that wants a QObject (a parent,
// QML). Copies take the source's parent.
class CDxccInfo : public QObject, public DxccInfoData
{
    Q_OBJECT
public:
    explicit CDxccInfo(QObject *pParent = nullptr);
    CDxccInfo(const CDxccInfo &other);
    CDxccInfo &operator=(const CDxccInfo &other);
    ~CDxccInfo() override = default;
};

// CDxccInfo for QML (module "DxccInfo" 1.0, element "DxccInfo"; the main
// window registers it). QML sets sCall and hands the object to the manager,
// which fills it; sCall only stores the text.
class CQmlDxccInfo : public CDxccInfo
{
    Q_OBJECT
    Q_PROPERTY(QString sCall READ getSCall WRITE setSCall)
    Q_PROPERTY(QString DxccPfx READ getDxccPfx CONSTANT)
    Q_PROPERTY(int CountryIdx READ getCountryIdx CONSTANT)
    Q_PROPERTY(int ContinentIdx READ getContinentIdx CONSTANT)
    Q_PROPERTY(int Waz READ getWaz CONSTANT)
    Q_PROPERTY(int Itu READ getItu CONSTANT)
    Q_PROPERTY(int TimeZone READ getTimeZone CONSTANT)
    Q_PROPERTY(double Lat READ getLat CONSTANT)
    Q_PROPERTY(double Long READ getLong CONSTANT)
    Q_PROPERTY(double Direction READ getDirection CONSTANT)
    Q_PROPERTY(double Distance READ getDistance CONSTANT)
    Q_PROPERTY(double BearX READ getBearX CONSTANT)
    Q_PROPERTY(double BearY READ getBearY CONSTANT)
    Q_PROPERTY(QString bearing READ getBearing CONSTANT)
    Q_PROPERTY(QString CountryName READ getCountryName CONSTANT)
    Q_PROPERTY(QString Continent READ getContinent CONSTANT)
    Q_PROPERTY(QString FullContinent READ getFullContinent CONSTANT)
    Q_PROPERTY(QString DomainInfo READ getDomainInfo CONSTANT)
    Q_PROPERTY(QString DomainId READ getDomainId CONSTANT)
public:
    explicit CQmlDxccInfo(QObject *pParent = nullptr) : CDxccInfo(pParent) {}

    QString getSCall() const { return sCall; }
    void setSCall(const QString &st) { sCall = st; }
    QString getDxccPfx() const { return DxccPfx; }
    int getCountryIdx() const { return CountryIdx; }
    int getContinentIdx() const { return ContinentIdx; }
    int getWaz() const { return Waz; }
    int getItu() const { return Itu; }
    int getTimeZone() const { return TimeZone; }
    double getLat() const { return Lat; }
    double getLong() const { return Long; }
    double getDirection() const { return Direction; }
    double getDistance() const { return Distance; }
    double getBearX() const { return BearX; }
    double getBearY() const { return BearY; }
    QString getBearing() const { return bearing; }
    QString getCountryName() const { return CountryName; }
    QString getContinent() const { return Continent; }
    QString getFullContinent() const { return FullContinent; }
    QString getDomainInfo() const { return DomainInfo; }
    QString getDomainId() const { return DomainId; }
};

Q_DECLARE_METATYPE(CQmlDxccInfo *)
