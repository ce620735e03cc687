#pragma once
// The two buttons at the end of the section tab bar and what they open: the section-order lock
// (a padlock) and CHAIN PRESETS (three lines, a dot while the order is not the standard one)
// with its popup: the chain list, the name box with EXPORT, RESET ORDER and SAVE, the setting of
// the chain question and the CHAIN MORPH row. [editor-thread], inside an ImGui frame.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/presets/chain_preset.h"

namespace keld {

struct EditorState;

inline constexpr float CHAIN_POPUP_WIDTH = 400.0f;
inline constexpr float CHAIN_POPUP_MAX_HEIGHT = 560.0f;

inline constexpr std::string_view CHAIN_LOCKED_HINT =
    "The section order is LOCKED: tabs can't be dragged (click to unlock)";
inline constexpr std::string_view CHAIN_UNLOCKED_HINT =
    "Lock the section order so nothing gets dragged by accident while you perform";
inline constexpr std::string_view CHAIN_PRESETS_HINT =
    "CHAIN PRESETS: load a section order (Comp Before EQ, Tune First...) or save your own chain with its "
    "copies";
inline constexpr std::string_view CHAIN_PRESETS_DOT_HINT =
    "CHAIN PRESETS: load a section order or a PRO chain, morph between two chains, or save your own \u00b7 "
    "the "
    "dot = your order differs from the standard one (RESET ORDER is in here)";
inline constexpr std::string_view CHAIN_EXPORT_HINT =
    "EXPORT this whole chain as one .ztkeld file to send to an artist: the order, the copies and their "
    "settings, the sound of every section (as a preset) and your CHAIN MORPH A/B. Uses the name in the box. "
    "They import it in PRESETS > PACKS.";
inline constexpr std::string_view CHAIN_RESET_ORDER_HINT =
    "Put all sections back in the standard order (cleanup > EQ > dynamics > tune > tone > keld arp > FX > "
    "rack > doubler > delay > reverb > imager). Copies stay.";
inline constexpr std::string_view CHAIN_MORPH_BAR_HINT =
    "CHAIN MORPH: drag from chain A to chain B. Knobs glide; switches, menus, the order and the copies "
    "change at the middle; a section on in only one chain fades in by its mix. Double-click = halfway. "
    "Automatable and MIDI-learnable.";

// Called by the tab bar every frame with the lock's and the CHAIN PRESETS button's rectangles:
// draws both, and the popup while open; carries out the popup's requests of the frame in the
// order save, delete, reset order, export, load. A click outside popup and button, or a load,
// closes it.
void chain_presets_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& lock_rect,
                         const ControlRect& presets_rect);

// What the popup's body asks for in one frame.
struct ChainListRequests {
    std::optional<ChainPreset> load;
    std::optional<std::size_t> remove;  // index in the user list
    bool save = false;
    bool export_chain = false;
    bool reset_order = false;
};

// The popup's body over `popup`: title, the chain question's button, the CHAIN MORPH row, the
// list and the bottom row with the name box (`name`). RESET ORDER is dimmed and inert on the
// standard order, SAVE inert on a blank name.
ChainListRequests chain_list_panel(const Ui& ui, const ControlRect& popup, EditorState& state,
                                   HostSetter& setter, std::span<const ChainPreset> builtins,
                                   std::span<const ChainPreset> user, std::string& name);

// The CHAIN MORPH row in `rect` (30 points high): MORPH, STORE A, the bar, STORE B, CLEAR.
void chain_morph_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
