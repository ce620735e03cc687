#include "keld/editor/frame/editor_state.h"

#include "keld/editor/presets/user_preset_actions.h"

namespace keld {

std::unique_ptr<EditorState> editor_state_new(std::shared_ptr<KeldParams> params,
                                              std::shared_ptr<SharedState> shared) {
    auto state = std::make_unique<EditorState>();
    state->instance_params = params;
    state->param_list = editor_param_list(param_map(*params));
    state->params = std::move(params);
    state->shared = std::move(shared);
    const EditorSettings settings = load_editor_settings();
    state->ui_eco = settings.ui_eco;
    state->font_scale = settings.font_scale;
    state->out_view = settings.out_view;
    state->pad_latch = settings.pad_latch;
    load_user_presets(*state);
    state->last_activity = EditorState::Clock::now();
    return state;
}

}  // namespace keld
