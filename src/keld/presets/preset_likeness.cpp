#include "keld/presets/preset_likeness.h"

#include <algorithm>

namespace keld {

const std::array<SimilarityFeature, SIMILARITY_FEATURE_COUNT> SIMILARITY_FEATURES{{
    {"c_on", 0.5f},  {"eq_on", 0.5f}, {"d_on", 1.0f},    {"t_on", 1.5f},   {"h_on", 1.0f},   {"e_on", 1.0f},
    {"f_on", 1.0f},  {"rk_on", 1.0f}, {"dbl_on", 1.5f},  {"dly_on", 1.5f}, {"rev_on", 1.5f}, {"i_on", 0.7f},
    {"speed", 1.5f}, {"amt", 1.0f},   {"formant", 1.0f}, {"drive", 1.2f},  {"air", 1.2f},    {"pres", 0.8f},
    {"low", 0.8f},   {"tilt", 1.0f},  {"dist", 1.5f},    {"lofi", 1.5f},   {"cho", 1.0f},    {"dly", 1.5f},
    {"dlyfb", 1.0f}, {"rev", 1.5f},   {"rsize", 1.0f},   {"dbl", 1.5f},    {"spread", 1.0f}, {"thr", 0.8f},
}};

std::array<float, SIMILARITY_FEATURE_COUNT> similarity_vector(const ParamMap& params,
                                                              const PresetValueSource& source) {
    std::array<float, SIMILARITY_FEATURE_COUNT> features{};
    for (std::size_t i = 0; i < SIMILARITY_FEATURE_COUNT; ++i) {
        const auto it = params.find(SIMILARITY_FEATURES[i].id);
        if (it == params.end()) continue;
        const float plain = preset_param_plain(params, source, SIMILARITY_FEATURES[i].id);
        features[i] =
            static_cast<float>(it->second->plain_to_normalized(plain)) * SIMILARITY_FEATURES[i].weight;
    }
    return features;
}

std::vector<PresetCandidate> like_candidates(std::span<const FactoryPreset* const> factory,
                                             std::span<const UserPreset> user, const ParamMap& params) {
    std::vector<PresetCandidate> out;
    out.reserve(factory.size() + user.size());
    const auto add = [&](std::string_view name, std::string_view description,
                         const PresetValueSource& source) {
        const auto f = similarity_vector(params, source);
        out.push_back({std::string(name), std::string(description), {f.begin(), f.end()}});
    };
    for (const FactoryPreset* p : factory)
        if (p->name != "Init") add(p->name, p->description, factory_value_lookup(*p));
    for (const UserPreset& p : user) add(p.name, "User preset", user_preset_value_lookup(p));
    return out;
}

std::vector<PresetRow> like_rows(std::string_view target, std::span<const PresetCandidate> candidates) {
    const auto first = std::ranges::find(candidates, target, &PresetCandidate::name);
    if (first == candidates.end()) return {};
    std::vector<PresetDistance> near = preset_distance_list(candidates, target, first->features);
    std::ranges::stable_sort(near, {}, &PresetDistance::distance);
    std::vector<PresetRow> rows;
    for (std::size_t i = 0; i < std::min(near.size(), LIKE_ROWS_MAX); ++i)
        rows.push_back({std::move(near[i].name), std::move(near[i].description)});
    return rows;
}

}  // namespace keld
