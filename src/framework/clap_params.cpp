// The params extension and the host's view of a parameter: ids, info, values (floats
// normalised, ints and bools plain) and texts.
// Threads: main thread, except flush, which runs on the audio thread while active (CLAP never
// calls it during process) and on the main thread otherwise; lookups and value conversions
// never allocate.

#include "framework/clap_adapter_impl.h"

#include <cmath>

namespace fw::detail {

const ParamEntry* Adapter::entry_of(clap::clap_id id, std::uint32_t* index) const noexcept {
    const auto it = std::ranges::lower_bound(id_index_, std::pair{id, std::uint32_t{0}});
    if (it == id_index_.end() || it->first != id) return nullptr;
    if (index != nullptr) *index = it->second;
    return &params_[it->second];
}

// Host values: floats normalised (in f64, so that a plain value comes back exactly), ints and
// bools plain.
double Adapter::to_host(const ParamEntry& entry, double normalized) const noexcept {
    if (entry.param->kind() == ParamKind::Float) return normalized;
    return entry.param->normalized_to_plain(normalized);
}

double Adapter::host_value_of_plain(const ParamEntry& entry, float plain) const noexcept {
    if (entry.param->kind() == ParamKind::Float) return entry.param->plain_to_normalized(plain);
    return plain;
}

std::optional<float> Adapter::plain_of_host_value(const ParamEntry& entry, double value) const noexcept {
    if (std::isnan(value)) return std::nullopt;
    if (entry.param->kind() == ParamKind::Float)
        return entry.param->normalized_to_plain(std::clamp(value, 0.0, 1.0));
    return entry.param->coerce_plain(static_cast<float>(std::clamp(value, -1e9, 1e9)));
}

bool Adapter::param_info(std::uint32_t index, clap::clap_param_info* info) const {
    if (info == nullptr || index >= params_.size()) return false;
    const ParamEntry& entry = params_[index];
    const Param& p = *entry.param;
    *info = clap::clap_param_info{};
    info->id = param_clap_id(entry.id);
    info->cookie = nullptr;
    clap::clap_param_info_flags flags = 0;
    if (p.kind() != ParamKind::Float) flags |= clap::PARAM_IS_STEPPED;
    if ((p.flags() & PARAM_NOT_AUTOMATABLE) == 0) flags |= clap::PARAM_IS_AUTOMATABLE;
    if (p.flags() & PARAM_HIDDEN) flags |= clap::PARAM_IS_HIDDEN;
    if (p.flags() & PARAM_BYPASS) flags |= clap::PARAM_IS_BYPASS;
    info->flags = flags;
    copy_text(p.name(), info->name, clap::NAME_SIZE);
    copy_text(entry.group, info->module, clap::PATH_SIZE);
    info->min_value = to_host(entry, 0.0);
    info->max_value = to_host(entry, 1.0);
    info->default_value = host_value_of_plain(entry, p.default_plain());
    return true;
}

bool Adapter::param_value(clap::clap_id id, double* value) const noexcept {
    const ParamEntry* entry = entry_of(id);
    if (entry == nullptr || value == nullptr) return false;
    *value = host_value_of_plain(*entry, entry->param->unmodulated_plain());
    return true;
}

bool Adapter::param_value_to_text(clap::clap_id id, double value, char* out, std::uint32_t capacity) const {
    const ParamEntry* entry = entry_of(id);
    if (entry == nullptr || out == nullptr || capacity == 0) return false;
    const std::optional<float> plain = plain_of_host_value(*entry, value);
    if (!plain) return false;
    copy_text(entry->param->plain_to_text(*plain), out, capacity);
    return true;
}

bool Adapter::param_text_to_value(clap::clap_id id, const char* text, double* value) const {
    const ParamEntry* entry = entry_of(id);
    if (entry == nullptr || text == nullptr || value == nullptr) return false;
    const std::optional<float> plain = entry->param->text_to_plain(text);
    if (!plain) return false;
    *value = host_value_of_plain(*entry, *plain);
    return true;
}

void Adapter::flush(const clap::clap_input_events* in, const clap::clap_output_events* out) noexcept {
    if (in != nullptr && in->size != nullptr) {
        const std::uint32_t count = in->size(in);
        for (std::uint32_t i = 0; i < count; ++i)
            if (const clap::clap_event_header* h = in->get(in, i)) apply_param_event(h);
    }
    drain_gestures(out);
}

constexpr clap::clap_plugin_params PARAMS{
    [](const clap::clap_plugin* p) noexcept { return Adapter::of(p).param_count(); },
    [](const clap::clap_plugin* p, std::uint32_t i, clap::clap_param_info* info) noexcept {
        return guarded(false, [&] { return Adapter::of(p).param_info(i, info); });
    },
    [](const clap::clap_plugin* p, clap::clap_id id, double* v) noexcept {
        return Adapter::of(p).param_value(id, v);
    },
    [](const clap::clap_plugin* p, clap::clap_id id, double v, char* out, std::uint32_t cap) noexcept {
        return guarded(false, [&] { return Adapter::of(p).param_value_to_text(id, v, out, cap); });
    },
    [](const clap::clap_plugin* p, clap::clap_id id, const char* text, double* v) noexcept {
        return guarded(false, [&] { return Adapter::of(p).param_text_to_value(id, text, v); });
    },
    [](const clap::clap_plugin* p, const clap::clap_input_events* in,
       const clap::clap_output_events* out) noexcept { Adapter::of(p).flush(in, out); }};

}  // namespace fw::detail
