/*
 * Gives the shared text driver its Kenwood dialect and model table, and adds raw commands from the
 * host, which are converted and written without a model check.
 */
#include "catdrivers/kenwood/rigkenwood.h"

#include "catdrivers/framework/catlog.h"
#include "catdrivers/framework/kenwoodcommands.h"
#include "catdrivers/kenwood/kenwoodmodels.h"

#include <iterator>

namespace {

constexpr SKenwoodPttOn kPttOn[] = {
    {3, "TX1;"}, // TS-480
    {4, "TX0;"}, // TS-2000
};

constexpr SKenwoodDialect kKenwood {"RigKenwood.json", true, kPttOn, int(std::size(kPttOn))};

} // namespace

CRigKenwood::CRigKenwood(const QString &stInstanceName, quint16 uCwInPort, quint16 uCwOutPort)
    : CKenwoodTextRig(kKenwood, stInstanceName, uCwInPort, uCwOutPort)
{
}

CRigKenwood::~CRigKenwood()
{
    qCDebug(lcCatDriver) << "~CRigKenwood()";
    // Runs while this class's overrides are still in place; in the base destructor virtual calls
    // would no longer reach them.
    shutDown();
}

const CCatModelTable &CRigKenwood::modelTable() const
{
    return kenwoodModels();
}

void CRigKenwood::slotSendCatCommand(QString _stCmd, bool _basHex)
{
    if (!hasPort(CAT_PORT_CAT))
        return;
    // Sent as given: no ";" is added and the model is not consulted.
    const QByteArray baCmd = KenwoodCat::rawCommand(_stCmd, _basHex);
    if (!baCmd.isEmpty())
        writeCat(baCmd);
}
