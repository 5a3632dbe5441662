#include "app/hub/mainservices.h"

namespace {
CMainServices *g_pServices = nullptr;
}

CMainServices *CMainServices::instance()
{
    return g_pServices;
}

void CMainServices::setInstance(CMainServices *pServices)
{
    g_pServices = pServices;
}
