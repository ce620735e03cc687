#include "keld/editor/visuals/visual_params.h"

#include <cmath>

#include "keld/editor/core/editor_state.h"

namespace keld {

std::optional<ParamRef> visual_param(const EditorState& state, std::string_view id) {
    return state.param_list.find(id);
}

float visual_value(const EditorState& state, std::string_view id, float fallback) {
    const auto ref = visual_param(state, id);
    return ref ? ref->param->plain_value() : fallback;
}

bool visual_on(const EditorState& state, std::string_view id) {
    return visual_value(state, id) > 0.5f;
}

float visual_tempo(const EditorState& state) noexcept {
    const float host = state.shared->host_tempo.load(std::memory_order_relaxed);
    return std::isfinite(host) && host > 1.0f ? host : 120.0f;
}

}  // namespace keld
