#pragma once

// The Elecraft driver: the framework's Kenwood-style text driver with the
// Elecraft dialect (K2 and K3 have PTT-on commands of their own, no
// setting-up state to the host). The host's raw CAT commands are ignored.

#include "catdrivers/framework/kenwoodrig.h"

class CRigElecraft : public CKenwoodTextRig
{
    Q_OBJECT
public:
    explicit CRigElecraft(const QString &stInstanceName, quint16 uCwInPort = CW_LINK_IN_PORT,
                          quint16 uCwOutPort = CW_LINK_OUT_PORT);
    ~CRigElecraft() override;

protected:
    const CCatModelTable &modelTable() const override;
};
