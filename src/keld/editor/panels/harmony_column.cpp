// The HARMONY tab's voice column, its mode row and the backing style row with its popup.
#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/panels/backing_styles.h"
#include "keld/editor/panels/harmony_actions.h"
#include "keld/editor/panels/harmony_panel.h"
#include "keld/editor/panels/harmony_texts.h"
#include "keld/editor/panels/panel_cells.h"
#include "keld/editor/panels/panel_layout.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/pickers.h"

namespace keld {

namespace {

constexpr float ITEM_GAP = 4.0f;
constexpr float KNOB_SCALE = 0.72f;
constexpr float PICKER_FIELD_W = 104.0f;
// The arrows take 22 points at each end and the field starts 25 in, which leaves gaps of 3 and a
// field 150 wide.
constexpr float STRIP_W = 200.0f, STRIP_H = 26.0f, ARROW_W = 22.0f, ARROW_INSET = 25.0f;
constexpr float POPUP_W = 556.0f, POPUP_H = 278.0f, POPUP_MARGIN = 4.0f;
// Three columns need 8 + 2 * 180 + 176 = 544 of the popup's 556 points, and eleven rows need 8 +
// 10 * 24 + 21 = 269 of its 278. That holds 33 entries; more would need a larger popup.
constexpr float POPUP_ITEM_W = 176.0f, POPUP_ITEM_H = 21.0f, POPUP_PITCH_X = 180.0f, POPUP_PITCH_Y = 24.0f;
constexpr std::size_t POPUP_ROWS = 11;
constexpr std::size_t LAST_STYLE = BACKING_STYLE_COUNT - 1;
constexpr FitFont TITLE_FONT{FontFamily::Proportional, 15.0f};
constexpr FitFont LABEL_FONT{FontFamily::Proportional, 10.5f};
constexpr FitFont HEADING_FONT{FontFamily::Proportional, 11.0f};
constexpr FitFont KEY_FONT{FontFamily::Proportional, 11.0f};

constexpr std::string_view LOCK_HINT =
    "Lock this voice in place: MIRROR L/R, chord shapes, backing styles, presets, templates and RANDOMIZE "
    "leave it "
    "alone, and it does not move its partner. You can still change it yourself. Unlock to let them change it "
    "again.";

// Text at the layout's cursor, taking its measured size.
void text_item(const Ui& ui, std::string_view text, const FitFont& font, Rgba colour) {
    const Painter painter = ui_painter(ui);
    const TextSize size = painter.measure.measure(text, font);
    const ControlRect r = take_rect(size.w, size.h);
    painter_fit_text(painter, r.x0, r.cy(), {0, 1}, text, font, colour);
}

// A missing parameter leaves a blank of the knob's size, so the knobs after it in the row keep
// their places.
void knob_of(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view id,
             std::string_view caption, Rgba colour) {
    if (const auto p = find_param(state, id))
        knob(ui, setter, state, *p, caption, colour, KNOB_SCALE);
    else
        ImGui::Dummy(knob_size(KNOB_SCALE));
}

void harmony_voice_title_row(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t voice,
                             Rgba c) {
    const Theme theme = current_palette();
    // Without the switch parameter the row simply starts with the title, since same_row is called
    // only after a drawn switch.
    if (const auto on = find_param(state, numbered_param_id("hon", voice))) {
        (void)power_switch(ui, setter, state, *on);
        same_row(0.0f);
    }
    text_item(ui, fmt::format("VOICE {}", voice + 1), TITLE_FONT, c);
    same_row(6.0f);
    const auto lock = find_param(state, numbered_param_id("hlock", voice));
    if (!lock) return;
    const bool locked = lock->param->unmodulated_plain() > 0.5f;
    const ControlRect rect = claim_rect(80.0f, 22.0f);
    // The two leading spaces in the locked caption leave room for the lock glyph drawn over the
    // button's left end.
    const ControlResponse r = button_at(ui, rect, locked ? "  LOCKED" : "LOCK", locked, theme[HIGHLIGHT]);
    if (locked) draw_lock_glyph(ui_painter(ui), rect.x0 + 10, rect.cy(), theme[HIGHLIGHT]);
    if (r.hovered) state.hint = LOCK_HINT;
    if (r.clicked) set_param_normalized(setter, *lock, locked ? 0.0f : 1.0f);
}

void harmony_voice_sound_knobs(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t voice,
                               Rgba c) {
    // Horizontal spacing is zero so that the knobs stand directly side by side, while the column's
    // vertical gap is kept. The push must be matched by the pop below.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, ITEM_GAP));
    knob_of(ui, setter, state, numbered_param_id("hlev", voice), "Level", c);
    same_row();
    knob_of(ui, setter, state, numbered_param_id("hpan", voice), "Pan", c);
    same_row();
    knob_of(ui, setter, state, numbered_param_id("hfor", voice), "Formant", current_palette()[ACCENT_3]);
    ImGui::PopStyleVar();
}

void harmony_voice_place_knobs(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t voice,
                               Rgba c) {
    const Theme theme = current_palette();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, ITEM_GAP));
    knob_of(ui, setter, state, numbered_param_id("hdel", voice), "Delay", theme[ACCENT_1]);
    same_row();
    knob_of(ui, setter, state, numbered_param_id("hfb", voice), "Front/Back", c);
    same_row();
    knob_of(ui, setter, state, numbered_param_id("hz", voice), "Height", theme[ACCENT_2]);
    ImGui::PopStyleVar();
}

// Rounds to the nearest style and clamps to the table, so the result can index BACKING_STYLES
// directly: 2.6 gives 3 and -1 gives 0.
std::size_t current_style(const EditorState& state) {
    return static_cast<std::size_t>(
        std::clamp(std::lround(param_plain(state, "hbstyle")), 0L, static_cast<long>(LAST_STYLE)));
}

// Where the popup goes: under the strip at the button's left, kept 4 points inside the screen.
ControlRect style_popup_rect(float left, float strip_bottom) {
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // The outer max wins on a screen too small for the popup, so the left edge stays visible. On a
    // screen 1000 wide, a button at 600 puts the popup at min(600, 1000 - 556 - 4) = 440.
    const float x = std::max(std::min(left, screen.x - POPUP_W - POPUP_MARGIN), POPUP_MARGIN);
    // Near the bottom of the screen the popup slides up over the strip instead of being cut off:
    // with a height of 700 and a strip ending at 500, y is min(504, 418) = 418.
    const float y =
        std::max(std::min(strip_bottom + POPUP_MARGIN, screen.y - POPUP_H - POPUP_MARGIN), POPUP_MARGIN);
    return {x, y, x + POPUP_W, y + POPUP_H};
}

// Draws the list for one frame and returns a style index, not a list position, only in the frame
// an entry is clicked. The caller keeps the open flag and applies the choice.
std::optional<std::size_t> backing_style_popup(const Ui& ui, ImGuiID popup_id, const ControlRect& r,
                                               std::size_t current, EditorState& state) {
    const Theme theme = current_palette();
    std::optional<std::size_t> picked;
    ImGui::SetNextWindowPos(v2(r.x0, r.y0));
    ImGui::SetNextWindowSize(v2(r.width(), r.height()));
    // The window is a bare, fixed surface: its background is off because the panel is painted
    // below, and it takes no focus when it appears.
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    // Built from the popup's id, so the window keeps its identity from frame to frame and differs
    // between popups with different ids.
    const std::string name = fmt::format("##styles{:08x}", popup_id);
    if (ImGui::Begin(name.c_str(), nullptr, FLAGS)) {
        // Repeated each frame while open, so that another window raised in the meantime does not
        // cover the list.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        ImDrawList& dl = *ImGui::GetWindowDrawList();
        // The window is exactly as large as the panel, so its own clipping would cut off the
        // shadow, which reaches 5 points lower. Passing false replaces that clip instead of
        // intersecting with it.
        dl.PushClipRect(v2(r.x0, r.y0), v2(r.x1, r.y1 + 5.0f), false);
        dl.AddRectFilled(v2(r.x0, r.y0 + 5.0f), v2(r.x1, r.y1 + 5.0f), im_color(Rgba{0, 0, 0, 150}), 10.0f);
        dl.AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(theme[PANELS]), 10.0f);
        dl.AddRect(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(theme[ACCENT_1]), 10.0f, 0, 1.5f);
        dl.PopClipRect();
        const auto order = backing_style_order();
        for (std::size_t q = 0; q < order.size(); ++q) {
            // Fills column by column: q = 13 gives column 13 / 11 = 1 and row 13 % 11 = 2, so the
            // entry sits at 188, 56 from the panel's corner.
            const float x = r.x0 + 8 + POPUP_PITCH_X * static_cast<float>(q / POPUP_ROWS);
            const float y = r.y0 + 8 + POPUP_PITCH_Y * static_cast<float>(q % POPUP_ROWS);
            const BackingStyle& s = BACKING_STYLES[order[q]];
            const ControlResponse b = button_at(ui, {x, y, x + POPUP_ITEM_W, y + POPUP_ITEM_H}, s.name,
                                                order[q] == current, theme[ACCENT_1]);
            if (b.hovered) state.hint = s.description;
            if (b.clicked) picked = order[q];
        }
    }
    // ImGui requires End after every Begin, even one that returned false, so it stays outside the
    // block.
    ImGui::End();
    return picked;
}

}  // namespace

void backing_style_row(const Ui& ui, HostSetter& setter, EditorState& state) {
    const Theme theme = current_palette();
    text_item(ui, "BACKING SINGERS", HEADING_FONT, theme[ACCENT_1]);
    // Offsets the spacing ImGui puts between items, to bring the strip closer to its heading: with
    // the voice column's spacing of 4 the argument is -2.
    column_space(2.0f - ImGui::GetStyle().ItemSpacing.y);
    const ControlRect strip = claim_rect(STRIP_W, STRIP_H);
    const auto order = backing_style_order();
    // Read once, before the buttons. After an arrow click, the field and the popup still show the
    // former style until the next frame.
    const std::size_t style = current_style(state);
    const auto at = std::find(order.begin(), order.end(), style);
    // A position in the display order, which can differ from the style index. The arrows step
    // through positions and convert back with `order`.
    const auto p = static_cast<std::size_t>(at - order.begin());

    constexpr std::string_view ARROW_HINT =
        "Previous / next backing style (applies it right away; locked voices are kept)";
    const ControlResponse prev =
        button_at(ui, {strip.x0, strip.y0, strip.x0 + ARROW_W, strip.y1}, "\u25c0", false, theme[ACCENT_1]);
    const ControlResponse next =
        button_at(ui, {strip.x1 - ARROW_W, strip.y0, strip.x1, strip.y1}, "\u25b6", false, theme[ACCENT_1]);
    if (prev.hovered || next.hovered) state.hint = ARROW_HINT;
    // Adding LAST_STYLE is one step back modulo the count and avoids an unsigned underflow:
    // position 0 wraps to the last, and position 1 gives 0.
    if (prev.clicked) apply_backing_style(setter, state, order[(p + LAST_STYLE) % BACKING_STYLE_COUNT]);
    if (next.clicked) apply_backing_style(setter, state, order[(p + 1) % BACKING_STYLE_COUNT]);

    // Tied to the surrounding area, so the open flag kept in toolkit_memory belongs to this place
    // in the interface. It starts out closed.
    const ImGuiID popup_id = combine_id(area_id(), "hbstylepop");
    ImGuiStorage& memory = toolkit_memory();
    bool open = memory.GetBool(popup_id, false);
    const ControlRect field{strip.x0 + ARROW_INSET, strip.y0, strip.x1 - ARROW_INSET, strip.y1};
    // The number shown is the position in the display order, in step with the arrows, not the
    // value of "hbstyle".
    const ControlResponse button =
        dropdown_button(ui, field, fmt::format("{}/30  {}", p, BACKING_STYLES[style].name), open);
    if (button.hovered)
        state.hint = fmt::format(
            "Backing style: {} Pick a style to arrange the harmony voices and put them behind your lead "
            "(locked voices "
            "are kept).",
            BACKING_STYLES[style].description);
    // Toggled before the popup is drawn, so the list appears or goes in the same frame as the
    // click.
    if (button.clicked) open = !open;
    if (open) {
        const ControlRect popup = style_popup_rect(field.x0, strip.y1);
        if (const auto picked = backing_style_popup(ui, popup_id, popup, style, state)) {
            apply_backing_style(setter, state, *picked);
            open = false;
        } else if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !popup.contains(ImGui::GetIO().MousePos) &&
                   !button.hovered) {
            // A click elsewhere closes the list. Clicks on the button are excluded because it has
            // already toggled the flag; otherwise the click that opens the list would close it at
            // once.
            open = false;
        }
    }
    memory.SetBool(popup_id, open);
    column_space(ITEM_GAP - ImGui::GetStyle().ItemSpacing.y);
    hb_knob_row(ui, setter, state);
}

// Builds the column from top to bottom for one 0-based voice. A picker whose parameter is missing
// is left out and the rest moves up, whereas a missing knob leaves a gap.
void harmony_voice_column(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t voice) {
    const Rgba c = harmony_voice_colour(voice);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ITEM_GAP, ITEM_GAP));
    harmony_voice_title_row(ui, setter, state, voice, c);
    if (const auto interval = find_param(state, numbered_param_id("hint", voice))) {
        // The unit depends on the voice as well as on the mode row, so the caption is chosen per
        // voice, and interval_label gets the voice to word each step.
        const bool in_scale = voice_counts_in_scale(state, voice);
        (void)arrow_picker(ui, setter, state, *interval,
                           in_scale ? "Interval (scale)" : "Interval (semitones)", PICKER_FIELD_W,
                           [&state, voice](std::int32_t v) { return interval_label(state, voice, v); });
    }
    if (const auto mode = find_param(state, numbered_param_id("hsm", voice)))
        (void)arrow_picker(ui, setter, state, *mode, "This voice", PICKER_FIELD_W);
    harmony_voice_sound_knobs(ui, setter, state, voice, c);
    harmony_voice_place_knobs(ui, setter, state, voice, c);
    column_space(8.0f);
    // Although it sits in one voice's column, this row acts on all the harmony voices.
    backing_style_row(ui, setter, state);
    ImGui::PopStyleVar();
}

void harmony_mode_row(const Ui& ui, HostSetter& setter, EditorState& state) {
    const Theme theme = current_palette();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6.0f, ITEM_GAP));
    Row row("harmmode", 28.0f, true);
    row.item("mode", [&] {
        const auto mode = find_param(state, "hmode");
        // Claimed before the parameter check, so the row keeps its layout when the mode is
        // missing.
        const ControlRect rect = claim_rect(112.0f, 28.0f);
        if (!mode) return;
        const bool in_scale = mode->param->unmodulated_plain() > 0.5f;
        const ControlResponse r =
            button_at(ui, rect, in_scale ? "IN SCALE" : "SEMITONES", in_scale, theme[ACCENT_1]);
        if (r.hovered)
            state.hint =
                "In Scale: intervals follow your key/scale (a 3rd is major or minor automatically). "
                "Semitones: fixed "
                "pitch steps.";
        if (r.clicked) {
            // The step is pushed before the write, so that undo returns to the previous mode.
            push_undo_step(state);
            set_param_normalized(setter, *mode, in_scale ? 0.0f : 1.0f);
        }
    });
    row.space(8.0f);
    struct Cell {
        std::string_view label, id;
        float width;
        ThemeSlot colour;
    };
    // The id serves both as the row item's key and as the parameter looked up, so each must be
    // unique within the row.
    constexpr std::array<Cell, 4> CELLS{{{"LEVEL", "hmix", 56, ACCENT_2},
                                         {"LEAD", "hlead", 52, ACCENT_1},
                                         {"HUMANIZE", "hhum", 56, ACCENT_2},
                                         {"GENDER", "hgender", 56, ACCENT_2}}};
    for (const Cell& c : CELLS) {
        row.item(c.label, [&] { text_item(ui, c.label, LABEL_FONT, theme[TEXT_DIM]); });
        row.item(c.id, [&] {
            // A missing parameter leaves its label without a value field.
            if (const auto p = find_param(state, c.id))
                (void)vertical_drag_value(ui, setter, state, *p, c.width, theme[c.colour]);
        });
    }
    row.item("key", [&] {
        // Takes what is left of the row, within limits: 60 points available give 58, 20 give 36
        // and 200 give 96.
        const float w = std::clamp(ImGui::GetContentRegionAvail().x - 2.0f, 36.0f, 96.0f);
        const ControlRect box = claim_rect(w, 24.0f);
        const Rgba a = theme[ACCENT_2];
        // Scales a channel to 60 percent, so 255 becomes 153. It is applied to alpha too, which
        // makes the frame fainter than the text inside it.
        const auto dim = [](std::uint8_t x) { return static_cast<std::uint8_t>(std::lround(x * 0.6f)); };
        const Painter painter = ui_painter(ui);
        painter.draw_list->AddRect(v2(box.x0, box.y0), v2(box.x1, box.y1),
                                   im_color(Rgba{dim(a.r), dim(a.g), dim(a.b), dim(a.a)}), 6.0f, 0, 1.0f);
        const auto key = find_param(state, "key"), scale = find_param(state, "scale");
        const std::string key_text = key ? value_text(*key, key->param->unmodulated_normalized(), false) : "";
        const std::string scale_text =
            scale ? value_text(*scale, scale->param->unmodulated_normalized(), false) : "";
        // The box uses the short form of the scale name and fits it to the width less 8 points;
        // the hint below gives the full name.
        draw_fit_text_owned(painter, box.cx(), box.cy(), {1, 1},
                            fmt::format("{} {}", key_text, short_scale_text(scale_text)), KEY_FONT, a,
                            box.width() - 8);
        // The box is only painted and has no button to report hovering, so the mouse is tested by
        // hand. The window test keeps the hint quiet while another window, such as the style
        // popup, lies over it.
        if (ImGui::IsMouseHoveringRect(v2(box.x0, box.y0), v2(box.x1, box.y1)) && ImGui::IsWindowHovered())
            state.hint =
                fmt::format("Harmonies follow the key: {} {} (set it on the TUNE tab)", key_text, scale_text);
    });
    ImGui::PopStyleVar();
}

}  // namespace keld
