#include "contest/globalsettings.h"

#include "contest/globalbands.h"

#include "logbook/logdb.h"

#include <QtDebug>

CGlobalSettings *globalSettings = nullptr;

CGlobalMode::CGlobalMode(QObject *parent) : CGlobalObject(parent) {}

void CGlobalMode::setMode(const QString &stMode)
{
    markChanged(m_stMode != stMode);
    m_stMode = stMode;
}

CGlobalSounds::CGlobalSounds(QObject *parent) : CGlobalObject(parent), m_audio(this) {}

CGlobalSettings::CGlobalSettings(QObject *parent) : QObject(parent), m_mode(this), m_sounds(this)
{
    // The logbook judges spots without a mode in the current mode; it reads
    // it through this source rather than reaching up into the contest code.
    CLogDb::setCurrentModeSource([]() -> std::optional<QString> {
        if (!globalSettings)
            return std::nullopt;
        return globalSettings->currentMode();
    });
}

CGlobalSettings::~CGlobalSettings()
{
    qInfo() << "CGlobalSettings::~CGlobalSettings()";
    if (globalSettings == this)
        globalSettings = nullptr;
}

void CGlobalSettings::setCurrentMode(const QString &stMode, const QString &stSubMode)
{
    m_mode.setMode(stSubMode.contains(QLatin1String("BPSK")) ? stSubMode : stMode);
    if (m_mode.isChanged()) {
        m_mode.clearChanged();
        emit signalGlobalModeChanged();
    }
}

CGlobalBands &CGlobalSettings::bands()
{
    if (!m_pBands)
        m_pBands = std::make_unique<CGlobalBands>();
    return *m_pBands;
}

int CGlobalSettings::bandPlanValue(const QString &stBand, const QString &stMode)
{
    return int(bands().defaultFrequency(stBand, stMode));
}
