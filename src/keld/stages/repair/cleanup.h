#pragma once
// CLEANUP, the first repair section, on one mono signal: 24 dB/oct high-pass, hum notches, plosive
// tamer, click remover, noise gate, breath reducer and a slow leveler, then the section's dry/wet.
// Designs and derived gains are refreshed once per block; everything else runs per sample.

#include <array>
#include <cstdint>
#include <limits>
#include <span>

#include "keld/dsp/biquad.h"
#include "keld/records/settings.h"

namespace keld {

// What the meters and the frame history read. Held values grow until their reader clears them;
// the `block_` values restart with every cleanup_refresh.
struct CleanupMeters {
    float in_peak = 0.0f;
    float out_peak = 0.0f;
    float gate_gain_min = 1.0f;
    float breath_max_db = 0.0f;      // largest breath reduction, dB
    float click_max = 0.0f;          // largest |after - before| of the click remover
    float leveler_db = 0.0f;         // leveler gain now
    float gate_level_max_db = -200;  // loudest gate detector level of the block, dB
    float block_breath_max_db = 0.0f;
    float mean_square = 0.0f;   // of the signal entering the gate; also tracked while off
    float click = 0.0f;         // 1 while a click is being removed; the editor side clears it
    float gate_gain = 1.0f;     // gate gain now (1 = open)
    float breath_db = 0.0f;     // breath reduction now, dB
    float click_change = 0.0f;  // |after - before| of the click remover now
};

struct CleanupState {
    float rate = 0.0f;
    // Per-rate smoothing coefficients, time_constant_coeff of each time.
    struct Coefs {
        float plosive_attack, plosive_release;
        float click_fast, click_slow, click_close, click_open;
        float gate_attack, gate_release_env, gate_open;
        float breath_power, breath_peak, breath_down, breath_up;
        float lev_power, lev_gain;
        std::uint64_t gate_hold;  // samples of the 50 ms hold
    } k{};

    std::array<Biquad, 2> hpf{};
    float hpf_for = 0.0f;  // the setting the pair was designed for; NaN: none yet
    std::array<Biquad, 4> dehum{};
    float dehum_for = 0.0f;  // 0: not designed

    OnePole plosive_lp{};
    float plosive_env = 0.0f;
    OnePole click_lp{};
    float click_fast = 0.0f, click_slow = 0.0f, click_gain = 1.0f;
    std::uint64_t gate_hold = 0;
    float gate_env = 0.0f, gate_gain = 1.0f;
    bool gate_open = false;
    OnePole breath_lp{};
    float breath_p = 0.0f, breath_ph = 0.0f, breath_peak = 0.0f, breath_gain = 1.0f;
    float lev_ms = 0.0f, lev_gain_db = 0.0f;

    // Derived once per block.
    struct Block {
        float plosive_threshold = 1.0f;
        float click_ratio = 7.0f;
        float gate_close_db = 0.0f;
        float gate_floor = 1.0f;
        float gate_release = 0.0f;  // coefficient
        float breath_gain = 1.0f;
    } block{};

    CleanupMeters meters{};
};

// Silent state for this rate (at least 23 Hz). [main-thread]
CleanupState cleanup_new(float rate) noexcept;

// Back to how cleanup_new left it, keeping the rate. [audio-thread]
void cleanup_reset(CleanupState& c) noexcept;

// Once per block: the high-pass design when `hpf` changed and the derived gains. [audio-thread]
void cleanup_refresh(CleanupState& c, const Settings& s) noexcept;

// One sample of the section, dry/wet included. A non-finite result resets the unit's state and is
// passed on. [audio-thread]
float cleanup_process(CleanupState& c, const Settings& s, float x) noexcept;

// The extremes of the per-sample meters over a run, for the frame history.
struct CleanupPeaks {
    float gate_gain = std::numeric_limits<float>::infinity();  // lowest
    float breath_db = 0.0f, click_change = 0.0f;               // largest magnitudes
};

// A run in place, bit for bit what cleanup_process gives sample by sample: each stage over the
// run in turn. Takes each sample's meters into `peaks` while the section is on. [audio-thread]
void cleanup_process_run(CleanupState& c, const Settings& s, std::span<float> x,
                         CleanupPeaks& peaks) noexcept;

}  // namespace keld
