#pragma once
// What the FX and RACK views compute before drawing: the WHAT'S MOVING rows (amount, rate at the
// host tempo, depth) and their travelling waves, and the rack slots' peak holds and bar heights.
// No Dear ImGui here. [editor-thread]

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace keld {

struct EditorState;

// A row moves (and is drawn) only above this amount (0..1).
inline constexpr float FX_MOVING_AMOUNT = 0.005f;
inline constexpr std::size_t FX_ROW_COUNT = 5;
inline constexpr std::size_t FX_WAVE_POINTS = 61;
inline constexpr std::size_t RACK_SLOTS = 6;

// A synced rate in Hz: the tempo clamped to 30..300 over the BAR_DIVISIONS row `division` (its
// index rounded and clamped to 0..15). [thread-safe]
[[nodiscard]] float fx_synced_rate(float tempo, float division) noexcept;

struct FxRow {
    std::string_view name;
    float amount = 0.0f;  // 0..1
    float rate = 0.0f;    // Hz; 0 for an effect that does not move by itself
    float depth = 0.0f;   // 0..1
    [[nodiscard]] bool moving() const noexcept { return amount > FX_MOVING_AMOUNT; }
};
// Distortion, Lo-Fi, Chorus, Ensemble and Phaser from the main section's parameters at `tempo`
// (the visual_tempo). The Phaser's depth is always 0.8.
[[nodiscard]] std::array<FxRow, FX_ROW_COUNT> whats_moving_rows(const EditorState& state, float tempo);

// The wave's offset from its band's middle at point i of 61 and time t (s): band height x
// max(depth, 0.15) x 0.45 x sin(-2 pi (2 i / 60 - t x rate)): two cycles across, travelling at
// the rate. [thread-safe]
[[nodiscard]] float fx_wave_offset(const FxRow& row, std::size_t i, double t, float band_height) noexcept;

// One frame of the rack slots' peak holds: a hold falls by 0.85 and jumps up to a higher level;
// a NaN level only lets it fall. A hold list not six long starts again from six zeros.
void rack_hold_update(std::vector<float>& hold, std::span<const float, RACK_SLOTS> levels);
// The bar's fill 0..1 of a hold (linear): -48 dB and below is empty, 0 dB full. [thread-safe]
[[nodiscard]] float rack_bar_fill(float hold) noexcept;
// The effect kind of slot `slot` (0..5) in the main section: 0 empty, kinds above 32 read 32.
[[nodiscard]] std::uint64_t rack_visual_kind(const EditorState& state, std::size_t slot);
// Whether slot `slot` (0..5) works: RACK on, the slot on and holding an effect.
[[nodiscard]] bool rack_slot_active(const EditorState& state, std::size_t slot);

}  // namespace keld
