// The settings of the multi-tone mode object: the keys of the host's
// settings object, the settings dialog, the typed parameters and the text
// keywords of command 114.

#include "plugins/fsk/dlgrttymsettings.h"
#include "plugins/fsk/mtfsktxrx.h"

#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {

// A JSON number that is a whole int; the integer keys take nothing else.
bool jsonInt(const QJsonValue &v, int &iOut)
{
    // A missing key yields an undefined value, which is not a double either, so absent and
    // mistyped keys both leave iOut untouched.
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The range test must come before the cast, because converting a double that does not fit an
    // int is undefined. 12.0 passes and 12.5 fails; NaN fails too, since it never equals its own
    // floor.
    if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
        return false;
    iOut = int(d);
    return true;
}

// The result of jsonInt is dropped on purpose: on failure iValue keeps what the caller put in, so
// callers preload it with the current setting. The other read helpers follow the same contract.
void readInt(const QJsonObject &jo, const char *pszKey, int &iValue)
{
    jsonInt(jo.value(QLatin1String(pszKey)), iValue);
}

// Strict about the type: a stored number 1 does not count as true and leaves bValue alone.
void readBool(const QJsonObject &jo, const char *pszKey, bool &bValue)
{
    const QJsonValue v = jo.value(QLatin1String(pszKey));
    if (v.isBool())
        bValue = v.toBool();
}

void readFloat(const QJsonObject &jo, const char *pszKey, float &fValue)
{
    const QJsonValue v = jo.value(QLatin1String(pszKey));
    if (v.isDouble())
        fValue = float(v.toDouble());
}

void readDouble(const QJsonObject &jo, const char *pszKey, double &dValue)
{
    const QJsonValue v = jo.value(QLatin1String(pszKey));
    if (v.isDouble())
        dValue = v.toDouble();
}

// Gives the position of iValue in the list, or -1 when it is absent; 32 in kToneCounts gives 4.
int indexOf(const int *piValues, int n, int iValue)
{
    for (int i = 0; i < n; ++i) {
        if (piValues[i] == iValue)
            return i;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------- keys

void CMtFskTxRx::loadSettings(const QJsonObject &jo)
{
    // Every local starts from the present state, so a settings object with only some of the keys
    // changes only those settings.
    const MtFskSettings s = m_pModem->settings();
    const MtFskKeyTable &k = m_keys;
    int iTxStart = s.iTxStart;
    float fRxStart = s.fRxStart;
    double dTxCentre = m_dTxFrequency;
    double dRxCentre = m_dRxFrequency;
    bool bTxLocked = m_bTxLocked;
    bool bRxLocked = m_bRxLocked;
    int iBandwidth = s.iBandwidth;
    int iTonesIdx = s.iTonesIdx;
    int iMargin = s.iMargin;
    bool bAfc = s.bAfc;
    bool bInvert = s.bInvert;
    float fThreshold = s.fThreshold;
    int iSquelch = m_iSquelch;
    bool bSquelch = m_iSquelch != 0;
    bool bManual = m_bManualTuning;
    // A mode stores either its centres or its start frequencies. The locals of the layout not in
    // use are never applied below.
    if (k.bCentres) {
        readDouble(jo, "TxCarrierFrequency", dTxCentre);
        readBool(jo, "TxCarrierFrequencyLocked", bTxLocked);
        readDouble(jo, "RxCarrierFrequency", dRxCentre);
    } else {
        readInt(jo, "TxStartFreq", iTxStart);
        readBool(jo, "TxCarrierFrequencyLocked", bTxLocked);
        readFloat(jo, "RxStartFreq", fRxStart);
    }
    readBool(jo, "RxCarrierFrequencyLocked", bRxLocked);
    readInt(jo, "BandwidthHz", iBandwidth);
    readInt(jo, k.pszTonesIdx, iTonesIdx);
    readInt(jo, k.pszMargin, iMargin);
    if (k.pszTxShape)
        readInt(jo, k.pszTxShape, m_iTxShape);
    readBool(jo, k.pszAfc, bAfc);
    readBool(jo, k.pszInv, bInvert);
    readFloat(jo, k.pszThreshold, fThreshold);
    // The boolean form reduces the squelch to 0 or 1, even when the key is absent. The integer
    // form keeps the stored number in m_iSquelch, while the modem is told only whether it is
    // nonzero.
    if (k.bSquelchBool) {
        readBool(jo, k.pszSquelch, bSquelch);
        iSquelch = bSquelch ? 1 : 0;
    } else {
        readInt(jo, k.pszSquelch, iSquelch);
    }
    readBool(jo, "AllowManualTuning", bManual);

    // Out of range: the current value stays.
    m_pModem->setTonesIndex(iTonesIdx);
    m_pModem->setBandwidth(iBandwidth);
    m_pModem->setMargin(iMargin);
    m_pModem->setAfc(bAfc);
    m_pModem->setInversion(bInvert);
    m_pModem->setThreshold(fThreshold);
    m_iSquelch = iSquelch;
    m_pModem->setSquelch(iSquelch != 0);
    m_bManualTuning = bManual;
    m_bTxLocked = bTxLocked;
    m_bRxLocked = bRxLocked;
    // Taken from the modem after the tones and bandwidth setters, not from the locals, because a
    // refused value leaves the old span in force. With a span of 500 Hz, a stored start of 1000 Hz
    // becomes a centre of 1250 Hz.
    const double dHalfSpan = m_pModem->settings().span() / 2.0;
    if (k.bCentres) {
        m_dTxFrequency = dTxCentre;
        m_dRxFrequency = dRxCentre;
        m_pModem->setRxCentre(dRxCentre);
    } else {
        m_dTxFrequency = iTxStart + dHalfSpan;
        m_dRxFrequency = double(fRxStart) + dHalfSpan;
        m_pModem->setRxStart(fRxStart);
    }
    // Has to follow the assignments above, since the set-up works from the centres and locks held
    // in this object.
    setupModem();
    changed();
}

void CMtFskTxRx::saveSettings(QJsonObject &jo)
{
    const MtFskSettings s = m_pModem->settings();
    const MtFskKeyTable &k = m_keys;
    // Written for the reader of the stored object; loadSettings does not look at it.
    jo.insert(QStringLiteral("Name"), m_profile.stModeName);
    if (k.bCentres) {
        jo.insert(QStringLiteral("TxCarrierFrequency"), m_dTxFrequency);
        jo.insert(QStringLiteral("TxCarrierFrequencyLocked"), m_bTxLocked);
        jo.insert(QStringLiteral("RxCarrierFrequency"), m_dRxFrequency);
    } else {
        // In this layout the centre itself is not stored. Loading rebuilds it from the start plus
        // half the span, so the tones and bandwidth keys belong with it.
        jo.insert(QStringLiteral("TxStartFreq"), s.iTxStart);
        jo.insert(QStringLiteral("TxCarrierFrequencyLocked"), m_bTxLocked);
        jo.insert(QStringLiteral("RxStartFreq"), double(s.fRxStart));
    }
    jo.insert(QStringLiteral("RxCarrierFrequencyLocked"), m_bRxLocked);
    jo.insert(QStringLiteral("BandwidthHz"), s.iBandwidth);
    jo.insert(QLatin1String(k.pszTonesIdx), s.iTonesIdx);
    jo.insert(QLatin1String(k.pszMargin), s.iMargin);
    if (k.pszTxShape)
        jo.insert(QLatin1String(k.pszTxShape), m_iTxShape);
    jo.insert(QLatin1String(k.pszAfc), s.bAfc);
    jo.insert(QLatin1String(k.pszInv), s.bInvert);
    jo.insert(QLatin1String(k.pszThreshold), double(s.fThreshold));
    if (k.bSquelchBool)
        jo.insert(QLatin1String(k.pszSquelch), m_iSquelch != 0);
    else
        jo.insert(QLatin1String(k.pszSquelch), m_iSquelch);
    jo.insert(QStringLiteral("AllowManualTuning"), m_bManualTuning);
}

// ---------------------------------------------------------------- dialog

void CMtFskTxRx::showSettingsDialog()
{
    // One dialog at a time: a second request brings the open one to the front and keeps the
    // operator's edits.
    if (m_pDialog) {
        m_pDialog->raise();
        m_pDialog->activateWindow();
        return;
    }
    const MtFskSettings s = m_pModem->settings();
    auto *pDialog = createSettingsDialog();
    // The dialog deletes itself when closed, and m_pDialog, being a QPointer, then turns null by
    // itself, so the next call builds a fresh one.
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    CDlgRttyMSettings::SFields &f = pDialog->m_fields;
    f.bAfc = s.bAfc;
    f.bInverted = s.bInvert;
    f.bSquelch = m_iSquelch != 0;
    f.bManualTuning = m_bManualTuning;
    // Truncated to whole hertz for display: 1000.7 shows as 1000. applyDialog therefore goes back
    // to the modem's own value when this field was not edited.
    f.iRxStart = int(s.fRxStart);
    f.iTxStart = s.iTxStart;
    f.iThresholdPosition = thresholdToSlider(s.fThreshold);
    f.iBandwidth = s.iBandwidth;
    f.iTonesIdx = s.iTonesIdx;
    f.iMargin = s.iMargin;
    m_pDialog = pDialog;
    // The dialog runs without blocking; a mode deleted meanwhile has
    // deleted its dialog too, and the guard keeps a late answer away.
    QPointer<CMtFskTxRx> self(this);
    connect(pDialog, &QDialog::finished, this, [self](int iResult) {
        if (self && iResult == QDialog::Accepted)
            self->applyDialog();
    });
    pDialog->open();
}

void CMtFskTxRx::applyDialog()
{
    if (!m_pDialog)
        return;
    // Only what the operator changed: the fields travel as whole hertz and
    // slider steps, which would otherwise round the current values.
    const CDlgRttyMSettings::SFields &f = m_pDialog->m_fields;
    const CDlgRttyMSettings::SFields &shown = m_pDialog->m_shown;
    // Taken before any setter runs, so the start frequencies in it are the ones in force before
    // this dialog is applied.
    const MtFskSettings s = m_pModem->settings();
    if (f.bAfc != shown.bAfc)
        m_pModem->setAfc(f.bAfc);
    if (f.bInverted != shown.bInverted)
        m_pModem->setInversion(f.bInverted);
    if (f.bSquelch != shown.bSquelch) {
        m_iSquelch = f.bSquelch ? 1 : 0;
        m_pModem->setSquelch(f.bSquelch);
    }
    if (f.bManualTuning != shown.bManualTuning)
        m_bManualTuning = f.bManualTuning;
    if (f.iThresholdPosition != shown.iThresholdPosition)
        m_pModem->setThreshold(sliderToThreshold(f.iThresholdPosition));
    if (f.iMargin != shown.iMargin)
        m_pModem->setMargin(f.iMargin);
    // Collects whether a setter reported success for the tones or bandwidth. A changed span moves
    // both centres even when neither start was edited.
    bool bSpan = false;
    if (f.iTonesIdx != shown.iTonesIdx)
        bSpan |= m_pModem->setTonesIndex(f.iTonesIdx);
    if (f.iBandwidth != shown.iBandwidth)
        bSpan |= m_pModem->setBandwidth(f.iBandwidth);
    const bool bRx = f.iRxStart != shown.iRxStart;
    const bool bTx = f.iTxStart != shown.iTxStart;
    // Uses the new span with the old or edited starts, so the lowest tone stays put. With a start
    // of 1000 Hz, going from a span of 500 to 1000 Hz moves the centre from 1250 to 1500 Hz.
    const double dHalfSpan = m_pModem->settings().span() / 2.0;
    applyDialogCentres(bRx || bSpan, (bRx ? double(f.iRxStart) : double(s.fRxStart)) + dHalfSpan, bTx || bSpan,
                       (bTx ? f.iTxStart : s.iTxStart) + dHalfSpan);
    // The centres must be in place before the set-up, and dialogApplied comes last so that whoever
    // it informs finds the new state.
    setupModem();
    changed();
    dialogApplied();
}

// An override must return a new heap object each time, because showSettingsDialog fills its fields
// and makes it delete itself on close.
CDlgRttyMSettings *CMtFskTxRx::createSettingsDialog()
{
    return new CDlgRttyMSettings;
}

// The receive centre goes to the modem at once; the transmit centre is only stored here and relies
// on the setupModem call that follows in applyDialog.
void CMtFskTxRx::applyDialogCentres(bool bRx, double dRxCentre, bool bTx, double dTxCentre)
{
    if (bRx) {
        m_dRxFrequency = dRxCentre;
        m_pModem->setRxCentre(dRxCentre);
    }
    if (bTx)
        m_dTxFrequency = dTxCentre;
}

void CMtFskTxRx::dialogApplied()
{
    emit signalModeChanged(this);
}

// ---------------------------------------------------------------- parameters

void CMtFskTxRx::setParameter(QString stValue, int iKind)
{
    // Other kinds return before the text is parsed, with no set-up and no signal.
    if (iKind != KovModeParam::Tones && iKind != KovModeParam::Bandwidth)
        return;
    bool bOk = false;
    // The whole text must be a number: " 32 " is accepted, "32 Hz" is not and changes nothing.
    const int iValue = stValue.trimmed().toInt(&bOk);
    if (!bOk)
        return;
    if (iKind == KovModeParam::Tones) {
        // A count outside the list keeps the tones; the set-up runs anyway.
        const int iIndex = indexOf(kToneCounts, 8, iValue);
        if (iIndex >= 0)
            m_pModem->setTonesIndex(iIndex);
    } else {
        // The list serves only as a check here: the modem takes the bandwidth in hertz, but the
        // tones as an index. "500" passes 500 on, whereas a tone count of "32" passes 4.
        const int iIndex = indexOf(kBandwidths, 5, iValue);
        if (iIndex >= 0)
            m_pModem->setBandwidth(iValue);
    }
    setupModem();
    changed();
    emit signalModeChanged(this);
}

// ---------------------------------------------------------------- text

const char *CMtFskTxRx::handleTextCommand(const char *pText)
{
    // The base goes first. Getting the very same pointer back means it did not handle the text;
    // the comparison is of addresses, not contents.
    const char *pResult = CKovMode::handleTextCommand(pText);
    if (!pText || pResult != pText)
        return pResult;
    return textKeyword(pText);
}

// TONES:<count> and BW:<Hz> set the tones (2..256) or the bandwidth
// (50..2500 Hz) and give null; OFFSET, RATE and SN answer with the last
// frequency error, rate estimate and S/N as text that stays valid until
// the next answer. Anything else, and a value outside those ranges, gives
// the text back.
const char *CMtFskTxRx::textKeyword(const char *pText)
{
    // A trimmed copy is examined, so pText stays unchanged and can be handed back as the sign of
    // an unhandled text.
    const QByteArray t = QByteArray(pText).trimmed();
    if (t.startsWith("TONES:")) {
        bool bOk = false;
        const int iIndex = indexOf(kToneCounts, 8, t.mid(6).trimmed().toInt(&bOk));
        if (!bOk || iIndex < 0)
            return pText;
        m_pModem->setTonesIndex(iIndex);
        changed();
        return nullptr;
    }
    if (t.startsWith("BW:")) {
        bool bOk = false;
        const int iHz = t.mid(3).trimmed().toInt(&bOk);
        // Wider than setParameter, which takes only the listed bandwidths: 300 passes this test
        // although it is not in kBandwidths.
        if (!bOk || iHz < 50 || iHz > 2500)
            return pText;
        m_pModem->setBandwidth(iHz);
        changed();
        return nullptr;
    }
    if (t.startsWith("OFFSET")) {
        m_baAnswer = QString::asprintf("%.0f Hz", double(m_pModem->frequencyError())).toLatin1();
    } else if (t.startsWith("RATE")) {
        // The estimate is a fraction: 0.01 is answered as "1.00%".
        m_baAnswer = QString::asprintf("%.2f%%", m_pModem->rateEstimate() * 100.0).toLatin1();
    } else if (t.startsWith("SN")) {
        const double dSnr = double(m_pModem->lastSnr());
        // The S/N is treated as an amplitude ratio, so 10 gives "20 dB". Zero or less has no
        // usable logarithm and is answered as "0 dB".
        m_baAnswer = QString::asprintf("%.0f dB", dSnr > 0.0 ? 20.0 * std::log10(dSnr) : 0.0).toLatin1();
    } else {
        return pText;
    }
    // The pointer leads into the member's buffer; a local array would be gone by the time the
    // caller reads it.
    return m_baAnswer.constData();
}
