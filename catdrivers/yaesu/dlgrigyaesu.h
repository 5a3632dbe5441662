#pragma once

// The Yaesu driver's settings dialog: the common form with Yaesu's texts,
// models and first picture, and the "DIG (Yaesu) is" choice shown.

#include "catdrivers/framework/dlgrigflexradio.h"

class CDlgRigYaesu : public CDlgRigFlexRadio
{
    Q_OBJECT
public:
    explicit CDlgRigYaesu(QWidget *pParent = nullptr);
};
