#pragma once

// The decoder controls of the FT8 and FT4 settings forms, which name them
// alike: one function puts two decoders' settings into them, whichever
// form's Ui class holds them.

#include "plugins/weaksignal/engine/wsdecoderpreset.h"

template <typename Form>
void WS_ShowDecoderSettings(Form *ui, const WS_DecoderSettings &fast, const WS_DecoderSettings &deep)
{
    ui->CheckBoxFastDecoderEnabled->setChecked(fast.Enabled);
    ui->CheckBoxFastDecoderMultiThread->setChecked(fast.Multithread);
    ui->CheckBoxFastDecoderUseOSD->setChecked(fast.SoftDecode);
    ui->SliderFastDecoderMaxCandidatesCount->setValue(fast.MaxCandidates);
    ui->CheckBoxDeepDecoderEnabled->setChecked(deep.Enabled);
    ui->CheckBoxDeepDecoderMultiThread->setChecked(deep.Multithread);
    ui->CheckBoxDeepDecoderUseOSD->setChecked(deep.SoftDecode);
    ui->SliderDeepDecoderMaxCandidatesCount->setValue(deep.MaxCandidates);
    ui->SliderDeepDecoderDepth->setValue(deep.Depth);
    ui->SliderDeepDecoderPassesCount->setValue(deep.Passes);
}
