#pragma once
// Lists the preset pages and the header build from the bank and the user's presets: favourite
// names brought up to the current names, the candidates of "more like this" with their distance
// to the preset shown, and every preset name in stepping order.
//
// Pure functions; any thread. [thread-safe]

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/presets/user_presets.h"

namespace keld {

// Each name that is a legacy name (ASCII case ignored) becomes that row's current name; every
// other name is kept as it is. Allocates.
[[nodiscard]] std::vector<std::string> migrate_favorite_names(std::span<const std::string> names);

// A preset compared by its feature values.
struct PresetCandidate {
    std::string name;
    std::string description;
    std::vector<float> features;
};
struct PresetDistance {
    std::string name;
    std::string description;
    float distance = 0.0f;
};

// Every candidate not named exactly `current_name`, in candidate order, with the Euclidean
// distance of its features to `current` over the positions both have (0 when either is empty).
// Allocates.
[[nodiscard]] std::vector<PresetDistance> preset_distance_list(std::span<const PresetCandidate> candidates,
                                                               std::string_view current_name,
                                                               std::span<const float> current);

// The factory names in their browsing order, then the user presets' names in stored order: the
// list the header steps through. Allocates.
[[nodiscard]] std::vector<std::string> all_preset_names(std::span<const std::string_view> factory_names,
                                                        std::span<const UserPreset> user);

}  // namespace keld
