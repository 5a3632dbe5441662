#pragma once

// The Ten-Tec driver's settings dialog: the common form with Ten-Tec's texts
// and models; every model shows the one Ten-Tec picture.

#include "catdrivers/framework/dlgrigflexradio.h"

class CDlgRigTenTec : public CDlgRigFlexRadio
{
    Q_OBJECT
public:
    explicit CDlgRigTenTec(QWidget *pParent = nullptr);
};
