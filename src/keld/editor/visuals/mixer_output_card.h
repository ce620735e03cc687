#pragma once
// The OUTPUT card under the MIXER page's strips: the chain's output over the last 4 s as level
// bars (LEVEL), bars split into the five regions (BANDS) or coloured by brightness (COLOR), one
// line per region (LINES), with the limiter's reduction and the loudness; or a spectrogram
// (SPECTRUM). The view buttons store the choice in settings.json ("out_view").
// [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// The card over `card` for one frame; a view button's click shows from the next frame.
void mixer_output_card(const Ui& ui, EditorState& state, const ControlRect& card);

}  // namespace keld
