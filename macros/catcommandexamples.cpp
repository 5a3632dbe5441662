#include "macros/catcommandexamples.h"

// clang-format off
const char *const g_catCommandExampleLines[] = {
    "More examples in the manual for your transceiver.",
    "-------------------",
    "Examples of CAT commands",
    "for Yaesu FT - 990",
    "00 00 00 00 82 - Start antenna tuner.",
    "00 00 00 00 05 - Select operation on VFO-A.",
    "00 00 00 01 05 - Select operation on VFO - B.",
    "00 00 00 00 85 - Copy displayed VFO(A or B)",
    "                 data to other VFO(B or A, respectively).",
    "-------------------",
    "Examples of CAT commands",
    "for Yaesu FT - 857D",
    "00 00 00 00 81 - Toggle VFO - A / B.",
    "00 00 00 00 02 - SPLIT ON.",
    "00 00 00 00 82 - SPLIT OFF.",
    "",
};
// clang-format on
