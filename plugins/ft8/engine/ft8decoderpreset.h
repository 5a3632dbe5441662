#pragma once

// The settings of one decoder bank as the settings dialog edits them, and
// the decoder presets (0 Fast, 1 Normal, 2 Deep, 3 the Custom defaults) as
// one table, shared by the dialog, the mode's settings loader and the
// decoding bench.

class FT8V2_DecoderBank;

struct FT8V2_BankSettings
{
    bool Enabled = true;
    bool Multithread = false;
    bool SoftDecode = true;
    int MaxCandidates = 250;
    int Depth = 3;
    int Passes = 3;

    static FT8V2_BankSettings From(const FT8V2_DecoderBank &bank);
    void ApplyTo(FT8V2_DecoderBank &bank) const;
    bool operator==(const FT8V2_BankSettings &o) const;
    bool operator!=(const FT8V2_BankSettings &o) const { return !(*this == o); }
};

enum FT8V2_DecoderPresetIndex { DecoderPresetFast = 0, DecoderPresetNormal, DecoderPresetDeep, DecoderPresetCustom };

// Puts the values of preset 0..3 into the two banks' settings and returns
// true; other values change nothing and return false. The fast bank's depth
// and passes are no part of a preset and stay.
bool FT8V2_ApplyDecoderPreset(int preset, FT8V2_BankSettings &fast, FT8V2_BankSettings &deep);
