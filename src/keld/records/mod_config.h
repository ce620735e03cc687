#pragma once
// The modulation configuration of one instance: routes, LFO and step-sequencer definitions,
// follower and random settings, the MIDI CC sources' controller numbers and the switched-off
// sources. Stored in the persisted field "mod-cfg"; the editor writes it, the audio thread reads
// it without waiting to build its route table.
//
// Default member values are the defaults of a stored record: a field missing from a stored
// `ModConfig`, `LfoDef` or `SeqDef` takes the value of a default-constructed one, and
// `ModConfig{}` equals `mod_config_default()`.
//
// Out-of-range values are kept as stored; they are limited where they are used (division
// indices to 15, controller numbers to 127, step counts to 1..32, rates to 0.01..40 Hz, depths
// to -1..1, source ids to 0..52).
//
// Index
// - [SECTION] Tables: divisions, shape names, step patterns
// - [SECTION] Records
// - [SECTION] Point-list builders and defaults
// - [SECTION] Operations

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/records/tempo_divisions.h"

namespace keld {

// [SECTION] Tables: divisions, shape names, step patterns

// Synced LFO, sequencer and random rates count in the bar divisions "4 Bars" .. "1/32".
inline constexpr const auto& MOD_DIVISIONS = BAR_DIVISIONS;
inline constexpr std::size_t MOD_DIVISION_COUNT = BAR_DIVISIONS.size();
inline constexpr std::uint8_t MOD_DIVISION_MAX = MOD_DIVISION_COUNT - 1;  // larger indices count as this

// LFO shape numbers; the editor shows `LFO_SHAPE_NAMES`.
enum LfoShape : std::uint8_t {
    SHAPE_SINE = 0,
    SHAPE_TRIANGLE = 1,
    SHAPE_RAMP_UP = 2,
    SHAPE_RAMP_DOWN = 3,
    SHAPE_SQUARE = 4,
    SHAPE_PULSE = 5,
    SHAPE_STAIRS = 6,
    SHAPE_CUSTOM = 7,
    SHAPE_EXP_RISE = 8,
    SHAPE_EXP_FALL = 9,
    SHAPE_HALF_SINE = 10,
    SHAPE_BALL_BOUNCE = 11,
    SHAPE_TRAPEZOID = 12,
    SHAPE_RANDOM_SMOOTH = 13,
    SHAPE_SAMPLE_HOLD = 14,
    SHAPE_TRIPLET_STEPS = 15,
};
inline constexpr std::size_t LFO_SHAPE_COUNT = 16;

inline constexpr std::array<std::string_view, LFO_SHAPE_COUNT> LFO_SHAPE_NAMES{
    "Sine",      "Triangle",      "Ramp Up",       "Ramp Down",    "Square",    "Pulse",
    "Stairs",    "Custom",        "Exp Rise",      "Exp Fall",     "Half Sine", "Ball Bounce",
    "Trapezoid", "Random Smooth", "Sample & Hold", "Triplet Steps"};

inline constexpr std::size_t LFO_COUNT = 16;
inline constexpr std::size_t SEQ_COUNT = 8;
inline constexpr std::size_t SEQ_MAX_STEPS = 32;  // also the length every sequencer's values are padded to
inline constexpr std::size_t CCS_COUNT = 7;       // controller numbers of MIDI CC 2..8
inline constexpr std::array<std::uint8_t, CCS_COUNT> DEFAULT_CCS{71, 72, 73, 75, 76, 77, 78};
inline constexpr std::size_t MAX_MOD_ROUTES = 64;
inline constexpr float NEW_ROUTE_DEPTH = 0.25f;

// A ready-made row of 16 step levels for the step sequencers.
struct StepPattern {
    std::string_view name;
    std::array<float, 16> levels;
};

// The 11 step patterns in the order the editors offer them. [thread-safe]
[[nodiscard]] const std::array<StepPattern, 11>& step_pattern_presets() noexcept;

// [SECTION] Records

// One point of a drawn curve. `bend` shapes the segment that starts here: t^(2^(3 bend)).
struct GPoint {
    float x = 0.0f;     // 0..1 along the curve
    float y = 0.0f;     // 0..1
    float bend = 0.0f;  // -1..1, 0 = straight
    bool operator==(const GPoint&) const = default;
};

// A source moving a parameter: offset = curve(source) x depth, in normalised units.
struct ModRoute {
    std::string target;             // parameter id
    std::uint8_t src = 0;           // source id 0..52
    float depth = NEW_ROUTE_DEPTH;  // -1..1 when applied; a non-finite depth disables the route
    std::vector<GPoint> curve;      // response over the source range 0..1; empty = straight
    bool operator==(const ModRoute&) const = default;
};

// For i = first..last inclusive: (i/12, 0.5 + 0.5 sin(2 pi i/12)); 0..12 is one sine cycle.
// [thread-safe]
[[nodiscard]] std::vector<GPoint> sine_shape_points(int first, int last);

struct LfoDef {
    std::uint8_t shape = SHAPE_SINE;  // `LfoShape`
    bool sync = true;                 // rate is a tempo division (else `hz`)
    std::uint8_t div = 7;             // `MOD_DIVISIONS` index of one cycle when synced (1/4)
    float hz = 2.0f;                  // free rate, used clamped to 0.01..40
    float phase = 0.0f;               // offset in cycles added before the shape is read
    std::vector<GPoint> points = sine_shape_points(0, 12);  // the drawn shape of `SHAPE_CUSTOM`
    bool retrig = false;                                    // restart the cycle at every detected word start
    bool operator==(const LfoDef&) const = default;
};

// The levels padded with zeros to 32 entries; longer lists are kept whole. [thread-safe]
[[nodiscard]] std::vector<float> step_values_padded(std::span<const float> levels);

struct SeqDef {
    std::uint8_t steps = 16;  // steps played: 0 counts as 1, above 32 as 32
    std::uint8_t div = 13;    // `MOD_DIVISIONS` index of one step (1/16)
    std::vector<float> vals = step_values_padded(step_pattern_presets()[0].levels);  // 0..1 each
    float glide = 0.0f;  // fraction of a step spent gliding from the last; <= 0.001 = hard
    bool operator==(const SeqDef&) const = default;
};

// LFOs start..end-1 of the default configuration; indices 4 and above are not made. [thread-safe]
[[nodiscard]] std::vector<LfoDef> default_lfos(std::size_t start, std::size_t end);
// The default configuration's two sequencers: "Gate 1/8" at 1/16, "Ramp Up" at 1/8 with glide.
[[nodiscard]] std::vector<SeqDef> default_seqs();

// Fields in the order of the stored record. Equality is field by field with floats compared as
// numbers, so a NaN anywhere makes two configurations unequal.
struct ModConfig {
    std::vector<ModRoute> routes;  // only the first 64 take effect
    std::vector<LfoDef> lfo = default_lfos(0, 4);
    float env_attack = 5.0f;      // ms; 0.01 or less = instant
    float env_release = 150.0f;   // ms
    float env_floor = -45.0f;     // dB that maps to 0
    float env_ceil = -9.0f;       // dB that maps to 1
    float pitch_lo = 48.0f;       // MIDI note that maps to 0
    float pitch_hi = 72.0f;       // MIDI note that maps to 1
    float pitch_smooth = 60.0f;   // ms; 0.01 or less = none
    float onset_sens = -34.0f;    // dB above which a word start fires
    float onset_attack = 3.0f;    // ms from 0 to 1 (at least 0.5 used)
    float onset_decay = 260.0f;   // ms to fall to 1 % (at least 5 used)
    float beat_attack = 2.0f;     // ms
    float beat_release = 120.0f;  // ms
    float beat_floor = -40.0f;    // dB that maps to 0
    float beat_ceil = -8.0f;      // dB that maps to 1
    bool rand_sync = true;        // step on song divisions, else at `rand_hz`
    std::uint8_t rand_div = 10;   // `MOD_DIVISIONS` index of one random step (1/8)
    float rand_hz = 4.0f;         // free rate, used clamped to 0.01..40
    float rand_smooth = 0.0f;     // fraction of each step spent gliding; 0 = jumps
    std::uint8_t cc = 74;         // controller of MIDI CC 1
    std::vector<SeqDef> seq = default_seqs();
    std::vector<std::uint8_t> ccs{DEFAULT_CCS.begin(), DEFAULT_CCS.end()};  // controllers of MIDI CC 2..8
    std::vector<std::uint8_t> off;  // switched-off source ids; ids above 52 are ignored
    bool operator==(const ModConfig&) const = default;
};

// [SECTION] Point-list builders and defaults
// All pure. [thread-safe]

// The points of `points` whose x is below cut - 0.00001, in order.
[[nodiscard]] std::vector<GPoint> points_left_of(std::span<const GPoint> points, float cut);
// One level per character: 'x' 1.0, 'o' 0.5, anything else 0.0.
[[nodiscard]] std::vector<float> step_text_values(std::string_view text);
// Sequencer 1 of the default configuration, also the value of a stored one's missing fields.
[[nodiscard]] SeqDef default_step_seq();
// The LFO / sequencer that `mod_config_fill_defaults` appends at index i / count n.
[[nodiscard]] LfoDef fill_lfo(std::size_t i);
[[nodiscard]] SeqDef fill_seq(std::size_t n);

// [SECTION] Operations

// The default configuration: no routes, 4 LFOs, 2 sequencers. [thread-safe]
[[nodiscard]] ModConfig mod_config_default();

// Pads a possibly short configuration: LFOs to 16, sequencers to 8, ccs to 7, every sequencer's
// values to 32. Nothing else changes; longer lists are not cut. [thread-safe]
void mod_config_fill_defaults(ModConfig& config);

// Field-by-field equality; a NaN makes two configurations unequal. [thread-safe]
[[nodiscard]] inline bool mod_config_eq(const ModConfig& a, const ModConfig& b) {
    return a == b;
}

// Replaces `stored` with `next` and increments `generation` once when they differ, after the new
// value is in place. The caller holds the write lock of "mod-cfg" for the call, and drops the
// new value without calling when the lock is poisoned. [editor-thread]
void store_mod_config(ModConfig& stored, ModConfig next, std::atomic<std::uint32_t>& generation);
// store_mod_config with the filled default configuration. [editor-thread]
void clear_mod_config(ModConfig& stored, std::atomic<std::uint32_t>& generation);

struct AddedRoute {
    float depth;
    std::uint8_t src;
    bool operator==(const AddedRoute&) const = default;
};
// Appends {target, src, 0.25, straight}; refuses (nothing returned, nothing changed) at 64
// routes, for an existing target and source pair, or a source id above 52. [editor-thread]
std::optional<AddedRoute> add_mod_route(ModConfig& config, std::string_view target, std::uint8_t src);

// Copies of the routes that move `target`, in list order. [editor-thread]
[[nodiscard]] std::vector<ModRoute> route_clones_for_target(std::span<const ModRoute> routes,
                                                            std::string_view target);

}  // namespace keld
