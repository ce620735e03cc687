#pragma once
// The PRESETS page's Packs tab: a pack name with EXPORT MY PRESETS + ARTISTS, the packs folder,
// and one IMPORT button per pack file found there (the folder is listed every frame, in the
// order it lists its entries). [editor-thread], inside an ImGui window.

#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// The row label of a pack file: "IMPORT  ·  " and the file name without ".ztkeld", invalid UTF-8
// replaced. Allocates. [thread-safe]
[[nodiscard]] std::string pack_row_label(std::string_view file_name);

void packs_tab(const Ui& ui, EditorState& state, const ControlRect& page);

}  // namespace keld
