/*
 * Gives presets their tags and decides whether a list row passes the search text and tag chip. A
 * lookup wraps one preset's values, preset_param_plain fills its gaps with parameter defaults, and
 * preset_tags turns the resulting numbers and the preset's words into tag indexes. The caller owns
 * the cache that keeps these lists by name: it asks whether the cache is stale, rebuilds it if so,
 * and then filters rows. A row whose name is not cached is judged by its words alone.
 */
#include "keld/presets/preset_tags.h"

#include <algorithm>

#include "framework/unicode.h"
#include "keld/presets/preset_value.h"
#include "platform/text.h"

namespace keld {

// [SECTION] Value lookups

PresetValueSource stored_value_lookup(const std::map<std::string, float>& values) {
    return [&values](std::string_view id) -> std::optional<float> {
        // The map's default ordering cannot compare with a string_view, so a string is built for
        // the search. A stored 0 is returned as a value; only a missing id gives nothing.
        const auto it = values.find(std::string(id));
        return it != values.end() ? std::optional(it->second) : std::nullopt;
    };
}

PresetValueSource user_preset_value_lookup(const UserPreset& preset) {
    return stored_value_lookup(preset.values);
}

// The lookup keeps a reference to the preset, so the preset must outlive it.
PresetValueSource factory_value_lookup(const FactoryPreset& preset) {
    return [&preset](std::string_view id) { return preset_value(preset, id); };
}

ParamMap param_map_by_id(const fw::ParamList& params) {
    ParamMap map;
    map.reserve(params.size());
    // emplace keeps the first parameter when an id occurs twice.
    for (const fw::ParamEntry& e : params) map.emplace(e.id, e.param);
    return map;
}

// An id unknown to both source and map reads as 0, so a switch counts as off and a "less than"
// test passes.
float preset_param_plain(const ParamMap& params, const PresetValueSource& source, std::string_view id) {
    if (const std::optional<float> v = source(id)) return *v;
    if (const auto it = params.find(id); it != params.end())
        return it->second->normalized_to_plain(it->second->default_normalized());
    return 0.0f;
}

// [SECTION] Tags

namespace {

// Keywords match as substrings: "hardcore" gives both Hard Tune (through "hard") and Rock, and
// "stack" gives both Wide and Harmony.
constexpr std::array<std::string_view, 3> HARD_TUNE_WORDS{"hard tune", "robotic", "hard"};
constexpr std::array<std::string_view, 3> NATURAL_WORDS{"natural", "subtle", "soft"};
constexpr std::array<std::string_view, 4> DARK_WORDS{"dark", "moody", "smoky", "murky"};
constexpr std::array<std::string_view, 4> BRIGHT_WORDS{"bright", "air", "sparkle", "crisp"};
constexpr std::array<std::string_view, 4> WIDE_WORDS{"wide", "doubles", "stack", "spread"};
constexpr std::array<std::string_view, 5> GRITTY_WORDS{"grit", "distort", "crunch", "rage", "raw"};
constexpr std::array<std::string_view, 4> HARMONY_WORDS{"harmony", "choir", "octave", "stack"};
constexpr std::array<std::string_view, 5> DELAY_WORDS{"delay", "echo", "taps", "throw", "ping"};
constexpr std::array<std::string_view, 5> SPACE_WORDS{"reverb", "hall", "wet", "space", "shimmer"};
constexpr std::array<std::string_view, 5> RNB_WORDS{"r&b", "smooth", "silky", "trapsoul", "soul"};
constexpr std::array<std::string_view, 8> LOFI_WORDS{"lo-fi",   "lofi",  "lo fi",     "tape",
                                                     "vintage", "dusty", "telephone", "radio"};
constexpr std::array<std::string_view, 9> ROCK_WORDS{"rock",  "metal",  "punk",     "grunge",  "scream",
                                                     "growl", "thrash", "hardcore", "shoegaze"};
constexpr std::array<std::string_view, 10> KPOP_WORDS{"k-pop",     "k-trap",    "k-r&b",     "k-rap",
                                                      "k-hip",     "k-ballad",  "boy-group", "girl-group",
                                                      "boy group", "girl group"};

// Names just the tags that have a value rule; 6, 9, 11 and 12 come from keywords alone. Each
// number must equal the tag's position in PRESET_TAGS, so reordering that table means changing
// these too.
enum Tag : std::uint64_t {
    HARD_TUNE = 0,
    NATURAL = 1,
    DARK = 2,
    BRIGHT = 3,
    WIDE = 4,
    GRITTY = 5,
    DELAY = 7,
    SPACE = 8,
    LOFI = 10,
};

}  // namespace

const std::array<PresetTag, PRESET_TAG_COUNT> PRESET_TAGS{{
    {"Hard Tune", HARD_TUNE_WORDS},
    {"Natural", NATURAL_WORDS},
    {"Dark", DARK_WORDS},
    {"Bright", BRIGHT_WORDS},
    {"Wide", WIDE_WORDS},
    {"Gritty", GRITTY_WORDS},
    {"Harmony", HARMONY_WORDS},
    {"Delay", DELAY_WORDS},
    {"Space", SPACE_WORDS},
    {"R&B", RNB_WORDS},
    {"Lo-Fi", LOFI_WORDS},
    {"Rock", ROCK_WORDS},
    {"K-Pop", KPOP_WORDS},
}};

namespace {

// Does not check `tag`; callers keep it below PRESET_TAG_COUNT.
bool has_keyword(std::string_view lowered, std::size_t tag) {
    return std::ranges::any_of(PRESET_TAGS[tag].keywords, [&](std::string_view word) {
        return lowered.find(word) != std::string_view::npos;
    });
}

std::string lowered_words(std::string_view name, std::string_view description) {
    std::string text(name);
    // The space stops a word forming across the join: "Pin" and "Green" do not give "ping". A
    // keyword with a space can still span it: "Girl" and "Group" give "girl group".
    text += ' ';
    text += description;
    return fw::lower_full(text);
}

}  // namespace

bool preset_has_tag_keyword(std::string_view name, std::string_view description, std::size_t tag) {
    return tag < PRESET_TAG_COUNT && has_keyword(lowered_words(name, description), tag);
}

PresetTagList preset_tags(std::string_view name, std::string_view description, const ParamMap& params,
                          const PresetValueSource& source) {
    const auto v = [&](std::string_view id) { return preset_param_plain(params, source, id); };
    // Switches are plain values too, so 0.5 separates off from on.
    const auto on = [&](std::string_view id) { return v(id) >= 0.5f; };
    PresetTagList tags;
    // The value rules, in this order; each adds its tag.
    if (on("t_on") && v("speed") >= 92 && v("amt") >= 85) tags.push_back(HARD_TUNE);
    // Each amount counts only with its own switch: dist 40 with f_on off adds nothing, while drive
    // 60 with e_on on still gives the tag.
    if ((on("f_on") && v("dist") >= 25) || (on("e_on") && v("drive") >= 55)) tags.push_back(GRITTY);
    if (on("f_on") && v("lofi") >= 30) tags.push_back(LOFI);
    if (on("dly_on") && v("dly") >= 15) tags.push_back(DELAY);
    if (on("rev_on") && v("rev") >= 25) tags.push_back(SPACE);
    if ((on("dbl_on") && v("dbl") >= 25) || (on("i_on") && v("spread") >= 40)) tags.push_back(WIDE);
    // Bright and Dark do not exclude each other: air 3 with tilt -2 gives both.
    if (on("e_on") && (v("air") >= 3 || v("tilt") >= 2)) tags.push_back(BRIGHT);
    if (on("e_on") && (v("air") <= -2 || v("tilt") <= -2)) tags.push_back(DARK);
    // Needs every condition at once. The drive, rev and dly amounts count here whatever their
    // switches say, so rev 30 with rev_on off still rules the tag out.
    if (!on("f_on") && v("drive") < 25 && (!on("t_on") || v("speed") < 70) && v("rev") < 25 && v("dly") < 15)
        tags.push_back(NATURAL);
    const std::string lowered = lowered_words(name, description);
    // Keywords add only tags the values did not give, which keeps the list distinct.
    for (std::uint64_t tag = 0; tag < PRESET_TAG_COUNT; ++tag)
        if (std::ranges::find(tags, tag) == tags.end() && has_keyword(lowered, tag)) tags.push_back(tag);
    // The rules do not push in index order: Gritty, Lo-Fi and Delay arrive as 5, 10, 7 and leave
    // as 5, 7, 10.
    std::ranges::sort(tags);
    return tags;
}

// [SECTION] Tag cache

bool preset_tag_cache_stale(const PresetTagCache& cache, std::size_t factory_count, std::size_t user_count,
                            std::uint64_t user_changes) {
    // An empty built_from differs from any source, so a cache never built is stale even when all
    // counts are 0.
    return cache.built_from != PresetTagCache::Source{factory_count, user_count, user_changes};
}

void rebuild_preset_tag_cache(PresetTagCache& cache, std::span<const FactoryPreset* const> factory,
                              std::span<const UserPreset> user, std::uint64_t user_changes,
                              const ParamMap& params) {
    // Clearing first drops the tags of deleted and renamed presets.
    cache.tags.clear();
    cache.tags.reserve(factory.size() + user.size());
    for (const FactoryPreset* p : factory)
        cache.tags.insert_or_assign(std::string(p->name),
                                    preset_tags(p->name, p->description, params, factory_value_lookup(*p)));
    // User presets come second so that insert_or_assign replaces a factory entry of the same name.
    for (const UserPreset& p : user)
        cache.tags.insert_or_assign(p.name, preset_tags(p.name, {}, params, user_preset_value_lookup(p)));
    // Set last, so if tagging throws during a rebuild of a stale cache, the old stamp stays and
    // the cache still reads as stale.
    cache.built_from = PresetTagCache::Source{factory.size(), user.size(), user_changes};
}

// [SECTION] Filter

namespace {

// Whether the lower-cased text holds `needle`. ASCII text lower-cases byte by byte, so the common
// case searches in place; any other text is lower-cased whole first.
bool lowered_contains(std::string_view text, std::string_view needle) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would pass
    // as ASCII.
    if (!std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return fw::lower_full(text).find(needle) != std::string::npos;
    const auto lower = [](char c) { return platform::ascii_lower(c); };
    // Only the text is lower-cased, so the needle must already be. An empty needle would give an
    // empty match and read as not found; the caller tests for that first.
    return !std::ranges::search(text, needle, {}, lower).empty();
}

}  // namespace

bool preset_passes_filter(std::string_view needle, std::string_view name, std::string_view description,
                          const TagChip& chip, const PresetTagCache& cache) {
    // Name and description are searched separately, so a needle cannot match across the two.
    if (!needle.empty() && !lowered_contains(name, needle) && !lowered_contains(description, needle))
        return false;
    if (!chip.on) return true;
    if (!cache.tags.empty())
        if (const auto it = cache.tags.find(name); it != cache.tags.end())
            return std::ranges::find(it->second, chip.tag) != it->second.end();
    return preset_has_tag_keyword(name, description, chip.tag);
}

}  // namespace keld
