#include "contest/globalsettings.h"

#include <QtDebug>

CGlobalSettings *globalSettings = nullptr;

CGlobalMode::CGlobalMode(QObject *parent) : CGlobalObject(parent) {}

void CGlobalMode::setMode(const QString &stMode)
{
    markChanged(m_stMode != stMode);
    m_stMode = stMode;
}

CGlobalSettings::CGlobalSettings(QObject *parent) : QObject(parent), m_mode(this) {}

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
