/*
 * Reads and edits the modulation routes that point at one parameter id, and turns them into knob
 * rings and texts. Readers copy what they need under the configuration's read lock, so spans,
 * texts and the choice of source work on plain copies afterwards. Edits go through one helper that
 * takes the write lock and signals a change through the generation counter. A ring starts as a
 * route's range, sampled when the route has a curve, and ends as a clamped span around the knob's
 * base value.
 */
#include "keld/editor/core/target_routes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/mod_source_view.h"
#include "keld/editor/core/param_change.h"
#include "keld/modulation/mod_shapes.h"
#include "keld/params/param_classifiers.h"
#include "keld/records/mod_sources.h"

namespace keld {

namespace {

constexpr int CURVE_SAMPLES = 64;  // 65 source values, both ends included
constexpr float RING_MIN_SPAN = 0.002f;

// Runs `edit` on the stored configuration under its write lock; `edit` returns whether it changed
// the value, and the generation moves before the lock is let go. Nothing when the lock is broken.
template <typename Edit>
void edit_config(EditorState& state, Edit&& edit) {
    auto config = instance_fields(state).mod_cfg.write();
    if (!config) return;
    if (edit(*config)) state.shared->mod_generation.fetch_add(1, std::memory_order_release);
}

}  // namespace

std::vector<TargetRoute> routes_for_target(const EditorState& state, std::string_view id) {
    std::vector<TargetRoute> out;
    const auto config = instance_fields(state).mod_cfg.read();
    if (!config) return out;
    for (const ModRoute& r : config->routes)
        if (r.target == id) out.push_back({r.src, r.depth});
    return out;
}

std::vector<ModRoute> full_routes_for_target(const EditorState& state, std::string_view id) {
    const auto config = instance_fields(state).mod_cfg.read();
    if (!config) return {};
    return route_clones_for_target(config->routes, id);
}

void remove_target_routes(EditorState& state, std::string_view id) {
    edit_config(state, [&](ModConfig& c) {
        // The erased count decides the result, so an id without routes leaves the generation as it
        // was.
        return std::erase_if(c.routes, [&](const ModRoute& r) { return r.target == id; }) > 0;
    });
}

bool toggle_target_source(EditorState& state, std::string_view id, std::uint8_t src) {
    bool added = false;
    edit_config(state, [&](ModConfig& c) {
        const auto same = [&](const ModRoute& r) { return r.target == id && r.src == src; };
        // Every route from this source to the target goes at once, duplicates included, and added
        // stays false.
        if (std::ranges::any_of(c.routes, same)) return std::erase_if(c.routes, same) > 0;
        // A refused addition returns false, so the generation stays put and the caller learns that
        // no route was added.
        added = add_mod_route(c, id, src).has_value();
        return added;
    });
    return added;
}

void set_route_depth(EditorState& state, std::string_view id, std::uint8_t src, float depth) {
    edit_config(state, [&](ModConfig& c) {
        const auto it =
            std::ranges::find_if(c.routes, [&](const ModRoute& r) { return r.target == id && r.src == src; });
        // Compared as numbers, as the configuration's equality does: a NaN depth always changes.
        if (it == c.routes.end() || it->depth == depth) return false;
        it->depth = depth;
        return true;
    });
}

std::pair<float, float> straight_route_range(std::uint8_t src, float depth) noexcept {
    // At depth -0.5 a bipolar source gives (-0.5, 0.5) and any other gives (-0.5, 0).
    if (mod_source_is_bipolar(src)) return {-std::abs(depth), std::abs(depth)};
    return {std::min(depth, 0.0f), std::max(depth, 0.0f)};
}

std::pair<float, float> route_range(const ModRoute& route) noexcept {
    if (route.curve.empty()) return straight_route_range(route.src, route.depth);
    // Starts inverted so that the first numeric sample replaces both ends; if no sample is a
    // number the pair stays inverted, which dial_ring_spans turns into no ring.
    float lo = std::numeric_limits<float>::max(), hi = -std::numeric_limits<float>::max();
    const bool bipolar = mod_source_is_bipolar(route.src);
    for (int i = 0; i <= CURVE_SAMPLES; ++i) {
        const float t = static_cast<float>(i) / CURVE_SAMPLES;
        // A bipolar source is sampled over -1..1 and a unipolar one over 0..1: at i = 16, t is
        // 0.25, so x is -0.5 or 0.25.
        const float x = bipolar ? 2.0f * t - 1.0f : t;
        const float y = apply_mod_curve(route, x) * route.depth;
        if (std::isnan(y)) continue;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    return {lo, hi};
}

std::vector<std::optional<std::pair<float, float>>> dial_ring_spans(float base,
                                                                    std::span<const TargetRoute> routes,
                                                                    std::span<const ModRoute> full) {
    std::vector<std::optional<std::pair<float, float>>> spans;
    for (std::size_t k = 0; k < std::min(routes.size(), DIAL_RINGS); ++k) {
        const TargetRoute& route = routes[k];
        const auto same = std::ranges::find(full, route.src, &ModRoute::src);
        const auto [lo, hi] =
            same != full.end() ? route_range(*same) : straight_route_range(route.src, route.depth);
        // With base 0.9 and a range of (-0.25, 0.25) the ring runs from 0.65 to 1.0. An inverted
        // range clamps to a = 1 and b = 0, so the test below drops it.
        const float a = std::clamp(base + lo, 0.0f, 1.0f), b = std::clamp(base + hi, 0.0f, 1.0f);
        // A dropped ring still takes its place in the list, so spans[k] stays with routes[k].
        if (b - a > RING_MIN_SPAN)
            spans.emplace_back(std::pair{a, b});
        else
            spans.emplace_back(std::nullopt);
    }
    return spans;
}

std::optional<std::string> routes_text(std::span<const ModRoute> routes) {
    if (routes.empty()) return std::nullopt;
    std::string out;
    for (const ModRoute& r : routes) {
        if (!out.empty()) out += ", ";
        out += route_tag(r.src, r.depth);
        if (std::ranges::any_of(routes,
                                [&](const ModRoute& o) { return o.src == r.src && !o.curve.empty(); }))
            out += " (curve)";
    }
    return out;
}

std::optional<std::string> knob_routes_text(const EditorState& state, std::string_view id) {
    return routes_text(full_routes_for_target(state, id));
}

std::optional<std::uint8_t> dial_source(const EditorState& state, std::string_view id,
                                        std::span<const TargetRoute> routes) {
    if (routes.empty()) return std::nullopt;
    const auto it = state.dial_selected_source.find(std::string(id));
    // A remembered source that no longer moves the knob is passed over but not erased, so it is
    // picked again if its route comes back.
    if (it != state.dial_selected_source.end() &&
        std::ranges::any_of(routes, [&](const TargetRoute& r) { return r.src == it->second; }))
        return it->second;
    return routes.back().src;
}

std::vector<std::string> routing_target_names(const EditorState& state, std::span<const ModRoute> routes) {
    std::vector<std::string> names;
    names.reserve(routes.size());
    for (const ModRoute& r : routes) {
        const auto entry = state.param_list.find(r.target);
        // A target that does not resolve still yields an entry, which keeps names and routes on
        // the same indices.
        const std::string name = entry ? entry->param->name() : r.target;
        const std::string_view section = param_section(r.target);
        // A target that belongs to no section gets its name alone, without the separator.
        names.push_back(section.empty() ? name : fmt::format("{} \u00b7 {}", section, name));
    }
    return names;
}

}  // namespace keld
