/*
 * Builds the editor's parameter list with its index by id, answers lookups through that index, and
 * empties the edit log of a preset load.
 */
#include "keld/editor/core/param_ref.h"

namespace keld {

std::optional<std::size_t> EditorParamList::position(std::string_view id) const {
    const auto it = by_id.find(id);
    if (it == by_id.end()) return std::nullopt;
    return it->second;
}

std::optional<ParamRef> EditorParamList::find(std::string_view id) const {
    const auto at = position(id);
    if (!at) return std::nullopt;
    return entries[*at].ref;
}

EditorParamList editor_param_list(const fw::ParamList& host_list) {
    EditorParamList list;
    list.entries.reserve(host_list.size());
    list.by_id.reserve(host_list.size());
    for (std::size_t i = 0; i < host_list.size(); ++i) {
        const auto index = static_cast<std::uint32_t>(i);
        list.entries.push_back({host_list[i].id, ParamRef{host_list[i].param, index}});
        // The first entry of an id wins, as a scan in host order would find it.
        list.by_id.try_emplace(host_list[i].id, index);
    }
    return list;
}

std::vector<EditLogEntry> EditLog::take() {
    std::vector<EditLogEntry> taken = entries ? std::move(*entries) : std::vector<EditLogEntry>{};
    // Moving the vector out leaves the optional holding an empty one, so without this reset the
    // log would still count as open and later changes would be logged.
    entries.reset();
    return taken;
}

}  // namespace keld
