// Index
// - [SECTION] Without drawing
// - [SECTION] Merge popup
// - [SECTION] Strip

#include "keld/editor/panels/ab_compare_panel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "keld/editor/core/ab_slots.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld {

// [SECTION] Without drawing

float ab_drag_amount(float amount, float dx, float width) noexcept {
    // A share covers only 0.5 to 1, so a drag over the full width moves it by 0.5: on a button 200
    // wide, 100 points to the right take 0.6 to 0.85. The lower limit on the width avoids dividing
    // by zero.
    const float moved = amount + dx / (2.0f * std::max(width, 1.0f));
    return ab_share_clamp(moved);
}

float ab_bar_amount(float x, float left, float right) noexcept {
    const float span = right - left;
    // A bar with no width counts as its left end. A NaN pointer passes through the clamp
    // unchanged, because its comparisons are false, and the next line turns it into 0.
    const float t = span > 0.0f ? std::clamp((x - left) / span, 0.0f, 1.0f) : 0.0f;
    // Runs against the direction of the bar: the left end is 1, the middle 0.75 and the right end
    // 0.5.
    return 1.0f - 0.5f * (std::isnan(t) ? 0.0f : t);
}

// For a direction whose main letter is A, 0.75 gives "A75".
std::string ab_amount_label(std::uint64_t direction, float amount) {
    return fmt::format("{}{:.0f}", ab_main_letter(direction), amount * 100.0f);
}

namespace {

constexpr std::string_view AB_HINT =
    "A/B compare: two whole ZT KELD instances (every control, modulation, macros, pads, arp, section order "
    "and scenes); flip between them to hear the difference";
constexpr std::string_view SAVE_HINT =
    "Keep this merge: it replaces that slot (UNDO brings the old one back).";
// ab_compare_panel subtracts 12 for the three gaps between its four columns, so that number must
// follow any change here.
constexpr float COLUMN_GAP = 4.0f;
constexpr std::uint8_t ACTIVE_FILL_ALPHA = 70;
constexpr std::uint8_t BAR_ALPHA = 150;
constexpr float MERGE_DROP = 8.0f;

// Takes a slot or a blend direction in the same parameter, which works only while the four
// constants have different values.
Rgba side_accent(const Theme& theme, std::uint64_t slot_or_direction) noexcept {
    return theme[slot_or_direction == AB_SLOT_A || slot_or_direction == AB_BLEND_A ? ACCENT_1 : ACCENT_2];
}

std::string_view arrow_label(std::uint64_t direction) noexcept {
    return direction == AB_BLEND_A ? "A\u2194B" : "B\u2194A";
}

}  // namespace

// [SECTION] Merge popup

void ab_merge_panel(const Ui& ui, const ControlRect& r, AbMergePopup& p) {
    // The panel carries nothing out: apart from the hint it only fills in `p.out`, and merge_popup
    // acts on that once the window is finished.
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const std::string_view main = ab_main_letter(p.direction), other = ab_other_letter(p.direction);
    dl.AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(theme[PANELS]), 10.0f);
    dl.AddRect(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(p.accent), 10.0f, 0, 1.5f);
    painter_fit_text_owned(painter, r.x0 + 12, r.y0 + 14, {0, 1}, fmt::format("MERGE {} + {}", main, other),
                           {FontFamily::Proportional, 13.0f}, theme[TEXT]);
    if (themed_button(ui, combine_id(area_id(), "abclose"), {r.x1 - 64, r.y0 + 5, r.x1 - 8, r.y0 + 25},
                      "CLOSE", false, theme[ACCENT_1])
            .clicked)
        p.out.close = true;

    const ControlRect bar{r.x0 + 12, r.y0 + 34, r.x1 - 12, r.y0 + 56};
    // The direction is part of the id, so a drag on one merge isn't picked up by the bar of the
    // other.
    const ControlResponse b =
        control_response(combine_id(combine_id(area_id(), "abmeter"), static_cast<std::int32_t>(p.direction)),
                         bar, Sense::ClickAndDrag);
    // The inverse of ab_bar_amount: 1 puts the handle at the left end, 0.75 in the middle and 0.5
    // at the right. The filled part therefore stands for the slot being mixed in. Expects an
    // amount in 0.5..1, or the handle leaves the bar.
    const float split = bar.x0 + (1.0f - p.amount) * 2.0f * bar.width();
    dl.AddRectFilled(v2(bar.x0, bar.y0), v2(bar.x1, bar.y1), im_color(theme[SCREENS]), 5.0f);
    // At an amount of 1 the fill has no width and is left out.
    if (split > bar.x0)
        dl.AddRectFilled(v2(bar.x0, bar.y0), v2(split, bar.y1), im_color(with_alpha(p.accent, BAR_ALPHA)),
                         5.0f);
    dl.AddRect(v2(bar.x0, bar.y0), v2(bar.x1, bar.y1), im_color(theme[EDGES]), 5.0f, 0, 1.0f);
    dl.AddCircleFilled(v2(split, bar.cy()), 5.0f, im_color(theme[TEXT]));
    dl.AddCircle(v2(split, bar.cy()), 5.0f, im_color(p.accent), 0, 1.5f);
    draw_fit_text_owned(painter, bar.cx(), bar.cy(), {1, 1},
                        fmt::format("{} {:.0f} %  +  {} {:.0f} %", main, p.amount * 100.0f, other,
                                    (1.0f - p.amount) * 100.0f),
                        {FontFamily::Proportional, 11.5f}, theme[TEXT], bar.width() - 30);
    const FitFont small{FontFamily::Proportional, 9.5f};
    painter_fit_text_owned(painter, r.x0 + 12, r.y0 + 64, {0, 1}, fmt::format("ONLY {}", main), small,
                           theme[TEXT_DIM]);
    painter_fit_text(painter, r.x1 - 12, r.y0 + 64, {2, 1}, "HALF + HALF", small, theme[TEXT_DIM]);
    if (b.hovered && p.hint != nullptr)
        *p.hint = fmt::format(
            "Drag to merge more of {} into {}. Sections that are on in only one of them stay on (at that "
            "slot's "
            "share), so you hear both chains together.",
            other, main);
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    // Reacts to the press itself, so the handle goes to the pointer without waiting for a release
    // or a drag. A drag may run past the ends, where ab_bar_amount clamps it. The bar above was
    // already painted with the old amount, so the new one shows on the next frame.
    if (((b.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) || b.dragged) &&
        ImGui::IsMousePosValid(&pointer)) {
        p.out.amount_changed = true;
        p.out.amount = ab_bar_amount(pointer.x, bar.x0, bar.x1);
    }

    constexpr std::array<std::uint64_t, 2> SLOTS{AB_SLOT_A, AB_SLOT_B};
    for (const std::uint64_t slot : SLOTS) {
        // The slot's number sets the button's place: 120 for the button and 8 for the gap.
        const float x = r.x0 + 12 + 128 * static_cast<float>(slot);
        const ControlResponse s =
            themed_button(ui, combine_id(area_id(), slot == AB_SLOT_A ? "absave-a" : "absave-b"),
                          {x, r.y1 - 26, x + 120, r.y1 - 6}, slot == AB_SLOT_A ? "SAVE AS A" : "SAVE AS B",
                          false, p.accent);
        if (s.hovered && p.hint != nullptr) *p.hint = SAVE_HINT;
        if (s.clicked) {
            p.out.save = true;
            p.out.save_slot = slot;
        }
    }
}

namespace {

// The merge popup in a window of its own above the editor; acts on what it asks for.
void merge_popup(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& strip,
                 float amount) {
    const std::uint64_t direction = state.ab_merge_direction;
    // Lines up with the strip's right edge and hangs just below it.
    const ControlRect area{strip.x1 - AB_MERGE_W, strip.y1 + MERGE_DROP, strip.x1,
                           strip.y1 + MERGE_DROP + AB_MERGE_H};
    // The popup borrows `state.hint` for this call only. `out` isn't named here, so it starts with
    // its defaults.
    AbMergePopup popup{.accent = side_accent(current_palette(), direction),
                       .direction = direction,
                       .amount = amount,
                       .hint = &state.hint};
    ImGui::SetNextWindowPos(v2(area.x0, area.y0));
    ImGui::SetNextWindowSize(v2(area.width(), area.height()));
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    // The direction in the name gives each merge an ImGui window of its own; the leading ## keeps
    // the name from being shown.
    const std::string name = fmt::format("##ztkeld_abmerge{}", direction);
    if (ImGui::Begin(name.c_str(), nullptr, FLAGS)) {
        // Repeated on every frame, so that a window raised in the meantime doesn't cover the
        // popup.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        ab_merge_panel(ui, area, popup);
    }
    // ImGui wants End after every Begin, even when Begin returned false, so it stands outside the
    // condition.
    ImGui::End();

    // Requests are handled only now, with the window closed, so the panel was drawn from one
    // unchanged state. A save also closes the popup.
    if (popup.out.save) {
        save_ab_merge(state, popup.out.save_slot);
        state.ab_merge_open = false;
    }
    if (popup.out.close) state.ab_merge_open = false;
    if (popup.out.amount_changed) {
        // The amount is remembered for its direction and applied at once, so the drag is heard
        // while it goes on.
        state.ab_blend_amounts[direction == AB_BLEND_A ? 0 : 1] = popup.out.amount;
        apply_ab_blend(state, setter, direction, popup.out.amount, AbBlendKind::Adjust);
    }
}

}  // namespace

// [SECTION] Strip

void ab_compare_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    // These values stand when the slots can't be read: number 0 counts as active, with the
    // smallest share.
    std::uint64_t active = 0;
    float share = AB_SHARE_MIN;
    if (const auto slots = instance_fields(state).ab_slots.read()) {
        active = slots->active;
        share = ab_share_clamp(slots->share);
    }
    // Four columns and three gaps: a strip 412 wide gives columns of 100 at 0, 104, 208 and 312.
    // The slot and direction constants serve as column numbers below.
    const float u = (rect.width() - 12.0f) / 4.0f;
    const auto column = [&](int i) {
        const float x = rect.x0 + static_cast<float>(i) * (u + COLUMN_GAP);
        return ControlRect{x, rect.y0, x + u, rect.y1};
    };

    for (const std::uint64_t slot : {AB_SLOT_A, AB_SLOT_B}) {
        const ControlResponse r = themed_button(
            ui, combine_id(area_id(), slot == AB_SLOT_A ? "ab-a" : "ab-b"), column(static_cast<int>(slot)),
            ab_slot_letter(slot), active == slot, side_accent(theme, slot));
        if (r.hovered) state.hint = AB_HINT;
        if (r.clicked) {
            // Clicking A or B closes the popup even if that slot is active already, but the switch
            // is made only to a different slot, so the active one isn't loaded over itself.
            state.ab_merge_open = false;
            if (active != slot) switch_ab_slot(state, setter, slot);
        }
    }

    for (const std::uint64_t direction : {AB_BLEND_A, AB_BLEND_B}) {
        const ControlRect c = column(static_cast<int>(direction));
        const std::size_t side = direction == AB_BLEND_A ? 0 : 1;
        const bool is_active = active == direction;
        // The active direction shows the share read from the slots, the other one the amount last
        // remembered for it.
        const float amount = is_active ? share : ab_share_clamp(state.ab_blend_amounts[side]);
        const ControlResponse r = control_response(
            combine_id(combine_id(area_id(), "abblend"), static_cast<std::int32_t>(direction)), c,
            Sense::ClickAndDrag);
        const Rgba accent = side_accent(theme, direction);
        const Rgba fill = is_active                ? with_alpha(accent, ACTIVE_FILL_ALPHA)
                          : r.hovered || r.dragged ? theme[HOVER]
                                                   : theme[PANELS_RAISED];
        dl.AddRectFilled(v2(c.x0, c.y0), v2(c.x1, c.y1), im_color(fill), 6.0f);
        dl.AddRect(v2(c.x0, c.y0), v2(c.x1, c.y1), im_color(is_active ? accent : theme[EDGES]), 6.0f, 0,
                   1.0f);
        dl.AddRectFilled(v2(c.x0 + 4, c.y1 - 6), v2(c.x1 - 4, c.y1 - 3), im_color(theme[BACKGROUND_BOTTOM]),
                         1.0f);
        // Maps 0.5..1 to the full length of the bar: on a button 108 wide, 0.75 fills 50 of the
        // 100 points. At 0.5 nothing is drawn.
        const float fill_w = (amount - 0.5f) * 2.0f * (c.width() - 8.0f);
        if (fill_w > 0.0f)
            dl.AddRectFilled(v2(c.x0 + 4, c.y1 - 6), v2(c.x0 + 4 + fill_w, c.y1 - 3), im_color(accent), 1.0f);
        // The number shows while the blend is active or under the pointer; otherwise the arrow
        // label says what the button is for.
        const bool lit = r.hovered || r.dragged || is_active;
        draw_fit_text_owned(painter, c.cx(), c.cy() - 2, {1, 1},
                            lit ? ab_amount_label(direction, amount) : std::string(arrow_label(direction)),
                            {FontFamily::Proportional, 12.0f}, theme[TEXT], c.width() - 4);
        if (r.hovered || r.dragged) {
            const std::string_view m = ab_main_letter(direction), o = ab_other_letter(direction);
            state.hint = fmt::format(
                "{0}>{1} BLEND: {0} with {1} mixed in. Click to hear it; drag left / right on it to set how "
                "much "
                "is {0} ({2:.0f} %, from 50 % = half and half to 100 % = only {0}). A or B goes back to that "
                "slot.",
                m, o, amount * 100.0f);
        }
        if (r.dragged) {
            // Adds this frame's movement to the amount shown, so a drag builds up from frame to
            // frame. It works on an inactive direction too, starting from its remembered amount.
            state.ab_blend_amounts[side] = ab_drag_amount(amount, r.dx, c.width());
            apply_ab_blend(state, setter, direction, state.ab_blend_amounts[side], AbBlendKind::Adjust);
        }
        if (r.clicked) {
            // Must come before the direction is overwritten on the next line. The first click on a
            // blend only selects it and closes the popup; a further click, with the blend now
            // active, opens it, and the one after closes it again. `active` is still the value
            // from before this click.
            state.ab_merge_open =
                direction == state.ab_merge_direction && direction == active && !state.ab_merge_open;
            state.ab_merge_direction = direction;
            // A selection passes 0, which lies outside the 0.5..1 range of a share, and leaves the
            // remembered amount alone here.
            apply_ab_blend(state, setter, direction, 0.0f, AbBlendKind::Select);
        }
    }

    // Comes after both loops, so a click that opens or closes the popup takes effect in the same
    // frame, and a drag on the strip moves the popup's bar along with it.
    if (state.ab_merge_open) {
        const std::size_t side = state.ab_merge_direction == AB_BLEND_A ? 0 : 1;
        merge_popup(ui, setter, state, rect, ab_share_clamp(state.ab_blend_amounts[side]));
    }
}

}  // namespace keld
