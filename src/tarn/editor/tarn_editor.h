#pragma once
// The ZT TARN editor the framework embeds in the host's window: the framework's editor shell
// over this instance's drawing, which owns the instance's `TarnEditorState` for the life of the
// instance and opens the window at the stored size. [main-thread]

#include <atomic>
#include <memory>

#include "framework/plugin.h"
#include "tarn/tarn_params.h"

namespace tarn {

// The editor of one instance (an `fw::EditorShell`), with the pending update read now.
// [main-thread]
std::unique_ptr<fw::Editor> tarn_editor_new(fw::EditorHost& host, std::shared_ptr<TarnParams> params,
                                            std::shared_ptr<const std::atomic<float>> preamp,
                                            std::shared_ptr<const std::atomic<bool>> playing);

}  // namespace tarn
