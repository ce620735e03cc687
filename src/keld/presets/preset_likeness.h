#pragma once
// "More like this": every preset as a weighted vector of 30 parameters that shape its sound
// most (sections on or off, tuning, tone, effects), and the presets nearest to a chosen one.
// No Dear ImGui here. [editor-thread]

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/presets/factory_preset.h"
#include "keld/presets/preset_lists.h"
#include "keld/presets/preset_tags.h"
#include "keld/presets/user_presets.h"

namespace keld {

struct SimilarityFeature {
    std::string_view id;
    float weight = 1.0f;
};
inline constexpr std::size_t SIMILARITY_FEATURE_COUNT = 30;
// In vector order.
extern const std::array<SimilarityFeature, SIMILARITY_FEATURE_COUNT> SIMILARITY_FEATURES;

// The most rows "More like this" shows.
inline constexpr std::size_t LIKE_ROWS_MAX = 16;

// One row of a preset list: a name and the description shown under it.
struct PresetRow {
    std::string name;
    std::string description;
    bool operator==(const PresetRow&) const = default;
};

// Per feature: the normalised form of the preset's plain value times the weight; 0 for an id
// that is not a parameter of the map.
[[nodiscard]] std::array<float, SIMILARITY_FEATURE_COUNT> similarity_vector(const ParamMap& params,
                                                                            const PresetValueSource& source);

// Every factory preset but "Init" with its description, then every user preset with "User
// preset", each with its features. Allocates.
[[nodiscard]] std::vector<PresetCandidate> like_candidates(std::span<const FactoryPreset* const> factory,
                                                           std::span<const UserPreset> user,
                                                           const ParamMap& params);

// The candidates nearest to the first one named exactly `target`, nearest first (equal distances
// in candidate order), at most LIKE_ROWS_MAX, every candidate of that name left out. Empty when no
// candidate has the name.
[[nodiscard]] std::vector<PresetRow> like_rows(std::string_view target,
                                               std::span<const PresetCandidate> candidates);

}  // namespace keld
