#pragma once
// The output stage: turns the chain's stereo result into the plug-in output. Mid/side polish,
// match EQ, beat pocket, level rider, the perform pads and throws, output gain with automatic
// loudness and centring, balance, clipper and limiter, the level-matched dry/wet mix over a
// latency-matched dry path, monitor modes, vocal-bus ducking and carving, and the compare hold.
//
// Index
// - [SECTION] Unit states
// - [SECTION] OutputStage
// - [SECTION] Calls

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "keld/dsp/biquad.h"
#include "keld/dsp/oversampling.h"
#include "keld/dsp/stereo_sample.h"
#include "keld/engine/lanes.h"
#include "keld/records/settings.h"
#include "keld/stages/dynamics/output_limiter.h"
#include "keld/stages/dynamics/true_peak_guard.h"

namespace keld {

struct ChainEngine;

inline constexpr std::int64_t OUTPUT_TAP = 9;  // the editor's visual tap of this stage

// [SECTION] Unit states

inline constexpr std::size_t MATCH_BANDS = 12;
inline constexpr std::size_t POCKET_BANDS = 6;

// Side low cut, side air shelf and mid presence bell, designed when one of the three changes.
struct MsStage {
    float lc_coef = 0.0f, lc_state = 0.0f;
    Biquad air, presence;
    float cached_lc = NAN, cached_air = NAN, cached_presence = NAN;
};

struct MatchEq {
    std::array<float, MATCH_BANDS> gain_db{};
    std::array<std::array<Biquad, 2>, MATCH_BANDS> filters{};  // left, right
};

// Lifts the vocal in the bands where the beat on the sidechain masks it.
struct BeatPocket {
    std::array<Biquad, POCKET_BANDS> vocal_bands{}, beat_bands{};
    std::array<float, POCKET_BANDS> vocal_env{}, beat_env{}, boost{};
    std::array<float, POCKET_BANDS> masking{};  // dB
    std::array<float, POCKET_BANDS> applied{};  // dB; NaN until first designed
    std::array<std::array<Biquad, 2>, POCKET_BANDS> lifts{};
    std::uint64_t counter = 0;
    float attack = 0.0f, release = 0.0f, rise = 0.0f, fall = 0.0f;
};

// Rides the vocal level towards a reference: the beat on the sidechain, or -6 dB without one.
struct LevelRider {
    float window_ms = NAN, window_coef = 0.0f;  // detector
    float time_ms = NAN, time_coef = 0.0f;
    double phrase_energy = 0.0;
    float short_coef = NAN;  // 10 ms, set on first use
    float vocal_power = 0.0f, beat_power = 0.0f;
    float gain_db = 0.0f;
    std::array<Biquad, 2> vocal_weighting{}, beat_weighting{};  // high-pass, high shelf
    std::uint32_t phrase_count = 0;
    std::uint32_t silence_count = 0x7fffffff;
    float short_power = 0.0f;
};

// Vocal-bus link: a backing instance ducks and carves itself under the lead.
struct BusLink {
    float duck_target = 1.0f, duck_gain = 1.0f;
    float carve_db = 0.0f;
    std::array<Biquad, 2> carve{};
    float reduction_db = 0.0f;
};

// Level and presence of this instance as a lead, for the instance link.
struct LeadEnvelopes {
    float level = 0.0f, presence = 0.0f;
    Biquad presence_band;
    float level_max = 0.0f, presence_max = 0.0f;
};

// Automatic centring.
struct ChannelBalance {
    float balance_db = 0.0f;
    float power_l = 0.0f, power_r = 0.0f;  // smoothed over 4 s
    float sum_l = 0.0f, sum_r = 0.0f;      // this block
    float correction_db = 0.0f;
    float target_l = 1.0f, target_r = 1.0f;
    float gain_l = 1.0f, gain_r = 1.0f;
};

// [SECTION] OutputStage

// One chunk of the pass between its runs: the pair entering the clipper and limiter and, later,
// the mix; what the oversampled clipper and limiter work on with their clip ratios and gains;
// each sample's applied limiter gain and clip ratio; and the rider's gain for the frame history.
struct OutputLanes {
    Lane<float> left{}, right{};
    std::array<float, 2 * MAX_CHUNK> up_l{}, up_r{}, up_cell{}, up_gain{};
    std::array<float, 2 * MAX_CHUNK + OS_TAPS> work{};
    Lane<float> gain{}, clip_cell{};  // the clip ratios hold only with the clipper on
    Lane<float> reduction{}, mono{};  // limiter reduction in dB; the mix's mono
    Lane<float> rider_db{};
    // Scratch of two steps in turn: the true-peak guard's peaks and gains, then the resting mix's
    // dry and wet powers for the level match run beside the output bands.
    Lane<float> scratch_a{}, scratch_b{};
};

struct OutputStage {
    float output_gain = 1.0f, mix_gain = 1.0f, balance = 0.0f;
    float loud_gain = 1.0f, loud_db = 0.0f;  // automatic loudness: smoothed gain, correction
    // Host input, read back exactly the engine latency later for the dry path.
    std::vector<float> dry_l, dry_r;
    std::uint64_t dry_pos = 0, dry_mask = 0;
    MsStage ms;
    MatchEq match;
    BeatPocket pocket;
    LevelRider rider;
    BusLink bus;
    LeadEnvelopes lead;
    ChannelBalance center;
    float dry_power = 0.0f, wet_power = 0.0f, level_ratio = 1.0f;  // bypass level match
    float out_power = 0.0f, compare_gain = 1.0f;                   // compare-level hold
    // Clipper and limiter: one limiter at twice the rate between the oversampler pair, one at the
    // engine rate. Without output oversampling (modes 3, 4) only the second runs.
    bool oversampled = false;
    std::array<Oversampler, 2> os{};
    Limiter limiter_2x, limiter;
    // With output oversampling: the true-peak path's last gain, and its delay on the other paths.
    TruePeakGuard guard;
    float limiter_held_gr = 0.0f;  // dB, raised while the limiter works; the meters let it fall
    std::unique_ptr<OutputLanes> lanes;
};

// Built for the engine's rate; `lookahead` and `lookahead_2x` size the limiters, `max_latency`
// the dry path. Allocates. [main-thread]
OutputStage output_stage_new(float rate, bool oversampled, std::uint64_t lookahead,
                             std::uint64_t lookahead_2x, std::uint64_t max_latency);

// Back to how output_stage_new left it, in place. [audio-thread]
void output_stage_reset(OutputStage& o, float rate) noexcept;

// [SECTION] Calls

// The editor's visual tap this stage reads from the frame lanes' scope_before and scope_after: a
// section's input and output (its own tap reads its own mix). [thread-safe]
constexpr bool output_reads_scope_lanes(std::int64_t selector) noexcept {
    return selector >= 0 && selector < OUTPUT_TAP;
}

// The output pass of the main engine over one chunk: reads the chain's result from the engine's
// AuxLanes, the host input from `left`/`right`, and writes the output there; `selector` is the
// editor's visual tap as the chunk read it. [audio-thread]
void output_pass(ChainEngine& e, std::span<float> left, std::span<float> right, std::span<const float> side_l,
                 std::span<const float> side_r, const Settings& s, std::int64_t selector) noexcept;

// Block end, after the output pass: automatic loudness from the short-term loudness, then
// automatic centring. [audio-thread]
void auto_loud_update(OutputStage& o, const Settings& s, float short_term_lufs, std::size_t n,
                      float rate) noexcept;
void auto_center_update(OutputStage& o, const Settings& s, std::size_t n, float rate) noexcept;

// What the perform pads and automatic throws add to the output pair. [audio-thread]
StereoSample perform_returns(ChainEngine& e, const Settings& s, std::size_t i, StereoSample x) noexcept;

// Whether the pads and the automatic throw rest over the chunk's `n` samples: no word effect at any
// of its grid steps, no pad plays or rings, so perform_returns would add x - x to every pair (0 for
// a finite one) and change nothing. Nothing wakes them within the chunk but perform_returns
// itself. [audio-thread]
bool perform_rests(const ChainEngine& e, const Settings& s, std::size_t n) noexcept;

// What the output pass reads of the frame lanes for the pads and the throw this chunk: the notes
// and effects beats unless the pads and the throw rest (perform_rests reads the notes while a word
// effect can apply), the input mono while the throw runs. Nothing within the chunk changes it
// before the output pass. [audio-thread]
struct PerformReads {
    bool steps = false;  // note, fx_beat
    bool input = false;
};
PerformReads perform_reads(const ChainEngine& e, const Settings& s) noexcept;

}  // namespace keld
