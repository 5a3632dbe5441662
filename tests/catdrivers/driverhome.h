#pragma once

// The user data folder a host test gives a driver library: the ini file's
// map from port numbers to the test's pseudo-terminals, and the driver's
// settings file with one element per CAT.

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

using CatElements = QList<QPair<QString, QJsonObject>>;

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
    QJsonArray settings;
    for (const auto &cat : cats)
        settings.append(QJsonObject {{cat.first, cat.second}});
    QFile file(QDir(stDir).filePath(stSettingsFile));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QJsonDocument(QJsonObject {{QStringLiteral("Settings"), settings}}).toJson());
    return ini.status() == QSettings::NoError;
}
