#pragma once
// The PRESETS page's User and Artists tabs: a name field and a save button over the list of user
// presets (filtered like the other tabs; right-click opens a preset's menu) or of artist profiles
// (never filtered; each with a delete "x"). Also the page's name field they and the Packs tab
// share. [editor-thread], inside an ImGui window.

#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// A one-line field over `rect` editing `text`: 13-point text, margins of 8, `hint` while empty.
void preset_page_name_field(const Ui& ui, const char* id, std::string_view hint, std::string& text,
                            const ControlRect& rect);

// The User tab on `page`; `current` is the current preset's name without its trailing "*".
void user_tab(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& page,
              std::string_view current);

// The Artists tab on `page`.
void artists_tab(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& page);

}  // namespace keld
