/*
 * Gives the shared multi-tone form two sets of titles. The constructors set the title after the
 * base has built its widgets, and changeEvent sets it again once the base has retranslated them on
 * a language change.
 */
#include "plugins/fsk/dlgoliviasettings.h"

#include <QEvent>
#include <QLocale>

CDlgOliviaSettings::CDlgOliviaSettings(QWidget *pParent) : CDlgRttyMSettings(pParent)
{
    setObjectName(QStringLiteral("CDlgOliviaSettings"));
    setWindowTitle(tr("Olivia mode settings"));
}

void CDlgOliviaSettings::changeEvent(QEvent *pEvent)
{
    // The shared form's translation would put its own title back.
    CDlgRttyMSettings::changeEvent(pEvent);
    if (pEvent->type() == QEvent::LanguageChange)
        setWindowTitle(tr("Olivia mode settings"));
}

CDlgContestiSettings::CDlgContestiSettings(QWidget *pParent) : CDlgRttyMSettings(pParent)
{
    setObjectName(QStringLiteral("CDlgContestiSettings"));
    setWindowTitle(tr("Contesti mode settings"));
    // The child widgets inherit this locale, so their number format ignores the system's.
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    resize(246, 264);
}

void CDlgContestiSettings::changeEvent(QEvent *pEvent)
{
    CDlgRttyMSettings::changeEvent(pEvent);
    if (pEvent->type() == QEvent::LanguageChange)
        setWindowTitle(tr("Contesti mode settings"));
}
