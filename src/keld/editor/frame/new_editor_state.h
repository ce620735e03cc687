#pragma once
// A new editor's state over an instance. The editor frame builds it: filling it reads the user
// presets and settings files and the update cache.

#include <memory>

#include "keld/editor/core/editor_state.h"
#include "keld/plugin/descriptor.h"
#include "update/update_check.h"

namespace keld {

// The record with its defaults over the instance's parameter set and shared state, in this order:
// parameter list, greeting, user presets, buffers, settings.json, the update notice. Unreadable
// files leave their lists empty. The activity clock starts now, so a fresh editor runs at full
// rate at first. [main-thread]
[[nodiscard]] std::unique_ptr<EditorState> new_editor_state(std::shared_ptr<KeldParams> params,
                                                            std::shared_ptr<SharedState> shared);

}  // namespace keld
