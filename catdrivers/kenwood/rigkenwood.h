#pragma once

// The Kenwood driver: the framework's Kenwood-style text driver with the
// Kenwood dialect (TS-480 and TS-2000 have PTT-on commands of their own,
// state 1 while setting up) and the host's raw CAT commands, as text or as
// hexadecimal.

#include "catdrivers/framework/kenwoodrig.h"

class CRigKenwood : public CKenwoodTextRig
{
    Q_OBJECT
public:
    explicit CRigKenwood(const QString &stInstanceName, quint16 uCwInPort = CW_LINK_IN_PORT,
                         quint16 uCwOutPort = CW_LINK_OUT_PORT);
    ~CRigKenwood() override;

public slots:
    void slotSendCatCommand(QString _stCmd, bool _basHex) override;

protected:
    const CCatModelTable &modelTable() const override;
};
