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

QColor CGlobalSettings::defaultTextColor(int iKind)
{
    // Kinds 0 to 11: background, received text, transmitted text, own call,
    // new call, new country, new multiplier, new WPX, QSO before, QSO not
    // allowed, and two spare kinds.
    static const char *const s_aDefaults[] = {"#fffee2", "#000000", "#008080", "#000000", "#008080", "#808000",
                                              "#008000", "#800080", "#800000", "#808080", "#000080", "#000080"};
    constexpr int iCount = int(sizeof(s_aDefaults) / sizeof(s_aDefaults[0]));
    return QColor(QLatin1String(s_aDefaults[iKind >= 0 && iKind < iCount ? iKind : 0]));
}

void CGlobalSettings::setDxColor(int iSlot, const QColor &color)
{
    if (iSlot == kDxColorSlot)
        m_colorDx = color;
}

QColor CGlobalSettings::defaultQsoStateColor(int iState)
{
    // The states' slots of the colour table and their defaults.
    static const struct
    {
        int iState;
        const char *pszColor;
    } s_aDefaults[] = {{0, "#800000"}, {1, "#008080"},   {2, "#008000"}, {3, "#008000"},
                       {4, "#808080"}, {101, "#C1C100"}, {-1, "#888888"}};
    for (const auto &row : s_aDefaults) {
        if (row.iState == iState)
            return QColor(QLatin1String(row.pszColor));
    }
    return QColor(0, 0, 0);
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
