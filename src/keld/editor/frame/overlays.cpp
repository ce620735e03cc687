#include "keld/editor/frame/overlays.h"

#include "keld/editor/presets/chain_question_overlay.h"

namespace keld {

void draw_overlays(const Ui& ui, EditorState& state, const ControlRect& window) {
    keep_chain_question(ui, state, window.cx(), window.cy());
}

}  // namespace keld
