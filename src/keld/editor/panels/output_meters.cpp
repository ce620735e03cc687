// Index
// - [SECTION] Without drawing
// - [SECTION] Meter column
// - [SECTION] Loudness readout
// - [SECTION] Output meters

#include "keld/editor/panels/output_meters.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/meter_levels.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/learnable.h"
#include "keld/engine/frame_history.h"
#include "keld/plugin/shared_state.h"

namespace keld {

// [SECTION] Without drawing

std::string loudness_value_text(float lufs) {
    // The finite test comes first because NaN fails every comparison and would otherwise reach the
    // formatter.
    if (!std::isfinite(lufs) || lufs <= -69.9f) return "--";
    return fmt::format("{:.1f}", lufs);
}

std::string limit_value_text(float gr_db) {
    // Takes the reduction as a positive number of dB and adds the minus sign itself: 3.24 reads
    // "-3.2". Amounts under 0.05 would print as "-0.0", so they give a plain "0.0".
    if (!std::isfinite(gr_db) || std::fabs(gr_db) < 0.05f) return "0.0";
    return fmt::format("-{:.1f}", gr_db);
}

std::string peak_value_text(float db) {
    if (!std::isfinite(db) || db <= -90.0f) return "-inf";
    return fmt::format("{:.1f}", db);
}

// Differs from loudness_value_text in its floor and its placeholder: -69.95 gives "--" there but
// still prints as a number here.
std::string lufs_meter_text(float lufs) {
    if (!std::isfinite(lufs) || lufs <= -70.0f) return "-inf";
    return fmt::format("{:.1f}", lufs);
}

// Both limits are exclusive: exactly -1 still gets the highlight and exactly -6 the accent.
Rgba peak_bar_color(const Theme& theme, float db) noexcept {
    if (db > -1.0f) return METER_RED;
    if (db > -6.0f) return theme[HIGHLIGHT];
    return theme[ACCENT_1];
}

// Takes the highest value over ages 0 to frames - 1, from the given copy's history or, without
// one, from the take, whose pointer must then be set. The search starts at 0, so the result is
// never negative, and it is 0 when no finite value is found.
float history_max(const SharedState& shared, std::optional<std::size_t> copy, std::size_t index,
                  std::size_t frames) noexcept {
    float most = 0.0f;
    for (std::size_t age = 0; age < frames; ++age) {
        const float v =
            copy ? copy_history_value(shared, *copy, index, age) : history_value(*shared.take, index, age);
        if (std::isfinite(v)) most = std::max(most, v);
    }
    return most;
}

// [SECTION] Meter column

namespace {

constexpr std::array<float, 5> LIMIT_TICKS{0, -6, -12, -18, -24};
constexpr std::array<float, 6> PEAK_TICKS{0, -12, -24, -36, -48, -60};
constexpr std::array<float, 6> LUFS_TICKS{0, -14, -24, -36, -48, -60};
// How many history entries each meter looks back over. Taking the highest of several keeps a short
// hit visible for longer than the one entry it fell in.
constexpr std::size_t LIMIT_FRAMES = 8, PEAK_FRAMES = 12;
constexpr std::size_t HISTORY_GR = 28, HISTORY_PEAK = 29;
constexpr float STREAMING_LUFS = -14.0f;
constexpr std::uint8_t LUFS_MARKER_ALPHA = 140;

constexpr std::string_view LUFS_HINT =
    "Loudness: Momentary, Short-term and Integrated LUFS (streaming targets about -14 to -9). Click to reset "
    "Integrated.";
constexpr std::string_view METERS_HINT =
    "LIMIT = how much the limiter is pulling down \u00b7 PEAK = final peak level (yellow line = ceiling) "
    "\u00b7 "
    "LUFS = short-term loudness (line at -14 = typical streaming level)";

// Position down a scale that has 0 at the top and `bottom` at the lower end: -12 on a -24 scale
// gives 0.5, and anything above 0 stays at the top. A non-finite result also gives 0, the top, so
// meter_column tests its values before calling this.
float fraction(float v, float bottom) noexcept {
    const float f = v / bottom;
    return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

void meter_column(const Painter& painter, const ControlRect& rc, const MeterColumn& m) {
    const Theme theme = current_palette();
    ImDrawList& dl = *painter.draw_list;
    const float l = rc.x0, t = rc.y0, r = rc.x1, b = rc.y1;
    // Keeps 16 at the top for the title and 16 at the bottom for the value text; a column 132 high
    // has a track of 100.
    const float y0 = t + 16, y1 = b - 16, h = y1 - y0;
    painter_fit_text(painter, (l + r) * 0.5f, t + 6, {1, 1}, m.title, {FontFamily::Proportional, 9.0f},
                     theme[TEXT_DIM]);
    dl.AddRectFilled(v2(r - 16, y0), v2(r - 4, y1), im_color(theme[METER_TRACK]), 3.0f);
    for (const float k : m.ticks) {
        const float y = y0 + fraction(k, m.bottom) * h;
        dl.AddLine(v2(r - 20, y), v2(r - 17, y), im_color(theme[TEXT_DIM]), 1.0f);
        painter_fit_text_display(painter, r - 22, y, {2, 1}, static_cast<int>(k),
                                 {FontFamily::Monospace, 7.5f}, theme[TEXT_DIM]);
    }
    if (std::isfinite(m.value)) {
        if (m.hanging) {
            // Grows down from the top. Magnitudes are used because the reduction is positive while
            // `bottom` is negative: 6 on a -24 scale fills a quarter. Anything beyond the scale
            // stops at the full track.
            const float bar = std::min(1.0f, std::fabs(m.value) / std::fabs(m.bottom)) * h;
            if (bar > 0.5f) dl.AddRectFilled(v2(r - 16, y0), v2(r - 4, y0 + bar), im_color(m.color), 3.0f);
        } else {
            // Stands on the bottom edge: -15 on a -60 scale puts the top a quarter of the way
            // down, so three quarters are filled.
            const float top = y0 + fraction(m.value, m.bottom) * h;
            if (y1 - top > 0.5f) dl.AddRectFilled(v2(r - 16, top), v2(r - 4, y1), im_color(m.color), 3.0f);
        }
    }
    // Drawn after the bar so that the line stays visible across it.
    if (m.marker && std::isfinite(m.marker->first)) {
        const float y = y0 + fraction(m.marker->first, m.bottom) * h;
        dl.AddLine(v2(r - 18, y), v2(r - 2, y), im_color(m.marker->second), 1.5f);
    }
    painter_fit_text(painter, (l + r) * 0.5f, b - 6, {1, 1}, m.text, {FontFamily::Monospace, 9.0f}, m.color);
}

// [SECTION] Loudness readout

void loudness_readout(const Ui& ui, EditorState& state, const ControlRect& rc) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float L = rc.x0, T = rc.y0, R = rc.x1, B = rc.y1;
    painter.draw_list->AddRectFilled(v2(L, T), v2(R, B), im_color(theme[SCREENS]), 6.0f);
    painter_fit_text(painter, L + 6, T + 9, {0, 1}, "LUFS", {FontFamily::Proportional, 9.0f},
                     theme[TEXT_DIM]);
    SharedState& shared = *state.shared;
    constexpr std::array<std::string_view, 3> LABELS{"M", "S", "INT"};
    // The three values share what is left after 36 for the label: a readout 186 wide gives columns
    // of 50, centred at 61, 111 and 161 from the left.
    const float c = (R - L - 36) / 3;
    for (std::size_t i = 0; i < LABELS.size(); ++i) {
        const float x = L + 36 + static_cast<float>(i) * c + c / 2;
        painter_fit_text(painter, x, T + 9, {1, 1}, LABELS[i], {FontFamily::Proportional, 8.5f},
                         theme[TEXT_DIM]);
        // The entries of `lufs` follow the order of LABELS; output_meters relies on the same order
        // when it reads entry 1 as the short-term value.
        draw_fit_text_owned(painter, x, B - 10, {1, 1},
                            loudness_value_text(shared.lufs[i].load(std::memory_order_relaxed)),
                            {FontFamily::Monospace, 11.5f}, theme[i == 2 ? ACCENT_2 : TEXT], c - 4);
    }
    const ControlResponse r =
        learnable_control(ui, control_response(combine_id(area_id(), "lufs"), rc, Sense::Click), "LUFS");
    if (r.hovered) state.hint = LUFS_HINT;
    // Only raises a flag; the integrated value is not touched here, so the readout keeps showing
    // what is stored until that changes.
    if (r.clicked) shared.loudness_reset.store(1, std::memory_order_relaxed);
}

// [SECTION] Output meters

void output_meters(const Ui& ui, EditorState& state, const ControlRect& rc) {
    // Below the minimum height nothing is drawn, and the hover hint is not offered either.
    if (rc.height() < OUTPUT_METERS_MIN_HEIGHT) return;
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    painter.draw_list->AddRectFilled(v2(rc.x0, rc.y0), v2(rc.x1, rc.y1), im_color(theme[SCREENS]), 8.0f);
    const SharedState& shared = *state.shared;
    std::optional<std::size_t> copy;
    // A copy view switches the LIMIT and PEAK histories to its slot; the LUFS column still reads
    // the shared loudness value.
    if (state.copy_view) copy = state.copy_view->slot;
    const float g = history_max(shared, copy, HISTORY_GR, LIMIT_FRAMES);
    // The highest level is found first and converted to dB once.
    const float p = level_db(history_max(shared, copy, HISTORY_PEAK, PEAK_FRAMES));
    const float short_term = shared.lufs[1].load(std::memory_order_relaxed);
    const auto ceiling = state.param_list.find("ceil");

    const float G = rc.width() / 3;
    const auto column = [&](int i) {
        // A width of 306 gives thirds of 102, so the columns are 98 wide and start at 2, 104 and
        // 206, with 4 between them and 2 at either side.
        const float x = rc.x0 + 2 + static_cast<float>(i) * G;
        return ControlRect{x, rc.y0 + 4, x + G - 4, rc.y1 - 4};
    };
    meter_column(painter, column(0),
                 {.title = "LIMIT",
                  .value = g,
                  .bottom = -24.0f,
                  .hanging = true,
                  .color = METER_RED,
                  .ticks = LIMIT_TICKS,
                  .text = limit_value_text(g)});
    std::optional<std::pair<float, Rgba>> ceiling_mark;
    // Uses the value without modulation, so the line stays at the set ceiling while the parameter
    // is modulated. If the list has no "ceil", the meter gets no line.
    if (ceiling) ceiling_mark.emplace(ceiling->param->unmodulated_plain(), theme[HIGHLIGHT]);
    meter_column(painter, column(1),
                 {.title = "PEAK",
                  .value = p,
                  .bottom = -60.0f,
                  .color = peak_bar_color(theme, p),
                  .ticks = PEAK_TICKS,
                  .text = peak_value_text(p),
                  .marker = ceiling_mark});
    meter_column(painter, column(2),
                 {.title = "LUFS",
                  .value = short_term,
                  .bottom = -60.0f,
                  .color = theme[ACCENT_2],
                  .ticks = LUFS_TICKS,
                  .text = lufs_meter_text(short_term),
                  .marker = std::pair{STREAMING_LUFS, with_alpha(theme[TEXT], LUFS_MARKER_ALPHA)}});
    // Senses hover only, so the meters take no clicks.
    if (control_response(combine_id(area_id(), "limmeters"), rc, Sense::Hover).hovered)
        state.hint = METERS_HINT;
}

}  // namespace keld
