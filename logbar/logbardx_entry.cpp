// What the DX page does while the operator types a QSO, and the save: the
// delayed call and locator reports, the callbook fill-ins, the new-QSO
// rules, the radio and receive-window feeds, the contest check, the
// application-wide keys and the send-spot dialog.

#include "logbar/logbardx.h"

#include "app/hub/mainservices.h"
#include "cluster/dlgdxspot.h"
#include "contest/contestmode.h"
#include "country/locator.h"
#include "country/resolver.h"
#include "logbook/bandplan.h"
#include "ui_logbardx.h"

#include <QApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTimer>

namespace {

// Record id of a probe record that is not in the log (as unsigned 32 bits).
constexpr uint kDxProbeRecId = static_cast<uint>(-40000);

// Puts the text into an empty field, its cursor at the start.
void fillIfEmpty(QLineEdit *pEdit, const QString &stText)
{
    // Text already in the field wins, so a fill-in that arrives late cannot overwrite what the
    // operator typed.
    if (!pEdit->text().isEmpty())
        return;
    pEdit->setText(stText);
    pEdit->setCursorPosition(0);
}

} // namespace

void CLogbarDx::onNameChaned(QString str)
{
    fillIfEmpty(ui->edit_Name, str);
}

void CLogbarDx::onQTHChaned(QString str)
{
    fillIfEmpty(ui->edit_QTH, str);
}

void CLogbarDx::onLocatorChaned(QString str)
{
    fillIfEmpty(ui->edit_Locator, str);
}

void CLogbarDx::onQslManagerChaned(QString str)
{
    fillIfEmpty(ui->edit_Manager, str);
}

void CLogbarDx::onNotesChaned(QString str)
{
    fillIfEmpty(ui->edit_Notes, str);
}

void CLogbarDx::slotLogCallChanged(QString str)
{
    // Notes the dial frequency this call belongs to; slotSetFqToLogBar measures from it how far
    // the radio has moved since.
    m_uiCallFq = m_uiDialFq;
    // The old entry has to go before the new call is written, because clear() empties the call
    // field as well.
    if (newQsoOnNewCall())
        clear();
    ui->edit_Call->setText(str.remove(QLatin1Char(',')).trimmed().toUpper());
}

void CLogbarDx::slotLogRstChanged(QString str)
{
    ui->edit_RST_Sent->setText(str);
}

void CLogbarDx::slotTxRstChanged(QString str)
{
    ui->edit_RST_Sent->setText(str);
}

void CLogbarDx::slotRxRstChanged(QString str)
{
    ui->edit_RST_Recv->setText(str);
}

void CLogbarDx::slotLogExchChanged(QString str)
{
    ui->editExchRecv->setText(str);
}

void CLogbarDx::slotLogLocatorChanged(QString str)
{
    ui->edit_Locator->setText(str);
    m_qso.stLoc = str;
}

void CLogbarDx::slotLogRstExhnageChanged(QObject *sender, QString _exchange, QString _exchRecv)
{
    // A report this bar sent itself is ignored, so it cannot write back over its own exchange
    // fields.
    if (sender == this)
        return;
    ui->editExchSent->setText(_exchange);
    ui->editExchRecv->setText(_exchRecv);
}

void CLogbarDx::slotFillLogbar(QStringList fields)
{
    // The list is read by position: call, QTH, locator. A shorter list leaves the remaining fields
    // as they are, and entries after the third are ignored.
    QLineEdit *const aTargets[] = {ui->edit_Call, ui->edit_QTH, ui->edit_Locator};
    for (int i = 0; i < 3 && i < fields.size(); ++i)
        aTargets[i]->setText(fields.at(i));
}

void CLogbarDx::slotLogBarDxSelected(CKovDxData data)
{
    if (data.m_stCall.isEmpty())
        return;
    if (newQsoOnNewCall())
        clear();
    ui->edit_Call->setText(data.m_stCall);
    // The note comes from the last spotter in the list; without spotters the field is emptied, so
    // no note of an earlier spot stays behind.
    ui->edit_Notes->setText(data.spotters().isEmpty() ? QString() : data.spotters().constLast().m_stInfo);
}

void CLogbarDx::slotChangeCallBookSettings(bool)
{
    ui->toolButtonCallBook->setIcon(QIcon(QStringLiteral(":/res/32x32/gear.png")));
}

void CLogbarDx::slotContestActive()
{
    emit signalSetContestMode(this, true);
}

uint CLogbarDx::signalFrequency() const
{
    return static_cast<uint>(CMainServices::rfFrequency(m_uiDialFq, m_uiAudioFq, m_bCatLsb, ui->edit_Mode->text()));
}

void CLogbarDx::slotSetFqToLogBar(uint fq)
{
    m_uiDialFq = fq;
    // Both values are unsigned, so the smaller is taken from the larger to avoid wrapping. With
    // the rule on and a call noted at 14074000, a move to 14074300 keeps the entry and 14074301
    // clears it.
    const uint uiDistance = m_uiCallFq > fq ? m_uiCallFq - fq : fq - m_uiCallFq;
    if (newQsoOnNewFq() && uiDistance > 300)
        clear();
    ui->edit_fq->setText(
        QString::number(CMainServices::rfFrequency(m_uiDialFq, m_uiAudioFq, m_bCatLsb, ui->edit_Mode->text()), 'f', 0));
    // The base class is given the plain dial value, while the field above shows the frequency with
    // audio offset, sideband and mode worked in.
    CLogbarBaseWidget::slotSetFqToLogBar(m_uiDialFq);
}

void CLogbarDx::slotSetAudioFqToLogBar(uint fq)
{
    m_uiAudioFq = fq;
    // Running the dial slot again with an unchanged dial value refreshes the shown frequency for
    // the new audio offset.
    slotSetFqToLogBar(m_uiDialFq);
}

void CLogbarDx::slotCatBarbandChanged(QObject *, int fq)
{
    slotSetFqToLogBar(static_cast<uint>(fq));
}

void CLogbarDx::slotSetModeToLogBar(QString _mode, QString _stSubModeName)
{
    CLogbarBaseWidget::slotSetModeToLogBar(_mode, _stSubModeName);
    // The mode is read back from m_qso, so the base call has to come first. Both reports then go
    // to that mode's default, replacing what was typed in them.
    ui->edit_Mode->setText(m_qso.stMode);
    const QString stRst = defaultRst(m_qso.stMode);
    ui->edit_RST_Sent->setText(stRst);
    ui->edit_RST_Recv->setText(stRst);
}

void CLogbarDx::slotCheckCallResult(QObject *, QsoData, int)
{
    ui->lbl_Call->setText(tr("&amp;Call"));
}

void CLogbarDx::slotTabPressed()
{
    focusNextChild();
}

void CLogbarDx::toUpper(QString str)
{
    // Works on whichever line edit sent the signal; a direct call has no sender and changes
    // nothing.
    if (auto *pEdit = qobject_cast<QLineEdit *>(sender()))
        pEdit->setText(str.toUpper());
}

void CLogbarDx::slotCallChanged(QString _stData)
{
    // The time restarts at the current UTC with every change of the call, and an emptied call
    // passes an invalid time instead.
    setDateTime(_stData.isEmpty() ? QDateTime() : QDateTime::currentDateTimeUtc());
    m_uiCallFq = m_uiDialFq;
}

void CLogbarDx::slotDelayedEditTimer()
{
    // slotCallEditingFinished calls this directly, so a timer still running is stopped to keep it
    // from firing again for the same text.
    m_pCallTimer->stop();
    if (ui->edit_Call->text().isEmpty())
        clear();
    const QString stCall = ui->edit_Call->text();
    // A call already reported is not sent again, which also spares the fields below from being
    // emptied a second time.
    if (stCall == m_stLastCall)
        return;
    m_stLastCall = stCall;
    // These fields belong to the previous call. They must be empty before the signal goes out,
    // since fillIfEmpty drops every answer for a field that still holds text.
    for (QLineEdit *pEdit : {ui->edit_Name, ui->edit_QTH, ui->edit_Locator, ui->edit_Notes, ui->edit_Manager})
        pEdit->clear();
    emit signalLogBarCallChanged(this, stCall);
}

void CLogbarDx::slotCallEditingFinished()
{
    const QString stCall = ui->edit_Call->text();
    // clear() wipes the call too, so the copy taken above is put back afterwards.
    if (newQsoOnNewCall() && stCall != m_stLastCall) {
        clear();
        ui->edit_Call->setText(stCall);
    }
    // editingFinished also comes on Return, with the cursor still in the field; a spot is added
    // only once the focus has moved elsewhere.
    if (focusWidget() != ui->edit_Call && !stCall.isEmpty())
        addCallSpot(stCall, signalFrequency());
    slotDelayedEditTimer();
}

void CLogbarDx::slotLocatorEditingFinished()
{
    slotDelayedLocatorTimer();
}

void CLogbarDx::slotDelayedLocatorTimer()
{
    m_pLocatorTimer->stop();
    const QString stLocator = ui->edit_Locator->text();
    const QString stCall = ui->edit_Call->text();
    // Needs at least four locator and two call characters: "KO8" is held back, "KO85" is reported.
    if (stLocator.size() > 3 && stCall.size() > 1)
        emit signalLogBarLocatorChanged(this, stCall, stLocator);
}

void CLogbarDx::slotCheckCall(QString)
{
    CMainServices *pMain = CMainServices::instance();
    CContestMode *pContest = pMain ? pMain->contestMode() : nullptr;
    if (!m_bContestActive || !pContest || ui->edit_Call->text().isEmpty())
        return;
    QsoData probe;
    probe.uiRecId = kDxProbeRecId;
    probe.stCall = ui->edit_Call->text();
    probe.uiFqRx = frequencyFieldValue();
    probe.uiFqTx = probe.uiFqRx;
    BandRecord band;
    probe.stBand = findBandByFrequency(probe.uiFqRx / 1000.0, band, false) ? band.bandName : QString();
    probe.stMode = ui->edit_Mode->text();
    const QDateTime dtEnd = QDateTime::currentDateTimeUtc();
    const QDateTime dtStart = utcFieldValue();
    probe.setEndTime(dtEnd);
    // Without a valid time in the field, the probe starts and ends at the same moment.
    probe.setStartTime(dtStart.isValid() ? dtStart : dtEnd);
    QJsonObject extra;
    pContest->checkQsoState({probe}, extra, 0);
    ui->lbl_Call->setText(tr("&amp;Call"));
    emit signalCheckCall(this, probe);
}

bool CLogbarDx::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        auto *pKey = static_cast<QKeyEvent *>(pEvent);
        // The focus is asked for instead of pWatched, because the filter sees keys meant for other
        // objects too. Returning true ends the delivery, so the key does nothing further.
        if (pKey->key() == Qt::Key_Escape && QApplication::focusWidget() == ui->edit_Call) {
            ui->edit_Call->clear();
            return true;
        }
        // The modifiers must be exactly Alt; Ctrl+Alt+S passes through. The focus does not matter
        // here.
        if (pKey->key() == Qt::Key_S && pKey->modifiers() == Qt::AltModifier) {
            slotSaveQSO();
            return true;
        }
    }
    return CLogbarBaseWidget::eventFilter(pWatched, pEvent);
}

void CLogbarDx::slotSaveQSO()
{
    if (ui->edit_Call->text().isEmpty())
        return;
    CMainServices *pMain = CMainServices::instance();
    // The record is emptied first so that nothing of the previous QSO is carried into this one.
    m_qso.clear();
    m_qso.stMyCall = pMain ? pMain->myCall() : QString();
    fillFromFields(m_qso);

    qint32 iCountry = 0;
    qint32 iCq = 0;
    qint32 iItu = 0;
    QString stContinent;
    // A negative result means no country was found, and the zeros above are then not copied into
    // the record.
    if (lookupDxcc(m_qso.stCall, nullptr, &iCountry, nullptr, &iCq, &iItu, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, &stContinent)
        >= 0) {
        m_qso.iDxcc = static_cast<uint>(iCountry);
        m_qso.iCqz = static_cast<uint>(iCq);
        m_qso.iItuz = static_cast<uint>(iItu);
        m_qso.stCont = stContinent;
    }
    BandRecord band;
    m_qso.stBand = findBandByFrequency(m_qso.uiFqTx / 1000, band, false) ? band.bandName : QString();
    // Only the copy used for the conversion is in capitals; the record keeps the locator as
    // entered.
    const QString stLocator = m_qso.stLoc.toUpper();
    if (!stLocator.isEmpty()) {
        const GridPosition pos = locatorToGrid(stLocator);
        m_qso.stLat = QString::number(pos.dLat, 'g', 6);
        m_qso.stLon = QString::number(pos.dLon, 'g', 6);
    }
    const QDateTime dtEnd = QDateTime::currentDateTimeUtc();
    const QDateTime dtStart = utcFieldValue();
    m_qso.setEndTime(dtEnd);
    m_qso.setStartTime(dtStart.isValid() ? dtStart : dtEnd);
    if (m_bEQslSent) {
        m_qso.dateEQslSent = QDate::currentDate();
        m_qso.qslFlags |= QsoData::QslSentEQsl;
    }
    // The failure flag is read right after the emit, which relies on the receiver having run
    // inside it, as a direct connection does. A queued one would answer after the fields were
    // cleared.
    emit signalSaveQSOLogBar(this, {m_qso});
    // A save the logbook refused keeps every field for another try.
    if (pMain && pMain->logBarSaveFailed())
        return;
    clear();
}

void CLogbarDx::slotSentSpot(QObject *, CKovDxData dxData)
{
    // Created on first use and kept as a child of the bar, so later spots reuse the same dialog.
    if (!m_pDxSpotDlg)
        m_pDxSpotDlg = new CDlgDxSpot(this);
    // A spot with a known source fills the dialog from its own data; otherwise the bar's fields
    // describe the station being worked.
    if (dxData.m_dxQSOSource != DxSourceNone) {
        const bool bSpotter = !dxData.spotters().isEmpty();
        m_pDxSpotDlg->setCall(dxData.m_stCall);
        m_pDxSpotDlg->setDxDe(bSpotter ? dxData.spotters().constLast().m_stCallSpotter : QString());
        m_pDxSpotDlg->setFrequency(dxData.m_iFq);
        m_pDxSpotDlg->setInfo(bSpotter ? dxData.spotters().constLast().m_stInfo : QString());
    } else {
        CMainServices *pMain = CMainServices::instance();
        m_pDxSpotDlg->setCall(ui->edit_Call->text());
        m_pDxSpotDlg->setDxDe(pMain ? pMain->myCall() : QString());
        m_pDxSpotDlg->setFrequency(frequencyFieldValue() / 1000.0);
        QString stInfo;
        const QString stMode = ui->edit_Mode->text();
        // Modes containing "SB" or "CW" are not named in the text. FT8 with the note "tnx" and the
        // name "Ann" gives "FT8 tnx Ann ".
        if (!stMode.contains(QLatin1String("SB")) && !stMode.contains(QLatin1String("CW")))
            stInfo += stMode + QLatin1Char(' ');
        for (QLineEdit *pEdit : {ui->edit_Notes, ui->edit_Name, ui->edit_QTH}) {
            if (!pEdit->text().isEmpty())
                stInfo += pEdit->text() + QLatin1Char(' ');
        }
        m_pDxSpotDlg->setInfo(stInfo);
    }
    m_pDxSpotDlg->show();
    ui->edit_Call->setFocus();
}
