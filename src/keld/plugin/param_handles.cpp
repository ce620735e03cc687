#include "keld/plugin/param_handles.h"

#include <fmt/format.h>

#include <unordered_map>

namespace keld {

std::expected<ParamHandles, std::string> ParamHandles::resolve(std::span<const fw::ParamEntry> map) {
    std::unordered_map<std::string_view, const fw::Param*> by_id;
    by_id.reserve(map.size());
    for (const fw::ParamEntry& e : map) by_id.emplace(e.id, e.param);

    ParamHandles handles;
    std::string missing;
    std::size_t slot = 0;
    const auto take = [&](const std::string& id) {
        const auto it = by_id.find(id);
        if (it == by_id.end() || it->second == nullptr) {
            missing += missing.empty() ? id : ", " + id;
        } else {
            handles.params_[slot] = it->second;
        }
        ++slot;
    };
    for (std::string_view id : SNAPSHOT_TOP_IDS) take(std::string(id));
    for (const NestedParamRow& row : SNAPSHOT_NESTED_ROWS) {
        for (std::size_t k = 1; k <= row.count; ++k) take(fmt::format("{}_{}", row.id, k));
    }
    if (!missing.empty()) {
        return std::unexpected(fmt::format("settings snapshot: parameter map lacks {}", missing));
    }
    return handles;
}

}  // namespace keld
