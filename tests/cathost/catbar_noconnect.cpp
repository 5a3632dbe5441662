// A driver library that lost its CatConnect: it loads and describes
// itself, but makes no instance.

#include "catdrivers/framework/catinterface.h"

KOVA_CAT_EXPORT void getShortName(QString *out)
{
    *out = QStringLiteral("NoConnect");
}

KOVA_CAT_EXPORT void getVersionInfo(double *out)
{
    *out = 1.0;
}

KOVA_CAT_EXPORT void getDescription(quint32, QStringList *out)
{
    *out = QStringList {QStringLiteral("FullName=Transiver NoConnect"), QStringLiteral("DefDIG=PKT")};
}

KOVA_CAT_EXPORT void CatDisonnect(quint32) {}

KOVA_CAT_EXPORT void CatSetup(quint32) {}
