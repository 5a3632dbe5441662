#pragma once

// The JRC driver's settings dialog: the common form with JRC's texts and
// models; no logo of its own.

#include "catdrivers/framework/dlgrigflexradio.h"

class CDlgRigJrc : public CDlgRigFlexRadio
{
    Q_OBJECT
public:
    explicit CDlgRigJrc(QWidget *pParent = nullptr);
};
