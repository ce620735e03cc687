#pragma once
// Note lengths that the tempo-following controls share: the 19-row note-division table with the
// knob position of each row, the texts of a length in sixteenths, the three division lists
// behind the division enumerations, the divisions a synced time takes with their length at a
// tempo, and the time-sync slots of the time parameters.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace keld {

// [SECTION] Note-division table

struct NoteDivision {
    std::string_view name;
    float beats;     // a quarter note is one beat
    float position;  // normalised value of a division control set to this row: k / 18
};

inline constexpr std::size_t NOTE_DIVISION_COUNT = 19;

// By note value, and within one value triplet, straight, dotted: lengths do not strictly rise.
inline constexpr std::array<NoteDivision, NOTE_DIVISION_COUNT> NOTE_DIVISIONS{{
    {"1/64T", 1.0f / 24.0f, 0.0f / 18.0f}, {"1/64", 0.0625f, 1.0f / 18.0f}, {"1/64D", 0.09375f, 2.0f / 18.0f},
    {"1/32T", 1.0f / 12.0f, 3.0f / 18.0f}, {"1/32", 0.125f, 4.0f / 18.0f},  {"1/32D", 0.1875f, 5.0f / 18.0f},
    {"1/16T", 1.0f / 6.0f, 6.0f / 18.0f},  {"1/16", 0.25f, 7.0f / 18.0f},   {"1/16D", 0.375f, 8.0f / 18.0f},
    {"1/8T", 1.0f / 3.0f, 9.0f / 18.0f},   {"1/8", 0.5f, 10.0f / 18.0f},    {"1/8D", 0.75f, 11.0f / 18.0f},
    {"1/4T", 2.0f / 3.0f, 12.0f / 18.0f},  {"1/4", 1.0f, 13.0f / 18.0f},    {"1/4D", 1.5f, 14.0f / 18.0f},
    {"1/2T", 4.0f / 3.0f, 15.0f / 18.0f},  {"1/2", 2.0f, 16.0f / 18.0f},    {"1/2D", 3.0f, 17.0f / 18.0f},
    {"1 Bar", 4.0f, 18.0f / 18.0f},
}};

// Knob position of the named row; 0.5 when no row has exactly that name. [thread-safe]
float division_value(std::string_view name) noexcept;

// Note-length text of a length in sixteenth notes: "1/16", "1 Bar T", "0.52/16", "5/16". [thread-safe]
std::string division_name(float sixteenths);

// [SECTION] Division lists of the enumerations: each name with its length in beats

struct DivisionEntry {
    std::string_view name;
    float beats;
};

// Long to short: "4 Bars" .. "1/32" (index 0..15).
inline constexpr std::array<DivisionEntry, 16> BAR_DIVISIONS{{
    {"4 Bars", 16.0f},
    {"2 Bars", 8.0f},
    {"1 Bar", 4.0f},
    {"1/2D", 3.0f},
    {"1/2", 2.0f},
    {"1/2T", 4.0f / 3.0f},
    {"1/4D", 1.5f},
    {"1/4", 1.0f},
    {"1/4T", 2.0f / 3.0f},
    {"1/8D", 0.75f},
    {"1/8", 0.5f},
    {"1/8T", 1.0f / 3.0f},
    {"1/16D", 0.375f},
    {"1/16", 0.25f},
    {"1/16T", 1.0f / 6.0f},
    {"1/32", 0.125f},
}};

// Short to long, "Slap" (no length) first (index 0..19).
inline constexpr std::array<DivisionEntry, 20> DELAY_DIVISIONS{{
    {"Slap", 0.0f},          {"1/64T", 1.0f / 24.0f}, {"1/64", 0.0625f},     {"1/64D", 0.09375f},
    {"1/32T", 1.0f / 12.0f}, {"1/32", 0.125f},        {"1/32D", 0.1875f},    {"1/16T", 1.0f / 6.0f},
    {"1/16", 0.25f},         {"1/16D", 0.375f},       {"1/8T", 1.0f / 3.0f}, {"1/8", 0.5f},
    {"1/8D", 0.75f},         {"1/4T", 2.0f / 3.0f},   {"1/4", 1.0f},         {"1/4D", 1.5f},
    {"1/2T", 4.0f / 3.0f},   {"1/2", 2.0f},           {"1/2D", 3.0f},        {"1 Bar", 4.0f},
}};

// "1/2 Bar" .. "16 Bars", then "1/4" last (index 0..6).
inline constexpr std::array<DivisionEntry, 7> MOTION_SPEEDS{{
    {"1/2 Bar", 2.0f},
    {"1 Bar", 4.0f},
    {"2 Bars", 8.0f},
    {"4 Bars", 16.0f},
    {"8 Bars", 32.0f},
    {"16 Bars", 64.0f},
    {"1/4", 1.0f},
}};

// [SECTION] Synced lengths

// Note divisions a synced time can take, shortest first (index 0 .. 20; a quarter note is 1 beat).
inline constexpr std::array<DivisionEntry, 21> SYNC_DIVISIONS{{
    {"1/128", 0.03125f},   {"1/64T", 1.0f / 24.0f}, {"1/64", 0.0625f},      {"1/32T", 1.0f / 12.0f},
    {"1/64D", 0.09375f},   {"1/32", 0.125f},        {"1/16T", 1.0f / 6.0f}, {"1/32D", 0.1875f},
    {"1/16", 0.25f},       {"1/8T", 1.0f / 3.0f},   {"1/16D", 0.375f},      {"1/8", 0.5f},
    {"1/4T", 2.0f / 3.0f}, {"1/8D", 0.75f},         {"1/4", 1.0f},          {"1/2T", 4.0f / 3.0f},
    {"1/4D", 1.5f},        {"1/2", 2.0f},           {"1/2D", 3.0f},         {"1 Bar", 4.0f},
    {"2 Bars", 8.0f},
}};

inline constexpr double SYNC_BPM_MIN = 30.0;
inline constexpr double SYNC_BPM_MAX = 300.0;

// Milliseconds of a slot value at a tempo (clamped to 30 .. 300 BPM): a value above 20 counts as 20.
// Only for slot values >= 0. [thread-safe]
float synced_ms(std::int32_t division, double bpm) noexcept;

// Cycles per second of a bar division (0 "4 Bars" .. 15 "1/32", clamped into the list) at a tempo
// (clamped to 30 .. 300 BPM). [thread-safe]
float synced_rate(std::int32_t bar_division, double bpm) noexcept;

// [SECTION] Time-sync slots

inline constexpr std::size_t MS_SYNC_SLOT_COUNT = 21;
using MsSyncSlots = std::array<std::int32_t, MS_SYNC_SLOT_COUNT>;  // -1: milliseconds; else 0..20

// The time parameters that can follow the tempo, in slot order.
inline constexpr std::array<std::string_view, MS_SYNC_SLOT_COUNT> MS_SYNC_SLOT_IDS{
    "rpre", "rbp", "rcp",  "hdel_1", "hdel_2", "hdel_3", "hdel_4", "vdel_1", "vdel_2", "vdel_3", "vdel_4",
    "atk",  "rel", "atk2", "rel2",   "mbatk",  "mbrel",  "lrel",   "grel",   "vibdl",  "trans"};

// One entry of the persisted "ms-sync" list: a parameter that follows the tempo, and its division.
struct MsSyncEntry {
    std::string id;
    std::int32_t division = 0;
    bool operator==(const MsSyncEntry&) const = default;
};

// Slots of an "ms-sync" list: -1 everywhere, then each entry with a slot id in list order (a later
// entry for the same id wins); other ids are skipped. The caller holds the list's read lock. [thread-safe]
void read_ms_sync_slots(std::span<const MsSyncEntry> entries, MsSyncSlots& slots) noexcept;

}  // namespace keld
