/*
 * Holds the Kenwood model names, ids and pictures in one table, built on the first call.
 */
#include "catdrivers/kenwood/kenwoodmodels.h"

const CCatModelTable &kenwoodModels()
{
    static const CCatModelTable table {
        {"All Kenwood", 0, "all_kenwood.png"},
        {"TS-271", 1, "ts_271_dlg.png"},
        {"TS-480", 3, "ts_480_dlg.png"},
        {"TS-2000", 4, "ts_2000_dlg.png"},
    };
    return table;
}
