#pragma once

#include "modehost/kovmode.h"
#include "plugins/modeui/modecontrols.h"

#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

#include <cmath>
#include <mutex>

// What the keyboard modes' objects (RTTY, PSK and the ones after them) do
// alike: one lock over the modem and every member the audio paths read or
// write, the transmit switch with its signals after the lock is let go, the
// sample rates, the two audio frequencies under the 1 Hz and lock rules, and
// the receive and transmit tool bars in the host window's status bar.
//
// Header only, like the rest of modeui: each plug-in library carries its own
// copy. Not a Q_OBJECT: the mode's own class is one, and the signals it
// emits are CKovMode's.
//
// Threading: as the modes' own: the GUI thread calls the setters and the
// tool-bar functions; the audio threads take the lock in their calls.
class CLockedKovMode : public CKovMode
{
public:
    using CKovMode::CKovMode;

    void setTxSampleRate(double dRate) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (dRate > 0.0)
            m_dTxSampleRate = dRate;
    }
    void setRxSampleRate(double dRate) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (dRate > 0.0)
            m_dRxSampleRate = dRate;
    }
    void setTxFrequency(double dHz, bool bForce) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        moveFrequency(m_dTxFrequency, m_bTxLocked, dHz, bForce);
    }
    // A moved receive frequency is announced (signalModeChanged).
    void setRxFrequency(double dHz, bool bForce) override
    {
        bool bChanged = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            bChanged = moveFrequency(m_dRxFrequency, m_bRxLocked, dHz, bForce);
        }
        if (bChanged)
            emit signalModeChanged(this);
    }
    // The inherited meanings, read and written under the lock.
    double txFrequency() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_dTxFrequency;
    }
    double rxFrequency() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_dRxFrequency;
    }
    void setRxLocked(bool bLocked) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        CKovMode::setRxLocked(bLocked);
    }
    void setTxLocked(bool bLocked) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        CKovMode::setTxLocked(bLocked);
    }
    bool isTxOn() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_bTxOn;
    }
    void setTxOn(bool bOn, bool bNotify) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            switchTxLocked(bOn);
        }
        if (bNotify)
            emitTxSwitch(bOn);
    }

    // The tool bar of the side asked for, into the host's status bar.
    void installControls(QMainWindow *pHost, bool bTx) override
    {
        QToolBar *pBar = bTx ? m_pTxBar.data() : m_pRxBar.data();
        if (!pBar || !pHost)
            return;
        pHost->statusBar()->addWidget(pBar, 0);
        pBar->show();
    }
    void removeControls(QMainWindow *pHost, bool bTx) override
    {
        if (!modeui::removeBar(pHost, bTx ? m_pTxBar : m_pRxBar))
            return;
        if (bTx)
            m_pTxControls = nullptr;
        else
            m_pRxControls = nullptr;
    }

    std::mutex &lock() { return m_lock; }

    // The audio rates the host runs the two directions at.
    double m_dRxSampleRate = 12000.0;
    double m_dTxSampleRate = 12000.0;
    // The tool bars the mode builds; installControls places them.
    QPointer<QToolBar> m_pRxBar;
    QPointer<QToolBar> m_pTxBar;

protected:
    // Switches transmission with the lock held (the modem's own steps);
    // setTxOn emits the signals afterwards.
    virtual void switchTxLocked(bool bOn) = 0;
    void emitTxSwitch(bool bOn)
    {
        emit signalPTTChanged(this, bOn);
        emit signalTxChanged(this, bOn);
    }
    // Writes the frequency unless locked (or forced) or within 1 Hz; true
    // on a change, which the controls then show.
    bool moveFrequency(double &dFrequency, bool bLocked, double dHz, bool bForce)
    {
        if ((bLocked && !bForce) || !(std::fabs(dHz - dFrequency) > 1.0))
            return false;
        dFrequency = dHz;
        m_bChanged = true;
        return true;
    }

    std::mutex m_lock;
};
