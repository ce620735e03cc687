#pragma once
// The meter record the engine fills each block and the plug-in core copies for the editor, and
// the ballistics its peaks share.

#include <array>
#include <cmath>
#include <cstddef>

namespace keld {

inline constexpr std::size_t CPU_VALUE_COUNT = 40;  // load, eleven main-chain shares, 28 copy shares
inline constexpr std::size_t METER_EQ_BANDS = 12;
inline constexpr float NO_GATE_READING_DB = -200.0f;

// Written at the end of every block by the engine, read by the plug-in core after it.
struct BlockMeters {
    std::array<float, 2> input_peaks{};   // after the input gain, linear
    std::array<float, 2> output_peaks{};  // final output, linear
    float output_power = 0.0f;            // mean power over 400 ms, linear
    float compare_gain = 1.0f;
    float limiter_gr = 0.0f;                                             // dB, largest of the block
    float clip_gr = 0.0f;                                                // dB, largest of the block
    float momentary = -70.0f, short_term = -70.0f, integrated = -70.0f;  // LUFS
    float rider_db = 0.0f;
    float bus_reduction_db = 0.0f;  // the vocal-bus duck and carve, positive = quieter
    float lead_level = 0.0f;        // block maxima of the lead envelopes, linear
    float lead_presence = 0.0f;
    float auto_loud_db = 0.0f;  // automatic-loudness correction
    float balance_db = 0.0f;    // measured left/right balance, positive = louder left
    float center_db = 0.0f;     // automatic-centring correction
    // Section readings as of the end of the block.
    float gate_open = 1.0f;                            // the cleanup gate's gain now, 1 = open
    float gate_level_db = NO_GATE_READING_DB;          // loudest gate detector level of the last chunk
    float leveler_db = 0.0f;                           // the cleanup leveler's gain now
    float breath_db = 0.0f;                            // the cleanup's breath reduction now
    float comp1_gr = 0.0f, comp2_gr = 0.0f;            // dB, largest of the last chunk
    float deess_gr = 0.0f;                             // dB, largest of the last chunk
    std::array<float, 3> band_gains{};                 // dB, the multiband's net change per band, signed
    std::array<float, METER_EQ_BANDS> eq_dyn_gains{};  // dB, each EQ band's dynamic change now
    std::array<float, CPU_VALUE_COUNT> cpu{};          // percent of real time
};

// Block fall of a peak meter: 250 ms. [thread-safe]
inline float peak_fall(float rate, std::size_t n) noexcept {
    return std::exp(-static_cast<float>(n) / (0.25f * rate));
}

// A sleeping block: the peaks fall, the momentary loudness reads its floor. [audio-thread]
inline void meters_sleep(BlockMeters& m, float fall) noexcept {
    for (float& p : m.input_peaks) p *= fall;
    for (float& p : m.output_peaks) p *= fall;
    m.momentary = -70.0f;
}

}  // namespace keld
