/*
 * Computes the numbers and texts behind the echo and reverb-tail pictures. For echoes, echo_time_s
 * gives the spacing, echo_window_s derives the time span from it, and echo_bars needs both to lay
 * out the fading series. For reverb, reverb_layers converts the editor's parameters to seconds and
 * 0..1 fractions, and reverb_decay_time turns a layer's kind and size into the one decay time that
 * the tail level, the plot length and the reading share.
 */
#include "keld/editor/visuals/space_visual_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "keld/editor/visuals/visual_params.h"
#include "keld/records/tempo_divisions.h"

namespace keld {

namespace {

// [SECTION] Echoes

constexpr float SLAP_S = 0.095f;
constexpr float ECHO_MAX_S = 4.0f;
constexpr float WINDOW_ECHOES = 8.0f, WINDOW_MIN_S = 1.0f, WINDOW_MAX_S = 6.0f;
constexpr std::size_t MAX_ECHOES = 63;
// Bars with a gain above AUDIBLE are counted, while drawing goes on down to ECHO_FLOOR, so the
// faintest bars are shown but not counted.
constexpr float ECHO_FLOOR = 0.03f, AUDIBLE = 0.1f, FEEDBACK_FLOOR = 0.01f, MIN_GAIN_STEP = 0.0001f;
constexpr float DUCK_SHOWN_DB = 0.05f;

// [SECTION] Reverb tails

struct ReverbKind {
    float decay;  // factor on the size's decay time
    float onset;  // s after the pre-delay
};
// Indexed by the kind's number, so the order of the rows must stay in step with FOREST, SPRING,
// GATED and BLOOM below.
constexpr std::array<ReverbKind, REVERB_KIND_COUNT> REVERB_KINDS{{
    {1.0f, 0.0f},    // Plate
    {1.2f, 0.0f},    // Hall
    {0.5f, 0.0f},    // Room
    {0.7f, 0.0f},    // Chamber
    {1.8f, 0.035f},  // Church
    {0.5f, 0.0f},    // Forest: early-reflection taps
    {0.8f, 0.0f},    // Spring: flutter
    {1.0f, 0.0f},    // Vintage Digital
    {1.0f, 0.0f},    // Gated 80s: gate
    {0.25f, 0.0f},   // Ambience
    {1.6f, 0.045f},  // Arena
    {0.5f, 0.0f},    // Tile Room
    {1.5f, 0.02f},   // Cave
    {1.3f, 0.01f},   // Bloom: swells in
    {0.15f, 0.0f},   // Vocal Booth
    {0.9f, 0.0f},    // Dark Plate
}};
constexpr std::uint64_t FOREST = 5, SPRING = 6, GATED = 8, BLOOM = 13;
constexpr float SIXTY_DB = 6.9f;  // ln(1000): the decay falls by 60 dB in T
constexpr float FROZEN_LEVEL = 0.85f;
constexpr float WINDOW_TAIL = 1.15f, REVERB_WINDOW_MIN_S = 1.0f, REVERB_WINDOW_MAX_S = 9.0f;

// Forest's early reflections: times (ms, scaled by 0.8 size + 0.6) and gains.
constexpr std::array<float, 12> FOREST_TAP_MS{11, 19, 27, 38, 47, 61, 73, 89, 104, 127, 151, 178};
// Paired by index with FOREST_TAP_MS: the reflection at 11 ms has gain 0.9.
constexpr std::array<float, 12> FOREST_TAP_GAIN{0.9f,  0.8f,  0.7f, 0.62f, 0.55f, 0.5f,
                                                0.42f, 0.36f, 0.3f, 0.25f, 0.2f,  0.16f};
constexpr float FOREST_TAP_WIDTH_S = 0.004f, FOREST_DIFFUSE = 0.35f;
constexpr float SPRING_FLUTTER_S = 0.037f;
constexpr float GATE_LEVEL = 0.8f, GATE_FALL = 60.0f;

const ReverbKind& kind_row(std::uint64_t kind) noexcept {
    return REVERB_KINDS[std::min<std::uint64_t>(kind, REVERB_KIND_COUNT - 1)];
}

std::uint64_t kind_of(float value) noexcept {
    // Sends NaN and negative values to kind 0 before the cast, since converting them to an
    // unsigned integer can be undefined. Above that, 4.6 becomes 5 and 40 becomes 15.
    if (!(value > 0.0f)) return 0;
    return static_cast<std::uint64_t>(std::min(std::round(value), static_cast<float>(REVERB_KIND_COUNT - 1)));
}

}  // namespace

float echo_time_s(bool in_ms, float echo_ms, float division, float tempo) noexcept {
    if (in_ms) return echo_ms * 0.001f;
    // Tested before rounding, so 0.6 still means slap; NaN ends up here too.
    if (!(division >= 1.0f)) return SLAP_S;
    const auto row = static_cast<std::size_t>(
        std::min(std::round(division), static_cast<float>(DELAY_DIVISIONS.size() - 1)));
    // At 120 BPM a division of one beat lasts 60 / 120 = 0.5 s. The cap applies to synced times
    // only; a time given in ms returns above without it.
    return std::min(
        60.0f / std::clamp(tempo, static_cast<float>(SYNC_BPM_MIN), static_cast<float>(SYNC_BPM_MAX)) *
            DELAY_DIVISIONS[row].beats,
        ECHO_MAX_S);
}

float echo_window_s(float echo_time) noexcept {
    const float w = WINDOW_ECHOES * echo_time;
    // std::clamp would pass NaN through, hence the separate test. An echo time of 0.5 s gives 4 s,
    // 0.095 s is raised to 1 s, and 1 s is cut to 6 s.
    return std::isnan(w) ? WINDOW_MIN_S : std::clamp(w, WINDOW_MIN_S, WINDOW_MAX_S);
}

std::vector<EchoBar> echo_bars(float echo_time, float window, float feedback) {
    std::vector<EchoBar> bars;
    if (!(echo_time > 0.0f)) return bars;
    float g = 1.0f;
    // With a 0.5 s echo, a 4 s window and feedback 0.5, the gains are 1, 0.5, 0.25, 0.125, 0.0625
    // and 0.03125. The next, 0.0156, is under the floor, so six bars are drawn and audible_echoes
    // counts four. The limit of 63 matters for very short times with high feedback.
    for (std::size_t k = 1; k <= MAX_ECHOES; ++k) {
        const float t = static_cast<float>(k) * echo_time;
        if (t > window || g < ECHO_FLOOR) break;
        bars.push_back({t, g});
        // Comes after the push, so the first echo is shown even without feedback.
        if (!(feedback >= FEEDBACK_FLOOR)) break;
        g *= std::max(feedback, MIN_GAIN_STEP);
    }
    return bars;
}

std::size_t audible_echoes(const std::vector<EchoBar>& bars) noexcept {
    return static_cast<std::size_t>(
        std::ranges::count_if(bars, [](const EchoBar& b) { return b.gain > AUDIBLE; }));
}

std::string echo_every_text(bool in_ms, std::string_view division_text, float echo_time) {
    return fmt::format("{} \u00b7 {:.0f} ms", in_ms ? std::string_view{"ms"} : division_text,
                       std::isfinite(echo_time) ? echo_time * 1000.0f : 0.0f);
}

std::string ducking_text(float depth_db) {
    // The sign is dropped, so -3.2 and 3.2 both read "-3.2 dB".
    const float m = std::isnan(depth_db) ? 0.0f : std::fabs(depth_db);
    if (!(m >= DUCK_SHOWN_DB)) return "0.0 dB";
    return fmt::format("-{:.1f} dB", m);
}

float reverb_decay_time(std::uint64_t kind, float size) noexcept {
    const float s = std::isnan(size) ? 0.0f : std::clamp(size, 0.0f, 1.0f);
    // Size 0.25 gives 0.25^1.5 = 0.125, so 0.4 + 0.575 = 0.975 s for Plate and 1.17 s for Hall.
    // Size 1 gives Plate 5 s.
    return (0.4f + 4.6f * std::pow(s, 1.5f)) * kind_row(kind).decay;
}

float reverb_tail_level(std::uint64_t kind, float size, float pre_delay, float t, bool frozen,
                        float reverse) noexcept {
    const float onset = pre_delay + kind_row(kind).onset;
    if (!(t >= onset)) return 0.0f;
    // Returns before any decay is worked out, so a frozen tail ignores size and reverse, but still
    // waits for the onset.
    if (frozen) return FROZEN_LEVEL;
    const float s = std::isnan(size) ? 0.0f : std::clamp(size, 0.0f, 1.0f);
    const float T = reverb_decay_time(kind, s);
    const float r = t - onset;
    const float decay = std::exp(-SIXTY_DB * r / T);
    float level = decay;
    switch (std::min<std::uint64_t>(kind, REVERB_KIND_COUNT - 1)) {
        case FOREST: {
            const float scale = 0.8f * s + 0.6f;
            float tap = 0.0f;
            for (std::size_t i = 0; i < FOREST_TAP_MS.size(); ++i) {
                const float x = (r - scale * FOREST_TAP_MS[i] * 0.001f) / FOREST_TAP_WIDTH_S;
                // Each reflection is a narrow bell around its time, and the strongest one counts
                // instead of the sum. At size 0.5 the scale is 1, so the first peaks 11 ms after
                // the onset. With the diffuse part added the level can pass 1; the clamp at the
                // end limits it.
                tap = std::max(tap, FOREST_TAP_GAIN[i] * std::exp(-x * x));
            }
            level = FOREST_DIFFUSE * decay + tap;
            break;
        }
        case SPRING:
            // The factor swings between 0.5 and 1, twice in every SPRING_FLUTTER_S.
            level =
                decay * (0.75f + 0.25f * std::cos(4.0f * std::numbers::pi_v<float> * r / SPRING_FLUTTER_S));
            break;
        case GATED: {
            // At size 0.5 the level holds at 0.8 for 0.345 s, and 50 ms later it has fallen to
            // about 0.04. The decay time plays no part in this shape.
            const float gate = 0.45f * s + 0.12f;
            level = r < gate ? GATE_LEVEL : GATE_LEVEL * std::exp(-GATE_FALL * (r - gate));
            break;
        }
        case BLOOM: {
            // e runs from 0 to 1 over 0.8 s at size 0.5, and the cubic below eases the swell in
            // and out while the normal decay pulls it down.
            const float e = std::min(r / (0.8f * s + 0.4f), 1.0f);
            level = (3.0f - 2.0f * e) * e * e * decay;
            break;
        }
        default:
            break;
    }
    if (reverse > 0.01f) {
        // The reversed shape climbs to 0.7 at 60 % of the decay time and holds there; reverse
        // mixes it with the kind's own level.
        const float e = std::clamp(r / (0.6f * T), 0.0f, 1.0f);
        level = reverse * e * (1.0f - 0.3f * e) + (1.0f - reverse) * level;
    }
    return std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
}

std::vector<ReverbLayer> reverb_layers(const EditorState& state) {
    // Layer A needs no switch, so the list is never empty. Percentages are divided by 100 and
    // milliseconds by 1000 here, and later functions expect the converted units.
    std::vector<ReverbLayer> layers{ReverbLayer{.letter = 'A',
                                                .kind = kind_of(visual_value(state, "revk")),
                                                .size = visual_value(state, "rsize") / 100.0f,
                                                .pre_delay = visual_value(state, "rpre") / 1000.0f,
                                                .blend = 1.0f}};
    struct Extra {
        char letter;
        std::string_view on, kind, size, pre, blend;
    };
    constexpr std::array<Extra, 2> EXTRA{
        {{'B', "rb_on", "rbk", "rbs", "rbp", "rbl"}, {'C', "rc_on", "rck", "rcs", "rcp", "rcl"}}};
    for (const Extra& e : EXTRA)
        if (visual_on(state, e.on))
            layers.push_back({.letter = e.letter,
                              .kind = kind_of(visual_value(state, e.kind)),
                              .size = visual_value(state, e.size) / 100.0f,
                              .pre_delay = visual_value(state, e.pre) / 1000.0f,
                              .blend = visual_value(state, e.blend) / 100.0f});
    return layers;
}

float reverb_window_s(const std::vector<ReverbLayer>& layers) noexcept {
    float w = REVERB_WINDOW_MIN_S;
    for (const ReverbLayer& l : layers) {
        // Plate at size 1 with 50 ms of pre-delay needs 1.15 x 5 + 0.05 = 5.8 s. Church at size 1
        // would need over 10 s and is cut to 9.
        const float need = WINDOW_TAIL * reverb_decay_time(l.kind, l.size) + l.pre_delay;
        if (need > w) w = need;
    }
    return std::min(w, REVERB_WINDOW_MAX_S);
}

std::string reverb_layer_text(const ReverbLayer& layer, bool frozen) {
    if (frozen) return "frozen";
    return fmt::format("~{:.1f} s", reverb_decay_time(layer.kind, layer.size));
}

std::string_view duck_source_text(bool off, bool sidechain, bool both) noexcept {
    // The order decides: off wins over both other flags, and both has no effect unless sidechain
    // is set.
    if (off) return "off";
    if (sidechain && both) return "vocal + beat";
    if (sidechain) return "beat";
    return "vocal";
}

}  // namespace keld
