#include "keld/editor/frame/new_editor_state.h"

#include <string>

#include "keld/editor/presets/user_preset_actions.h"
#include "keld/plugin/descriptor.h"
#include "keld/presets/user_files.h"

namespace keld {

namespace {

constexpr std::size_t MIDI_MAP_TARGETS_RESERVED = 256;

}  // namespace

std::unique_ptr<EditorState> new_editor_state(std::shared_ptr<KeldParams> params,
                                              std::shared_ptr<SharedState> shared) {
    auto state = std::make_unique<EditorState>();
    state->instance_params = params;
    state->param_list = editor_param_list(param_map(*params));
    state->params = std::move(params);
    state->shared = std::move(shared);
    load_user_presets(*state);
    // The other user files read as empty lists when they do not read; their next save keeps the
    // old bytes beside them.
    state->favorites = load_favorites().list;
    state->artists = load_artists().list;
    state->section_presets = load_section_presets().list;
    // Per-frame drawing fills this list without allocating in the common case.
    state->midi_map_targets.reserve(MIDI_MAP_TARGETS_RESERVED);
    const EditorSettings settings = load_editor_settings();
    state->ui_eco = settings.ui_eco;
    state->font_scale = settings.font_scale;
    state->out_view = settings.out_view;
    state->pad_latch = settings.pad_latch;
    state->update_notice = update::pending_update(keld_update_product());
    state->last_activity = EditorState::Clock::now();
    return state;
}

}  // namespace keld
