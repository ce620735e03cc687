#include "keld/plugin/midi_map_mirror.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

namespace keld {

namespace {

constexpr std::string_view ACTION_PREFIX = "act:";
constexpr std::string_view BLANK_BUTTON_NAME = "Button";

std::vector<MidiMappingOpt> table_opts(const SharedState& shared) {
    std::vector<MidiMappingOpt> opts;
    for (std::size_t s = 0; s < MIDI_SLOT_COUNT; ++s) {
        if (shared.midi_links.target[s].load(std::memory_order_acquire) < 0) continue;
        opts.emplace_back(static_cast<std::uint8_t>(s),
                          shared.midi_links.min[s].load(std::memory_order_relaxed),
                          shared.midi_links.max[s].load(std::memory_order_relaxed),
                          shared.midi_links.mode[s].load(std::memory_order_relaxed));
    }
    return opts;
}

// The old entry's name for an action on this slot, when that entry is the same action's.
std::optional<std::string> old_action_name(const std::vector<MidiMapping>& old, std::uint8_t slot,
                                           std::string_view head) {
    for (const auto& [s, text] : old) {
        if (s != slot || !std::string_view(text).starts_with(head)) continue;
        return std::string(std::string_view(text).substr(head.size()));
    }
    return std::nullopt;
}

std::vector<MidiMapping> table_map(const SharedState& shared, const std::vector<MidiMapping>& old,
                                   const MidiParamIdFn& param_id, const MidiActionNameFn& action_name) {
    std::vector<MidiMapping> map;
    for (std::size_t s = 0; s < MIDI_SLOT_COUNT; ++s) {
        const std::int32_t target = shared.midi_links.target[s].load(std::memory_order_acquire);
        if (target < 0) continue;
        const auto slot = static_cast<std::uint8_t>(s);
        if (target < MIDI_ACTION_BASE) {
            if (const auto id = param_id(static_cast<std::size_t>(target)))
                map.emplace_back(slot, std::string(*id));
            continue;
        }
        const std::string head = fmt::format("{}{}:", ACTION_PREFIX, target);
        std::optional<std::string> name = action_name(static_cast<std::uint32_t>(target));
        if (!name) name = old_action_name(old, slot, head);
        map.emplace_back(slot, head + name.value_or(std::string(BLANK_BUTTON_NAME)));
    }
    return map;
}

}  // namespace

std::optional<std::string_view> midi_action_entry_name(std::string_view text) noexcept {
    if (!text.starts_with(ACTION_PREFIX)) return std::nullopt;
    const std::size_t colon = text.find(':', ACTION_PREFIX.size());
    if (colon == std::string_view::npos) return std::nullopt;
    return text.substr(colon + 1);
}

std::optional<MidiMapping> store_midi_map(PersistedFields& fields, const SharedState& shared,
                                          const MidiParamIdFn& param_id,
                                          const MidiActionNameFn& action_name) {
    if (auto opts = fields.midi_map_opts.write()) *opts = table_opts(shared);
    std::vector<MidiMapping> old;
    if (const auto stored = fields.midi_map.read()) old = *stored;
    std::vector<MidiMapping> map = table_map(shared, old, param_id, action_name);
    std::optional<MidiMapping> first_new;
    if (const auto it = std::ranges::find_if(
            map, [&](const MidiMapping& e) { return std::ranges::find(old, e) == old.end(); });
        it != map.end())
        first_new = *it;
    if (auto stored = fields.midi_map.write()) *stored = std::move(map);
    return first_new;
}

void mirror_midi_map_if_changed(PersistedFields& fields, const fw::ParamList& list, SharedState& shared) {
    const std::uint32_t changes = midi_map_changes(shared.midi_links);
    if (changes == shared.midi_links.mirrored.load(std::memory_order_acquire)) return;
    (void)store_midi_map(
        fields, shared,
        [&](std::size_t index) -> std::optional<std::string_view> {
            if (index >= list.size()) return std::nullopt;
            return std::string_view(list[index].id);
        },
        [](std::uint32_t) -> std::optional<std::string> { return std::nullopt; });
    shared.midi_links.mirrored.store(changes, std::memory_order_release);
}

}  // namespace keld
