#include "keld/modulation/mod_routes.h"

#include <algorithm>
#include <cmath>

#include "keld/modulation/mod_shapes.h"

namespace keld {

namespace {

// Switches that modulation may not flip: the bypass, switches whose flipping rebuilds the
// engine or restarts an analysis, and the MIDI key input.
constexpr std::array<std::string_view, 10> UNMODULATABLE_SWITCHES{
    "byp", "track", "hqexp", "rroom", "rfast", "pe_on", "tmpown", "lmatch", "rnoise", "midikey"};

bool contains(std::span<const std::size_t> list, std::size_t value) noexcept {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool route_target_allowed(std::string_view id, const fw::Param& param) noexcept {
    if (!is_mod_target_param(id)) return false;
    const fw::ParamKind kind = param.kind();
    return kind == fw::ParamKind::Float || kind == fw::ParamKind::Int || kind == fw::ParamKind::Bool;
}

}  // namespace

bool is_mod_target_param(std::string_view id) noexcept {
    if (std::ranges::find(UNMODULATABLE_SWITCHES, id) != UNMODULATABLE_SWITCHES.end()) return false;
    // the macro knobs move other parameters: a route to one would move them twice over
    return id.find("lock") == std::string_view::npos && !id.starts_with("mac");
}

bool rebuild_mod_routes(const fw::Persisted<ModConfig>& config, std::span<const fw::ParamEntry> params,
                        ParamIndexLookup index_of, ModRouteTable& table) noexcept {
    const auto reader = config.try_read();
    if (!reader) return false;

    const std::array<std::size_t, MAX_MOD_ROUTES> old_params = table.params;
    const std::size_t old_count = table.param_count;
    table.route_count = 0;
    table.param_count = 0;

    const std::size_t considered = std::min(reader->routes.size(), MAX_MOD_ROUTES);
    for (std::size_t r = 0; r < considered; ++r) {
        const ModRoute& route = reader->routes[r];
        if (!std::isfinite(route.depth) || route.src > MOD_SOURCE_MAX_ID) continue;
        const std::optional<std::size_t> index = index_of(route.target);
        if (!index || *index >= params.size() || params[*index].param == nullptr) continue;
        if (!route_target_allowed(route.target, *params[*index].param)) continue;

        const auto modulated = table.modulated();
        auto slot = static_cast<std::size_t>(std::find(modulated.begin(), modulated.end(), *index) -
                                             modulated.begin());
        if (slot == table.param_count) table.params[table.param_count++] = *index;
        table.routes[table.route_count++] = {*index, r, std::clamp(route.depth, -1.0f, 1.0f), route.src,
                                             static_cast<std::uint8_t>(slot)};
    }

    for (std::size_t i = 0; i < old_count; ++i) {
        const std::size_t index = old_params[i];
        if (index < params.size() && params[index].param != nullptr && !contains(table.modulated(), index))
            params[index].param->set_modulation_offset(0.0f);
    }
    return true;
}

std::array<bool, MOD_SOURCE_COUNT> mod_sources_in_use(const ModRouteTable& table) noexcept {
    std::array<bool, MOD_SOURCE_COUNT> in_use{};
    for (const auto& r : table.active()) in_use[std::min(r.src, MOD_SOURCE_MAX_ID)] = true;
    return in_use;
}

void apply_mod_offsets(const ModRouteTable& table, const ModConfig& config,
                       std::span<const float, MOD_SOURCE_COUNT> values,
                       std::span<const fw::ParamEntry> params, std::span<const std::uint8_t> held) noexcept {
    std::array<float, MAX_MOD_ROUTES> offsets{};
    for (const auto& r : table.active()) {
        const std::uint8_t src = std::min(r.src, MOD_SOURCE_MAX_ID);
        float v = values[src];
        // the configuration may have changed since the rebuild: a route that moved or changed
        // source plays without curve until the next rebuild
        if (r.route < config.routes.size() && config.routes[r.route].src == r.src)
            v = apply_mod_curve(config.routes[r.route], v);
        offsets[r.slot] += v * r.depth;
    }
    for (std::size_t slot = 0; slot < table.param_count; ++slot) {
        const std::size_t index = table.params[slot];
        if (index >= params.size() || params[index].param == nullptr) continue;
        const bool frozen = index < held.size() && held[index] != 0;
        params[index].param->set_modulation_offset(frozen ? 0.0f : offsets[slot]);
    }
}

}  // namespace keld
