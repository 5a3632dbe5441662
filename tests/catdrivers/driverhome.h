#pragma once

// The user data folder a test gives a driver: the ini file's map from port
// numbers to the test's pseudo-terminals, and the driver's settings file
// with one element per CAT.

#include "catdrivers/framework/catportnames.h"
#include "platform/folders.h"
#include "platform/installregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using CatElements = QList<QPair<QString, QJsonObject>>;

// Writes stSettingsFile in stDir, holding the elements in order; false when
// it cannot be written.
inline bool writeDriverSettings(const QString &stDir, const QString &stSettingsFile, const CatElements &cats)
{
    QJsonArray settings;
    for (const auto &cat : cats)
        settings.append(QJsonObject {{cat.first, cat.second}});
    QFile file(QDir(stDir).filePath(stSettingsFile));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QJsonDocument(QJsonObject {{QStringLiteral("Settings"), settings}}).toJson());
    return true;
}

// Makes stDir the user data folder: "CatSerialPorts/COMn" for each port,
// stSettingsFile holding the elements in order. False when a file cannot
// be written.
inline bool prepareDriverHome(const QString &stDir, const QMap<int, QString> &ports, const QString &stSettingsFile,
                              const CatElements &cats)
{
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), stDir);
    QSettings ini(QDir(stDir).filePath(QCoreApplication::applicationName() + QStringLiteral(".ini")),
                  QSettings::IniFormat);
    for (auto it = ports.constBegin(); it != ports.constEnd(); ++it)
        ini.setValue(QStringLiteral("CatSerialPorts/COM%1").arg(it.key()), it.value());
    ini.sync();
    return writeDriverSettings(stDir, stSettingsFile, cats) && ini.status() == QSettings::NoError;
}

// Settings of a CAT on the model: more with "imodelID" set.
inline QJsonObject withModel(int iModel, QJsonObject more = {})
{
    more.insert(QStringLiteral("imodelID"), iModel);
    return more;
}

// The user data folder of a test that makes its drivers in its own process:
// each driver is made under a fresh instance name whose settings are the
// only element of the driver's file.
//
//     DriverDataFolder m_data;        // initTestCase: QVERIFY(m_data.install());
//     RecordingDriver<CRigJrc> rig(m_data.cat("RigJrc.json", "jrc", {{"imodelID", 0}}));
class DriverDataFolder
{
public:
    // Makes the folder the user data folder; false when it could not be made.
    bool install()
    {
        if (!m_dir.isValid())
            return false;
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_dir.path());
        resetFolderCache();
        // The machine's own serial ports are none of a driver test's
        // business: a port the ini file does not map stays unopened instead
        // of naming whatever device the machine lists under that number
        // (and each open no longer walks the kernel's whole device tree).
        CatPortNames::setPortLister([] { return QStringList(); });
        return true;
    }
    QString path() const { return m_dir.path(); }
    // The prefix and the next running number: a name no earlier call gave.
    QString freshName(const QString &stPrefix) { return stPrefix + QString::number(++m_iName); }
    // Writes values (the CAT port COM5 unless they name one) as the only
    // element of stFile under a fresh name and gives that name; fails the
    // running test and gives an empty name when the file cannot be written.
    QString cat(const QString &stFile, const QString &stPrefix, QJsonObject values)
    {
        const QString stName = freshName(stPrefix);
        if (!values.contains(QStringLiteral("iComPort")))
            values.insert(QStringLiteral("iComPort"), 5);
        if (!writeDriverSettings(m_dir.path(), stFile, {{stName, values}})) {
            QTest::qFail(qPrintable(QStringLiteral("cannot write ") + stFile), __FILE__, __LINE__);
            return QString();
        }
        return stName;
    }

private:
    QTemporaryDir m_dir;
    int m_iName = 0;
};

// The drivers of one library a test makes: each under a fresh instance name
// whose settings are the only element of the library's settings file. A
// test class takes it as a second base and makes its drivers with rigFor.
template <class TRig> class DriverBench : public DriverDataFolder
{
public:
    DriverBench(const QString &stSettingsFile, const QString &stNamePrefix)
        : m_stFile(stSettingsFile), m_stPrefix(stNamePrefix)
    {
    }
    std::unique_ptr<TRig> rigFor(const QJsonObject &values)
    {
        return std::make_unique<TRig>(cat(m_stFile, m_stPrefix, values));
    }

private:
    QString m_stFile;
    QString m_stPrefix;
};
