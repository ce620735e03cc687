#pragma once
// The factory modulation preset bank: 304 presets generated from rules rather than stored. Ten
// template categories of 25 each cross a modulation idea (a shape, a rhythm, a follower) with
// the parameters it moves; 25 hand-made LAYERED MOTION presets work LFO 9-16 and Step Seq 5-8;
// 29 GENRE MOTION presets give one idea per music genre. Deterministic: the same call gives the
// same presets in the same order. All functions are pure. [thread-safe]

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/records/mod_config.h"
#include "keld/records/mod_preset.h"

namespace keld {

// The twelve factory categories, in the order the browser offers them.
inline constexpr std::array<std::string_view, 12> FACTORY_MOD_CATEGORIES{
    "LFO SWEEPS",    "RHYTHM GATES",    "VOICE FOLLOW",     "BEAT SYNC",   "BUILDS & DROPS", "SPACE & ECHO",
    "STEREO MOTION", "LO-FI & TEXTURE", "PERFORMANCE MIDI", "ARP & CHOPS", "LAYERED MOTION", "GENRE MOTION"};

inline constexpr std::size_t MOD_CATEGORY_SIZE = 25;  // presets per template category
inline constexpr std::size_t FACTORY_MOD_PRESET_COUNT = 10 * MOD_CATEGORY_SIZE + 25 + 29;

// One parameter that templates move: `phrase` names it in a description ("the reverb"), `tag` in a
// preset name; `depth` is the route depth in normalised units.
struct ModTarget {
    std::string_view id;
    std::string_view tag;
    std::string_view phrase;
    std::array<std::string_view, 2> needs;  // switch ids that must be on; empty entries unused
    float depth;
};

// The 42 targets ("out" twice: as the vocal level the gates chop, as the output level a beat pumps).
[[nodiscard]] std::span<const ModTarget> mod_preset_targets() noexcept;

// How a template sets up the configuration and which source moves the targets.
enum class TweakKind : std::uint8_t { lfo, step, fixed, cc, macro };

// One modulation idea. `desc` is a third-person verb phrase in which "it" stands for the target.
struct ModTemplate {
    std::string_view name;
    std::string_view desc;
    TweakKind kind;
    std::uint8_t shape = 0;                // lfo: `LfoShape`
    std::uint8_t div = 0;                  // lfo, step: `MOD_DIVISIONS` index
    std::string_view pattern = {};         // step: read by `pattern_step_values`
    float glide = 0.0f;                    // step
    std::uint8_t src = 0;                  // fixed: the source id; cc, macro: k = 0..7
    void (*fields)(ModConfig&) = nullptr;  // fixed: the settings it changes, if any
};

// Applies the template's tweak to `config` for slot number n and returns the source that will move
// the targets: an LFO tweak writes LFO n mod 16, a step tweak step sequencer row n mod 8.
std::uint8_t apply_mod_tweak(ModConfig& config, const ModTemplate& tmpl, std::size_t n);

// {target, src, depth}, with the "One Way" curve for a bipolar source (LFOs, Random, Pitch Bend),
// so that the target only moves up from where it is; straight otherwise.
[[nodiscard]] ModRoute make_mod_route(std::string_view target, std::uint8_t src, float depth);

// "x" 1.0, "o" 0.5, "-" 0.25, a digit d gives d / 9, anything else 0.
[[nodiscard]] float pattern_step_values(char c) noexcept;

// Replaces sequencer `row` by the pattern: its levels padded with 0 to 32, steps = its length
// (1 when empty, at most 32). A row past the list changes nothing.
void set_step_pattern(ModConfig& config, std::size_t row, std::string_view pattern, std::uint8_t div,
                      float glide);

// The first target's needs, then the second's that are not yet there.
[[nodiscard]] std::vector<std::string> collect_target_needs(const ModTarget& first,
                                                            const ModTarget* second = nullptr);

// Appends at most 25 presets of one template category to `out`, visiting (template, target) pairs
// pass by pass, skipping names already in `taken` and adding its own. In pair mode each preset
// moves a second target three places on.
void build_mod_preset_category(std::string_view category, std::span<const ModTemplate> templates,
                               std::span<const ModTarget> targets, bool pair_mode,
                               std::vector<ModPreset>& out, std::set<std::string>& taken);

// The 304 presets in build order. `taken`: names the template categories may not reuse.
[[nodiscard]] std::vector<ModPreset> factory_mod_presets(std::span<const std::string> taken);

}  // namespace keld
