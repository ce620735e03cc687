#pragma once
// A parameter of an editor state set to a plain value through its own mapping, with no host to
// tell: the benchmarks' setup, not an edit. [main-thread]

#include <string_view>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"

namespace bench {

inline void set_plain(keld::EditorState& state, std::string_view id, float plain) {
    if (const auto ref = keld::find_param(state, id))
        ref->param->set_normalized(static_cast<float>(ref->param->plain_to_normalized(plain)));
}

}  // namespace bench
