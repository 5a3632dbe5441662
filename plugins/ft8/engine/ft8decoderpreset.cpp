#include "plugins/ft8/engine/ft8decoderpreset.h"

#include "plugins/ft8/engine/ft8decoderbank.h"

namespace {

// clang-format off
// {enabled, multithread, soft decode, candidates, depth, passes}; the fast
// bank's depth and passes are no part of a preset (0 here).
const WS_DecoderPresetRow kFt8Presets[] = {
    {{true, false, false, 50, 0, 0}, {true, true, false, 100, 1, 2}}, // Fast
    {{true, true,  true,  50, 0, 0}, {true, true, true,  100, 1, 2}}, // Normal
    {{true, true,  true,  50, 0, 0}, {true, true, true,  100, 3, 3}}, // Deep
    {{true, true,  true,  50, 0, 0}, {true, true, true,  100, 1, 2}}, // Custom defaults
};
// clang-format on

} // namespace

FT8V2_BankSettings FT8V2_BankSettings::From(const FT8V2_DecoderBank &bank)
{
    FT8V2_BankSettings s;
    s.Enabled = bank.m_bEnabled;
    s.Multithread = bank.m_bMultithread;
    s.SoftDecode = bank.m_bSoftDecode;
    s.MaxCandidates = bank.m_nMaxCandidates;
    s.Depth = bank.m_nDepth;
    s.Passes = bank.m_nPasses;
    return s;
}

void FT8V2_BankSettings::ApplyTo(FT8V2_DecoderBank &bank) const
{
    bank.m_bEnabled = Enabled;
    bank.m_bMultithread = Multithread;
    bank.m_bSoftDecode = SoftDecode;
    bank.m_nMaxCandidates = MaxCandidates;
    bank.m_nDepth = Depth;
    bank.m_nPasses = Passes;
}

bool FT8V2_ApplyDecoderPreset(int preset, FT8V2_BankSettings &fast, FT8V2_BankSettings &deep)
{
    return WS_ApplyDecoderPreset(kFt8Presets, preset, fast, deep);
}
