#pragma once
// The PRESETS page's RANDOMIZE: its dropdown button, the menu it opens (NUDGE THIS SOUND, then
// NEW CHAIN FOR A GENRE with one button per genre) and the action the menu asks for.
// [editor-thread], inside an ImGui window.

#include <cstddef>
#include <cstdint>
#include <string>

#include "keld/editor/core/control_response.h"
#include "keld/presets/randomize.h"

namespace keld {

struct EditorState;
class HostSetter;

// What the menu reported this frame: nothing, a nudge, or genre row `row`.
struct RandomizeChoice {
    enum Kind : std::uint8_t { none, nudge, genre } kind = none;
    std::size_t row = 0;
    bool operator==(const RandomizeChoice&) const = default;
};

inline constexpr float RANDOMIZE_MENU_W = 230.0f, RANDOMIZE_MENU_MAX_H = 494.0f;

// The button: 104 x 26 at (right - 120, top + 47) of the page. [thread-safe]
[[nodiscard]] ControlRect randomize_button_rect(const ControlRect& page) noexcept;
// The menu: 230 wide, its right edge on the button's, 4 below it, 494 high at most and no lower
// than `screen_bottom`. [thread-safe]
[[nodiscard]] ControlRect randomize_menu_rect(const ControlRect& button, float screen_bottom) noexcept;
// Genre button `k` of a menu whose top left is (x, y) and width w: 21 high every 24 from y + 58.
// [thread-safe]
[[nodiscard]] ControlRect randomize_genre_rect(float x, float y, float w, std::size_t k) noexcept;
// The hover text of genre row `k`. Allocates. [thread-safe]
[[nodiscard]] std::string randomize_genre_hint(std::size_t k);

// Draws the menu over `area` (shadow, frame and buttons); a hovered entry writes its text into
// `hint`, a clicked one sets `choice` (one per frame).
void randomize_menu(const Ui& ui, const ControlRect& area, std::string& hint, RandomizeChoice& choice);

// The button on `page`, the menu while `randomize_open` (in a window of its own), and the nudge
// or new chain it asks for. The menu closes after an action and on a press outside it and the
// button.
void randomize_control(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& page);

}  // namespace keld
