#pragma once

// The Kenwood driver's settings dialog: the common form with Kenwood's texts
// and models; no logo of its own.

#include "catdrivers/framework/dlgrigflexradio.h"

class CDlgRigKenwood : public CDlgRigFlexRadio
{
    Q_OBJECT
public:
    explicit CDlgRigKenwood(QWidget *pParent = nullptr);
};
