#pragma once
// The microphone database: 939 measured microphones, numbered 1..939 in the microphone choices
// (the "database index"). Presets and host states store these numbers, so the order is fixed.
// Rows are grouped by brand, brands in alphabetical order ignoring case.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keld {

struct MicModel {
    std::string_view brand;
    std::string_view model;
};

inline constexpr std::size_t MIC_MODEL_COUNT = 939;

// One microphone selection: a generic row (`type`), or database row `db` (1..939; 0 or anything
// above 939 selects the generic row) with its variant `sw` (used when below the row's variant count).
struct MicChoice {
    std::uint64_t type = 0;
    std::uint64_t db = 0;
    std::uint64_t sw = 0;
    bool operator==(const MicChoice&) const = default;
};

// All rows; element i is database index i + 1. [thread-safe]
std::span<const MicModel, MIC_MODEL_COUNT> mic_models() noexcept;

// Number of variants (switch or pattern settings) of database index `db`; 0 outside 1..939. The
// database carries no variant lists yet, so every row has none. [thread-safe]
std::size_t mic_variant_count(std::uint64_t db) noexcept;

// Database index (1..939) of the first row whose brand and model equal the texts ignoring ASCII
// case; nothing when no row does. [thread-safe]
std::optional<std::uint64_t> find_mic(std::string_view brand, std::string_view model) noexcept;

// Text of a database-choice value: below 1 "generic pick"; 1..939 brand, blank, model; above 939
// "slot {} (empty)" with the value. [thread-safe]
std::string mic_choice_text(std::int32_t value);

}  // namespace keld
