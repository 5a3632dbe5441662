/*
 * Holds the current mode and the colour table behind one process-wide pointer and tells listeners
 * when either changes. A setter compares the new value with the stored one and marks a difference.
 * setCurrentMode announces its change at once, while colours wait for notifyChanged, so that a
 * whole set of them brings one signal. The constructor also registers two callbacks that look the
 * pointer up at each call instead of holding the object.
 */
#include "contest/globalsettings.h"

#include "logbook/logdb.h"

#include <QtDebug>

CGlobalSettings *globalSettings = nullptr;

CGlobalMode::CGlobalMode(QObject *parent) : CGlobalObject(parent) {}

void CGlobalMode::setMode(const QString &stMode)
{
    // Compared before the store; afterwards both sides would be equal and no change would be seen.
    markChanged(m_stMode != stMode);
    m_stMode = stMode;
}

CGlobalSounds::CGlobalSounds(QObject *parent) : CGlobalObject(parent), m_audio(nullptr) {}

CGlobalSettings::CGlobalSettings(QObject *parent) : QObject(parent), m_colors(this), m_mode(this)
{
    // The logbook judges spots without a mode in the current mode; it reads
    // it through this source rather than reaching up into the contest code.
    CLogDb::setCurrentModeSource([]() -> std::optional<QString> {
        // The callback can be called after the object has gone; the destructor's null then turns
        // into "no mode known".
        if (!globalSettings)
            return std::nullopt;
        return globalSettings->currentMode();
    });
    // The stored text colours reach the one global table.
    ITextColorSink::setSource([]() -> ITextColorSink * { return globalSettings; });
}

CGlobalSettings::~CGlobalSettings()
{
    qInfo() << "CGlobalSettings::~CGlobalSettings()";
    // Another instance may be the registered one, and its pointer must survive this destruction.
    if (globalSettings == this)
        globalSettings = nullptr;
}

void CGlobalSettings::setCurrentMode(const QString &stMode, const QString &stSubMode)
{
    // Mode "PSK" with submode "BPSK31" gives "BPSK31"; mode "SSB" with submode "USB" gives "SSB".
    m_mode.setMode(stSubMode.contains(QLatin1String("BPSK")) ? stSubMode : stMode);
    if (m_mode.isChanged()) {
        // Cleared before the signal, so that a change made by a listener keeps its own mark.
        m_mode.clearChanged();
        emit signalGlobalModeChanged();
    }
}

namespace {

// The table's defaults by slot; slot 19 has none.
const char *const s_aDefaultColors[CGlobalColors::kSlotCount] = {
    "#800000", "#008080", "#008000", "#008000", "#808080", "#C1C100", "#888888", // QSO states
    "#fffee2", "#000000", "#008080", "#000000", "#008080", "#808000", "#008000",
    "#800080", "#800000", "#808080", "#000080", "#000080", // text colours 0 to 11
    nullptr};

// The QSO states of slots 0 to 6.
const int s_aStateOfSlot[] = {0, 1, 2, 3, 4, 101, -1};

} // namespace

CGlobalColors::CGlobalColors(QObject *parent) : CGlobalObject(parent)
{
    setDefaults();
}

// Slot 19 is not touched: a colour set there survives a return to the defaults.
void CGlobalColors::setDefaults()
{
    // Text colours first, then the QSO states in the order 0, 1, 5, 2, 3, 4, 6.
    for (int iSlot = kFirstTextSlot; iSlot < kFirstTextSlot + kTextKinds; ++iSlot)
        setColor(iSlot, defaultColor(iSlot));
    for (int iSlot : {0, 1, 5, 2, 3, 4, 6})
        setColor(iSlot, defaultColor(iSlot));
}

QColor CGlobalColors::color(int iSlot) const
{
    // The map is mutable because reading a slot without an entry inserts an invalid colour.
    return m_colors[iSlot];
}

void CGlobalColors::setColor(int iSlot, const QColor &color)
{
    QColor &stored = m_colors[iSlot];
    markChanged(stored != color);
    stored = color;
}

QColor CGlobalColors::defaultColor(int iSlot)
{
    if (iSlot < 0 || iSlot >= kSlotCount || !s_aDefaultColors[iSlot])
        return QColor();
    return QColor(QLatin1String(s_aDefaultColors[iSlot]));
}

int CGlobalColors::stateSlot(int iState)
{
    // State 101 gives slot 5 and state -1 gives slot 6, whereas a result of -1 means no slot.
    for (int iSlot = 0; iSlot < int(sizeof(s_aStateOfSlot) / sizeof(s_aStateOfSlot[0])); ++iSlot) {
        if (s_aStateOfSlot[iSlot] == iState)
            return iSlot;
    }
    return -1;
}

QColor CGlobalSettings::qsoStateColor(int iState) const
{
    const int iSlot = CGlobalColors::stateSlot(iState);
    return iSlot < 0 ? QColor(0, 0, 0) : m_colors.color(iSlot);
}

QColor CGlobalSettings::defaultQsoStateColor(int iState)
{
    const int iSlot = CGlobalColors::stateSlot(iState);
    return iSlot < 0 ? QColor(0, 0, 0) : CGlobalColors::defaultColor(iSlot);
}

void CGlobalSettings::setTextColor(int iKind, const QColor &color)
{
    // Kind 11 lands on slot 18; without the upper bound, kind 12 would overwrite slot 19.
    if (iKind >= 0 && iKind < CGlobalColors::kTextKinds)
        m_colors.setColor(CGlobalColors::kFirstTextSlot + iKind, color);
}

void CGlobalSettings::setQsoStateColor(int iState, const QColor &color)
{
    const int iSlot = CGlobalColors::stateSlot(iState);
    if (iSlot >= 0)
        m_colors.setColor(iSlot, color);
}

void CGlobalSettings::setDxColor(int iSlot, const QColor &color)
{
    if (iSlot == kDxColorSlot)
        m_colors.setColor(kDxColorSlot, color);
}

void CGlobalSettings::notifyChanged()
{
    if (m_colors.isChanged()) {
        m_colors.clearChanged();
        emit signalGlobalColorsChanged();
    }
    if (m_mode.isChanged()) {
        m_mode.clearChanged();
        emit signalGlobalModeChanged();
    }
}
