#pragma once
// The microphone database: 939 measured microphones, numbered 1..939 in the microphone choices
// (the "database index"). Presets and host states store these numbers, so the order is fixed.
// Rows are grouped by brand, brands in alphabetical order ignoring case.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keld {

// A switch or pattern setting of a database row, with its own response.
struct MicVariant {
    std::string_view name;      // "cardioid", "omni", "cardioid, low cut 80 Hz", ...
    std::string_view response;  // as MicModel::response
};

// Published figures; NaN where not known.
struct MicSpec {
    float sensitivity_dbv = 0.0f;  // dBV/Pa
    float self_noise_dba = 0.0f;
    float max_spl_db = 0.0f;
    float impedance_ohm = 0.0f;
};

namespace mic_kind {
inline constexpr std::uint8_t CONDENSER = 0;
inline constexpr std::uint8_t DYNAMIC = 1;
inline constexpr std::uint8_t RIBBON = 2;
}  // namespace mic_kind

struct MicModel {
    std::string_view brand;
    std::string_view model;
    std::string_view polar;      // the patterns it offers, " / " between them; may be empty
    std::uint8_t type = 0;       // mic_kind
    std::uint8_t mic_class = 0;  // row of the generic class table standing in for a measurement
    // One character per grid point, base64 index i meaning i / 2 - 16 dB, anything else no
    // value; empty when there is no usable measurement.
    std::string_view response;
    std::span<const MicVariant> variants;
    MicSpec spec;
    // The response is a published measurement; false while it is the class curve standing in.
    bool measured = false;
};

inline constexpr std::size_t MIC_MODEL_COUNT = 939;

// The table, generated from data/mics/ (mic_models_table.cpp); element i is database index i + 1.
extern const std::array<MicModel, MIC_MODEL_COUNT> MIC_MODEL_ROWS;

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

// Row of database index `db` (1..939); null outside. [thread-safe]
const MicModel* mic_row(std::uint64_t db) noexcept;

// How many rows carry a measured response. [thread-safe]
std::size_t mic_measured_count() noexcept;

// Number of variants (switch or pattern settings) of database index `db`; 0 outside 1..939.
// [thread-safe]
std::size_t mic_variant_count(std::uint64_t db) noexcept;

// Database index (1..939) of the first row whose brand and model equal the texts ignoring ASCII
// case; nothing when no row does. [thread-safe]
std::optional<std::uint64_t> find_mic(std::string_view brand, std::string_view model) noexcept;

// Text of a database-choice value: below 1 "generic pick"; 1..939 brand, blank, model; above 939
// "slot {} (empty)" with the value. [thread-safe]
std::string mic_choice_text(std::int32_t value);

}  // namespace keld
