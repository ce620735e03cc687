#pragma once
// Note divisions of the tempo-synced rack effects: the 19-row table the knobs address and the
// reverser's lengths. (Older states' division knobs are moved onto this table by the state
// migration.)

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace keld {

struct DivisionRow {
    std::string_view name;
    float beats = 0.0f;     // quarter note = 1
    float position = 0.0f;  // knob position
};

inline constexpr std::array<DivisionRow, 19> NOTE_DIVISION{{
    {"1/64T", 1.0f / 24.0f, 0.0f / 18.0f},
    {"1/64", 0.0625f, 1.0f / 18.0f},
    {"1/64D", 0.09375f, 2.0f / 18.0f},
    {"1/32T", 1.0f / 12.0f, 3.0f / 18.0f},
    {"1/32", 0.125f, 4.0f / 18.0f},
    {"1/32D", 0.1875f, 5.0f / 18.0f},
    {"1/16T", 1.0f / 6.0f, 6.0f / 18.0f},
    {"1/16", 0.25f, 7.0f / 18.0f},
    {"1/16D", 0.375f, 8.0f / 18.0f},
    {"1/8T", 1.0f / 3.0f, 9.0f / 18.0f},
    {"1/8", 0.5f, 10.0f / 18.0f},
    {"1/8D", 0.75f, 11.0f / 18.0f},
    {"1/4T", 2.0f / 3.0f, 12.0f / 18.0f},
    {"1/4", 1.0f, 13.0f / 18.0f},
    {"1/4D", 1.5f, 14.0f / 18.0f},
    {"1/2T", 4.0f / 3.0f, 15.0f / 18.0f},
    {"1/2", 2.0f, 16.0f / 18.0f},
    {"1/2D", 3.0f, 17.0f / 18.0f},
    {"1 Bar", 4.0f, 1.0f},
}};

inline constexpr std::array<DivisionRow, 11> REVERSER_DIVISION{{
    {"1/16", 0.25f, 0.0f},
    {"1/8T", 1.0f / 3.0f, 0.125f},
    {"1/8", 0.5f, 0.25f},
    {"1/4T", 2.0f / 3.0f, 0.3325f},
    {"1/8D", 0.75f, 0.4175f},
    {"1/4", 1.0f, 0.5f},
    {"1/2T", 4.0f / 3.0f, 0.5825f},
    {"1/4D", 1.5f, 0.6675f},
    {"1/2", 2.0f, 0.75f},
    {"1/2D", 3.0f, 0.875f},
    {"1 Bar", 4.0f, 1.0f},
}};

// Row whose knob position is nearest to clamp(value, 0, 1); a tie keeps the lower row. [thread-safe]
std::size_t nearest_division(std::span<const DivisionRow> table, float value) noexcept;

struct DivisionBeats {
    std::uint64_t index = 0;
    float beats = 0.0f;
};
// Nearest NOTE_DIVISION row. [thread-safe]
DivisionBeats division_beats(float value) noexcept;

}  // namespace keld
