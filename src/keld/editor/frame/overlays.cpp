#include "keld/editor/frame/overlays.h"

#include "keld/editor/presets/chain_question_overlay.h"

namespace keld {

namespace {

// The question stands over the middle of the window, below the header and the scene bar.
constexpr float CHAIN_QUESTION_TOP = 200.0f;

}  // namespace

void draw_overlays(const Ui& ui, EditorState& state, const ControlRect& window) {
    keep_chain_question(ui, state, window.cx() - KEEP_CHAIN_PANEL_WIDTH * 0.5f,
                        window.y0 + CHAIN_QUESTION_TOP);
}

}  // namespace keld
