/*
 * Builds the FlexRadio model table on the first call and hands the same instance to each caller
 * after that.
 */
#include "catdrivers/flexradio/flexmodels.h"

const CCatModelTable &flexRadioModels()
{
    static const CCatModelTable table {
        {"All models (Kenwood commands)", 0, "flex_logo_dlg.png"},
        {"1000 series", 1, "flex_1000_dlg.png"},
        {"3000 series", 2, "flex_3000_dlg.png"},
        {"5000 series", 3, "flex_5000_dlg.png"},
        {"6000 series", 4, "flex_6000_dlg.png"},
    };
    return table;
}
