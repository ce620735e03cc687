/*
 * Flips one section instance between two stored sets of values. A switch gathers the instance's
 * current values through the prefix and section test, files them under the version being left,
 * then sends the other version's values to the host. The sets live in a map in the editor state,
 * keyed by copy prefix and section title, so each copy flips on its own.
 */
#include "keld/editor/core/section_panel_frame_versions.h"

#include <algorithm>
#include <atomic>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/level_match.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/params/param_classifiers.h"

namespace keld {

namespace {

constexpr std::array<std::string_view, 4> COPY_PREFIXES{"x2_", "x3_", "x4_", "x5_"};

}  // namespace

bool section_param_filter(std::string_view prefix, std::string_view section, std::string_view id) noexcept {
    std::string_view rest = id;
    if (!prefix.empty()) {
        if (!id.starts_with(prefix)) return false;
        rest = id.substr(prefix.size());
    } else if (std::ranges::any_of(COPY_PREFIXES, [&](std::string_view p) { return id.starts_with(p); })) {
        return false;
    }
    return param_section(rest) == section;
}

std::string section_versions_key(std::string_view prefix, std::string_view section) {
    std::string key{prefix};
    key += section;
    return key;
}

void switch_section_version(EditorState& state, HostSetter& setter, std::string_view section,
                            std::uint8_t version) {
    version = version == 0 ? 0 : 1;
    const std::string key = section_versions_key(state.copy_prefix, section);
    const auto found = state.section_versions.find(key);
    // An instance with no entry yet counts as being on A, so asking for A returns before anything
    // is stored.
    if (found != state.section_versions.end() ? found->second.current == version : version == 0) return;

    mark_level_match_change(state);
    std::vector<std::pair<std::string, float>> snapshot;
    for (const EditorParam& entry : state.param_list.entries)
        if (section_param_filter(state.copy_prefix, section, entry.id))
            snapshot.emplace_back(entry.id, entry.ref.param->unmodulated_normalized());

    SectionVersions& versions = state.section_versions[key];
    // Has to be read before current changes, because has_b() is true as soon as current is 1.
    const bool new_b = version == 1 && !versions.has_b();
    versions.slots[versions.current] = snapshot;
    // An empty slot falls back to the values just gathered, so a first switch to B sends the
    // present sound again, and B's own slot stays empty until B is left.
    const auto& apply = versions.slots[version].empty() ? snapshot : versions.slots[version];
    versions.current = version;

    // Comes before the sends, so that the step holds the sound from before the switch.
    push_undo_step(state);
    for (const auto& [id, value] : apply)
        if (const auto param = find_param(state, id))
            set_param_normalized(setter, *param, std::clamp(value, 0.0f, 1.0f));

    state.assist_log.push_back(AssistLine{false, fmt::format("{} {}: {}", section, version == 0 ? "A" : "B",
                                                             new_b ? VERSION_B_STARTED : VERSION_SWITCHED)});
}

}  // namespace keld
