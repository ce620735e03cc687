#pragma once
// The named controls of the frame being drawn: buttons, knobs and a few fixed areas record their
// screen rectangle under the name they show, and the guided tour, drawn near the end of the same
// frame, looks them up by that name to put its spotlight on them. One list per thread; only the
// editor thread uses it. [editor-thread] for everything below.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

// One registered control: a copy of its visible caption (or a fixed name) and its rectangle.
struct ControlRectEntry {
    std::string name;
    ControlRect rect;
};

// The list holds the first 600 registrations of a frame; later ones are dropped.
inline constexpr std::size_t CONTROL_RECT_CAPACITY = 600;

// Appends (name, rect) unless the name is empty, the rectangle has no positive width and height,
// or the list is full. Once the list has grown, no allocation (names reuse their storage).
void register_control_rect(std::string_view name, const ControlRect& rect);

// The smallest rectangle holding, for each name in order, the first entry that matches it and,
// with a region, lies wholly inside it (borders included; NaN never does). A name of three or more
// characters (Unicode scalar values) matches the entries that begin with it, a shorter one only an
// equal entry; case-sensitive. None when no name found an entry.
[[nodiscard]] std::optional<ControlRect> find_control_rect(std::span<const std::string_view> names,
                                                           const std::optional<ControlRect>& region);

// Empties the list for a new frame; it keeps its storage.
void clear_control_rects();

// The entries registered since the last clear, in order, and how many registrations were asked
// for (the dropped ones included).
[[nodiscard]] std::span<const ControlRectEntry> control_rects();
[[nodiscard]] std::size_t control_rects_offered();

}  // namespace keld
