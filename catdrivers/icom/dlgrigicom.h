#pragma once

// The Icom driver's settings dialog: the common form with Icom's texts,
// models and first picture.

#include "catdrivers/framework/dlgrigflexradio.h"

class CDlgRigIcom : public CDlgRigFlexRadio
{
    Q_OBJECT
public:
    explicit CDlgRigIcom(QWidget *pParent = nullptr);
};
