#pragma once

// The Yaesu driver: one class for the radios of the 5-byte binary frames
// and status records and for those of the semicolon-ended text commands.
// The model id ("imodelID") picks every variant from the profile table of
// yaesumodels.h; nothing here branches on an id.
//
// The current mode (m_iCurMode) holds the host's codes: a code the host set
// is stored before the CW side swap, a code read back is compared after it,
// so the radio's echo of a mode the host just set is not reported back.
//
// Threading: that of every driver class (catbase.h); no lock of its own.

#include "catdrivers/framework/catbase.h"
#include "catdrivers/yaesu/yaesumodels.h"

#include <QMap>

class CRigYaesu : public CCatBase
{
    Q_OBJECT
public:
    static constexpr int kReplyBufferMax = 512;

    explicit CRigYaesu(const QString &stInstanceName, quint16 uCwInPort = CW_LINK_IN_PORT,
                       quint16 uCwOutPort = CW_LINK_OUT_PORT);
    ~CRigYaesu() override;

    bool pollRig() override;
    void showSettingsDialog() override;
    bool openConnection() override;
    void closeConnection() override;
    bool setupModes() override;

    const QMap<int, QString> &modeNames() const { return m_mapModes; }
    int currentModeCode() const { return m_iCurMode; }

public slots:
    void slotOnModeChanged(uint uCode, QString stName) override;
    void slotOnFqChanged_A(uint uHz) override;
    void slotOnFqChanged_B(uint uHz) override;
    void slotOnVfoIndexChanged(int iVfo) override;
    void slotSetPttOn();
    void slotSetPttOff();
    void slotSendCatCommand(QString _stCmd, bool _basHex) override;

protected:
    const CCatModelTable &modelTable() const override;

private:
    const YaesuCat::SProfile &currentProfile() const;
    void setFrequency(bool bVfoB, uint uHz);
    void setPtt(bool bOn) override;
    void onReadyRead() override;
    void parseReply() override;
    // One text pass; it stops at an incomplete record, which waits.
    void parseText(int &iFqA, int &iFqB, int &iMode);
    bool parseRecord(const YaesuCat::SRecordLayout &rec, int &iFqA, int &iFqB, int &iMode);
    void report(int iFqA, int iFqB, int iMode);

    QMap<int, QString> m_mapModes;
    int m_iCurMode = -1; // no mode yet: the first read back is reported
    int m_iPollStep = 0; // the text poll's next request, per driver
    qint64 m_iLastArrivalMs = 0; // change clock at the last reply bytes
};
