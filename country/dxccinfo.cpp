/*
 * Copying carries over only the DxccInfoData values, since QObject is not copyable; assignment
 * keeps the target's parent.
 */
#include "country/dxccinfo.h"

CDxccInfo::CDxccInfo(QObject *pParent) : QObject(pParent) {}

CDxccInfo::CDxccInfo(const CDxccInfo &other) : QObject(other.parent()), DxccInfoData(other) {}

CDxccInfo &CDxccInfo::operator=(const CDxccInfo &other)
{
    DxccInfoData::operator=(other);
    return *this;
}
