#pragma once
// What narrows the preset lists: the thirteen tags ("Hard Tune", "Dark", "Rock", ...), the rules
// that give a preset its tags from its values and words, the cache of every preset's tags, and
// the filter test of one list row (search text, tag chip). Also the value lookups presets share:
// a preset's plain value for a parameter id, with the parameter's default where the preset says
// nothing. No Dear ImGui here; [editor-thread] for everything that takes a cache, pure otherwise.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/param.h"
#include "framework/param_list.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/user_presets.h"

namespace keld {

// [SECTION] Value lookups

// A preset's plain value for a parameter id; none: the preset leaves it open.
using PresetValueSource = std::function<std::optional<float>(std::string_view id)>;

// A lookup in a stored id -> plain value map (the map must outlive it).
[[nodiscard]] PresetValueSource stored_value_lookup(const std::map<std::string, float>& values);
[[nodiscard]] PresetValueSource user_preset_value_lookup(const UserPreset& preset);
// `preset_value` of a factory preset.
[[nodiscard]] PresetValueSource factory_value_lookup(const FactoryPreset& preset);

struct ParamMapHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const noexcept { return std::hash<std::string_view>{}(id); }
};
// Parameter objects by id; the objects must outlive the map.
using ParamMap = std::unordered_map<std::string, const fw::Param*, ParamMapHash, std::equal_to<>>;
[[nodiscard]] ParamMap param_map_by_id(const fw::ParamList& params);

// The value the preset gives `id`: the source's value; else, for a parameter of the map, its
// default plain value (its default normalised value mapped to plain); else 0.
[[nodiscard]] float preset_param_plain(const ParamMap& params, const PresetValueSource& source,
                                       std::string_view id);

// [SECTION] Tags

struct PresetTag {
    std::string_view name;
    std::span<const std::string_view> keywords;  // lower case
};
inline constexpr std::size_t PRESET_TAG_COUNT = 13;
// In chip order; the index is the tag's identity everywhere.
extern const std::array<PresetTag, PRESET_TAG_COUNT> PRESET_TAGS;

using PresetTagList = std::vector<std::uint64_t>;  // sorted, distinct tag indexes

// Whether a keyword of tag `tag` (0..12) occurs anywhere in the lower-cased "name description".
[[nodiscard]] bool preset_has_tag_keyword(std::string_view name, std::string_view description,
                                          std::size_t tag);

// The value rules (switched-on sections with strong enough settings), then the keywords of the
// name and description; sorted.
[[nodiscard]] PresetTagList preset_tags(std::string_view name, std::string_view description,
                                        const ParamMap& params, const PresetValueSource& source);

// [SECTION] Tag cache

// Every preset's tags by name, and what the cache was built from: the factory and user preset
// counts and the user presets' change count, so that a renamed or overwritten user preset is
// tagged again although the counts stay the same.
struct PresetTagCache {
    std::unordered_map<std::string, PresetTagList, ParamMapHash, std::equal_to<>> tags;
    struct Source {
        std::size_t factory = 0, user = 0;
        std::uint64_t user_changes = 0;
        bool operator==(const Source&) const = default;
    };
    std::optional<Source> built_from;  // none until the first rebuild
};

[[nodiscard]] bool preset_tag_cache_stale(const PresetTagCache& cache, std::size_t factory_count,
                                          std::size_t user_count, std::uint64_t user_changes);
// Refills the cache: every factory preset with its description and values, then every user
// preset with no description and its stored values; a user preset named like a factory preset
// keeps its own tags.
void rebuild_preset_tag_cache(PresetTagCache& cache, std::span<const FactoryPreset* const> factory,
                              std::span<const UserPreset> user, std::uint64_t user_changes,
                              const ParamMap& params);

// [SECTION] Filter

struct TagChip {
    bool on = false;
    std::uint64_t tag = 0;  // 0..12
};

// Whether a row passes the search and the chip: the needle (the search text lower-cased, empty
// when nothing is typed) must occur in the lower-cased name or description as one substring; with
// the chip on, the row must carry the chip's tag, from the cache when it holds the name, else by
// keyword alone.
[[nodiscard]] bool preset_passes_filter(std::string_view needle, std::string_view name,
                                        std::string_view description, const TagChip& chip,
                                        const PresetTagCache& cache);

}  // namespace keld
