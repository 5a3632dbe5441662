/*
 * Builds the Elecraft model table on the first call and returns that one instance.
 */
#include "catdrivers/elecraft/elecraftmodels.h"

const CCatModelTable &elecraftModels()
{
    static const CCatModelTable table {
        {"K2", 0, "k2_dlg.png"},
        {"K3", 3, "k3_dlg.png"},
        {"KX3", 4, "k3x_dlg.png"},
    };
    return table;
}
