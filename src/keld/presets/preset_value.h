#pragma once
// What a factory preset gives each parameter. A preset lists only some values; the rest come,
// in this order, from its other values (harmony voice placement, doubler voices, reverb layers,
// rack knobs), from translation rules for ids older factory data did not have, and from the
// base chain of its category or style group. Nothing means: the parameter's default.
//
// Values are plain values in the parameter's own unit. Pure functions over the static tables;
// they allocate nothing. [thread-safe]

#include <optional>
#include <span>
#include <string_view>

#include "keld/presets/factory_preset.h"

namespace keld {

// Harmony voices 1..7 without a pan of their own, in percent.
inline constexpr std::array<float, 7> HARMONY_DEFAULT_PANS{-60, 60, -30, 30, -90, 90, 0};
// Harmony voices 1..7 without an interval of their own, in steps.
inline constexpr std::array<float, 7> HARMONY_DEFAULT_INTERVALS{2, 4, -3, 7, -7, 6, 9};
// Doubler voices 1..4 without a pan (-1..1) or a delay (ms) of their own.
inline constexpr std::array<float, 4> DOUBLER_DEFAULT_PANS{-0.8f, 0.8f, -0.4f, 0.4f};
inline constexpr std::array<float, 4> DOUBLER_DEFAULT_DELAYS_MS{12, 19, 27, 34};

// The current delay-division index of a "dlydiv" value from factory data, which keeps the old
// index 0..16: truncated toward zero, NaN and negatives as 0, above 16 as 16.
[[nodiscard]] float factory_delay_division(float stored) noexcept;

// The preset's value for an id: own, derived, translated, base chain, in that order.
[[nodiscard]] std::optional<float> preset_value(const FactoryPreset& preset, std::string_view id) noexcept;

// `preset_value` with the preset's base chain looked up once (`genre_base_chain`), for a pass over
// many ids of one preset.
[[nodiscard]] std::optional<float> preset_value(
    const FactoryPreset& preset, std::string_view id,
    std::optional<std::span<const factory::ParamValue>> chain) noexcept;

// Step 2 of `preset_value`: a value made from the preset's other values.
[[nodiscard]] std::optional<float> derived_preset_value(const FactoryPreset& preset,
                                                        std::string_view id) noexcept;

// The preset's base chain: the shared chain for most categories, its style group's for Signature
// Styles, none for HQ, Utility and unknown categories.
[[nodiscard]] std::optional<std::span<const factory::ParamValue>> genre_base_chain(
    const FactoryPreset& preset) noexcept;

// The pan of harmony voice `voice` (1..7) in `values` ("hpan_<voice>"), else its default.
[[nodiscard]] float harmony_voice_pan(std::span<const factory::ParamValue> values, int voice) noexcept;

// Front/back place (-1..1) of a doubler voice from its pan (-1..1) and delay (ms): centred and
// late voices stand in front (1 from 25 ms on), fully panned voices at the sides (0).
[[nodiscard]] float doubler_front_back(float pan, float delay_ms) noexcept;

}  // namespace keld
