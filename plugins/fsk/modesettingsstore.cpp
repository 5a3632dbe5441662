/*
 * Keeps one mode's settings as a JSON object in a file of its own. Loading parses the whole file
 * and hands out the part under ModeData; writing builds a new root around the caller's object and
 * replaces the file, so keys the caller leaves out are lost.
 */
#include "plugins/fsk/modesettingsstore.h"

#include "platform/folders.h"
#include "plugins/fsk/mtfsklog.h"

#include <QDir>
#include <QFile>

ModeSettingsStore::ModeSettingsStore(const QString &stModeName) : m_stModeName(stModeName) {}

QString ModeSettingsStore::filePath() const
{
    return QDir(userDataDir()).absoluteFilePath(m_stModeName + QStringLiteral(".set"));
}

const QJsonObject &ModeSettingsStore::loadModeSettings()
{
    QFile file(filePath());
    // ReadWrite so that a missing file is created, empty.
    if (!file.open(QIODevice::ReadWrite))
        return m_modeData;
    const QByteArray baText = file.readAll();
    file.close();
    // An empty file, such as one just created, parses to a null document, whose object is empty,
    // so the caller sees no keys.
    m_JsonDoc = QJsonDocument::fromJson(baText);
    m_rootJsonObj = m_JsonDoc.object();
    qCDebug(lcMtFsk).nospace() << "loadModeSettings:: m_JsonDoc.object = " << m_rootJsonObj.keys()
                               << "; isObject==" << int(m_JsonDoc.isObject()) << "; isNull==" << int(m_JsonDoc.isNull())
                               << "; isArray==" << int(m_JsonDoc.isArray())
                               << "; isEmpty==" << int(m_JsonDoc.isEmpty());
    m_modeData = m_rootJsonObj.value(QStringLiteral("ModeData")).toObject();
    qCDebug(lcMtFsk).nospace() << "loadModeSettings::m_rootJsonObj = " << m_modeData.keys();
    return m_modeData;
}

void ModeSettingsStore::writeModeSetData(const QJsonObject &data)
{
    QFile file(filePath());
    // Truncate drops the old text first; a shorter new one would otherwise leave its tail behind.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return;
    QJsonObject root;
    root.insert(QStringLiteral("ModeName"), m_stModeName);
    root.insert(QStringLiteral("ModeData"), data);
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    file.close();
}
