#pragma once
// MIDI learn of buttons: any clickable control made learnable gets a learn id from its widget id
// and the page key, so that a controller bound to it presses it, a right-click on it offers it
// for learning, and MIDI MAP can list it. The frame's record of this lives in the toolkit's
// context-wide memory (one per editor context, freed with the context); the lasting results go
// into the editor state. [editor-thread], inside an ImGui frame, for everything below.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

inline constexpr std::uint32_t BUTTON_LEARN_BASE = 0x1000000;  // buttons' ids; parameters lie below
inline constexpr std::uint32_t BUTTON_LEARN_MASK = 0x7fffff;
inline constexpr std::uint32_t PAGE_KEY_FACTOR = 4881429;
inline constexpr std::size_t LEARNABLE_BUTTONS_MAX = 512;  // collected per frame for MIDI MAP
// Buttons of this caption toggle the overlay itself: never learnable.
inline constexpr std::string_view MIDI_MAP_CAPTION = "MIDI MAP";

// A button's learn id: the page key mixed with the widget id, wrapping at 32 bits, in
// 0x1000000 .. 0x17fffff. [thread-safe]
[[nodiscard]] constexpr std::uint32_t button_learn_id(std::uint64_t page_key,
                                                      std::uint32_t widget_id) noexcept {
    const auto key = static_cast<std::uint32_t>(page_key);
    return (((key * PAGE_KEY_FACTOR) ^ widget_id) & BUTTON_LEARN_MASK) | BUTTON_LEARN_BASE;
}

struct LearnableButton {
    ControlRect rect;  // clipped to what was visible
    std::uint32_t learn_id = 0;
    std::string caption;
};

struct LearnCandidate {
    std::uint32_t learn_id = 0;
    std::string caption;
};

// One frame's MIDI-learn record: the control right-clicked this frame, the learnable buttons
// drawn while MIDI MAP collects, and the learn ids that bound MIDI messages pressed.
struct MidiLearnRecord {
    std::optional<LearnCandidate> candidate;
    std::vector<LearnableButton> buttons;  // at most LEARNABLE_BUTTONS_MAX
    std::vector<std::uint32_t> fired;
    bool collecting = false;
};

// This context's record, made on first use.
[[nodiscard]] MidiLearnRecord& midi_learn_record(const Ui& ui);

// First in every frame: the learn ids of buttons whose bound controller or note fired since the
// last frame (nothing on the first call, which only takes the counters), a fresh record with
// MIDI MAP's collecting flag, and page key 0.
void poll_midi_activity(const Ui& ui, EditorState& state);

// Makes the control learnable under `name`: comes back clicked when its MIDI binding fired; a
// secondary click makes it the learn candidate; while MIDI MAP collects, its visible rectangle
// (more than 4 points each way) is listed.
ControlResponse learnable_control(const Ui& ui, ControlResponse response, std::string_view name);

// Withdraws this frame's learn candidate (a control that keeps its right-click for a menu).
void clear_learn_candidate(const Ui& ui);

// Makes the control of `widget_id` the pending learn request under `name` now, with the learn
// id learnable_control gives it on the current page.
void register_learnable_button(const Ui& ui, EditorState& state, std::uint32_t widget_id,
                               std::string_view name);

// Last in every frame, after every page and panel: turns the learn candidate into the pending
// learn request (unless a parameter control's menu was asked for this frame), names the listed
// buttons and adds those not lying over a parameter control to MIDI MAP's targets.
void flush_learnable_buttons(const Ui& ui, EditorState& state);

}  // namespace keld
