#include "keld/editor/presets/step_preset.h"

#include "keld/editor/presets/load_preset.h"
#include "keld/editor/presets/preset_audition.h"
#include "keld/editor/presets/user_preset_actions.h"

namespace keld {

void step_preset(EditorState& state, HostSetter& setter, int step) {
    const auto name = step_preset_name(state, step);
    if (!name) return;
    start_audition(state);
    load_preset_by_name(state, setter, *name);
}

}  // namespace keld
