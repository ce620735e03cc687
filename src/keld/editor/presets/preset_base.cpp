/*
 * Splits the recording of preset values into a request made at load time and a pass that later
 * fulfils it. The request carries the section and the time, while the edit log gathers values in
 * between. The pass builds id and value pairs first and takes the write access to the stored list
 * only once they are complete.
 */
#include "keld/editor/presets/preset_base.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "keld/editor/core/editor_state.h"
#include "keld/params/param_classifiers.h"

namespace keld {

void request_preset_base(EditorState& state, std::optional<std::string_view> section) {
    // The section is copied into a string, because the request outlives the caller's view.
    state.preset_base_request =
        PresetBaseRequest{section ? std::optional<std::string>(std::string(*section)) : std::nullopt,
                          EditorState::Clock::now()};
    state.edit_log.open();
}

void record_preset_base(EditorState& state) {
    // Taken out before the work, so a request is tried once and not repeated when the write access
    // fails.
    const std::optional<PresetBaseRequest> request = std::exchange(state.preset_base_request, std::nullopt);
    if (!request) return;
    const std::vector<EditLogEntry> log = state.edit_log.take();
    // The last logged value of each parameter, by its host position.
    std::unordered_map<std::uint32_t, float> logged;
    logged.reserve(log.size());
    // Later entries overwrite earlier ones: 0.2 then 0.7 for one parameter leaves 0.7.
    for (const EditLogEntry& e : log) logged[e.param.index] = e.value;

    ParamSnapshot pairs;
    for (const EditorParam& entry : state.param_list.entries) {
        if (request->section && param_section(entry.id) != *request->section) continue;
        const auto it = logged.find(entry.ref.index);
        pairs.push_back(
            {entry.id, it != logged.end() ? it->second : entry.ref.param->unmodulated_normalized()});
    }

    auto stored = instance_fields(state).preset_base.write();
    if (!stored) return;
    if (!request->section) {
        *stored = std::move(pairs);
        return;
    }
    // Reserved first: the index below holds views of the stored ids.
    stored->reserve(stored->size() + pairs.size());
    std::unordered_map<std::string_view, std::size_t> at;
    at.reserve(stored->size());
    for (std::size_t i = 0; i < stored->size(); ++i) at.emplace((*stored)[i].id, i);
    // With 100 stored entries and 12 pairs of which 10 are known, 10 values change in place and 2
    // are appended, within the 112 reserved.
    for (ParamValue& pair : pairs) {
        if (const auto slot = at.find(pair.id); slot != at.end())
            (*stored)[slot->second].value = pair.value;
        else
            stored->push_back(std::move(pair));
    }
}

}  // namespace keld
