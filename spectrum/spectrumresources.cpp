#include "spectrum/spectrumresources.h"

#include "app/widgets/widgetresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must stand outside any namespace.
static void initSpectrumQrc()
{
    Q_INIT_RESOURCE(spectrum);
}

void initSpectrumResources()
{
    initWidgetResources();
    initSpectrumQrc();
}
