/*
 * Compares decoder settings and loads a preset row into the live ones.
 */
#include "plugins/weaksignal/engine/wsdecoderpreset.h"

bool WS_DecoderSettings::operator==(const WS_DecoderSettings &o) const
{
    return Enabled == o.Enabled && Multithread == o.Multithread && SoftDecode == o.SoftDecode
           && MaxCandidates == o.MaxCandidates && Depth == o.Depth && Passes == o.Passes;
}

bool WS_ApplyDecoderPreset(const WS_DecoderPresetRow *rows, int rowCount, int preset, WS_DecoderSettings &fast,
                           WS_DecoderSettings &deep)
{
    if (preset < 0 || preset >= rowCount)
        return false;
    const WS_DecoderPresetRow &r = rows[preset];
    // The struct copy below overwrites these two as well, so they are saved first: a fast Depth of
    // 2 stays 2 whatever the row holds.
    const int depth = fast.Depth, passes = fast.Passes;
    fast = r.fast;
    fast.Depth = depth;
    fast.Passes = passes;
    deep = r.deep;
    return true;
}
