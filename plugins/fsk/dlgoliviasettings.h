#pragma once

#include "plugins/fsk/dlgrttymsettings.h"

// The settings dialogs of the Olivia and Contestia modes: the multi-tone
// form and its behaviour under each mode's own title (and, for Contestia,
// its own object name, size and locale). The slider positions are the
// mode's; the mode object converts them.
class CDlgOliviaSettings : public CDlgRttyMSettings
{
    Q_OBJECT

public:
    explicit CDlgOliviaSettings(QWidget *pParent = nullptr);

protected:
    void changeEvent(QEvent *pEvent) override;
};

class CDlgContestiSettings : public CDlgRttyMSettings
{
    Q_OBJECT

public:
    explicit CDlgContestiSettings(QWidget *pParent = nullptr);

protected:
    void changeEvent(QEvent *pEvent) override;
};
