#pragma once

#include "catdrivers/framework/catinterface.h"
#include "modehost/kovmode.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <mutex>

class CRxView;

// The transmit window of one receive channel. So far it binds the hosted
// mode's character supply: the mode asks for the next character from the
// playback thread through its get-character signals (direct connections),
// which read the window's queue under a lock of its own.
class CTxView : public QMainWindow
{
    Q_OBJECT
public:
    explicit CTxView(QWidget *parent = nullptr);
    ~CTxView() override;

    // Unbinds the previous mode and binds pMode (null: none).
    void SetMode(CKovMode *pMode, const QString &stModeName);
    CKovMode *mode() const { return m_pMode; }
    QString modeName() const { return m_stModeName; }

    // Text the mode will pull, one character at a time.
    void queueText(const QString &st);
    int pending();

    // The CAT bar's CW settings, for the CW keying through the radio.
    void applyCatSettings(const CCatSettings &settings) { m_catSettings = settings; }
    const CCatSettings &catSettings() const { return m_catSettings; }

    CRxView *m_pRxView = nullptr; // the receive window that owns this one

public slots:
    void slotGetChar(quint32 *pNextChar);
    void slotGetData(uint32_t *pData, uint32_t *pCommand);

private:
    std::mutex m_lock;
    QString m_stQueue;
    QPointer<CKovMode> m_pMode;
    QString m_stModeName;
    CCatSettings m_catSettings;
};
