#include "keld/plugin/param_handles.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace keld {

namespace {

// The parameter id a handle stands for.
std::string slot_id(const SlotRef& r) {
    if (!r.per_element) return std::string(r.base);
    switch (r.naming) {
        case Elements::Digit:
            return fmt::format("{}{}", r.base, r.k + 1);
        case Elements::Layer: {
            // "rb_on" is layer B's: element k puts the k-th letter from "b" after the "r".
            std::string id(r.base);
            if (id.size() > 1) id[1] = static_cast<char>('b' + r.k);
            return id;
        }
        case Elements::Underscore:
        case Elements::Listed:
            break;
    }
    return fmt::format("{}_{}", r.base, r.k + 1);
}

}  // namespace

std::expected<ParamHandles, std::string> ParamHandles::resolve(std::span<const fw::ParamEntry> map) {
    std::unordered_map<std::string_view, const fw::Param*> by_id;
    by_id.reserve(map.size());
    for (const fw::ParamEntry& e : map) by_id.emplace(e.id, e.param);

    ParamHandles handles;
    std::vector<std::string> missing;
    walk_slots([&](const SlotRef& r) {
        std::string id = slot_id(r);
        const auto it = by_id.find(id);
        if (it != by_id.end() && it->second != nullptr) {
            handles.params_[r.slot] = it->second;
        } else if (std::find(missing.begin(), missing.end(), id) == missing.end()) {
            // A shared id sits in every element of its record: named once.
            missing.push_back(std::move(id));
        }
    });
    if (!missing.empty()) {
        return std::unexpected(
            fmt::format("settings snapshot: parameter map lacks {}", fmt::join(missing, ", ")));
    }
    const fw::ParamChanges* changes = handles.params_[0] ? handles.params_[0]->changes() : nullptr;
    const bool one_count = std::ranges::all_of(
        handles.params_, [&](const fw::Param* p) { return p != nullptr && p->changes() == changes; });
    handles.changes_ = one_count ? changes : nullptr;
    return handles;
}

}  // namespace keld
