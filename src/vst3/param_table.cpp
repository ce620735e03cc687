#include "vst3/param_table.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace vst3wrap {

namespace {

constexpr vst3::ParamID HOST_RESERVED_BIT = 0x80000000;

bool in_midi_block(vst3::ParamID id) noexcept {
    return id >= MIDI_PARAM_BASE && id < MIDI_PARAM_BASE + MIDI_PARAM_COUNT;
}

template <typename Key>
const ParamRow* find(const std::vector<std::pair<Key, std::uint32_t>>& index,
                     const std::vector<ParamRow>& rows, Key id) noexcept {
    const auto it = std::ranges::lower_bound(index, id, {}, &std::pair<Key, std::uint32_t>::first);
    return it != index.end() && it->first == id ? &rows[it->second] : nullptr;
}

}  // namespace

std::int32_t ParamRow::step_count() const noexcept {
    if (!stepped() || !(max > min)) return 0;
    return static_cast<std::int32_t>(std::min(std::round(max - min), 1e9));
}

double ParamRow::to_normalized(double plain) const noexcept {
    if (!(max > min) || std::isnan(plain)) return 0.0;
    return std::clamp((plain - min) / (max - min), 0.0, 1.0);
}

double ParamRow::to_plain(double normalized) const noexcept {
    if (std::isnan(normalized)) normalized = 0.0;
    const double plain = min + std::clamp(normalized, 0.0, 1.0) * (max - min);
    return stepped() ? std::round(plain) : plain;
}

ParamTable ParamTable::build(const clap::clap_plugin* plugin, const clap::clap_plugin_params* params,
                             bool midi_controllers) {
    ParamTable t;
    t.midi_controllers_ = midi_controllers;
    const std::uint32_t count = params != nullptr && params->count != nullptr ? params->count(plugin) : 0;
    std::unordered_set<vst3::ParamID> taken;
    for (std::uint32_t i = 0; i < count; ++i) {
        clap::clap_param_info info{};
        if (params->get_info == nullptr || !params->get_info(plugin, i, &info)) continue;
        ParamRow row{.clap_id = info.id,
                     .cookie = info.cookie,
                     .flags = info.flags,
                     .min = info.min_value,
                     .max = info.max_value,
                     .default_value = info.default_value,
                     .name = std::string(info.name, strnlen(info.name, sizeof info.name)),
                     .module = std::string(info.module, strnlen(info.module, sizeof info.module))};
        vst3::ParamID id = info.id & ~HOST_RESERVED_BIT;
        while (taken.contains(id) || in_midi_block(id) || id == (vst3::kNoParamId & ~HOST_RESERVED_BIT))
            id = (id + 1) & ~HOST_RESERVED_BIT;
        taken.insert(id);
        row.vst_id = id;
        t.rows_.push_back(std::move(row));
    }
    for (std::uint32_t i = 0; i < t.rows_.size(); ++i) {
        t.by_vst_.emplace_back(t.rows_[i].vst_id, i);
        t.by_clap_.emplace_back(t.rows_[i].clap_id, i);
    }
    std::ranges::sort(t.by_vst_);
    std::ranges::sort(t.by_clap_);
    return t;
}

std::uint32_t ParamTable::host_count() const noexcept {
    return static_cast<std::uint32_t>(rows_.size()) + (midi_controllers_ ? MIDI_PARAM_COUNT : 0);
}

const ParamRow* ParamTable::by_vst_id(vst3::ParamID id) const noexcept {
    return find(by_vst_, rows_, id);
}

const ParamRow* ParamTable::by_clap_id(clap::clap_id id) const noexcept {
    return find(by_clap_, rows_, id);
}

std::optional<MidiController> ParamTable::controller_of(vst3::ParamID id) const noexcept {
    if (!midi_controllers_ || !in_midi_block(id)) return std::nullopt;
    const std::uint32_t n = id - MIDI_PARAM_BASE;
    return MidiController{static_cast<std::uint8_t>(n / MIDI_CONTROLLERS),
                          static_cast<std::uint8_t>(n % MIDI_CONTROLLERS)};
}

std::optional<vst3::ParamID> ParamTable::controller_param(std::int16_t channel,
                                                          std::int16_t number) const noexcept {
    if (!midi_controllers_ || channel < 0 || channel >= static_cast<std::int16_t>(MIDI_CHANNELS) ||
        number < 0 || number >= static_cast<std::int16_t>(MIDI_CONTROLLERS))
        return std::nullopt;
    return MIDI_PARAM_BASE + static_cast<std::uint32_t>(channel) * MIDI_CONTROLLERS +
           static_cast<std::uint32_t>(number);
}

}  // namespace vst3wrap
