#pragma once

// The settings of one FT8 decoder bank as the settings dialog edits them,
// and FT8's rows of the decoder presets (0 Fast, 1 Normal, 2 Deep, 3 the
// Custom defaults), shared by the dialog, the mode's settings loader and the
// decoding bench.

#include "plugins/weaksignal/engine/wsdecoderpreset.h"

class FT8V2_DecoderBank;

struct FT8V2_BankSettings : WS_DecoderSettings
{
    static FT8V2_BankSettings From(const FT8V2_DecoderBank &bank);
    void ApplyTo(FT8V2_DecoderBank &bank) const;
};

using FT8V2_DecoderPresetIndex = WS_DecoderPresetIndex;

// Puts the values of preset 0..3 into the two banks' settings and returns
// true; other values change nothing and return false. The fast bank's depth
// and passes are no part of a preset and stay.
bool FT8V2_ApplyDecoderPreset(int preset, FT8V2_BankSettings &fast, FT8V2_BankSettings &deep);
