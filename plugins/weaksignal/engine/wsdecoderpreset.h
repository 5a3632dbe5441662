#pragma once

// The decoder presets of the weak-signal modes as one mechanism: the
// settings of a decoder (fast or deep) as the settings dialogs edit them,
// and the application of one row of a mode's preset table (0 Fast,
// 1 Normal, 2 Deep, 3 the Custom defaults). Each mode keeps its own rows.

struct WS_DecoderSettings
{
    bool Enabled = true;
    bool Multithread = false;
    bool SoftDecode = true;
    int MaxCandidates = 250;
    int Depth = 3;
    int Passes = 3;

    bool operator==(const WS_DecoderSettings &o) const;
    bool operator!=(const WS_DecoderSettings &o) const { return !(*this == o); }
};

enum WS_DecoderPresetIndex { DecoderPresetFast = 0, DecoderPresetNormal, DecoderPresetDeep, DecoderPresetCustom };

// One preset: the fast decoder's depth and passes are no part of it.
struct WS_DecoderPresetRow
{
    WS_DecoderSettings fast, deep;
};

// Puts the values of row preset of the table into the two decoders' settings
// and returns true; a preset outside the table changes nothing and returns
// false. The fast decoder's depth and passes stay.
bool WS_ApplyDecoderPreset(const WS_DecoderPresetRow *rows, int rowCount, int preset, WS_DecoderSettings &fast,
                           WS_DecoderSettings &deep);

template <int N>
bool WS_ApplyDecoderPreset(const WS_DecoderPresetRow (&rows)[N], int preset, WS_DecoderSettings &fast,
                           WS_DecoderSettings &deep)
{
    return WS_ApplyDecoderPreset(rows, N, preset, fast, deep);
}
