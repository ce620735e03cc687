#pragma once
// The ZT KELD editor the framework embeds in the host's window: the framework's editor shell
// over this instance's drawing. The drawing owns the instance's `EditorState` for the life of
// the instance and reads the window record of its parameter set: the stored size and user scale
// the window opens at, and the open flag it keeps for the audio side. [main-thread]

#include <memory>

#include "framework/plugin.h"

namespace keld {

struct KeldParams;
struct SharedState;

// The editor of one instance (an `fw::EditorShell`): its state over the instance's parameters
// and shared state, and the window record of its parameter set. [main-thread]
std::unique_ptr<fw::Editor> keld_editor_new(fw::EditorHost& host, std::shared_ptr<KeldParams> params,
                                            std::shared_ptr<SharedState> shared);

}  // namespace keld
