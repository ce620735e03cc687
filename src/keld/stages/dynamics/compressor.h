#pragma once
// The compressor in its ten kinds and the three-band compressor: the dynamics section runs two
// compressors and one multiband; the effect rack runs its own with their own states.

#include <array>
#include <cstdint>
#include <span>

#include "keld/records/stage_settings.h"

namespace keld {

// Settings of one compressor.
struct CompParams {
    float threshold = 0.0f;  // dB
    float ratio = 1.0f;
    float attack = 0.0f;   // ms
    float release = 0.0f;  // ms
    float makeup = 0.0f;   // dB
    float knee = 0.0f;     // dB
};

// Kinds as the editor lists them; a value above COMP_UPWARD behaves as COMP_VCA.
enum CompKind : std::uint64_t {
    COMP_VCA = 0,
    COMP_FET = 1,
    COMP_OPTO = 2,
    COMP_CLEAN = 3,
    COMP_VARI_MU = 4,
    COMP_GLUE = 5,
    COMP_PEAK = 6,
    COMP_FEEDBACK = 7,
    COMP_DIODE = 8,
    COMP_UPWARD = 9,
};

// A smoothing coefficient cached against the time it was computed for (NaN: none yet).
struct CachedCoef {
    float ms = 0.0f;
    float coef = 0.0f;
};

struct Compressor {
    float hp_coef = 0.0f, hp_state = 0.0f;  // side-chain high-pass
    float colour_coef = 0.0f, colour_state = 0.0f;
    CachedCoef attack{}, release{}, slow_release{}, rms{};
    float env = -120.0f;  // dB
    float rate = 0.0f;
    float sc_freq = 0.0f;
    float opto_avg = 0.0f;  // "Opto": average gain reduction
    float mean_square = 0.0f;
    float slow_env = -120.0f;     // dB
    float gain_reduction = 0.0f;  // dB; the lift for "Upward"
    float prev_out = 0.0f;        // "Feedback"
};

// One compressor's settings as its sample step uses them: the kind's times as coefficients, its
// slope and knee, the makeup as a gain.
struct CompDesign {
    std::uint64_t kind = COMP_VCA;  // a value above COMP_UPWARD already made COMP_VCA
    float attack = 0.0f, release = 0.0f, slow_release = 0.0f;  // coefficients
    float opto_release_ms = 0.0f;                              // "Opto": scaled per sample
    float threshold = 0.0f, slope = 0.0f;                      // dB; 1 - 1 / ratio as the kind uses it
    float half_knee = 0.0f, twice_knee = 0.0f;                 // dB
    float makeup_db = 0.0f, makeup_gain = 1.0f;
};

// Silent state for this rate. [main-thread]
Compressor compressor_new(float rate) noexcept;

// The design for these settings; coefficients come from the state's caches. [audio-thread]
CompDesign compressor_design(Compressor& c, const CompParams& p, std::uint64_t kind) noexcept;

// One sample with a design made for this state's rate. `sc_hpf` above 1 Hz high-passes the
// detector only. [audio-thread]
float compressor_run(Compressor& c, float x, const CompDesign& d, float sc_hpf) noexcept;

// compressor_run over `in` into `out` (as long; they may be the same), resetting the state after
// a non-finite output; raises `gr_peak` to the largest gain reduction of the run. [audio-thread]
void compressor_run_span(Compressor& c, std::span<const float> in, std::span<float> out, const CompDesign& d,
                         float sc_hpf, float& gr_peak) noexcept;

// One sample from the settings (designs, then runs); updates the state and its gain reduction.
// [audio-thread]
float compressor_process(Compressor& c, float x, const CompParams& p, std::uint64_t kind,
                         float sc_hpf) noexcept;

// One band's detector of the three-band compressor.
struct MbBandState {
    CachedCoef attack{}, release{};
    float env = -120.0f;  // dB
};

struct Multiband {
    std::array<MbBandState, 3> band{};
    float c_lo = 0.0f, c_hi = 0.0f;
    std::array<float, 4> split{};  // one-pole states of the crossover
    float xlo = 0.0f, xhi = 0.0f;  // as designed; 0 designs at the first sample
    float rate = 0.0f;
    std::array<float, 3> net_db{};  // gain change per band now: positive cuts, negative lifts
    std::uint8_t solo = 0;          // 0 all bands, 1 low, 2 mid, 3 high
};

// Needs 0.49 x rate >= 1. [main-thread]
Multiband multiband_new(float rate) noexcept;

// One sample through the complementary three-band split. [audio-thread]
float multiband_process(Multiband& m, float x, const std::array<MbBand, 3>& bands, float xlo, float xhi,
                        float attack_ms, float release_ms, float upward, float depth) noexcept;

}  // namespace keld
