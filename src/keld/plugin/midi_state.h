#pragma once
// The plug-in's MIDI working state, touched only by the audio thread: the held and latched notes,
// the takeover state of each MIDI map slot, and what the note output and the controller feedback
// last sent. Also the parameters the MIDI handling reads, resolved once at activation.

#include <array>
#include <cstdint>
#include <span>

#include "framework/param.h"
#include "framework/param_list.h"
#include "keld/modulation/midi_cc.h"
#include "keld/plugin/shared_state.h"
#include "keld/records/stage_settings.h"

namespace keld {

inline constexpr std::size_t NOTE_STACK_SIZE = 16;  // held notes the arpeggiator can play in order
inline constexpr std::size_t MIDI_NOTE_COUNT = 128;
inline constexpr std::size_t ARP_OUT_VOICES = 4;
// "qk1".."qk6", "mac1", "mac2": the targets of the instant controller layout.
inline constexpr std::size_t QUICK_TARGET_COUNT = 8;
inline constexpr std::uint8_t CC_NOT_SENT = 255;

struct MidiState {
    NoteSet held_notes = 0;     // bit k while note k is held
    NoteSet latched_notes = 0;  // the arpeggiator's notes: the held ones, or the latch
    std::array<std::uint8_t, NOTE_STACK_SIZE> note_stack{};  // held notes in the order pressed
    std::uint8_t note_count = 0;                             // entries of `note_stack` that count
    // Per map slot. The editor resets every entry when it restores the map.
    std::array<MidiTakeoverState, MIDI_SLOT_COUNT> midi_pickup{};
    std::array<std::uint8_t, MIDI_NOTE_COUNT> cc_sent = [] {  // per controller, CC_NOT_SENT = none
        std::array<std::uint8_t, MIDI_NOTE_COUNT> a{};
        a.fill(CC_NOT_SENT);
        return a;
    }();
    std::array<std::uint8_t, 2> midi_flags{};  // sung note out: sounding (0 or 1), its note
    // Arp notes out: per arp voice (sounding, note).
    std::array<std::uint8_t, 2 * ARP_OUT_VOICES> midi_out_notes{};
    std::uint64_t midi_out_clock = 0;  // samples since the tuner last heard a voiced sound
};

// The parameters MIDI reads; a null handle (an id missing from the list) reads as off.
struct MidiParams {
    const fw::Param* arplat = nullptr;     // "Arp Latch"
    const fw::Param* midiinst = nullptr;   // "Instant Controller Layout"
    const fw::Param* midiout = nullptr;    // "MIDI Out": 0 off, 1 voice, 2 arp, 3 voice + arp
    const fw::Param* midifb = nullptr;     // "MIDI Feedback"
    const fw::Param* midikey = nullptr;    // "MIDI Out In Key"
    std::int32_t throw_index = NO_TARGET;  // "throw": a note bound to it is a momentary switch
    std::array<std::int32_t, QUICK_TARGET_COUNT> quick_index{NO_TARGET, NO_TARGET, NO_TARGET, NO_TARGET,
                                                             NO_TARGET, NO_TARGET, NO_TARGET, NO_TARGET};
};

// A switch that may be missing from the list: off then. [thread-safe]
[[nodiscard]] inline bool param_on(const fw::Param* p) noexcept {
    return p != nullptr && p->plain_value() > 0.5f;
}

// The instant layout's parameter index for controller c: 21..28 and 70..77 each give "qk1".."mac2";
// NO_TARGET for other controllers or a missing parameter. [thread-safe]
[[nodiscard]] constexpr std::int32_t instant_target(const MidiParams& p, std::size_t c) noexcept {
    constexpr std::size_t FIRST_ROW = 21, SECOND_ROW = 70;
    if (c >= FIRST_ROW && c < FIRST_ROW + QUICK_TARGET_COUNT) return p.quick_index[c - FIRST_ROW];
    if (c >= SECOND_ROW && c < SECOND_ROW + QUICK_TARGET_COUNT) return p.quick_index[c - SECOND_ROW];
    return NO_TARGET;
}

// A map target that names a parameter of a list of `count` entries. [thread-safe]
[[nodiscard]] constexpr bool is_param_target(std::int32_t target, std::size_t count) noexcept {
    return target >= 0 && static_cast<std::size_t>(target) < count;
}

// Handles and indices from the parameter list (first entry of each id). Allocates nothing but
// walks the list. [main-thread]
MidiParams midi_params_resolve(std::span<const fw::ParamEntry> list) noexcept;

}  // namespace keld
