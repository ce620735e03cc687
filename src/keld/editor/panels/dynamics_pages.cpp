// The MULTIBAND, VOCAL RIDER and SMOOTH pages of the DYNAMICS tab.
//
// Index
// - [SECTION] MULTIBAND
// - [SECTION] VOCAL RIDER
// - [SECTION] SMOOTH

#include <array>
#include <chrono>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/panels/dynamics_panel.h"
#include "keld/editor/panels/dynamics_rules.h"
#include "keld/editor/panels/dynamics_tab_look.h"
#include "keld/editor/panels/listening_aids.h"
#include "keld/editor/panels/panel_layout.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/param_menu.h"
#include "keld/editor/toolkit/pickers.h"

namespace keld {

namespace {

constexpr FitFont BAR_FONT{FontFamily::Proportional, 10.0f};
constexpr FitFont RIDER_LABEL_FONT{FontFamily::Proportional, 9.5f};
constexpr FitFont RIDER_VALUE_FONT{FontFamily::Proportional, 18.0f};
constexpr FitFont SIDECHAIN_FONT{FontFamily::Proportional, 11.0f};

// Unpacks one knob description into a cell of the row. The scale should match the one the row's
// height was measured with.
void page_knob_item(Row& row, const Ui& ui, HostSetter& setter, EditorState& state, const DynamicsKnob& cell,
                    float scale = DYNAMICS_KNOB_SCALE) {
    knob_cell(row, ui, setter, state, cell.id, cell.caption, cell.accent, scale);
}

// A label of one line at the layout's cursor.
void text_line(const Ui& ui, std::string_view text, const FitFont& font, Rgba color) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const FitRect r = painter_fit_text(ui_painter(ui), at.x, at.y, {0, 0}, text, font, color);
    // Painted text is invisible to the layout, so its size is reserved here. The minimums keep an
    // empty text one line high and at least one point wide.
    ImGui::Dummy(ImVec2(std::max(r.max_x - r.min_x, 1.0f), std::max(r.max_y - r.min_y, font.size)));
}

// [SECTION] MULTIBAND

constexpr std::array<std::string_view, 3> BAND_NAMES{"LOW", "MID", "HIGH"};
// Indexed by band, not by accent number: MID takes Accent 3 and HIGH takes Accent 2. The band's
// knobs, its gain bar and its readout share this colour.
constexpr std::array<ThemeSlot, 3> BAND_ACCENTS{ACCENT_1, ACCENT_3, ACCENT_2};
// Parameter ids by band, then by knob. The inner order has to match BAND_KNOB_CAPTIONS, because
// one index picks both the id and the caption.
constexpr std::array<std::array<std::string_view, 3>, 3> BAND_IDS{
    {{"mbt1", "mbr1", "mbg1"}, {"mbt2", "mbr2", "mbg2"}, {"mbt3", "mbr3", "mbg3"}}};
constexpr std::array<std::string_view, 3> BAND_KNOB_CAPTIONS{"Threshold", "Ratio", "Gain"};

// Lays out power switch, heading, band solo and hold-to-bypass from left to right. If "mb_on"
// isn't found, only the switch is left out.
void multiband_header_row(const Ui& ui, HostSetter& setter, EditorState& state) {
    Row row("mb_header", POWER_SWITCH_SIZE, true);
    if (const auto ref = find_param(state, "mb_on"))
        row.item("power", [&] { power_switch(ui, setter, state, *ref); });
    row.item("heading", [&] {
        accent_label(ui, "MULTIBAND \u00b7 tame lows and highs separately \u00b7 UPWARD lifts quiet detail");
    });
    row.space(8.0f);
    // The solo choice lives in the shared state and is handed over directly, unlike the knobs'
    // values, which are reached through parameter ids.
    row.item("solo", [&] {
        band_solo_buttons(ui, state, state.shared->mb_solo, claim_rect(270.0f, 22.0f), "multiband");
    });
    row.space(6.0f);
    row.item("hold", [&] {
        hold_to_bypass_button(ui, state, MULTIBAND_HOLD_BIT, claim_rect(104.0f, 22.0f), "multiband");
    });
}

// Draws one band's gain as a bar growing from a centre line. Of the 250 points claimed, the first
// 190 are the track and the text starts at 196.
void band_gain_bar_view(const Ui& ui, std::size_t band, float m) {
    const Theme theme = current_palette();
    const ControlRect r = claim_rect(250.0f, 14.0f);
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    // The middle of the 190-point track; the bar's `from` and `to` are offsets in points from
    // here.
    const float c = r.x0 + 95.0f;
    dl.AddRectFilled(v2(r.x0, r.y0), v2(r.x0 + 190.0f, r.y0 + 12.0f), im_color(theme[METER_TRACK]), 3.0f);
    const BandGainBar bar = band_gain_bar(m);
    // A bar without length is not drawn, so a band at rest shows only the track and its centre
    // line. A lift takes the highlight colour to set it apart from a cut, which keeps the band's
    // own.
    if (bar.to - bar.from > 0.0f)
        dl.AddRectFilled(v2(c + bar.from, r.y0), v2(c + bar.to, r.y0 + 12.0f),
                         im_color(bar.lift ? theme[HIGHLIGHT] : theme[BAND_ACCENTS[band]]), 3.0f);
    // Drawn after the fill so that the bar can't cover it, and one point longer than the track at
    // both ends.
    dl.AddLine(v2(c, r.y0 - 1.0f), v2(c, r.y0 + 13.0f), im_color(theme[TEXT_DIM]), 1.0f);
    painter_fit_text(painter, r.x0 + 196.0f, r.y0 + 6.0f, {0, 1}, bar.text, BAR_FONT,
                     bar.quiet ? theme[TEXT_DIM] : theme[BAND_ACCENTS[band]]);
}

// One band from top to bottom: its name, its three knobs in a row, and the live gain bar under
// them.
void multiband_band_column(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t band) {
    accent_label(ui, BAND_NAMES[band]);
    // Only the horizontal spacing is set to zero, which puts the knobs edge to edge; the vertical
    // spacing stays as the style has it. The inner braces end the row before the style is restored
    // and the bar is placed.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, ImGui::GetStyle().ItemSpacing.y));
    {
        Row knobs(BAND_NAMES[band], knob_size(DYNAMICS_KNOB_SCALE).y, true);
        for (std::size_t k = 0; k < 3; ++k)
            page_knob_item(knobs, ui, setter, state,
                           {BAND_IDS[band][k], BAND_KNOB_CAPTIONS[k], BAND_ACCENTS[band]});
    }
    ImGui::PopStyleVar();
    // A relaxed read is enough, because this is a single number for display and no other data
    // depends on its order.
    band_gain_bar_view(ui, band, state.shared->band_gains[band].load(std::memory_order_relaxed));
}

}  // namespace

// Stacks the header, the three band columns and a row of knobs that apply to all bands. The braces
// around the columns end that row first, so the space and the shared knobs land below it.
void multiband_page(const Ui& ui, HostSetter& setter, EditorState& state) {
    multiband_header_row(ui, setter, state);
    column_space(4.0f);
    {
        Row columns("mb_columns", 0.0f, false);
        for (std::size_t band = 0; band < 3; ++band) {
            // The callback holds `band` by reference, so it has to run within this pass of the
            // loop.
            columns.item(BAND_NAMES[band], [&] { multiband_band_column(ui, setter, state, band); });
            columns.space(14.0f);
        }
    }
    column_space(6.0f);
    Row shared("mb_shared", knob_size(DYNAMICS_KNOB_SCALE).y, true);
    page_knob_item(shared, ui, setter, state, {"mbxl", "Low Split", ACCENT_1});
    page_knob_item(shared, ui, setter, state, {"mbxh", "High Split", ACCENT_2});
    // The gaps split the row into three groups: the two split knobs, then attack and release, then
    // upward and depth.
    shared.space(10.0f);
    page_knob_item(shared, ui, setter, state, {"mbatk", "Attack", ACCENT_3});
    page_knob_item(shared, ui, setter, state, {"mbrel", "Release", ACCENT_3});
    shared.space(10.0f);
    page_knob_item(shared, ui, setter, state, {"mbup", "Upward", HIGHLIGHT});
    page_knob_item(shared, ui, setter, state, {"mbdep", "Depth", ACCENT_1});
}

// [SECTION] VOCAL RIDER

namespace {

constexpr std::string_view WRITE_HINT =
    "Put the 'Rider Gain' lane in Write/Touch mode in your DAW, press play: the rides are recorded. Then "
    "switch Mode to Read to play/edit them.";

// Shows the rider's gain twice: as a number in the middle and as a dot on a small track below it.
void rider_gain_box(const Ui& ui, float g) {
    const Theme theme = current_palette();
    const ControlRect r = claim_rect(140.0f, 96.0f);
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    // Must come before both uses: a NaN would be printed as text, and it would pass through the
    // clamp into the dot's position.
    if (!std::isfinite(g)) g = 0.0f;
    dl.AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(theme[SCREENS]), 8.0f);
    painter_fit_text(painter, r.cx(), r.y0 + 14.0f, {1, 1}, "RIDER GAIN", RIDER_LABEL_FONT, theme[TEXT_DIM]);
    painter_fit_text_owned(painter, r.cx(), r.cy() + 4.0f, {1, 1}, fmt::format("{:.1f} dB", g),
                           RIDER_VALUE_FONT, theme[ACCENT_2]);
    // The track is inset 12 points at each side of the 140-point box, which leaves it 116 points
    // long.
    const float tx0 = r.x0 + 12.0f, tx1 = r.x1 - 12.0f, ty0 = r.y1 - 18.0f, ty1 = r.y1 - 12.0f;
    const float tc = (tx0 + tx1) * 0.5f;
    dl.AddRectFilled(v2(tx0, ty0), v2(tx1, ty1), im_color(theme[METER_TRACK]), 3.0f);
    dl.AddLine(v2(tc, r.y1 - 21.0f), v2(tc, r.y1 - 9.0f), im_color(theme[TEXT_DIM]), 1.0f);
    // The dot reaches the ends at -12 and +12 dB and stops there, while the number above still
    // shows the real gain. At +6 dB it sits 0.5 * 116 * 0.5 = 29 points right of the centre.
    dl.AddCircleFilled(v2(tc + std::clamp(g / 12.0f, -1.0f, 1.0f) * (tx1 - tx0) * 0.5f, (ty0 + ty1) * 0.5f),
                       5.0f, im_color(theme[ACCENT_2]));
}

void rider_mode_picker(const Ui& ui, HostSetter& setter, EditorState& state) {
    column_space(6.0f);
    if (const auto ref = find_param(state, "rdmode")) arrow_picker(ui, setter, state, *ref, "Mode", 110.0f);
}

void rider_write_button(const Ui& ui, HostSetter& setter, EditorState& state) {
    // Taken before the click is handled, so the caption and the lit state agree within the frame;
    // a change made by the click shows from the next one.
    const bool writing = state.rider_writing;
    const ControlResponse r = button_at(ui, claim_rect(220.0f, 28.0f),
                                        writing ? "WRITING TO AUTOMATION" : "WRITE TO DAW AUTOMATION",
                                        writing, current_palette()[HIGHLIGHT]);
    if (r.hovered) state.hint = WRITE_HINT;
    if (r.clicked) rider_write_clicked(setter, state);
}

// The row's height and its three knobs both use scale 1.0 instead of DYNAMICS_KNOB_SCALE, so the
// two have to be changed together.
void rider_row(const Ui& ui, HostSetter& setter, EditorState& state) {
    Row row("rider_row", knob_size(1.0f).y, true);
    row.item("mode", [&] { rider_mode_picker(ui, setter, state); });
    page_knob_item(row, ui, setter, state, {"rdtgt", "Target", ACCENT_2}, 1.0f);
    page_knob_item(row, ui, setter, state, {"rdrng", "Range", ACCENT_3}, 1.0f);
    page_knob_item(row, ui, setter, state, {"rdspd", "Speed", ACCENT_3}, 1.0f);
    row.item("gain", [&] { rider_gain_box(ui, state.shared->rider_gain.load(std::memory_order_relaxed)); });
}

}  // namespace

void vocal_rider_page(const Ui& ui, HostSetter& setter, EditorState& state) {
    accent_label(ui, "VOCAL RIDER \u00b7 keeps the vocal sitting at the same level over the beat");
    rider_row(ui, setter, state);
    column_space(6.0f);
    // Tells only whether a sidechain is connected, not whether it carries sound, so a silent one
    // still gets the "connected" line.
    const bool connected = state.shared->take->sidechain_connected.load(std::memory_order_relaxed) != 0;
    text_line(ui,
              connected
                  ? "Sidechain connected: the rider keeps the vocal at Target dB relative to the beat."
                  : "No sidechain: the rider holds the vocal near a steady level. Route your beat into the "
                    "plugin's sidechain input to ride against the beat.",
              SIDECHAIN_FONT, current_palette()[TEXT_DIM]);
    column_space(4.0f);
    rider_write_button(ui, setter, state);
    // Runs on every frame the page is drawn, clicked or not. It comes after the button, so it
    // works with whatever a click just left in the state.
    rider_page_writes(setter, state);
}

// [SECTION] SMOOTH

namespace {

// The index is the plain value of "sm_mode", and MODE_HINTS follows the same order.
constexpr std::array<std::string_view, 2> MODE_NAMES{"SMOOTH", "CUT"};
constexpr std::array<std::string_view, 2> MODE_HINTS{
    "SMOOTH mode: wide, gentle dips that move slowly. Natural and invisible: the everyday choice.",
    "CUT mode: narrow, deeper dips that move fast and slide onto the exact ringing frequency. For harsh "
    "mics, whistles and room rings."};
constexpr std::string_view SMOOTH_LISTEN_HINT =
    "Listen: hear only what SMOOTH takes out, so you can tell it's only grabbing the rings and harsh spots";
constexpr std::string_view SMOOTH_VIEW_HINT =
    "SMOOTH: each bar is one region of the voice; it hangs down while that region rings or sticks out and is "
    "being pulled back";

// Stacks two buttons that pick a mode and a third that switches listening on or off.
void smooth_mode_buttons(const Ui& ui, HostSetter& setter, EditorState& state) {
    const Theme theme = current_palette();
    // Rounds to the nearest whole mode, so 0.6 counts as 1. A value that rounds to neither 0 nor 1
    // leaves both buttons unlit.
    const auto mode = static_cast<std::int32_t>(std::lround(param_plain(state, "sm_mode")));
    for (std::int32_t i = 0; i < 2; ++i) {
        const ControlResponse r =
            button_at(ui, claim_rect(84.0f, 24.0f), MODE_NAMES[static_cast<std::size_t>(i)], mode == i,
                      theme[ACCENT_2]);
        column_space(2.0f);
        // Both buttons stand for the same parameter, so a secondary click or a long touch on
        // either one opens the menu of "sm_mode".
        if (r.secondary_clicked || r.long_touched)
            if (const auto ref = find_param(state, "sm_mode")) request_param_menu(state, *ref);
        if (r.hovered) state.hint = MODE_HINTS[static_cast<std::size_t>(i)];
        // Passes the index of the button, which is also the mode it stands for, whether or not
        // that mode is already active.
        if (r.clicked) smooth_mode_clicked(setter, state, i);
    }
    const bool listening = param_plain(state, "sm_lis") > 0.5f;
    const ControlResponse r = button_at(ui, claim_rect(84.0f, 24.0f), listening ? "LISTENING" : "LISTEN",
                                        listening, theme[HIGHLIGHT]);
    if (r.hovered) state.hint = SMOOTH_LISTEN_HINT;
    if (r.clicked) flip_listen_switch(setter, state, "sm_lis");
}

// Draws one bar per region hanging from the top edge, a frequency label under some of them, and a
// summary at the top right. It only reports: the area senses hovering, not clicks.
void smooth_view(const Ui& ui, EditorState& state) {
    const Theme theme = current_palette();
    const ControlResponse resp = allocate_response(496.0f, 84.0f, Sense::Hover);
    const ControlRect& r = resp.rect;
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(theme[SCREENS]), 6.0f);
    painter_fit_text(painter, r.x0 + 8.0f, r.y0 + 9.0f, {0, 1}, "WHERE IT SMOOTHS", DYNAMICS_VIEW_TITLE_FONT,
                     theme[TEXT_DIM]);
    // Copied once before drawing, so the bars and the summary work from the same numbers even if
    // the shared values change in the meantime.
    std::array<float, SMOOTH_REGION_COUNT> hz{}, pull{};
    for (std::size_t i = 0; i < SMOOTH_REGION_COUNT; ++i) {
        hz[i] = state.shared->smooth_centres[i].load(std::memory_order_relaxed);
        pull[i] = state.shared->smooth_cuts[i].load(std::memory_order_relaxed);
    }
    // With 8 points of margin at each side, 480 points are divided into 20 slots of 24. More than
    // 20 regions would run past the right edge.
    const float e = r.x0 + 8.0f, k = ((r.x1 - 8.0f) - e) / 20.0f;
    // Leaves 18 points above for the title and 16 below for the labels, so the longest bar is 84 -
    // 18 - 16 = 50 points.
    const float top = r.y0 + 18.0f, span = (r.y1 - 16.0f) - top;
    for (std::size_t i = 0; i < SMOOTH_REGION_COUNT; ++i) {
        const float p = std::isfinite(pull[i]) ? pull[i] : 0.0f;
        const float fi = static_cast<float>(i);
        // A pull of 12 or more fills the full height and 6 gives 25 points. The minimum of one
        // point keeps an idle region visible as a thin line.
        const float h = std::max(1.0f, std::clamp(p / 12.0f, 0.0f, 1.0f) * span);
        // Two points are taken off at each side, which leaves a 20-point bar and a gap of 4 to its
        // neighbour. The accent colour starts above a pull of 0.5, so tiny movements stay grey.
        dl.AddRectFilled(v2(e + fi * k + 2.0f, top), v2(e + (fi + 1.0f) * k - 2.0f, top + h),
                         im_color(p > 0.5f ? theme[ACCENT_2] : theme[METER_TRACK]), 2.0f);
        // Labels every third region and the last one, so the top of the range is named even when
        // its index isn't a multiple of three.
        if (i % 3 == 0 || i == SMOOTH_REGION_COUNT - 1)
            painter_fit_text_owned(painter, (fi + 0.5f) * k + e, r.y1 - 7.0f, {1, 1},
                                   smooth_freq_label(hz[i]), DYNAMICS_VIEW_FREQ_FONT, theme[TEXT_DIM]);
    }
    // Without a summary the fallback text is shown in the dim colour, so the accent colour appears
    // only when a region is named.
    const auto summary = smooth_summary(largest_cut(hz, pull));
    painter_fit_text_owned(painter, r.x1 - 8.0f, r.y0 + 9.0f, {2, 1},
                           summary ? *summary : std::string{"nothing sticking out"}, DYNAMICS_VIEW_TITLE_FONT,
                           summary ? theme[ACCENT_2] : theme[TEXT_DIM]);
    if (resp.hovered) state.hint = SMOOTH_VIEW_HINT;
    // The pulls change without any user input, so the view has to ask for its own next frame to
    // keep moving.
    request_repaint(state, DYNAMICS_VIEW_REPAINT);
}

}  // namespace

// Places the power heading, one row with the mode buttons and knobs, and then the live view. The
// row's braces end it before the view is placed underneath.
void smooth_page(const Ui& ui, HostSetter& setter, EditorState& state) {
    power_heading(ui, setter, state, "sm_on",
                  "SMOOTH \u00b7 tames rings, harsh spots and boom as you sing \u00b7 no added latency");
    column_space(4.0f);
    {
        Row row("smooth_knobs", knob_size(DYNAMICS_KNOB_SCALE).y, true);
        row.item("modes", [&] { smooth_mode_buttons(ui, setter, state); });
        row.space(8.0f);
        // The only knob on this page with a scale of its own. The row's height is still measured
        // with DYNAMICS_KNOB_SCALE, so changing one does not adjust the other.
        page_knob_item(row, ui, setter, state, {"sm_amt", "Amount", ACCENT_2}, 0.95f);
        row.space(6.0f);
        page_knob_item(row, ui, setter, state, {"sm_lo", "Low", ACCENT_1});
        page_knob_item(row, ui, setter, state, {"sm_mid", "Mid", ACCENT_3});
        page_knob_item(row, ui, setter, state, {"sm_hi", "High", ACCENT_2});
        row.space(6.0f);
        page_knob_item(row, ui, setter, state, {"sm_xlo", "Low Split", ACCENT_1});
        page_knob_item(row, ui, setter, state, {"sm_xhi", "High Split", ACCENT_2});
    }
    column_space(6.0f);
    smooth_view(ui, state);
}

}  // namespace keld
