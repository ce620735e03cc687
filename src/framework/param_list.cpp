#include "framework/param_list.h"

#include <algorithm>
#include <utility>

namespace fw {

std::expected<void, std::string> check_param_list(std::span<const ParamEntry> list) {
    std::string errors;
    const auto complain = [&errors](std::string text) {
        if (!errors.empty()) errors += "; ";
        errors += std::move(text);
    };
    std::vector<std::pair<std::uint32_t, std::size_t>> ids;
    ids.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].id.empty()) complain("entry " + std::to_string(i) + " has an empty id");
        if (list[i].param == nullptr) complain("\"" + list[i].id + "\" has no parameter object");
        ids.emplace_back(param_clap_id(list[i].id), i);
    }
    std::ranges::sort(ids);
    for (std::size_t k = 1; k < ids.size(); ++k) {
        if (ids[k].first != ids[k - 1].first) continue;
        const std::string& a = list[ids[k - 1].second].id;
        const std::string& b = list[ids[k].second].id;
        complain(a == b ? "\"" + a + "\" appears twice" : "\"" + a + "\" and \"" + b + "\" share a CLAP id");
    }
    if (!errors.empty()) return std::unexpected(errors);
    return {};
}

}  // namespace fw
