// Index
// - [SECTION] The verdict
// - [SECTION] The preset as a state
// - [SECTION] One audition
// - [SECTION] The light set

#include "host/preset_audition.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "host/plugin_host.h"
#include "host/render.h"
#include "host/signal.h"
#include "keld/assistant/section_style_changes.h"
#include "keld/editor/core/section_tabs.h"
#include "keld/params/param_classifiers.h"
#include "keld/presets/preset_value.h"
#include "keld/presets/section_preset_lists.h"
#include "keld/state/plugin_state.h"

namespace testhost {
namespace {

double db_to_gain(double db) noexcept {
    return std::pow(10.0, db / 20.0);
}
double gain_to_db(double gain) noexcept {
    return gain > 0.0 ? 20.0 * std::log10(gain) : -1000.0;
}

}  // namespace

// [SECTION] The verdict

AuditionVerdict audition_judge(const Audio& out, std::span<const std::uint8_t> voiced, std::size_t latency,
                               double ceiling_dbfs) {
    AuditionVerdict v;
    v.ceiling_dbfs = ceiling_dbfs;
    const double ceiling = db_to_gain(ceiling_dbfs);
    const double over = std::min(ceiling * db_to_gain(OVER_CEILING_DB), 1.0);
    const double at = ceiling * db_to_gain(-AT_CEILING_DB);
    double peak = 0.0, power = 0.0;
    std::size_t voiced_samples = 0, at_ceiling = 0;
    for (const auto& channel : out.channels)
        for (std::size_t i = 0; i < channel.size(); ++i) {
            const double x = channel[i];
            if (!std::isfinite(x)) {
                v.non_finite = true;
                continue;
            }
            const double m = std::abs(x);
            peak = std::max(peak, m);
            if (m > over) v.clips = true;
            if (i < latency || i - latency >= voiced.size() || voiced[i - latency] == 0) continue;
            ++voiced_samples;
            power += x * x;
            if (m >= at) ++at_ceiling;
        }
    v.peak_dbfs = gain_to_db(peak);
    if (voiced_samples > 0) {
        const auto n = static_cast<double>(voiced_samples);
        v.voiced_rms_dbfs = gain_to_db(std::sqrt(power / n));
        v.at_ceiling_share = static_cast<double>(at_ceiling) / n;
    }
    v.silent = v.voiced_rms_dbfs < SILENT_BELOW_DBFS;
    if (v.at_ceiling_share >= AT_CEILING_SHARE) v.clips = true;
    return v;
}

// [SECTION] The preset as a state

namespace {

double stored_number(const keld::StoredParamValue& v) noexcept {
    switch (v.kind) {
        case keld::StoredParamValue::Kind::f32:
            return v.f32;
        case keld::StoredParamValue::Kind::i32:
            return v.i32;
        case keld::StoredParamValue::Kind::boolean:
            return v.boolean ? 1.0 : 0.0;
        case keld::StoredParamValue::Kind::string:
            break;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// A plain value into the stored kind: integers to the nearest step (saturating), switches on
// above one half, as the parameter would take the value.
void store_plain(keld::StoredParamValue& v, float plain) noexcept {
    switch (v.kind) {
        case keld::StoredParamValue::Kind::f32:
            v.f32 = plain;
            break;
        case keld::StoredParamValue::Kind::i32: {
            constexpr double lo = std::numeric_limits<std::int32_t>::min(),
                             hi = std::numeric_limits<std::int32_t>::max();
            v.i32 = std::isnan(plain)
                        ? 0
                        : static_cast<std::int32_t>(std::clamp(std::round(double{plain}), lo, hi));
            break;
        }
        case keld::StoredParamValue::Kind::boolean:
            v.boolean = plain > 0.5f;
            break;
        case keld::StoredParamValue::Kind::string:
            break;
    }
}

PresetState state_of(const keld::PluginState& record) {
    PresetState out{keld::state_stream_bytes(keld::plugin_state_json(record)), 0.0};
    const auto value = [&](const char* id) {
        const auto it = record.params.find(id);
        return it == record.params.end() ? std::numeric_limits<double>::quiet_NaN()
                                         : stored_number(it->second);
    };
    if (value("lon") > 0.5 && std::isfinite(value("ceil"))) out.ceiling_dbfs = std::min(value("ceil"), 0.0);
    return out;
}

}  // namespace

std::expected<PresetState, std::string> preset_state(std::span<const std::uint8_t> fresh,
                                                     const keld::FactoryPreset& preset) {
    const auto text = keld::state_stream_text(fresh);
    if (!text) return std::unexpected(fmt::format("the plug-in's own state: {}", text.error()));
    auto record = keld::plugin_state_parse(*text);
    if (!record) return std::unexpected(fmt::format("the plug-in's own state: {}", record.error()));
    for (auto& [id, stored] : record->params) {
        if (keld::is_global_param(id) || id == "scn_on" || id == "scene") continue;
        // Nothing from the preset: the fresh value is the default, or for a per-section pan
        // or width the value the loader keeps.
        if (const auto plain = keld::preset_value(preset, id)) store_plain(stored, *plain);
    }
    return state_of(*record);
}

std::expected<PresetState, std::string> scene_version_state(std::span<const std::uint8_t> fresh,
                                                            const keld::FactoryPreset& preset, int type) {
    auto state = preset_state(fresh, preset);
    if (!state) return state;
    const auto text = keld::state_stream_text(state->bytes);
    if (!text) return std::unexpected(fmt::format("the preset's state: {}", text.error()));
    auto record = keld::plugin_state_parse(*text);
    if (!record) return std::unexpected(fmt::format("the preset's state: {}", record.error()));
    const keld::SceneValueLookup loaded = [&](std::string_view id) {
        if (id == "scene" || id == "scn_on") return 0.0f;
        const auto it = record->params.find(std::string(id));
        return it == record->params.end() ? 0.0f : static_cast<float>(stored_number(it->second));
    };
    // Computed from the loaded values before any is replaced, as the load does.
    const auto changes = keld::section_style_changes(preset.name, type, loaded);
    for (const auto& [id, plain] : changes) {
        if (keld::is_global_param(id)) continue;
        if (const auto it = record->params.find(std::string(id)); it != record->params.end())
            store_plain(it->second, plain);
    }
    return state_of(*record);
}

std::expected<PresetState, std::string> section_preset_state(std::span<const std::uint8_t> fresh,
                                                             std::string_view title,
                                                             const keld::SectionPresetItem& item) {
    const std::string_view switch_id = keld::section_switch_id(title);
    if (switch_id.empty()) return std::unexpected(fmt::format("no section titled \"{}\"", title));
    const auto text = keld::state_stream_text(fresh);
    if (!text) return std::unexpected(fmt::format("the plug-in's own state: {}", text.error()));
    auto record = keld::plugin_state_parse(*text);
    if (!record) return std::unexpected(fmt::format("the plug-in's own state: {}", record.error()));
    // The item as a factory preset's values, for the places the harmony and doubler voices take
    // from their pans and delays.
    std::vector<keld::factory::ParamValue> values;
    for (const keld::SectionPresetPair& p : item.pairs) values.push_back({p.id, static_cast<float>(p.value)});
    const keld::FactoryPreset as_preset{item.name, "", "", values};
    for (auto& [id, stored] : record->params) {
        if (!keld::section_preset_sets(title, id)) continue;
        const auto listed = std::ranges::find(item.pairs, std::string_view(id), &keld::SectionPresetPair::id);
        if (listed != item.pairs.end()) {
            // A choice or whole number takes the listed value cut toward zero.
            const bool whole = stored.kind == keld::StoredParamValue::Kind::i32;
            store_plain(stored, static_cast<float>(whole ? std::trunc(listed->value) : listed->value));
            continue;
        }
        // Everything else is at its default already (pans and widths stay as they are), save the
        // places the voices are given.
        const bool placed = id.starts_with("hfb_") || id.starts_with("hz_") || id.starts_with("hback_") ||
                            id.starts_with("vfb_") || id.starts_with("vback_");
        if (!placed) continue;
        if (id.starts_with("vback_")) {
            store_plain(stored, 0.0f);
        } else if (const auto v = keld::derived_preset_value(as_preset, id)) {
            store_plain(stored, *v);
        }
    }
    if (const auto on = record->params.find(std::string(switch_id)); on != record->params.end())
        store_plain(on->second, 1.0f);
    return state_of(*record);
}

// [SECTION] One audition

namespace {

// Loads the plug-in afresh, gives it the state `make` builds from its own, renders the take and
// judges it.
template <typename Make>
std::expected<AuditionVerdict, std::string> audition_state(const std::filesystem::path& plugin, Make&& make,
                                                           const AuditionOptions& options) {
    auto loaded = PluginHost::load(plugin);
    if (!loaded) return std::unexpected(loaded.error());
    PluginHost& host = **loaded;
    const auto fresh = host.save_state();
    if (!fresh) return std::unexpected(fresh.error());
    const std::expected<PresetState, std::string> state = make(*fresh);
    if (!state) return std::unexpected(state.error());
    if (auto l = host.load_state(state->bytes); !l)
        return std::unexpected(fmt::format("the plug-in refused the preset's state: {}", l.error()));
    if (auto a = host.activate(options.rate, options.block); !a) return std::unexpected(a.error());

    const auto frames = static_cast<std::size_t>(options.seconds * options.rate);
    const VocalTake take = vocal_take(options.rate, 2, frames);
    const std::size_t latency = host.latency().value_or(0);
    const auto out = render(host, take.audio, frames + latency, {});
    host.deactivate();
    if (const auto faults = host.misbehaviour(); !faults.empty())
        return std::unexpected(fmt::format("the plug-in broke the host protocol: {}", faults[0]));

    if (out) return audition_judge(*out, take.voiced, latency, state->ceiling_dbfs);
    AuditionVerdict v;
    v.ceiling_dbfs = state->ceiling_dbfs;
    v.failure = out.error();
    // The render stops at the first non-finite sample and says so.
    v.non_finite = out.error().starts_with("non-finite");
    return v;
}

}  // namespace

std::expected<AuditionVerdict, std::string> audition_preset(const std::filesystem::path& plugin,
                                                            const keld::FactoryPreset& preset,
                                                            const AuditionOptions& options) {
    return audition_state(
        plugin, [&](std::span<const std::uint8_t> fresh) { return preset_state(fresh, preset); }, options);
}

std::expected<AuditionVerdict, std::string> audition_scene_version(const std::filesystem::path& plugin,
                                                                   const keld::FactoryPreset& preset,
                                                                   int type, const AuditionOptions& options) {
    return audition_state(
        plugin, [&](std::span<const std::uint8_t> fresh) { return scene_version_state(fresh, preset, type); },
        options);
}

std::expected<AuditionVerdict, std::string> audition_section_preset(const std::filesystem::path& plugin,
                                                                    std::string_view title,
                                                                    const keld::SectionPresetItem& item,
                                                                    const AuditionOptions& options) {
    return audition_state(
        plugin, [&](std::span<const std::uint8_t> fresh) { return section_preset_state(fresh, title, item); },
        options);
}

// [SECTION] The light set

std::vector<const keld::FactoryPreset*> audition_light_set() {
    std::vector<const keld::FactoryPreset*> out;
    const auto add = [&](const keld::FactoryPreset* p) {
        if (p != nullptr && std::ranges::find(out, p) == out.end()) out.push_back(p);
    };
    add(keld::find_factory_preset("Init"));
    std::set<std::string_view> categories;
    for (const keld::FactoryPreset* p : keld::factory_preset_list())
        if (p->name != "Init" && categories.insert(p->category).second) add(p);
    std::set<const keld::factory::ParamValue*> chains;
    for (const keld::FactoryPreset& p : keld::FACTORY_PRESETS) {
        if (p.category != "Signature Styles") continue;
        if (const auto chain = keld::genre_base_chain(p); chain && chains.insert(chain->data()).second)
            add(&p);
    }
    return out;
}

std::vector<SectionPresetEntry> section_audition_set(bool every_item) {
    std::vector<SectionPresetEntry> out;
    for (const keld::SectionTab& tab : keld::SECTION_TABS)
        for (const keld::SectionPresetGroup& g : keld::factory_section_presets(tab.title))
            for (const keld::SectionPresetItem& item : g.items) {
                out.push_back({tab.title, g.name, &item});
                if (!every_item) break;
            }
    return out;
}

}  // namespace testhost
