/*
 * Ties the framework's Kenwood-style text driver to the Elecraft command dialect and model table,
 * adding only the ordered shutdown.
 */
#include "catdrivers/elecraft/rigelecraft.h"

#include "catdrivers/elecraft/elecraftmodels.h"
#include "catdrivers/framework/catlog.h"

#include <iterator>

namespace {

constexpr SKenwoodPttOn kPttOn[] = {
    {0, "TX1;"}, // K2
    {3, "TX0;"}, // K3
};

constexpr SKenwoodDialect kElecraft {"RigElecraft.json", false, kPttOn, int(std::size(kPttOn))};

} // namespace

CRigElecraft::CRigElecraft(const QString &stInstanceName, quint16 uCwInPort, quint16 uCwOutPort)
    : CKenwoodTextRig(kElecraft, stInstanceName, uCwInPort, uCwOutPort)
{
}

CRigElecraft::~CRigElecraft()
{
    qCDebug(lcCatDriver) << "~CRigElecraft()";
    // Shut down here, because in the base destructor virtual calls no longer reach this class.
    shutDown();
}

const CCatModelTable &CRigElecraft::modelTable() const
{
    return elecraftModels();
}
