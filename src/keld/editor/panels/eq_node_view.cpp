/*
 * Draws the equalizer plot and turns mouse input on it into parameter changes. Each call refreshes
 * the spectrum from the voice ring, gathers what the painters share into one View, takes a
 * snapshot of the bands and runs the painters from back to front. The selected band in the editor
 * state links the parts: nodes, number buttons and resonance markers set it, and the response
 * shading and the band panel read it. A node drag opens a host gesture on frequency and gain when
 * it starts and closes it when it stops, whereas the other edits go through set_param_normalized.
 */
#include "keld/editor/panels/eq_node_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/eq_view_math.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/core/voice_ring.h"
#include "keld/editor/panels/eq_band_panel.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/visuals/plot_painters.h"

// Index
// - [SECTION] Helpers
// - [SECTION] Spectrum and axes
// - [SECTION] Response
// - [SECTION] Nodes
// - [SECTION] Overlays
// - [SECTION] Buttons and band panel

namespace keld {

namespace {

constexpr FitFont CAPTION_FONT{FontFamily::Proportional, 9.0f};
constexpr FitFont NODE_FONT{FontFamily::Proportional, 9.5f};
constexpr FitFont TITLE_FONT{FontFamily::Proportional, 16.0f};
constexpr std::array<int, 8> FREQ_GRID{50, 100, 200, 500, 1000, 2000, 5000, 10000};
constexpr std::array<int, 5> GAIN_GRID{-12, -6, 0, 6, 12};
// NODE_HIT is the side of the square that takes the mouse, NODE_RADIUS the drawn circle; the
// square reaches 11 points from the centre, 2 more than the circle.
constexpr float NODE_HIT = 22.0f, NODE_RADIUS = 9.0f;
constexpr float Q_WHEEL_RATE = 0.002f;

// [SECTION] Helpers

struct View {
    const Ui& ui;
    HostSetter& setter;
    EditorState& state;
    EqPlot plot;
    Painter painter;
    ImDrawList* draw;
    Theme theme;
    float rate;
    float bin_width;
    bool eq_on;
};

// A parameter that is not found reads as 0, which the callers' `> 0.5` tests take as off.
float band_plain(const EditorState& state, std::string_view id, std::size_t band) {
    const auto ref = find_numbered_param(state, id, band);
    return ref ? ref->param->plain_value() : 0.0f;
}

// Converts from the parameter's own unit to the host's normalized range, and does nothing when the
// parameter is not found. It takes no undo step; callers do that first.
void set_band_plain(View& v, std::string_view id, std::size_t band, float plain) {
    if (const auto ref = find_numbered_param(v.state, id, band))
        set_param_normalized(v.setter, *ref, static_cast<float>(ref->param->plain_to_normalized(plain)));
}

// Relies on the order of the band kinds: those from BAND_LOW_CUT upward have no gain to drag or
// show.
bool gainless(std::uint64_t kind) {
    return kind >= BAND_LOW_CUT;
}

// The x of point l of the curves: about one every 3 points of width.
struct EqCurvePoints {
    std::size_t count = 0;  // points 0..count
    float left = 0.0f, step = 0.0f;
    [[nodiscard]] float x(std::size_t l) const { return left + static_cast<float>(l) * step; }
};
EqCurvePoints curve_points(const EqPlot& plot) {
    const std::size_t c = static_cast<std::size_t>(std::max(plot.width(), 0.0f)) / 3;
    // A plot narrower than 3 points has a count of 0; the step is then 0 and one point remains, at
    // the left edge.
    return {c, plot.left, c > 0 ? plot.width() / static_cast<float>(c) : 0.0f};
}

// [SECTION] Spectrum and axes

void draw_axes(View& v) {
    const EqPlot& p = v.plot;
    v.draw->AddRectFilled(v2(p.left, p.top), v2(p.right, p.bottom), im_color(v.theme[SCREENS]), 10.0f);
    draw_band_regions(
        v.painter, {p.left, p.top, p.right, p.bottom}, [&p](float freq) { return eq_freq_to_x(p, freq); },
        true);
    for (const int f : FREQ_GRID) {
        const float x = eq_freq_to_x(p, static_cast<float>(f));
        v.draw->AddLine(v2(x, p.top + 4), v2(x, p.bottom - 4), im_color(with_alpha(v.theme[EDGES], 70)),
                        1.0f);
        painter_fit_text_owned(v.painter, x + 3, p.bottom - 4, {0, 2}, eq_freq_caption(f), CAPTION_FONT,
                               v.theme[TEXT_DIM]);
    }
    for (const int g : GAIN_GRID) {
        const float y = eq_gain_to_y(p, static_cast<float>(g));
        // The 0 dB line is drawn stronger than the others, since the response is shaded from it.
        v.draw->AddLine(v2(p.left + 4, y), v2(p.right - 4, y),
                        im_color(with_alpha(v.theme[EDGES], g == 0 ? 140 : 60)), 1.0f);
        painter_fit_text_owned(v.painter, p.left + 4, y - 2, {0, 2}, eq_gain_caption(g), CAPTION_FONT,
                               v.theme[TEXT_DIM]);
    }
}

void draw_spectrum(View& v, const EqCurvePoints& pts, std::vector<ImVec2>& line) {
    const EqPlot& p = v.plot;
    line.clear();
    for (std::size_t l = 0; l <= pts.count; ++l) {
        const float x = pts.x(l);
        const float f = eq_x_to_freq(p, x);
        // Takes the peak between this x and 3 points further right, about one curve step, so a
        // narrow peak between two points is not missed.
        const float peak = eq_spectrum_peak(v.state.eq_spectrum_db, f, eq_x_to_freq(p, x + 3), v.bin_width);
        // A fraction of 1 reaches 95% of the plot's height, which leaves a strip free at the top.
        line.push_back(v2(x, p.bottom - 0.95f * p.height() * eq_spectrum_fraction(f, peak)));
    }
    const ImU32 fill = im_color(with_alpha(v.theme[ACCENT_3], 26));
    // The area under the curve is filled one segment at a time, because the outline as a whole is
    // not convex.
    for (std::size_t l = 0; l + 1 < line.size(); ++l)
        v.draw->AddQuadFilled(line[l], line[l + 1], v2(line[l + 1].x, p.bottom), v2(line[l].x, p.bottom),
                              fill);
    v.draw->AddPolyline(line.data(), static_cast<int>(line.size()),
                        im_color(with_alpha(v.theme[ACCENT_3], 120)), 0, 1.0f);
}

// [SECTION] Response

void draw_response(View& v, const EqBands& bands, const EqCurvePoints& pts, std::vector<ImVec2>& line) {
    // Works in two passes. The first computes the summed curve and the region of each point, and
    // shades the selected band's own curve on the way. The second walks the segments to tint them
    // by region and to add up the gain for the region averages. The line goes on top of both.
    const EqPlot& p = v.plot;
    const EqCoeffs coeffs = eq_band_coeffs(bands, v.rate);
    const std::size_t selected = std::min<std::size_t>(v.state.eq_selected_band, EQ_BAND_COUNT - 1);
    const auto& sel = coeffs[selected];
    const float zero = p.mid();
    line.clear();
    // Gain sum and segment count for each frequency region, from which the averages at the top of
    // the plot are made.
    std::array<float, BAND_REGIONS.size()> sums{};
    std::array<int, BAND_REGIONS.size()> counts{};
    std::vector<std::size_t> regions;
    regions.reserve(pts.count + 1);
    ImVec2 prev_sel{};
    for (std::size_t l = 0; l <= pts.count; ++l) {
        const float x = pts.x(l);
        const float f = eq_x_to_freq(p, x);
        const EqPointTrig trig = eq_point_trig(f, v.rate);
        line.push_back(v2(x, eq_gain_to_y(p, eq_response_db(coeffs, trig))));
        regions.push_back(band_region(f));
        // The selected band may have no coefficients; its own shading is then left out and the
        // summed curve is still drawn.
        if (sel) {
            const float g =
                std::clamp(biquad_level_db(*sel, trig), -EQ_RESPONSE_LIMIT_DB, EQ_RESPONSE_LIMIT_DB);
            const ImVec2 pt = v2(x, eq_gain_to_y(p, g));
            if (l > 0)
                v.draw->AddQuadFilled(v2(prev_sel.x, zero), prev_sel, pt, v2(x, zero),
                                      im_color(with_alpha(v.theme[ACCENT_2], 30)));
            prev_sel = pt;
        }
    }
    const Rgba base = v.eq_on ? v.theme[ACCENT_1] : v.theme[TEXT_DIM];
    for (std::size_t l = 0; l + 1 < line.size(); ++l) {
        const std::size_t r = regions[l];
        // The gain is read back from the curve's y and limited to the plot's range, so one extreme
        // point cannot dominate its region's average.
        sums[r] += std::clamp(eq_y_to_gain(p, line[l].y), -EQ_PLOT_GAIN_DB, EQ_PLOT_GAIN_DB);
        ++counts[r];
        // Segments within half a point of the 0 dB line get no fill, since it would not be
        // visible.
        if (std::fabs(line[l].y - zero) > 0.5f) {
            const Rgba c = v.eq_on ? BAND_REGIONS[r].color : v.theme[TEXT_DIM];
            // Screen y grows downward, so a y below `zero` is a boost, which gets the stronger
            // tint of 55 against 35 for a cut.
            v.draw->AddQuadFilled(v2(line[l].x, zero), line[l], line[l + 1], v2(line[l + 1].x, zero),
                                  im_color(with_alpha(c, line[l].y < zero ? 55 : 35)));
        }
    }
    v.draw->AddPolyline(line.data(), static_cast<int>(line.size()), im_color(with_alpha(base, 40)), 0, 6.0f);
    for (std::size_t l = 0; l + 1 < line.size(); ++l)
        v.draw->AddLine(line[l], line[l + 1], im_color(v.eq_on ? BAND_REGIONS[regions[l]].color : base),
                        2.2f);
    if (!v.eq_on) return;
    for (std::size_t r = 0; r < BAND_REGIONS.size(); ++r) {
        // A region that no segment falls in has a count of 0; the max with 1 avoids dividing by
        // zero.
        auto text = eq_region_average_text(sums[r] / static_cast<float>(std::max(counts[r], 1)));
        if (!text) continue;
        // Centres the text on the part of the region inside the plot, as a region may reach past
        // either edge.
        const float x = (std::max(eq_freq_to_x(p, BAND_REGIONS[r].low), p.left) +
                         std::min(eq_freq_to_x(p, BAND_REGIONS[r].high), p.right)) *
                        0.5f;
        painter_fit_text_owned(v.painter, x, p.top + 19, {1, 1}, std::move(*text), CAPTION_FONT,
                               BAND_REGIONS[r].color);
    }
}

// [SECTION] Nodes

void add_map_target(EditorState& state, ControlRect half, std::string_view id, std::size_t band) {
    // The target is cut to the visible clip area first, so one that is scrolled out of view or
    // left only a sliver wide is dropped by the size test below.
    const ImVec2 lo = ImGui::GetWindowDrawList()->GetClipRectMin(),
                 hi = ImGui::GetWindowDrawList()->GetClipRectMax();
    half = {std::max(half.x0, lo.x), std::max(half.y0, lo.y), std::min(half.x1, hi.x),
            std::min(half.y1, hi.y)};
    // Parameter names count bands from 1 and carry the copy's prefix: band index 2 with id "f"
    // gives the prefix followed by "f_3".
    const auto index = state.param_list.position(fmt::format("{}{}_{}", state.copy_prefix, id, band + 1));
    if (!index || half.width() <= 2 || half.height() <= 2 ||
        state.midi_map_targets.size() >= MIDI_MAP_TARGETS_MAX)
        return;
    state.midi_map_targets.push_back(
        {half.x0, half.y0, half.x1, half.y1, static_cast<std::uint32_t>(*index)});
}

void draw_nodes(View& v, const EqBands& bands) {
    const EqPlot& p = v.plot;
    bool drag_ended = false;
    for (std::size_t i = 0; i < EQ_BAND_COUNT; ++i) {
        const Band& b = bands[i];
        const float x = eq_freq_to_x(p, b.freq);
        // Bands without a gain sit on the 0 dB line and move sideways only.
        const float y = gainless(b.kind) ? p.mid() : eq_gain_to_y(p, b.gain);
        const ControlRect hit{x - NODE_HIT / 2, y - NODE_HIT / 2, x + NODE_HIT / 2, y + NODE_HIT / 2};
        const ControlResponse r =
            control_response(combine_id(combine_id(area_id(), "eqnode"), static_cast<std::int32_t>(i)), hit,
                             Sense::ClickAndDrag);
        if (v.state.midi_map_on) {
            // The 22 point square grows by 4 on each side to 30. Its left 15 points map the
            // frequency and its right 15 the gain; a band without a gain offers just the left
            // half.
            const ControlRect grown{hit.x0 - 4, hit.y0 - 4, hit.x1 + 4, hit.y1 + 4};
            add_map_target(v.state, {grown.x0, grown.y0, grown.cx(), grown.y1}, "f", i);
            if (!gainless(b.kind))
                add_map_target(v.state, {grown.cx(), grown.y0, grown.x1, grown.y1}, "g", i);
        }
        // Read before the clicks below are handled, so a newly clicked node gets its highlight on
        // the next frame.
        const bool selected = v.state.eq_selected_band == i;
        const Rgba color = !b.on ? v.theme[TEXT_DIM] : selected ? v.theme[ACCENT_2] : v.theme[ACCENT_1];
        if (selected) v.draw->AddCircleFilled(v2(x, y), 13.0f, im_color(with_alpha(v.theme[ACCENT_2], 50)));
        v.draw->AddCircleFilled(v2(x, y), NODE_RADIUS, im_color(b.on ? v.theme[PANELS] : v.theme[SCREENS]));
        v.draw->AddCircle(v2(x, y), NODE_RADIUS, im_color(color), 0, 2.0f);
        painter_fit_text_display(v.painter, x, y, {1, 1}, i + 1, NODE_FONT, color);

        if (r.clicked || r.drag_started) v.state.eq_selected_band = static_cast<std::uint8_t>(i);
        const auto f = find_numbered_param(v.state, "f", i), g = find_numbered_param(v.state, "g", i);
        if (r.double_clicked) {
            push_undo_step(v.state);
            set_band_plain(v, "on", i, band_plain(v.state, "on", i) > 0.5f ? 0.0f : 1.0f);
        }
        if (r.drag_started && f && g) {
            // The order matters: the undo step records the state before the drag, then both
            // gestures open before a value moves. Grabbing a band that is off also switches it on.
            push_undo_step(v.state);
            v.setter.begin_set(*f);
            v.setter.begin_set(*g);
            if (band_plain(v.state, "on", i) <= 0.5f) set_band_plain(v, "on", i, 1.0f);
        }
        // ImGui reports an invalid position when there is no mouse; skipping that frame keeps the
        // band where it was.
        if (r.dragged && f && g && ImGui::IsMousePosValid()) {
            const ImVec2 m = ImGui::GetIO().MousePos;
            // The cursor may leave the plot during a drag, so the frequency is held within 20 to
            // 20000 Hz, and the gain below within the plot's range.
            const float hz = std::clamp(eq_x_to_freq(p, m.x), 20.0f, 20000.0f);
            v.setter.set_normalized(*f, static_cast<float>(f->param->plain_to_normalized(hz)));
            if (!gainless(static_cast<std::uint64_t>(band_plain(v.state, "t", i)))) {
                const float db = std::clamp(eq_y_to_gain(p, m.y), -EQ_PLOT_GAIN_DB, EQ_PLOT_GAIN_DB);
                v.setter.set_normalized(*g, static_cast<float>(g->param->plain_to_normalized(db)));
            }
        }
        // Closes both gestures opened at the drag's start. The gain gesture is closed for cut
        // bands as well, although no gain was written for them.
        if (r.drag_stopped && f && g) {
            v.setter.end_set(*f);
            v.setter.end_set(*g);
            drag_ended = true;
        }
        if (r.hovered) {
            const float dy = wheel_points();
            // Turns of 0.1 point or less are ignored. A turn of 10 points moves Q by 10 * 0.002 =
            // 0.02 of its normalized range.
            if (const auto q = find_numbered_param(v.state, "q", i); q && std::fabs(dy) > 0.1f)
                set_param_normalized(
                    v.setter, *q,
                    std::clamp(q->param->unmodulated_normalized() + dy * Q_WHEEL_RATE, 0.0f, 1.0f));
            const std::string freq_text =
                f ? value_text(*f, f->param->unmodulated_normalized(), true) : std::string{};
            v.state.hint = eq_node_hint(i, static_cast<std::int64_t>(band_plain(v.state, "t", i)), freq_text);
        }
    }
    // The preset is marked as modified once, after the drag ends, rather than on each frame of
    // movement.
    if (drag_ended) {
        // An instance with parameters of its own keeps its own preset name; otherwise the shared
        // one is changed.
        PersistedFields& fields =
            (v.state.instance_params ? *v.state.instance_params : *v.state.params).fields;
        if (auto name = fields.preset_name.write()) *name = eq_modified_name(std::move(*name));
    }
}

// [SECTION] Overlays

void draw_dynamic_indicators(View& v, const EqBands& bands) {
    bool moving = false;
    for (std::size_t i = 0; i < EQ_BAND_COUNT; ++i) {
        // The gap between the gain on display and the gain parameter. With -4 dB displayed and -1
        // dB set, the offset is -3: the faint ring sits at -1 and a line runs from it to the node
        // at -4.
        const float offset = bands[i].gain - band_plain(v.state, "g", i);
        if (std::fabs(offset) > 0.01f) moving = true;
        // Written as a negated `>` so that an offset that is not a number is skipped too.
        if (!bands[i].on || gainless(bands[i].kind) || !(std::fabs(offset) > 0.2f)) continue;
        const float x = eq_freq_to_x(v.plot, bands[i].freq);
        const float y0 = eq_gain_to_y(v.plot, bands[i].gain - offset);
        v.draw->AddCircle(v2(x, y0), NODE_RADIUS, im_color(with_alpha(v.theme[TEXT_DIM], 140)), 0, 1.0f);
        v.draw->AddLine(v2(x, y0), v2(x, eq_gain_to_y(v.plot, bands[i].gain)),
                        im_color(with_alpha(v.theme[TEXT_DIM], 110)), 1.0f);
    }
    // While a gain is away from its set value another frame is asked for at once, so that the
    // movement stays smooth.
    if (moving) request_repaint(v.state, std::chrono::milliseconds{0});
}

void draw_match_overlay(View& v) {
    const auto& ref = v.state.match_ref_bands;
    const auto& voc = v.state.match_vocal_bands;
    if (!ref || !voc || ref->empty() || voc->empty()) return;
    const auto mean = [](const std::vector<float>& xs) {
        float s = 0.0f;
        for (const float x : xs) s += x;
        return s / static_cast<float>(xs.size());
    };
    // Each mean is taken out first, so the overlay compares the shape of the two spectra and not
    // how loud they are.
    const float mean_ref = mean(*ref), mean_voc = mean(*voc);
    std::array<ImVec2, EQ_BAND_COUNT> pts{};
    std::size_t n = 0;
    // Entry i belongs to band i + 1, so the first band has no point; the limit of EQ_BAND_COUNT -
    // 1 keeps i + 1 a valid band.
    for (std::size_t i = 0; i < std::min({ref->size(), voc->size(), EQ_BAND_COUNT - 1}); ++i) {
        // Half the difference is shown, within 6 dB either way. A reference 4 dB above its mean
        // against a voice 2 dB below its own gives (4 + 2) * 0.5 = 3 dB.
        const float d = std::clamp(((*ref)[i] - mean_ref - ((*voc)[i] - mean_voc)) * 0.5f, -6.0f, 6.0f);
        // A clamp lets a value that is not a number through, so it is dropped here; `n` counts the
        // points kept.
        if (!std::isfinite(d)) continue;
        pts[n++] = v2(eq_freq_to_x(v.plot, band_plain(v.state, "f", i + 1)), eq_gain_to_y(v.plot, d));
    }
    v.draw->AddPolyline(pts.data(), static_cast<int>(n), im_color(with_alpha(v.theme[HIGHLIGHT], 160)), 0,
                        1.5f);
    for (std::size_t i = 0; i < n; ++i)
        v.draw->AddCircle(pts[i], 3.5f, im_color(v.theme[HIGHLIGHT]), 0, 1.5f);
}

// Turns one marker into a dynamic bell band. The target is picked from the current gains and
// dynamic switches plus the selected band, then a single undo step covers the writes that follow.
// Gain and threshold are not written, so the band keeps its own.
void tame(View& v, const Resonance& res) {
    std::array<float, EQ_BAND_COUNT> gains{};
    std::array<bool, EQ_BAND_COUNT> dyn{};
    for (std::size_t i = 0; i < EQ_BAND_COUNT; ++i) {
        gains[i] = band_plain(v.state, "g", i);
        dyn[i] = band_plain(v.state, "dyn", i) > 0.5f;
    }
    const std::size_t target = tame_target_band(gains, dyn, v.state.eq_selected_band);
    push_undo_step(v.state);
    set_band_plain(v, "on", target, 1.0f);
    set_band_plain(v, "t", target, static_cast<float>(BAND_BELL));
    set_band_plain(v, "f", target, res.freq);
    set_band_plain(v, "q", target, 4.0f);
    set_band_plain(v, "dyn", target, 1.0f);
    set_band_plain(v, "drng", target, tame_range_db(res.prominence));
    // Selecting the band makes the panel show it, in the same frame, as the panel is drawn later.
    v.state.eq_selected_band = static_cast<std::uint8_t>(target);
    v.state.assist_log.push_back({false, tame_message(res.freq, target)});
}

void draw_resonances(View& v) {
    if (!v.state.show_resonances) return;
    const Resonances found = find_resonances(v.state.eq_spectrum_db, v.bin_width);
    const EqPlot& p = v.plot;
    for (std::size_t i = 0; i < found.count; ++i) {
        const Resonance& res = found.items[i];
        const float x = eq_freq_to_x(p, res.freq);
        v.draw->AddTriangleFilled(v2(x - 7, p.top + 6), v2(x + 7, p.top + 6), v2(x, p.top + 18),
                                  im_color(v.theme[HIGHLIGHT]));
        const ControlRect hit{x - 10, p.top + 2, x + 10, p.top + 22};
        // The id comes from the frequency in steps of 10 Hz (3127 Hz gives 312) and not from the
        // list position, so a press survives other markers coming and going.
        const ControlResponse r = control_response(
            combine_id(combine_id(area_id(), "res"), static_cast<std::int32_t>(res.freq / 10.0f)), hit,
            Sense::Click);
        if (r.hovered) {
            v.state.hint = fmt::format(
                "Resonance at {:.0f} Hz (+{:.0f} dB above its surroundings) \u00b7 click to tame it with a "
                "dynamic band",
                res.freq, res.prominence);
            v.draw->AddLine(v2(x, p.top), v2(x, p.bottom), im_color(v.theme[HIGHLIGHT]), 1.0f);
        }
        if (r.clicked) tame(v, res);
    }
}

// [SECTION] Buttons and band panel

void draw_band_buttons(View& v) {
    const EqPlot& p = v.plot;
    // Twelve buttons with eleven gaps of 4 points fill the plot's width: 524 points give (524 -
    // 44) / 12 = 40 for each.
    const float bw = (p.width() - 44.0f) / 12.0f;
    for (std::size_t i = 0; i < EQ_BAND_COUNT; ++i) {
        const float x = p.left + static_cast<float>(i) * (bw + 4.0f);
        const ControlRect rect{x, p.bottom + 8, x + bw, p.bottom + 34};
        const bool selected = v.state.eq_selected_band == i;
        const ControlResponse r =
            button_at(v.ui, rect, fmt::format("{}", i + 1), selected, v.theme[ACCENT_2]);
        // A dash across the number marks a band that is switched off.
        if (band_plain(v.state, "on", i) <= 0.5f)
            v.draw->AddLine(v2(x + 6, rect.cy()), v2(x + bw - 6, rect.cy()), im_color(v.theme[TEXT_DIM]),
                            1.0f);
        if (r.clicked) v.state.eq_selected_band = static_cast<std::uint8_t>(i);
    }
}

void draw_band_panel(View& v, const ControlRect& area) {
    const EqPlot& p = v.plot;
    const ControlRect panel{p.right + 14, p.top, area.x1, area.y1};
    v.draw->AddRectFilled(v2(panel.x0, panel.y0), v2(panel.x1, panel.y1),
                          im_color(with_alpha(v.theme[SCREENS], 160)), 10.0f);
    draw_glow_text(v.painter, p.right + 28, p.top + 16, {0, 1},
                   fmt::format("BAND {}", v.state.eq_selected_band + 1), TITLE_FONT, v.theme[TEXT]);
    eq_band_panel(v.ui, v.setter, v.state, v.state.eq_selected_band, panel);
}

}  // namespace

void eq_node_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area) {
    std::uint64_t pos = 0;
    const auto ring = voice_ring(state, pos);
    // The spectrum is updated before the size check below, so it stays current even while the plot
    // has no room to be drawn.
    eq_spectrum_update(state.eq_spectrum_db, ring, pos);
    // Limits the selection before the painters use it, and stores it back so that each of them
    // sees the same valid band.
    state.eq_selected_band =
        static_cast<std::uint8_t>(std::min<std::size_t>(state.eq_selected_band, EQ_BAND_COUNT - 1));

    // A relaxed load is enough, because just this one number is read and no other data depends on
    // it.
    const float rate = eq_sample_rate(state.shared->take->sample_rate.load(std::memory_order_relaxed));
    const auto eq_on_ref = find_param(state, "eq_on");
    View v{ui,
           setter,
           state,
           eq_plot(area.x0, area.y0, area.x1, area.y1),
           ui_painter(ui),
           ImGui::GetWindowDrawList(),
           current_palette(),
           rate,
           rate / static_cast<float>(EQ_FFT_SIZE),
           eq_on_ref && eq_on_ref->param->plain_value() > 0.5f};
    if (v.plot.width() <= 0.0f || v.plot.height() <= 0.0f) return;

    // The painters share this snapshot, so an edit made by a node or marker moves the drawn curve
    // on the next frame.
    const EqBands bands = eq_display_bands(state);
    const EqCurvePoints pts = curve_points(v.plot);
    std::vector<ImVec2> line;
    line.reserve(pts.count + 1);
    draw_axes(v);
    draw_spectrum(v, pts, line);
    draw_response(v, bands, pts, line);
    draw_nodes(v, bands);
    draw_dynamic_indicators(v, bands);
    draw_match_overlay(v);
    draw_resonances(v);
    draw_band_buttons(v);
    // Comes last because the nodes, markers and buttons before it can change the selection; the
    // panel then shows the new band without a frame's delay.
    draw_band_panel(v, area);
}

}  // namespace keld
