/*
 * Draws two buttons over the same stored answer. Each reads it once per call, so caption,
 * highlight and hint agree within a frame, and a click shows at the next read.
 */
#include "keld/editor/presets/chain_buttons.h"

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/presets/chain_question.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld {

void chain_question_button(const Ui& ui, EditorState& state, const ControlRect& rect) {
    const ChainOnPreset answer = read_chain_on_preset();
    // Drawn as selected for any answer but "ask", when a click is what brings the question back.
    const ControlResponse r = button_at(ui, rect, chain_question_caption(answer),
                                        answer != ChainOnPreset::ask, current_palette()[ACCENT_1]);
    if (r.hovered) state.hint = chain_question_hint(answer);
    if (r.clicked) chain_question_click(state);
}

void chain_on_preset_button(const Ui& ui, EditorState& state, const ControlRect& rect) {
    const ChainOnPreset answer = read_chain_on_preset();
    const ControlResponse r =
        button_at(ui, rect, chain_on_preset_button_caption(answer), false, current_palette()[ACCENT_1]);
    if (r.hovered) state.hint = CHAIN_ON_PRESET_HINT;
    if (r.clicked) chain_on_preset_click(state);
}

}  // namespace keld
