#pragma once
// The modulation routes of one control, as the editor reads and edits them in "mod-cfg": the
// (source, depth) pairs that move a parameter id, the span a route can move it, the text that
// lists them, which route the knob's handle edits, and the single edits the knob, its menu and
// its handle make. Each edit takes the configuration's write lock for that edit alone and raises
// `mod_generation` once, before the lock is let go, only when the stored value changed; a broken
// lock reads as no routes and writes nothing. No Dear ImGui here. [editor-thread] unless marked.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keld/records/mod_config.h"

namespace keld {

struct EditorState;

struct TargetRoute {
    std::uint8_t src = 0;
    float depth = 0.0f;
    bool operator==(const TargetRoute&) const = default;
};

// The source and depth of every route whose target is exactly `id`, in route order.
[[nodiscard]] std::vector<TargetRoute> routes_for_target(const EditorState& state, std::string_view id);
// Copies of those routes with their curves.
[[nodiscard]] std::vector<ModRoute> full_routes_for_target(const EditorState& state, std::string_view id);

// Removes every route to `id`.
void remove_target_routes(EditorState& state, std::string_view id);

// Adds a route from `src` to `id` at depth 0.25 when none exists (refused at 64 routes or above
// source 52), else removes the routes from `src` to `id`. True when a route was added.
bool toggle_target_source(EditorState& state, std::string_view id, std::uint8_t src);

// Sets the depth of the first route from `src` to `id`.
void set_route_depth(EditorState& state, std::string_view id, std::uint8_t src, float depth);

// The span (lo, hi) a route adds to its parameter's normalised value. Straight: bipolar
// (-|d|, |d|), unipolar (min(d, 0), max(d, 0)); with a curve, the extremes of curve(x) x depth
// over 65 source values, skipping non-numbers (lo > hi when none is a number). Sources above 52
// count as unipolar. [thread-safe]
[[nodiscard]] std::pair<float, float> route_range(const ModRoute& route) noexcept;
[[nodiscard]] std::pair<float, float> straight_route_range(std::uint8_t src, float depth) noexcept;

// The knob rings of the first three routes: per route, the values (a, b) it can move the knob
// between at unmodulated value `base` (base + route_range of the full route from the same source,
// else of the straight route, kept in 0..1); none where that spans 0.002 or less. [thread-safe]
inline constexpr std::size_t DIAL_RINGS = 3;
[[nodiscard]] std::vector<std::optional<std::pair<float, float>>> dial_ring_spans(
    float base, std::span<const TargetRoute> routes, std::span<const ModRoute> full);

// The tags of the routes, each with " (curve)" when a route from its source has a curve, joined
// by ", "; none without routes. [thread-safe]
[[nodiscard]] std::optional<std::string> routes_text(std::span<const ModRoute> routes);
// The same read from "mod-cfg".
[[nodiscard]] std::optional<std::string> knob_routes_text(const EditorState& state, std::string_view id);

// The source the handle of `id`'s knob edits: the remembered one while it still moves the knob,
// else the last route's; none without routes.
[[nodiscard]] std::optional<std::uint8_t> dial_source(const EditorState& state, std::string_view id,
                                                      std::span<const TargetRoute> routes);

// Per route, "SECTION · Name" of its target, or the raw id where no parameter has it.
[[nodiscard]] std::vector<std::string> routing_target_names(const EditorState& state,
                                                            std::span<const ModRoute> routes);

}  // namespace keld
