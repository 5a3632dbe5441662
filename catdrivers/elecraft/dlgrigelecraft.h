#pragma once

// The Elecraft driver's settings dialog: the common form with Elecraft's
// texts and models, no logo, and the PTT port's RTS and DTR lists independent.

#include "catdrivers/framework/dlgrigflexradio.h"

class CDlgRigElecraft : public CDlgRigFlexRadio
{
    Q_OBJECT
public:
    explicit CDlgRigElecraft(QWidget *pParent = nullptr);
};
