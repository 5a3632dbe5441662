/*
 * Holds the fixed data of the radio models and two lookups by model id. The id ties three separate
 * lists together: the address array, where the position is the id, the dialog's table, where it is
 * written out, and the list of raised frequency limits. Inserting or removing an address would
 * therefore shift every later model. Both lookups return a common default for an id they do not
 * know.
 */
#include "catdrivers/icom/icommodels.h"

#include "catdrivers/framework/catbase.h"

// clang-format off
const quint8 civAddresses[kIcomModelCount] = {
    0x10, 0x16, 0x48, 0x4E, 0x3E, 0x28, 0x30, 0x38, 0x04, 0x40, // 0-9
    0x3C, 0x44, 0x56, 0x1C, 0x50, 0x1E, 0x2C, 0x46, 0x26, 0x42, // 10-19
    0x4C, 0x2E, 0x5C, 0x58, 0x12, 0x22, 0x14, 0x66, 0x3A, 0x24, // 20-29
    0x18, 0x1A, 0x32, 0x5A, 0x08, 0x34, 0x2A, 0x64, 0x60, 0x5E, // 30-39
    0x66, 0x68, 0x04, 0x6A, 0x6E, 0x70, 0x20, 0x74, 0x52, 0x6C, // 40-49 (42: never read)
    0x4A, 0x72, 0x76, 0x62, 0x78, 0x7A, 0x02, 0x01, 0x03, 0x08, // 50-59
    0x7C, 0x88, 0x80, 0x94, 0x8E, 0x98, 0xA2, 0xA4,             // 60-67
};
// clang-format on

quint8 civAddress(int iModelId)
{
    // Tested first because the array access below has no check of its own: -1 and 68 both give
    // 0x04.
    if (iModelId < 0 || iModelId >= kIcomModelCount)
        return kCivAddressDefault;
    // Caught before the array is read: this model answers to 0x58, while its slot holds 0x04 and
    // merely keeps the later ids in position.
    if (iModelId == kIcomModelOther)
        return civAddressOther;
    // Id 63 gives 0x94, for example. Addresses are not unique, as ids 34 and 59 both give 0x08, so
    // a model cannot be derived from an address.
    return civAddresses[iModelId];
}

// The table is built on the first call and kept until the program or library ends, so the returned
// reference stays valid. Ids are written out because the list has a gap: "729" stands at position
// 27 but has id 28, so a position must not be used as an id.
const CCatModelTable &icomModels()
{
    // Id 27 has an address but no name: no entry of the dialog selects it.
    // clang-format off
    static const CCatModelTable table {
        {"275", 0, "275_dlg.png"},
        {"575", 1, "575_dlg.png"},
        {"706", 2, "706_dlg.png"},
        {"706 mk II", 3, "706mkII_dlg.png"},
        {"707", 4, "icom_dlg.png"},
        {"725", 5, "icom_dlg.png"},
        {"726", 6, "icom_dlg.png"},
        {"728", 7, "icom_dlg.png"},
        {"735", 8, "icom_dlg.png"},
        {"736", 9, "icom_dlg.png"},
        {"737", 10, "icom_dlg.png"},
        {"738", 11, "icom_dlg.png"},
        {"746", 12, "746_dlg.png"},
        {"751a", 13, "icom_dlg.png"},
        {"756", 14, "icom_dlg.png"},
        {"761", 15, "icom_dlg.png"},
        {"765", 16, "icom_dlg.png"},
        {"775", 17, "icom_dlg.png"},
        {"781", 18, "icom_dlg.png"},
        {"820H", 19, "icom_dlg.png"},
        {"821", 20, "icom_dlg.png"},
        {"970", 21, "icom_dlg.png"},
        {"756PRO", 22, "756pro_dlg.png"},
        {"MK2G", 23, "icom_dlg.png"},
        {"375", 24, "icom_dlg.png"},
        {"471", 25, "icom_dlg.png"},
        {"475", 26, "icom_dlg.png"},
        {"729", 28, "icom_dlg.png"},
        {"1271", 29, "icom_dlg.png"},
        {"1275", 30, "icom_dlg.png"},
        {"R71", 31, "icom_dlg.png"},
        {"R72", 32, "icom_dlg.png"},
        {"R75", 33, "icom_dlg.png"},
        {"R7000", 34, "icom_dlg.png"},
        {"R7100", 35, "icom_dlg.png"},
        {"R9000", 36, "icom_dlg.png"},
        {"756proII", 37, "756proII_dlg.png"},
        {"IC910H", 38, "910_dlg.png"},
        {"IC718", 39, "718_dlg.png"},
        {"IC746pro", 40, "746pro_dlg.png"},
        {"IC703", 41, "icom_dlg.png"},
        {"Other", 42, "icom_dlg.png"},
        {"7800", 43, "7800_dlg.png"},
        {"756PRO3", 44, "756proIII_dlg.png"},
        {"IC7000", 45, "7000_dlg.png"},
        {"IC271", 46, "icom_dlg.png"},
        {"IC7700", 47, "7700_dlg.png"},
        {"R10", 48, "icom_dlg.png"},
        {"R20", 49, "icom_dlg.png"},
        {"R8500", 50, "icom_dlg.png"},
        {"R9500", 51, "icom_dlg.png"},
        {"IC7200", 52, "icom_dlg.png"},
        {"IC78", 53, "icom_dlg.png"},
        {"IC-RX7", 54, "icom_dlg.png"},
        {"IC-7600", 55, "7600_dlg.png"},
        {"M-7000Pro", 56, "icom_dlg.png"},
        {"M-710", 57, "icom_dlg.png"},
        {"M-710RT", 58, "icom_dlg.png"},
        {"M-802", 59, "icom_dlg.png"},
        {"IC9100", 60, "9100_dlg.png"},
        {"IC-7100", 61, "7100_dlg.png"},
        {"IC-7410", 62, "icom_dlg.png"},
        {"IC-7300", 63, "7300_dlg.png"},
        {"IC-7851", 64, "icom_dlg.png"},
        {"IC-7610", 65, "icom_dlg.png"},
        {"IC-9700", 66, "icom_dlg.png"},
        {"IC-705", 67, "icom_dlg.png"},
    };
    // clang-format on
    return table;
}

// Searches the list of exceptions from the start. Nothing links this list to the other tables, so
// a new model that tunes above the common limit needs an entry here as well.
quint64 icomMaxFrequencyHz(int iModelId)
{
    struct SLimit
    {
        int iModelId;
        // The largest limit, 3,400,000,000, does not fit a signed 32-bit integer, so callers must
        // not narrow the result to int.
        quint64 uMaxHz;
    };
    // 1.3 GHz: 970, 1271, 1275, IC910H, R10, IC-RX7, IC9100, IC-9700;
    // 2 GHz: R7000, R7100, R9000, R8500; 3.4 GHz: R20, R9500 and "Other".
    static constexpr SLimit kLimits[] = {
        {21, 1300000000}, {29, 1300000000}, {30, 1300000000}, {38, 1300000000}, {48, 1300000000},
        {54, 1300000000}, {60, 1300000000}, {66, 1300000000}, {34, 2000000000}, {35, 2000000000},
        {36, 2000000000}, {50, 2000000000}, {49, 3400000000}, {51, 3400000000}, {kIcomModelOther, 3400000000},
    };
    for (const SLimit &l : kLimits) {
        if (l.iModelId == iModelId)
            return l.uMaxHz;
    }
    // Reached for every id not listed above, negative and unknown ones included; id 63 ends here,
    // while id 66 has already returned 1,300,000,000.
    return kCatMaxFrequencyHz;
}
