#include "keld/editor/presets/history_steps.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"

namespace keld {
namespace {

// Positions below the parameter count and both lengths whose values differ.
template <class Visit>
void for_each_changed(const EditorState& state, std::span<const float> a, std::span<const float> b,
                      Visit visit) {
    const std::size_t n = std::min({state.param_list.size(), a.size(), b.size()});
    for (std::size_t i = 0; i < n; ++i)
        if (std::fabs(a[i] - b[i]) > HISTORY_VALUE_TOLERANCE) visit(i);
}

// Both vectors carry a chain order, and it differs (in length or any value, exactly).
bool order_changed(const EditorState& state, std::span<const float> a, std::span<const float> b) {
    const std::size_t n = state.param_list.size();
    if (a.size() <= n || b.size() <= n) return false;
    return !std::ranges::equal(a.subspan(n), b.subspan(n));
}

}  // namespace

std::string changed_param_ids(const EditorState& state, std::span<const float> older,
                              std::span<const float> newer) {
    std::vector<std::string> names;
    if (order_changed(state, older, newer)) names.emplace_back("section order");
    for_each_changed(state, older, newer,
                     [&](std::size_t i) { names.push_back(state.param_list.entries[i].ref.param->name()); });
    switch (names.size()) {
        case 0:
            return "no change";
        case 1:
            return names[0];
        case 2:
        case 3:
            return fmt::format("{}", fmt::join(names, ", "));
        default:
            return fmt::format("{}, {} +{} more", names[0], names[1], names.size() - 2);
    }
}

std::string change_count_text(const EditorState& state, std::span<const float> older,
                              std::span<const float> newer, std::string_view name) {
    if (name.empty()) return changed_param_ids(state, older, newer);
    std::size_t n = order_changed(state, older, newer) ? 1 : 0;
    for_each_changed(state, older, newer, [&](std::size_t) { ++n; });
    return fmt::format("{} \u00B7 {} change{}", name, n, n == 1 ? "" : "s");
}

std::string history_step_caption(const EditorState& state, std::size_t index) {
    const UndoHistory& h = state.history;
    if (index == 0 || index >= h.steps.size()) return "the first step kept";
    const std::string_view name = index - 1 < h.names.size() ? std::string_view(h.names[index - 1]) : "";
    return change_count_text(state, h.steps[index - 1], h.steps[index], name);
}

std::vector<HistoryRow> history_row_list(const EditorState& state) {
    const UndoHistory& h = state.history;
    const std::optional<std::size_t> position = h.browsing ? std::optional(h.position) : std::nullopt;
    std::vector<HistoryRow> rows;
    rows.reserve(h.steps.size() + 1);
    if (!position) {
        if (h.steps.empty()) {
            rows.push_back({std::string(HISTORY_LIVE_EMPTY_TEXT), true, std::nullopt});
        } else {
            const std::size_t newest = h.steps.size() - 1;
            const std::string_view name = newest < h.names.size() ? std::string_view(h.names[newest]) : "";
            const std::string summary =
                change_count_text(state, h.steps[newest], current_param_values(state), name);
            rows.push_back({fmt::format("NOW \u00B7 {}{}", summary, HISTORY_HERE_MARK), true, std::nullopt});
        }
    }
    for (std::size_t i = h.steps.size(); i-- > 0;) {
        const bool here = position == i;
        std::string text = fmt::format("{:>2}.  ", i + 1);
        if (position && i + 1 == h.steps.size()) text += "latest sound \u00B7 ";
        text += history_step_caption(state, i);
        if (here) text += HISTORY_HERE_MARK;
        rows.push_back({std::move(text), here, i});
    }
    return rows;
}

std::optional<std::size_t> history_row_target(const HistoryRow& row) noexcept {
    if (row.selected) return std::nullopt;
    return row.snapshot;
}

}  // namespace keld
