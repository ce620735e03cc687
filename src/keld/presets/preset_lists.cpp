#include "keld/presets/preset_lists.h"

#include <algorithm>
#include <cmath>

#include "keld/state/preset_rename.h"

namespace keld {

std::vector<std::string> migrate_favorite_names(std::span<const std::string> names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const std::string& name : names) {
        const auto current = preset_rename_current(name);
        out.emplace_back(current ? std::string(*current) : name);
    }
    return out;
}

std::vector<PresetDistance> preset_distance_list(std::span<const PresetCandidate> candidates,
                                                 std::string_view current_name,
                                                 std::span<const float> current) {
    std::vector<PresetDistance> out;
    out.reserve(candidates.size());
    for (const PresetCandidate& c : candidates) {
        if (c.name == current_name) continue;
        // Summed in double: 30 squared differences of weighted features lose nothing there.
        double sum = 0.0;
        const std::size_t n = std::min(c.features.size(), current.size());
        for (std::size_t i = 0; i < n; ++i) {
            const double d = static_cast<double>(current[i]) - c.features[i];
            sum += d * d;
        }
        out.push_back({c.name, c.description, static_cast<float>(std::sqrt(sum))});
    }
    return out;
}

std::vector<std::string> all_preset_names(std::span<const std::string_view> factory_names,
                                          std::span<const UserPreset> user) {
    std::vector<std::string> out;
    out.reserve(factory_names.size() + user.size());
    for (const std::string_view name : factory_names) out.emplace_back(name);
    for (const UserPreset& preset : user) out.push_back(preset.name);
    return out;
}

}  // namespace keld
