#pragma once
// What KELD ARP's status line and VOCAL IN meter say, from the values of one frame: plain
// functions, no drawing. [thread-safe]

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "keld/records/stage_settings.h"

namespace keld {

// Below this linear level no vocal reaches the arp.
inline constexpr float ARP_INPUT_SILENT = 0.003f;

// The arp's sources ("arpsrc").
inline constexpr std::int32_t ARP_SOURCE_MIDI = 0;
inline constexpr std::int32_t ARP_SOURCE_FOLLOW = 2;

struct ArpStatusInput {
    bool on = false;           // "arp_on"
    bool stopped = false;      // the panel's STOP
    bool hold_only = false;    // among the played steps at least two are on and every on step holds
    bool daw_stopped = false;  // the PLAY button blinks: waiting for the host to play
    float input_level = 0.0f;
    std::int32_t source = 0;  // "arpsrc"
    bool midi_held = false;   // a MIDI note is held
    bool latch = false;       // "arplat"
    std::uint8_t note_count = 0;
    std::array<float, 4> notes{};
};

// The first matching line of the status table.
[[nodiscard]] std::string arp_status_line(const ArpStatusInput& in);

// Whether the first `count` steps hold at least two on steps, all of them on HOLD.
[[nodiscard]] bool arp_every_step_holds(std::span<const ArpStep> steps, std::size_t count) noexcept;

// The VOCAL IN bar's filled share: -60 dB to 0 dB over 0..1.
[[nodiscard]] float arp_meter_share(float input_level) noexcept;
// The text over the bar.
[[nodiscard]] std::string_view arp_meter_text(float input_level, float sung) noexcept;

}  // namespace keld
