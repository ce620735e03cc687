#include "keld/editor/perform/perform_layout.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "keld/editor/core/scene_bar_actions.h"

namespace keld {

namespace {

constexpr float EDGE = 18.0f;          // page padding on every side
constexpr float HEADER = 52.0f;        // the column headers' row, from the page top
constexpr float PAD_TOP = 84.0f;       // both columns' content, from the page top
constexpr float BELOW_PAD = 210.0f;    // blend bar, read-out, SCENE GLIDE and MOTION under the pad
constexpr float COLUMN_GAP = 24.0f;    // between the MORPH pad and the FX PADS column
constexpr float KITS_SPACE = 88.0f;    // the kit pickers under the pad grid
constexpr float BOARD_SPACE = 254.0f;  // the EDIT PADS board under the pad grid
constexpr float PAD_GAP = 10.0f;
constexpr float PAD_H_MAX = 120.0f;

float inner_side(const ControlRect& pad) noexcept {
    return std::max(pad.width() - 2.0f * MORPH_PAD_MARGIN, 1.0f);
}

float unit(float v) noexcept {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

PerformLayout perform_layout(const ControlRect& page, bool board_open) noexcept {
    PerformLayout l;
    l.page = page;
    l.x0 = page.x0 + EDGE;
    l.side = std::max(
        std::min((page.x1 - EDGE - l.x0) * 0.5f, (page.y1 - EDGE) - (page.y0 + HEADER) - BELOW_PAD), 0.0f);
    l.pad = {l.x0, page.y0 + PAD_TOP, l.x0 + l.side, page.y0 + PAD_TOP + l.side};
    l.xf = l.pad.x1 + COLUMN_GAP;
    l.xr = page.x1 - EDGE;
    l.area_bottom = page.y1 - (board_open ? BOARD_SPACE : KITS_SPACE);
    l.pad_w = std::max((l.xr - l.xf - PAD_GAP) / 2.0f, 0.0f);
    l.pad_h = std::max(std::min((l.area_bottom - (page.y0 + PAD_TOP) - 30.0f) / 4.0f, PAD_H_MAX), 0.0f);
    return l;
}

ControlRect fx_pad_rect(const PerformLayout& l, std::size_t i) noexcept {
    const float x = l.xf + static_cast<float>(i % 2) * (l.pad_w + PAD_GAP);
    const float y = l.page.y0 + PAD_TOP + static_cast<float>(i / 2) * (l.pad_h + PAD_GAP);
    return {x, y, x + l.pad_w, y + l.pad_h};
}

std::array<float, 2> morph_position_at(const ControlRect& pad, float px, float py) noexcept {
    const float s = inner_side(pad);
    return {unit((px - (pad.x0 + MORPH_PAD_MARGIN)) / s), unit((py - (pad.y0 + MORPH_PAD_MARGIN)) / s)};
}

std::array<float, 2> morph_point_of(const ControlRect& pad, float x, float y) noexcept {
    const float s = inner_side(pad);
    return {pad.x0 + MORPH_PAD_MARGIN + s * x, pad.y0 + MORPH_PAD_MARGIN + s * y};
}

std::string morph_readout(float x, float y) {
    const std::array<float, SCENE_COUNT> w = scene_weights(x, y);
    std::string text;
    for (std::size_t i = 0; i < w.size(); ++i)
        text += fmt::format("{}{} {:.0f}%", i == 0 ? "" : "  \u00b7  ", SCENE_NAMES[i], w[i] * 100.0f);
    return text;
}

}  // namespace keld
