// Index
// - [SECTION] Reading a preset's own list
// - [SECTION] Derived values
// - [SECTION] Translation rules and base chains
// - [SECTION] preset_value

#include "keld/presets/preset_value.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "keld/presets/factory_bank_data.h"
#include "keld/stages/space/voice_placement.h"

namespace keld {
namespace {

// [SECTION] Reading a preset's own list

// First value of `prefix` followed by `suffix` in a list, without building the id.
std::optional<float> find_value(std::span<const factory::ParamValue> values, std::string_view prefix,
                                std::string_view suffix = {}) noexcept {
    for (const factory::ParamValue& v : values) {
        const std::string_view id = v.id;
        if (id.size() == prefix.size() + suffix.size() && id.starts_with(prefix) &&
            id.substr(prefix.size()) == suffix)
            return v.value;
    }
    return std::nullopt;
}

// A short decimal text of a voice number, for the numbered ids of one voice.
struct NumberText {
    std::array<char, 24> chars{};
    std::size_t size = 0;
    explicit NumberText(std::uint64_t n) noexcept {
        size = static_cast<std::size_t>(std::to_chars(chars.data(), chars.data() + chars.size(), n).ptr -
                                        chars.data());
    }
    [[nodiscard]] std::string_view view() const noexcept { return {chars.data(), size}; }
};

std::optional<float> voice_value(std::span<const factory::ParamValue> values, std::string_view prefix,
                                 std::uint64_t n) noexcept {
    const NumberText number(n);
    return find_value(values, prefix, number.view());
}

// The number after `prefix`: an unsigned decimal that may begin with one '+'. Nothing when the
// id has another prefix or the rest is not such a number; numbers beyond 64 bits saturate, so
// a huge number is never taken for a small one.
std::optional<std::uint64_t> id_number(std::string_view id, std::string_view prefix) noexcept {
    if (!id.starts_with(prefix)) return std::nullopt;
    std::string_view digits = id.substr(prefix.size());
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        n = n > (std::numeric_limits<std::uint64_t>::max() - d) / 10
                ? std::numeric_limits<std::uint64_t>::max()
                : n * 10 + d;
    }
    return n;
}

// Float to unsigned index, saturating; NaN and negatives are 0.
std::uint64_t to_index(float v) noexcept {
    if (!(v > 0.0f)) return 0;
    if (v >= 18446744073709551616.0f) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(v);
}

// Float to a 32-bit integer toward zero, saturating; NaN is 0.
std::int32_t to_i32(float v) noexcept {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (v < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// A key whose unsigned order is the total order of floats (-NaN < -inf < ... < -0 < +0 < ... <
// +inf < +NaN).
std::uint32_t total_order_key(float v) noexcept {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// [SECTION] Derived values

constexpr std::uint64_t HARMONY_VOICES = 7;
constexpr std::uint64_t DOUBLER_VOICES = 4;

bool voice_is_on(std::span<const factory::ParamValue> values, std::uint64_t n) noexcept {
    const auto on = voice_value(values, "hon_", n);
    return on && *on > 0.5f;
}

// Harmony voice n's place on the voices stage: front/back ("hfb"), height ("hz"), behind.
std::optional<float> harmony_placement(const FactoryPreset& preset, std::string_view kind,
                                       std::uint64_t n) noexcept {
    if (n < 1 || n > HARMONY_VOICES) return std::nullopt;
    const auto values = preset.values;
    if (const auto on = find_value(values, "h_on"); on && *on < 0.5f) return std::nullopt;
    if (!voice_is_on(values, n)) return std::nullopt;
    if (kind == "hback_") return 0.0f;

    // Place among the voices that are on, ordered by pan; equal pans keep their number order.
    const auto own_pan = harmony_voice_pan(values, static_cast<int>(n));
    std::uint64_t place = 0, count = 0;
    for (std::uint64_t m = 1; m <= HARMONY_VOICES; ++m) {
        if (!voice_is_on(values, m)) continue;
        ++count;
        const auto a = total_order_key(harmony_voice_pan(values, static_cast<int>(m))),
                   b = total_order_key(own_pan);
        if (a < b || (a == b && m < n)) ++place;
    }
    const std::uint64_t shape = to_index(find_value(values, "hroom").value_or(0.0f));
    const float interval = voice_value(values, "hint_", n).value_or(HARMONY_DEFAULT_INTERVALS[n - 1]);
    // Steps per octave: 7 for an interval in scale steps, 12 in semitones. The voice's own mode
    // (1 in scale, 2 fixed) wins over the harmony's "hmode".
    const std::int32_t mode = to_i32(voice_value(values, "hsm_", n).value_or(0.0f));
    const auto in_scale = find_value(values, "hmode");
    const float steps = mode == 1 ? 7.0f : mode == 2 ? 12.0f : in_scale && !(*in_scale > 0.5f) ? 12.0f : 7.0f;
    const std::int32_t region = interval >= steps ? 1 : interval <= -steps ? -1 : 0;
    const StagePosition p = stage_voice_position(shape, place, count, own_pan / 100.0f, region);
    return kind == "hfb_" ? 100.0f * p.y : 100.0f * p.z;
}

std::optional<float> doubler_placement(const FactoryPreset& preset, std::uint64_t n) noexcept {
    if (n < 1 || n > DOUBLER_VOICES) return std::nullopt;
    const auto pan = voice_value(preset.values, "vpan_", n);
    const float delay = voice_value(preset.values, "vdel_", n).value_or(DOUBLER_DEFAULT_DELAYS_MS[n - 1]);
    return std::round(100.0f * doubler_front_back(pan ? *pan / 100.0f : DOUBLER_DEFAULT_PANS[n - 1], delay));
}

struct ReverbLayer {
    std::string_view on, low_cut, high_cut, duck;
};
constexpr std::array<ReverbLayer, 2> REVERB_LAYERS{
    {{"rb_on", "rblc", "rbhc", "rbdu"}, {"rc_on", "rclc", "rchc", "rcdu"}}};
constexpr float LAYER_LOW_CUT_FLOOR = 300.0f;       // Hz: the layers stay clear of the lows
constexpr float LAYER_HIGH_CUT_CEILING = 10000.0f;  // Hz

struct RackKnobs {
    std::uint64_t kind;
    std::optional<float> d, e;
};
// Effects whose D or E knob needs another value than the middle to sound as older rack data did.
constexpr std::array<RackKnobs, 6> RACK_KNOBS{{
    {9, 0.6f, std::nullopt},    // Trance Gate: smooth
    {14, std::nullopt, 0.6f},   // Pitch Shifter: width
    {15, 0.4f, 0.7f},           // Dual Delay: tone, cross
    {22, 0.4f, std::nullopt},   // Tremolo: shape
    {27, 0.75f, std::nullopt},  // Chorus: voices
    {28, 0.75f, std::nullopt},  // Phaser: stages
}};

}  // namespace

float harmony_voice_pan(std::span<const factory::ParamValue> values, int voice) noexcept {
    const auto n = static_cast<std::uint64_t>(std::clamp(voice, 1, static_cast<int>(HARMONY_VOICES)));
    return voice_value(values, "hpan_", n).value_or(HARMONY_DEFAULT_PANS[n - 1]);
}

float doubler_front_back(float pan, float delay_ms) noexcept {
    // Centred voices face the listener, panned ones turn to the side; later voices sound further
    // forward, full from 25 ms (0.343 m per ms of sound) on.
    const float facing = std::cos(std::clamp(pan, -1.0f, 1.0f) * std::numbers::pi_v<float> / 2.0f);
    const float depth = std::clamp((std::max(delay_ms, 0.0f) * 0.343f + 1.5f) / 10.0f, 0.15f, 1.0f);
    return std::clamp(facing * depth, -1.0f, 1.0f);
}

std::optional<float> derived_preset_value(const FactoryPreset& preset, std::string_view id) noexcept {
    for (const std::string_view kind : {"hfb_", "hz_", "hback_"})
        if (const auto n = id_number(id, kind)) return harmony_placement(preset, kind, *n);
    if (const auto n = id_number(id, "vfb_")) return doubler_placement(preset, *n);
    for (const ReverbLayer& layer : REVERB_LAYERS) {
        const auto on = find_value(preset.values, layer.on);
        if (!on || !(*on > 0.5f)) continue;
        if (id == layer.low_cut)
            return std::max(find_value(preset.values, "revlc").value_or(LAYER_LOW_CUT_FLOOR),
                            LAYER_LOW_CUT_FLOOR);
        if (id == layer.high_cut)
            return std::min(find_value(preset.values, "revhc").value_or(LAYER_HIGH_CUT_CEILING),
                            LAYER_HIGH_CUT_CEILING);
        if (id == layer.duck) return find_value(preset.values, "revduck");
    }
    for (const std::string_view knob : {"rkd_", "rke_"}) {
        if (!id.starts_with(knob)) continue;
        const auto kind = find_value(preset.values, "rkk_", id.substr(knob.size()));
        if (!kind) return std::nullopt;
        const auto row = std::ranges::find(RACK_KNOBS, to_index(*kind), &RackKnobs::kind);
        if (row == RACK_KNOBS.end()) return std::nullopt;
        return knob == "rkd_" ? row->d : row->e;
    }
    return std::nullopt;
}

// [SECTION] Translation rules and base chains

float factory_delay_division(float stored) noexcept {
    // Old index 0..16 to the current division table.
    constexpr std::array<float, 17> CURRENT{0, 8, 10, 11, 12, 13, 14, 15, 17, 16, 18, 7, 9, 19, 4, 2, 1};
    return CURRENT[std::min<std::uint64_t>(to_index(stored), CURRENT.size() - 1)];
}

namespace {

std::optional<float> translated_value(const FactoryPreset& preset, std::string_view id) noexcept {
    const auto values = preset.values;
    if (preset.category == "HQ") {
        if (id == "sm_on") return 1.0f;
        if (id == "sm_amt") return 45.0f;
    }
    if (id == "g_4") return find_value(values, "mid");
    if (id == "f_4") {
        if (!find_value(values, "mid")) return std::nullopt;
        return find_value(values, "midhz").value_or(350.0f);
    }
    if (id == "wmid" || id == "whigh") return find_value(values, "width");
    if (id == "wlow") return find_value(values, "width") ? std::optional<float>(60.0f) : std::nullopt;
    if (id == "dbl_on" || id == "dly_on" || id == "rev_on") return find_value(values, "s_on");
    return std::nullopt;
}

std::optional<float> remapped(std::string_view id, std::optional<float> v) noexcept {
    if (v && id == "dlydiv") return factory_delay_division(*v);
    return v;
}

}  // namespace

std::optional<std::span<const factory::ParamValue>> genre_base_chain(const FactoryPreset& preset) noexcept {
    const int rank = category_rank(preset.category);
    switch (rank) {
        case 1: {  // Signature Styles
            const auto member = std::ranges::find(STYLE_CHAIN_MEMBERS, preset.name, &StyleChainMember::name);
            return STYLE_CHAINS[member == STYLE_CHAIN_MEMBERS.end() ? FALLBACK_STYLE_CHAIN : member->chain];
        }
        case 2:  // Moods
        case 3:  // Hooks & Ad-libs
        case 4:  // Creative
        case 5:  // Synth & Vintage
        case 6:  // Modulation
        case 7:  // Movie FX
            return std::span<const factory::ParamValue>(SHARED_BASE_CHAIN);
        default:
            return std::nullopt;  // HQ, Utility, unknown
    }
}

// [SECTION] preset_value

namespace {

// Steps 1 to 3 of `preset_value`: own, derived, translated.
std::optional<float> value_before_chain(const FactoryPreset& preset, std::string_view id) noexcept {
    if (const auto own = find_value(preset.values, id)) return remapped(id, own);
    if (const auto derived = derived_preset_value(preset, id)) return derived;
    return translated_value(preset, id);
}

}  // namespace

std::optional<float> preset_value(const FactoryPreset& preset, std::string_view id) noexcept {
    if (const auto v = value_before_chain(preset, id)) return v;
    if (const auto chain = genre_base_chain(preset)) return remapped(id, find_value(*chain, id));
    return std::nullopt;
}

std::optional<float> preset_value(const FactoryPreset& preset, std::string_view id,
                                  std::optional<std::span<const factory::ParamValue>> chain) noexcept {
    if (const auto v = value_before_chain(preset, id)) return v;
    if (chain) return remapped(id, find_value(*chain, id));
    return std::nullopt;
}

}  // namespace keld
