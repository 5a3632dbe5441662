#pragma once

// The contests folder of a test: module files written into it, and the
// module cache read back by the sqlite3 program.

#include "platform/folders.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QtTest>

namespace {

inline QString contestPath(const QString &stName)
{
    return contestsDir() + QLatin1Char('/') + stName;
}

inline void writeFile(const QString &stName, const QByteArray &data)
{
    QFile f(contestPath(stName));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// A module whose root item declares the given properties.
inline QByteArray moduleText(const QByteArray &properties)
{
    return "import QtQuick 2.5\nItem {\n" + properties + "\n}\n";
}

// One settings-table value read by the sqlite3 program.
inline QString sqliteValue(const QString &stDb, const QString &stSection, const QString &stKey)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
            {stDb, QStringLiteral("SELECT propertyvalue FROM tbl_settings WHERE sectionName='%1' AND "
                                  "propertyName='%2';")
                       .arg(stSection, stKey)});
    if (!p.waitForFinished(10000))
        return QStringLiteral("<sqlite3 did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace
