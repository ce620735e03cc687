/*
 * Finds note lengths by name, size or row and turns rows into milliseconds or cycles per second.
 * Both conversions send the tempo through sync_bpm and clamp the row, so neither can divide by
 * zero or index outside its table. A slot filled by read_ms_sync_slots may hold -1, which has to
 * be sorted out before synced_ms is called.
 */
#include "keld/records/tempo_divisions.h"

#include <algorithm>
#include <cmath>

#include "framework/number_text.h"

namespace keld {

namespace {

constexpr float MS_PER_MINUTE = 60000.0f;
constexpr float SECONDS_PER_MINUTE = 60.0f;

float sync_bpm(double tempo) noexcept {
    // A NaN tempo is no tempo: take the slowest. std::clamp keeps NaN, so test first.
    if (!(tempo == tempo)) return static_cast<float>(SYNC_BPM_MIN);
    return static_cast<float>(std::clamp(tempo, SYNC_BPM_MIN, SYNC_BPM_MAX));
}

struct NamedLength {
    float sixteenths;
    std::string_view name;
};

// Lengths in sixteenths that have a name; their 0.01 windows do not overlap.
constexpr std::array<NamedLength, 22> NAMED_SIXTEENTHS{{
    {1.0f / 6.0f, "1/64T"}, {0.25f, "1/64"},  {1.0f / 3.0f, "1/32T"},
    {0.375f, "1/64D"},      {0.5f, "1/32"},   {2.0f / 3.0f, "1/16T"},
    {0.75f, "1/32D"},       {1.0f, "1/16"},   {4.0f / 3.0f, "1/8T"},
    {1.5f, "1/16D"},        {2.0f, "1/8"},    {8.0f / 3.0f, "1/4T"},
    {3.0f, "1/8D"},         {4.0f, "1/4"},    {16.0f / 3.0f, "1/2T"},
    {6.0f, "1/4D"},         {8.0f, "1/2"},    {32.0f / 3.0f, "1 Bar T"},
    {12.0f, "1/2D"},        {16.0f, "1 Bar"}, {24.0f, "1.5 Bar"},
    {32.0f, "2 Bars"},
}};

// Wide enough for rounded input: 0.33 still reads as "1/32T".
constexpr float NAME_WINDOW = 0.01f;

}  // namespace

float division_value(std::string_view name) noexcept {
    for (const auto& row : NOTE_DIVISIONS)
        if (row.name == name) return row.position;
    // Also the position of "1/8T" (9 / 18), so the result alone does not reveal an unknown name.
    return 0.5f;
}

std::string division_name(float sixteenths) {
    const float x = sixteenths;
    for (const auto& named : NAMED_SIXTEENTHS)
        if (std::fabs(x - named.sixteenths) < NAME_WINDOW) return std::string(named.name);
    // Near a multiple of three quarters of a sixteenth, below an eighth: two decimals ("0.00/16").
    const float thirds = 4.0f * x / 3.0f;
    // The names above already took 0.75 and 1.5, so from zero upwards only lengths close to 0 get
    // here.
    if (x < 2.0f && std::fabs(thirds - std::round(thirds)) < NAME_WINDOW) return fw::fixed_text(x, 2) + "/16";
    // Rounding to hundredths first keeps float digits out of the text: 2.254 gives "2.25/16".
    return fw::shortest_text(std::round(x * 100.0f) / 100.0f) + "/16";
}

void read_ms_sync_slots(std::span<const MsSyncEntry> entries, MsSyncSlots& slots) noexcept {
    slots.fill(-1);
    // Divisions are stored as they come; synced_ms does the clamping.
    for (const auto& entry : entries)
        for (std::size_t slot = 0; slot < MS_SYNC_SLOT_COUNT; ++slot)
            if (entry.id == MS_SYNC_SLOT_IDS[slot]) slots[slot] = entry.division;
}

// Row 14 ("1/4", one beat) at 120 BPM: 1 * 60000 / 120 = 500 ms. A -1 would silently become row 0,
// "1/128".
float synced_ms(std::int32_t division, double bpm) noexcept {
    const std::size_t row = static_cast<std::size_t>(std::clamp(division, 0, 20));
    return SYNC_DIVISIONS[row].beats * MS_PER_MINUTE / sync_bpm(bpm);
}

// Beats per second divided by the beats of one cycle: row 0 (16 beats) at 120 BPM gives 2 / 16 =
// 0.125.
float synced_rate(std::int32_t bar_division, double bpm) noexcept {
    const std::size_t row = static_cast<std::size_t>(std::clamp(bar_division, 0, 15));
    return sync_bpm(bpm) / SECONDS_PER_MINUTE / BAR_DIVISIONS[row].beats;
}

}  // namespace keld
