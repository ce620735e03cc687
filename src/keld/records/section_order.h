#pragma once
// Section numbering and the user's chain order. Pure functions; callable from any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keld {

// One section of the chain. Per-section tables indexed by it have SECTION_COUNT entries.
using SectionId = std::uint8_t;

namespace section {
inline constexpr SectionId CLEANUP = 0;
inline constexpr SectionId EQ = 1;
inline constexpr SectionId DYNAMICS = 2;
inline constexpr SectionId TUNE = 3;  // tune and harmony run here together
inline constexpr SectionId TONE = 4;
inline constexpr SectionId FX = 5;
inline constexpr SectionId RACK = 6;
inline constexpr SectionId DOUBLER = 7;
inline constexpr SectionId DELAY = 8;
inline constexpr SectionId REVERB = 9;
inline constexpr SectionId IMAGER = 10;
inline constexpr SectionId HARMONY = 11;  // tables only; never a place of its own in an order
inline constexpr SectionId PITCH_EDIT = 12;
inline constexpr SectionId ARP = 13;
}  // namespace section

inline constexpr std::size_t SECTION_COUNT = 14;
inline constexpr std::size_t ORDER_LENGTH = 13;

// Display names by SectionId; the limiter closes every chain and has no id.
inline constexpr std::array<std::string_view, SECTION_COUNT> SECTION_NAMES{
    "cleanup", "EQ",    "dynamics", "tune + harmony", "tone",    "FX",         "rack",
    "doubler", "delay", "reverb",   "imager",         "harmony", "pitch edit", "keld arp"};
inline constexpr std::string_view LIMITER_NAME = "limiter";

// Sections with a pan and width control of their own, applied after the section runs.
constexpr bool has_own_placement(SectionId id) noexcept {
    switch (id) {
        case section::CLEANUP:
        case section::EQ:
        case section::DYNAMICS:
        case section::TONE:
        case section::FX:
        case section::RACK:
        case section::IMAGER:
        case section::ARP:
            return true;
        default:
            return false;
    }
}

// A valid order is a permutation of {0..10, 12, 13}.
using ChainOrder = std::array<SectionId, ORDER_LENGTH>;

inline constexpr ChainOrder DEFAULT_ORDER{0, 1, 2, 3, 12, 4, 13, 5, 6, 7, 8, 9, 10};

// Fixed latency of the linear-phase equaliser, in samples.
inline constexpr std::uint64_t LINEAR_EQ_LATENCY = 3072;

// True when the 13 bytes form a valid order. [thread-safe]
bool is_valid_order(std::span<const std::uint8_t, ORDER_LENGTH> order) noexcept;

// Any stored byte list (any length) as a valid order: older 11- and 12-section orders gain keld arp
// after tone and pitch edit after tune; anything else invalid becomes DEFAULT_ORDER. [thread-safe]
ChainOrder normalize_order(std::span<const std::uint8_t> stored) noexcept;

// "cleanup > EQ > ... > limiter" for the normalised order. Allocates. [thread-safe]
std::string order_text(std::span<const std::uint8_t> stored);

// Position of `id` in a valid order, or nothing. [thread-safe]
std::optional<std::size_t> order_position(const ChainOrder& order, SectionId id) noexcept;

// LINEAR_EQ_LATENCY when `linear_eq` and EQ stands ahead of `id`, else 0. An invalid order counts
// as DEFAULT_ORDER. [thread-safe]
std::uint64_t eq_latency_before(bool linear_eq, std::span<const std::uint8_t, ORDER_LENGTH> order,
                                SectionId id) noexcept;

// True when pitch edit does not sit directly behind tune in the normalised order, so it needs its
// own tuner. Always false while the tuner is bypassed. [thread-safe]
bool pitch_edit_apart(bool tuner_bypassed, std::span<const std::uint8_t> stored) noexcept;

}  // namespace keld
