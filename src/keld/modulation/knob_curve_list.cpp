#include "keld/modulation/knob_curve_list.h"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "keld/params/param_classifiers.h"
#include "keld/records/mod_sources.h"

namespace keld {

std::vector<KnobCurveRow> knob_curve_rows(std::span<const ModRoute> routes,
                                          std::span<const std::string> display_names) {
    struct Entry {
        std::string group, caption;
        std::size_t route;
    };
    std::vector<Entry> entries;
    entries.reserve(routes.size());
    for (std::size_t i = 0; i < routes.size(); ++i) {
        const ModRoute& r = routes[i];
        const std::string_view section = param_section(r.target);
        const std::string_view source = r.src < MOD_SOURCE_COUNT ? MOD_SOURCES[r.src].name : "?";
        const std::string_view name =
            i < display_names.size() ? std::string_view{display_names[i]} : r.target;
        entries.push_back({section.empty() ? std::string{"OTHER"} : std::string{section},
                           fmt::format("{} -> {}", source, name), i});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.group != b.group) return a.group < b.group;
        return a.caption < b.caption;
    });
    std::vector<KnobCurveRow> rows;
    rows.reserve(entries.size() * 2);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i == 0 || entries[i].group != entries[i - 1].group)
            rows.push_back({entries[i].group, std::nullopt});
        rows.push_back({entries[i].caption, entries[i].route, !routes[entries[i].route].curve.empty()});
    }
    return rows;
}

}  // namespace keld
