/*
 * Reads and writes the general options as one group of the ini file and rebuilds the waterfall
 * cursor from its stored picture name. Construction loads the group and destruction saves it, so a
 * field changed in memory reaches the file without an explicit save. Both directions use the
 * member's own spelling as the key, so the lists in load and save have to stay in step. The cursor
 * object is derived state: load renews it, while assigning a new name to the field alone leaves it
 * as it was.
 */
#include "config/generalsettings.h"

#include "config/settings.h"

#include <QPixmap>

namespace {
const char *const kGroup = "KovSettings data";
} // namespace

QString SGeneralSettings::groupName()
{
    return QString::fromLatin1(kGroup);
}

// The name is a marker as well as a path: rebuildCursor compares against it and then takes the
// system arrow without loading the picture.
QString SGeneralSettings::defaultCursorName()
{
    return QStringLiteral(":/res/24x24/arrow_up_red.png");
}

// The two strings set here have no default in the class definition. load then assigns all the
// stored fields, falling back to the same values where a key is missing.
SGeneralSettings::SGeneralSettings()
    : m_stCurWaterfallName(defaultCursorName()), m_strHostUDPServer(QStringLiteral("127.0.0.1"))
{
    load();
}

SGeneralSettings::~SGeneralSettings()
{
    save();
}

void SGeneralSettings::rebuildCursor()
{
    // A name other than the default is loaded as a picture, with the hot spot at its top left
    // corner.
    if (m_stCurWaterfallName == defaultCursorName())
        m_cursorWaterfall = QCursor(Qt::ArrowCursor);
    else
        m_cursorWaterfall = QCursor(QPixmap(m_stCurWaterfallName), 0, 0);
}

void SGeneralSettings::load()
{
    Settings s;
    // Takes in what has been written to the file since, before the first value is read.
    s.sync();
    s.beginGroup(groupName());
    // The second argument of value counts only when the key is missing: a stored text that is no
    // number reads as 0, not as the default. The defaults repeat those of the class definition, so
    // change both together.
    m_bEchoTX = s.value(QStringLiteral("m_bEchoTX"), true).toBool();
    m_bUseRTS = s.value(QStringLiteral("m_bUseRTS"), true).toBool();
    m_iQsoDeltaTime = s.value(QStringLiteral("m_iQsoDeltaTime"), 10u).toUInt();
    m_bNewQsoOnNewCall = s.value(QStringLiteral("m_bNewQsoOnNewCall"), false).toBool();
    m_bNewQsoOnNewFq = s.value(QStringLiteral("m_bNewQsoOnNewFq"), false).toBool();
    m_stCurWaterfallName = s.value(QStringLiteral("m_stCurWaterfallName"), defaultCursorName()).toString();
    // Has to follow the read of the name, because the cursor is built from it.
    rebuildCursor();
    m_bShowHairLines = s.value(QStringLiteral("m_bShowHairLines"), false).toBool();
    m_bShowFlags = s.value(QStringLiteral("m_bShowFlags"), false).toBool();
    m_bStringLocationFormat = s.value(QStringLiteral("m_bStringLocationFormat"), false).toBool();
    m_bEnableHook = s.value(QStringLiteral("m_bEnableHook"), false).toBool();
    m_iTextBlockAmount = s.value(QStringLiteral("m_iTextBlockAmount"), 500u).toUInt();
    m_iRxViewFreezeFor_sec = s.value(QStringLiteral("m_iRxViewFreezeFor_sec"), 5).toInt();
    m_bRxViewLogEnabled = s.value(QStringLiteral("m_bRxViewLogEnabled"), true).toBool();
    m_iRxViewLogKeepMode = s.value(QStringLiteral("m_iRxViewLogKeepMode"), 3).toInt();
    m_iRxViewLogMaxAge_days = s.value(QStringLiteral("m_iRxViewLogMaxAge_days"), 31).toInt();
    m_strHostUDPServer = s.value(QStringLiteral("m_strHostUDPServer"), QStringLiteral("127.0.0.1")).toString();
    m_iPortUDPServer = s.value(QStringLiteral("m_iPortUDPServer"), 2333).toInt();
    m_bEnableUDPService = s.value(QStringLiteral("m_bEnableUDPService"), false).toBool();
    m_bUseAudioFq = s.value(QStringLiteral("m_bUseAudioFq"), true).toBool();
    m_setFqOnModeChange = s.value(QStringLiteral("m_setFqOnModeChange"), false).toBool();
    m_dWaterfallMouseWhellStep = s.value(QStringLiteral("m_dWaterfallMouseWhellStep"), 10.0).toDouble();
    m_dWaterfallMouseCtrlWhellStep = s.value(QStringLiteral("m_dWaterfallMouseCtrlWhellStep"), 100.0).toDouble();
    m_bShiftTxEnabled = s.value(QStringLiteral("m_bShiftTxEnabled"), false).toBool();
    m_dShiftTxOptimalAudioFq = s.value(QStringLiteral("m_dShiftTxOptimalAudioFq"), 1000.0).toDouble();
    s.endGroup();
}

// Writes all the stored fields whether changed or not, so the last instance to save decides the
// whole group.
void SGeneralSettings::save() const
{
    Settings s;
    s.beginGroup(groupName());
    s.setValue(QStringLiteral("m_bEchoTX"), m_bEchoTX);
    s.setValue(QStringLiteral("m_bUseRTS"), m_bUseRTS);
    s.setValue(QStringLiteral("m_iQsoDeltaTime"), m_iQsoDeltaTime);
    s.setValue(QStringLiteral("m_bNewQsoOnNewCall"), m_bNewQsoOnNewCall);
    s.setValue(QStringLiteral("m_bNewQsoOnNewFq"), m_bNewQsoOnNewFq);
    s.setValue(QStringLiteral("m_stCurWaterfallName"), m_stCurWaterfallName);
    s.setValue(QStringLiteral("m_bShowHairLines"), m_bShowHairLines);
    s.setValue(QStringLiteral("m_bShowFlags"), m_bShowFlags);
    s.setValue(QStringLiteral("m_bStringLocationFormat"), m_bStringLocationFormat);
    s.setValue(QStringLiteral("m_bEnableHook"), m_bEnableHook);
    s.setValue(QStringLiteral("m_iTextBlockAmount"), m_iTextBlockAmount);
    s.setValue(QStringLiteral("m_iRxViewFreezeFor_sec"), m_iRxViewFreezeFor_sec);
    s.setValue(QStringLiteral("m_bRxViewLogEnabled"), m_bRxViewLogEnabled);
    s.setValue(QStringLiteral("m_iRxViewLogKeepMode"), m_iRxViewLogKeepMode);
    s.setValue(QStringLiteral("m_iRxViewLogMaxAge_days"), m_iRxViewLogMaxAge_days);
    s.setValue(QStringLiteral("m_strHostUDPServer"), m_strHostUDPServer);
    s.setValue(QStringLiteral("m_iPortUDPServer"), m_iPortUDPServer);
    s.setValue(QStringLiteral("m_bEnableUDPService"), m_bEnableUDPService);
    s.setValue(QStringLiteral("m_bUseAudioFq"), m_bUseAudioFq);
    s.setValue(QStringLiteral("m_setFqOnModeChange"), m_setFqOnModeChange);
    s.setValue(QStringLiteral("m_dWaterfallMouseWhellStep"), m_dWaterfallMouseWhellStep);
    s.setValue(QStringLiteral("m_dWaterfallMouseCtrlWhellStep"), m_dWaterfallMouseCtrlWhellStep);
    s.setValue(QStringLiteral("m_bShiftTxEnabled"), m_bShiftTxEnabled);
    s.setValue(QStringLiteral("m_dShiftTxOptimalAudioFq"), m_dShiftTxOptimalAudioFq);
    s.endGroup();
    // Pushes the values out to the file now, so that the sync at the start of a later load finds
    // them.
    s.sync();
}
