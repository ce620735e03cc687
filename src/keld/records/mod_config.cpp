/*
 * Builds the default modulation settings and applies the editor's changes to them. The constant
 * tables at the top feed fill_lfo and fill_seq, which mod_config_fill_defaults uses to pad short
 * lists. A finished configuration goes in through store_mod_config, which moves the generation
 * counter when the content changed; clear_mod_config takes the same path. add_mod_route edits the
 * configuration it is given and leaves that counter alone.
 */
#include "keld/records/mod_config.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "keld/records/mod_sources.h"

namespace keld {

namespace {

// Levels of a pattern written one character per step: 'x' 1.0, 'o' 0.5, anything else 0.0.
constexpr std::array<float, 16> text_levels(std::string_view text) {
    // Starts zeroed, so steps beyond the end of a shorter text stay silent; characters past 16 are
    // ignored.
    std::array<float, 16> levels{};
    for (std::size_t i = 0; i < levels.size() && i < text.size(); ++i)
        levels[i] = text[i] == 'x' ? 1.0f : text[i] == 'o' ? 0.5f : 0.0f;
    return levels;
}

constexpr std::array<float, 16> alternating_levels(float a, float b) {
    std::array<float, 16> levels{};
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = i % 2 == 0 ? a : b;
    return levels;
}

constexpr std::array<float, 16> ramp_levels(bool up) {
    std::array<float, 16> levels{};
    // Dividing by 15 rather than 16 lets the ramp reach both ends: upwards, step 0 is 0.0 and step
    // 15 is 1.0.
    for (std::size_t k = 0; k < levels.size(); ++k) levels[k] = static_cast<float>(up ? k : 15 - k) / 15.0f;
    return levels;
}

constexpr std::array<float, 16> flat_levels(float v) {
    std::array<float, 16> levels{};
    levels.fill(v);
    return levels;
}

// PATTERN_RAMP_UP and FILL_SEQ_PATTERNS refer to these rows by position, so moving a row changes
// which pattern the default sequencers get.
constexpr std::array<StepPattern, 11> STEP_PATTERNS{{
    {"Gate 1/8", text_levels("x.x.x.x.x.x.x.x.")},
    {"Gate 1/16", alternating_levels(1.0f, 0.35f)},
    {"Trance", text_levels("x.xx.xx.x.xx.x.x")},
    {"Off-Beat", text_levels("..x...x...x...x.")},
    {"Stutter End", text_levels("xxxxxxxxxxxx.x.x")},
    {"Dotted", text_levels("x..x..x..x..x..x")},
    {"Accents", text_levels("xooox.oox.ooxoox")},
    {"Ramp Up", ramp_levels(true)},
    {"Ramp Down", ramp_levels(false)},
    {"All On", flat_levels(1.0f)},
    {"Clear", flat_levels(0.0f)},
}};

constexpr std::size_t PATTERN_RAMP_UP = 7;

// Divisions of LFO i added by `mod_config_fill_defaults`, by i mod 8: 1/4, 1/8, 1/16, 1 Bar,
// 1/2, 1/4T, 1/8T, 4 Bars. The first four are also the default LFOs 1..4.
constexpr std::array<std::uint8_t, 8> FILL_LFO_DIVS{7, 10, 13, 2, 4, 8, 11, 0};
// Step pattern of the sequencer added at count n.
constexpr std::array<std::size_t, SEQ_COUNT> FILL_SEQ_PATTERNS{0, 7, 2, 3, 4, 5, 6, 8};

}  // namespace

// The table is a compile-time constant, so the reference stays valid for the whole run and
// SeqDef's default values can read it even during static initialisation.
const std::array<StepPattern, 11>& step_pattern_presets() noexcept {
    return STEP_PATTERNS;
}

// [SECTION] Point-list builders and defaults

std::vector<GPoint> sine_shape_points(int first, int last) {
    std::vector<GPoint> points;
    // Point 3 is (0.25, 1.0) and point 9 is (0.75, 0.0), up to rounding. x is not wrapped, so i
    // above 12 lies beyond 1; first above last gives an empty list.
    for (int i = first; i <= last; ++i) {
        const float x = static_cast<float>(i) / 12.0f;
        const float y =
            0.5f + 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 12.0f);
        points.push_back({x, y, 0.0f});
    }
    return points;
}

std::vector<GPoint> points_left_of(std::span<const GPoint> points, float cut) {
    std::vector<GPoint> kept;
    // The margin also drops a point that equals the cut up to rounding: with cut 0.5, x = 0.4999
    // stays and 0.499995 goes.
    for (const auto& p : points)
        if (p.x < cut - 0.00001f) kept.push_back(p);
    return kept;
}

std::vector<float> step_text_values(std::string_view text) {
    std::vector<float> values;
    values.reserve(text.size());
    for (char c : text) values.push_back(c == 'x' ? 1.0f : c == 'o' ? 0.5f : 0.0f);
    return values;
}

std::vector<float> step_values_padded(std::span<const float> levels) {
    std::vector<float> values(levels.begin(), levels.end());
    // The size check matters because resize alone would cut a longer list to 32.
    if (values.size() < SEQ_MAX_STEPS) values.resize(SEQ_MAX_STEPS, 0.0f);
    return values;
}

LfoDef fill_lfo(std::size_t i) {
    // Just the division varies; the other members keep LfoDef's defaults. Index 9 wraps to entry
    // 1, division 10 (1/8).
    return LfoDef{.div = FILL_LFO_DIVS[i % FILL_LFO_DIVS.size()]};
}

std::vector<LfoDef> default_lfos(std::size_t start, std::size_t end) {
    std::vector<LfoDef> lfos;
    for (std::size_t i = start; i < std::min<std::size_t>(end, 4); ++i) lfos.push_back(fill_lfo(i));
    return lfos;
}

SeqDef default_step_seq() {
    return SeqDef{};
}

// The modulo keeps any n inside the table. At n = 1 this gives "Ramp Up" at 1/16 without glide,
// unlike the second sequencer of default_seqs, which runs at 1/8 with glide 0.25.
SeqDef fill_seq(std::size_t n) {
    return SeqDef{.steps = 16,
                  .div = 13,
                  .vals = step_values_padded(STEP_PATTERNS[FILL_SEQ_PATTERNS[n % SEQ_COUNT]].levels),
                  .glide = 0.0f};
}

std::vector<SeqDef> default_seqs() {
    return {default_step_seq(), SeqDef{.steps = 16,
                                       .div = 10,
                                       .vals = step_values_padded(STEP_PATTERNS[PATTERN_RAMP_UP].levels),
                                       .glide = 0.25f}};
}

// [SECTION] Operations

ModConfig mod_config_default() {
    return ModConfig{};
}

// The size before each append is the index of the new entry, so existing entries stay and only the
// missing tail is made: four LFOs gain indices 4 to 15. For ccs the loop condition also keeps the
// index inside DEFAULT_CCS.
void mod_config_fill_defaults(ModConfig& config) {
    while (config.lfo.size() < LFO_COUNT) config.lfo.push_back(fill_lfo(config.lfo.size()));
    while (config.seq.size() < SEQ_COUNT) config.seq.push_back(fill_seq(config.seq.size()));
    while (config.ccs.size() < CCS_COUNT) config.ccs.push_back(DEFAULT_CCS[config.ccs.size()]);
    // Sequencers that were already present may hold short value lists, so this pass covers them as
    // well as the new ones.
    for (auto& s : config.seq)
        if (s.vals.size() < SEQ_MAX_STEPS) s.vals.resize(SEQ_MAX_STEPS, 0.0f);
}

void store_mod_config(ModConfig& stored, ModConfig next, std::atomic<std::uint32_t>& generation) {
    // The old value is kept for the comparison, since next has been moved from by then.
    ModConfig old = std::exchange(stored, std::move(next));
    // The release order lets a reader that loads the new count with acquire see the writes made
    // before it. A NaN in the stored value counts as a change, even when the same content is
    // stored again.
    if (!mod_config_eq(stored, old)) generation.fetch_add(1, std::memory_order_release);
}

// The defaults are padded before they are stored, so the result holds 16 LFOs and 8 sequencers,
// not the 4 and 2 of mod_config_default.
void clear_mod_config(ModConfig& stored, std::atomic<std::uint32_t>& generation) {
    ModConfig cleared = mod_config_default();
    mod_config_fill_defaults(cleared);
    store_mod_config(stored, std::move(cleared), generation);
}

std::optional<AddedRoute> add_mod_route(ModConfig& config, std::string_view target, std::uint8_t src) {
    // The comparison is >= because a stored list may already be longer than the limit.
    if (src > MOD_SOURCE_MAX_ID || config.routes.size() >= MAX_MOD_ROUTES) return std::nullopt;
    // Depth and curve play no part: one target may have several sources, but each pair just once.
    const bool duplicate = std::ranges::any_of(
        config.routes, [&](const ModRoute& r) { return r.target == target && r.src == src; });
    if (duplicate) return std::nullopt;
    config.routes.push_back(
        {.target = std::string(target), .src = src, .depth = NEW_ROUTE_DEPTH, .curve = {}});
    return AddedRoute{NEW_ROUTE_DEPTH, src};
}

// The copies own their target text and curve, so later edits to the original list do not reach
// them.
std::vector<ModRoute> route_clones_for_target(std::span<const ModRoute> routes, std::string_view target) {
    std::vector<ModRoute> clones;
    for (const auto& r : routes)
        if (r.target == target) clones.push_back(r);
    return clones;
}

}  // namespace keld
