// Index
// - [SECTION] Without drawing
// - [SECTION] Popup rows
// - [SECTION] Popup
// - [SECTION] Chip

#include "keld/editor/panels/vocal_bus.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/meter_levels.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/help_texts.h"
#include "keld/editor/toolkit/learnable.h"

namespace keld {

// [SECTION] Without drawing

namespace {

constexpr float DUCK_FULL_DB = 12.0f;
constexpr std::array<std::string_view, 3> ROLE_WORDS{"off", "lead", "back"};

// Roles above 2 read as "back", which keeps the index inside the array.
std::string_view role_word(std::uint8_t role) noexcept {
    return ROLE_WORDS[std::min<std::size_t>(role, 2)];
}

}  // namespace

// The negated test also catches NaN, which compares false with everything, so NaN, zero and
// negative values all give 0. The rest is rounded and capped: 1.4 gives 1, 1.6 gives 2 and 5 gives
// 2.
std::uint8_t bus_role(float plain) noexcept {
    if (!(plain > 0.0f)) return 0;
    return static_cast<std::uint8_t>(std::min(std::lround(plain), 2L));
}

// The question mark means a backing instance that has no lead to follow, told by a lead number of
// 0.
std::string bus_chip_label(std::uint8_t role, std::uint32_t lead) {
    if (role == 1) return "BUS: LEAD";
    if (role == 2) return lead >= 1 ? "BUS: BACK" : "BUS: BACK?";
    return "BUS: OFF";
}

std::string bus_chip_hint(std::uint8_t role, std::uint32_t own, std::uint32_t lead) {
    if (role == 1)
        return fmt::format(
            "VOCAL BUS: this ZT KELD (#{}) is the LEAD. Backing ZT KELD instances follow its key and tempo "
            "and step "
            "back while it sings. Click to change.",
            own);
    // This has to stand before the general backing text, which would otherwise name lead #0.
    if (role == 2 && lead < 1)
        return "VOCAL BUS: BACKING, but no LEAD is playing yet. Set your lead vocal's ZT KELD to LEAD.";
    if (role == 2)
        return fmt::format(
            "VOCAL BUS: BACKING, following lead #{}: same key/tempo, and it steps back while the lead sings. "
            "Click "
            "to change.",
            lead);
    return "VOCAL BUS: link your ZT KELD instances (lead, backing vocals, ad-libs) so they share the key and "
           "tempo "
           "and the backing makes room for the lead. 0 ms. Click to set up.";
}

// vocal_bus_menu sizes the popup window from this, and vocal_bus_popup places its rows by fixed
// offsets. A change to the backing rows needs the matching height constant changed too.
float bus_popup_height(std::uint8_t role) noexcept {
    return role == 2 ? BUS_POPUP_BACKING_H : BUS_POPUP_H;
}

// The bar is full at 12 dB: 3 dB gives 0.25, and 15 dB stays at 1. NaN fails the comparison and
// gives 0, like zero and negative values.
float bus_duck_fraction(float duck_db) noexcept {
    if (!(duck_db > 0.0f)) return 0.0f;
    return std::min(duck_db / DUCK_FULL_DB, 1.0f);
}

// Takes the first BUS_LIST_MAX links in the order given. An own number of 0 means none has been
// assigned, so it marks no entry as own, even one numbered 0. An entry is dimmed when its level is
// at or below BUS_QUIET_DB.
std::vector<BusListEntry> bus_list_entries(const std::vector<LiveLink>& live, std::uint32_t own) {
    std::vector<BusListEntry> entries;
    for (std::size_t i = 0; i < std::min(live.size(), BUS_LIST_MAX); ++i) {
        const LiveLink& l = live[i];
        entries.push_back(BusListEntry{.text = fmt::format("#{} {}", l.number, role_word(l.role)),
                                       .role = l.role,
                                       .own = l.number == own && own >= 1,
                                       .dimmed = level_db(l.level) <= BUS_QUIET_DB});
    }
    return entries;
}

// [SECTION] Popup rows

namespace {

constexpr std::uint8_t CHIP_FILL_ALPHA = 22, CHIP_OUTLINE_ALPHA = 160, DIM_ALPHA = 50;
constexpr float CHIP_ROUNDING = 8.0f, POPUP_ROUNDING = 10.0f, POPUP_SHADOW_DROP = 5.0f;
constexpr Rgba POPUP_SHADOW{0, 0, 0, 150};
constexpr float BUS_ROW_GAP = 6.0f;
constexpr FitFont LABEL_FONT{FontFamily::Proportional, 9.5f};
constexpr std::array<std::string_view, 3> ROLE_LABELS{"OFF", "LEAD", "BACKING"};
constexpr std::array<std::string_view, 3> ROLE_HINTS{
    "OFF: this ZT KELD works on its own.",
    "LEAD: the main vocal. It shares its key, scale and tempo, and how it's singing, with the other ZT KELD "
    "instances.",
    "BACKING: a background vocal, double or ad-lib track. It can follow the lead's key and tempo and steps "
    "back "
    "while the lead sings."};

// One colour per role, shared by the chip, the popup's outline, the role buttons and the list of
// linked instances.
Rgba role_color(const Theme& theme, std::uint8_t role) noexcept {
    return role == 1 ? theme[ACCENT_2] : role >= 2 ? theme[ACCENT_3] : theme[TEXT_DIM];
}

std::string help_of(std::string_view display_name) {
    return std::string(param_help(display_name).value_or(""));
}

// A label, then the drag value of `id` `width` wide; returns the x after it.
float label_and_value(const Ui& ui, HostSetter& setter, EditorState& state, float x, const ControlRect& row,
                      std::string_view label, std::string_view id, float width, bool& hovered) {
    const Theme theme = current_palette();
    const FitRect t =
        painter_fit_text(ui_painter(ui), x, row.cy(), {0, 1}, label, LABEL_FONT, theme[TEXT_DIM]);
    // The value starts where the painted label really ends, so labels of different lengths keep
    // the same gap.
    x = t.max_x + BUS_ROW_GAP;
    // Without the parameter just the label shows. The returned x still counts the width, so a
    // following pair does not move.
    if (const auto p = state.param_list.find(id)) {
        ImGui::SetCursorScreenPos(v2(x, row.cy() - DRAG_VALUE_HEIGHT * 0.5f));
        // Or-ed in, not assigned, so the caller must start the flag at false.
        hovered |= vertical_drag_value(ui, setter, state, *p, width, theme[ACCENT_3]).hovered;
    }
    return x + width + BUS_ROW_GAP;
}

void bus_duck_row(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& row) {
    bool hovered = false;
    // CARVE starts at the x returned for DUCK, so the two pairs sit side by side in one row.
    float x = label_and_value(ui, setter, state, row.x0, row, "DUCK", "busduck", 70, hovered);
    (void)label_and_value(ui, setter, state, x, row, "CARVE", "buscarve", 70, hovered);
}

void bus_follow_row(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& row) {
    bool hovered = false;
    (void)label_and_value(ui, setter, state, row.x0, row, "FOLLOW LEAD'S SOUND", "busfollow", 80, hovered);
    // The hint shows over the whole row, label included. The value is asked first because it lies
    // on top of the row's own hover area.
    if (hovered || control_response(combine_id(area_id(), "bus-follow-row"), row, Sense::Hover).hovered)
        state.hint = help_of("Bus Follow Lead Sound");
}

// [SECTION] Popup

struct BusPopup {
    // What the chip worked out for this frame. The popup draws from this copy, so a role picked
    // inside it changes the buttons, rows and height together on the next frame.
    ControlRect rect;
    Rgba color;
    std::uint32_t own = 0;
    std::uint8_t role = 0;
    std::uint32_t lead = 0;
};

// Rows are placed by offsets from the top edge y0, while the closing line hangs 12 points above
// the bottom edge y1. The backing block, present for role 2, pushes the LINKED NOW list down from
// y0 + 62 to y0 + 220.
void vocal_bus_popup(const Ui& ui, HostSetter& setter, EditorState& state, const BusPopup& p) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const float x0 = p.rect.x0, y0 = p.rect.y0, x1 = p.rect.x1, y1 = p.rect.y1, W = BUS_POPUP_W;
    // The shadow is drawn first and 5 points lower, so the panel covers all but its lower edge.
    // The caller widens the clip rectangle by the same 5 points.
    dl.AddRectFilled(v2(x0, y0 + POPUP_SHADOW_DROP), v2(x1, y1 + POPUP_SHADOW_DROP), im_color(POPUP_SHADOW),
                     POPUP_ROUNDING);
    dl.AddRectFilled(v2(x0, y0), v2(x1, y1), im_color(theme[PANELS]), POPUP_ROUNDING);
    dl.AddRect(v2(x0, y0), v2(x1, y1), im_color(p.color), POPUP_ROUNDING, 0, 1.5f);
    painter_fit_text(painter, x0 + 12, y0 + 14, {0, 1}, "VOCAL BUS", {FontFamily::Proportional, 11.0f},
                     theme[ACCENT_1]);
    painter_fit_text_owned(painter, x1 - 12, y0 + 14, {2, 1},
                           p.own >= 1 ? fmt::format("this is #{} \u00b7 0 ms", p.own) : std::string("0 ms"),
                           LABEL_FONT, theme[TEXT_DIM]);

    // The 32 points are a margin of 8 on both sides plus two gaps of 8. A width of 302 would give
    // buttons of 90, starting 8, 106 and 204 points from the left edge.
    const float bw = (W - 32) / 3;
    for (std::uint8_t role = 0; role < 3; ++role) {
        const float x = x0 + 8 + static_cast<float>(role) * (bw + 8);
        const ControlResponse r = button_at(ui, {x, y0 + 26, x + bw, y0 + 50}, ROLE_LABELS[role],
                                            p.role == role, role_color(theme, role));
        if (r.hovered) state.hint = ROLE_HINTS[role];
        // The role index is the parameter's plain value, so the order of ROLE_LABELS must match
        // what bus_role returns. No undo step is pushed here.
        if (r.clicked) set_param_plain(setter, state, "busrole", role);
    }

    float list_y = y0 + 62;
    if (p.role == 2) {
        const float y = y0 + 62;
        if (p.lead < 1)
            painter_fit_text(painter, x0 + 12, y, {0, 1}, "no LEAD playing: set your lead's ZT KELD to LEAD",
                             {FontFamily::Proportional, 10.0f}, theme[HIGHLIGHT]);
        else
            painter_fit_text_owned(painter, x0 + 12, y, {0, 1}, fmt::format("following LEAD #{}", p.lead),
                                   {FontFamily::Proportional, 10.0f}, theme[ACCENT_3]);
        bus_duck_row(ui, setter, state, {x0 + 8, y + 14, x1 - 8, y + 42});
        // Two buttons share the width: 8 points at each side and 8 between them make 24, so the
        // second starts at x0 + 16 + fw.
        const float fw = (W - 24) / 2;
        constexpr std::array<std::pair<std::string_view, std::string_view>, 2> FOLLOWS{
            {{"buskey", "FOLLOW KEY"}, {"bustempo", "FOLLOW TEMPO"}}};
        constexpr std::array<std::string_view, 2> FOLLOW_NAMES{"Bus Follow Lead Key",
                                                               "Bus Follow Lead Tempo"};
        for (std::size_t i = 0; i < FOLLOWS.size(); ++i) {
            const float x = i == 0 ? x0 + 8 : x0 + 16 + fw;
            const auto param = state.param_list.find(FOLLOWS[i].first);
            // A missing parameter shows as off, and the test at the click below keeps it from
            // being written.
            const bool on = param && param->param->unmodulated_plain() > 0.5f;
            const ControlResponse r =
                button_at(ui, {x, y + 48, x + fw, y + 72}, FOLLOWS[i].second, on, theme[ACCENT_2]);
            if (r.hovered) state.hint = help_of(FOLLOW_NAMES[i]);
            if (r.clicked && param) set_param_normalized(setter, *param, on ? 0.0f : 1.0f);
        }
        bus_follow_row(ui, setter, state, {x0 + 8, y + 82, x1 - 8, y + 110});
        // Loaded once so the bar and the text below show the same value. Relaxed order is enough,
        // as the number is just displayed and guards no other data.
        const float duck = state.shared->bus_duck.load(std::memory_order_relaxed);
        dl.AddRectFilled(v2(x0 + 12, y + 116), v2(x1 - 12, y + 124), im_color(theme[METER_TRACK]), 3.0f);
        // W - 24 is the length of the track, which runs from x0 + 12 to x1 - 12. At 6 dB the fill
        // covers half of it.
        const float fill = bus_duck_fraction(duck) * (W - 24);
        if (fill > 0.0f)
            dl.AddRectFilled(v2(x0 + 12, y + 116), v2(x0 + 12 + fill, y + 124), im_color(theme[ACCENT_3]),
                             3.0f);
        // Unlike the bar, the text is not capped at 12 dB: 15 dB fills the bar and reads 15.0.
        // Negative and non-finite values read 0.0.
        painter_fit_text_owned(painter, x0 + 12, y + 134, {0, 1},
                               fmt::format("stepping back {:.1f} dB for the lead",
                                           std::max(std::isfinite(duck) ? duck : 0.0f, 0.0f)),
                               LABEL_FONT, theme[TEXT]);
        // Moves the list below the step-back text, which is centred at y + 134.
        list_y = y + 158;
    }

    // Fetched once per frame, so the heading and the dots describe the same moment. The heading
    // counts all live links and can exceed the number of dots, which bus_list_entries limits.
    const std::vector<LiveLink> live = link_registry_live_list(link_registry_slots(), link_registry_now());
    painter_fit_text_owned(painter, x0 + 12, list_y, {0, 1}, fmt::format("LINKED NOW ({})", live.size()),
                           LABEL_FONT, theme[ACCENT_1]);
    // Entries run left to right, each starting 10 points after the end of the previous text. They
    // stay on one line, so BUS_LIST_MAX is what bounds the row.
    float x = x0 + 12;
    for (const BusListEntry& e : bus_list_entries(live, p.own)) {
        Rgba color = role_color(theme, e.role);
        // Dimming comes before both draws, so a quiet instance fades in dot and text. The own
        // entry's text keeps the normal text colour, and just its dot fades.
        if (e.dimmed) color = with_alpha(color, DIM_ALPHA);
        dl.AddCircleFilled(v2(x + 3, list_y + 14), 2.5f, im_color(color));
        const FitRect t = painter_fit_text(painter, x + 9, list_y + 14, {0, 1}, e.text,
                                           {FontFamily::Proportional, 9.0f}, e.own ? theme[TEXT] : color);
        x = t.max_x + 10;
    }
    painter_fit_text(painter, x0 + 12, y1 - 12, {0, 1}, "Kept with your project, never changed by presets.",
                     {FontFamily::Proportional, 9.0f}, theme[TEXT_DIM]);
}

}  // namespace

// [SECTION] Chip

void vocal_bus_menu(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    // The popup's id derives from the chip's, which derives from the current area. Chips in
    // different areas thus keep separate open flags and windows.
    const ImGuiID id = combine_id(area_id(), "vocal-bus");
    const ImGuiID popup_id = combine_id(id, "popup");
    ImGuiStorage& memory = toolkit_memory();
    // The open flag lives in the toolkit's storage between frames. It is loaded here, changed by a
    // chip click or an outside press, and stored on the last line, so an early return in between
    // would lose the change.
    bool open = memory.GetBool(popup_id, false);

    const Theme theme = current_palette();
    const auto role_param = state.param_list.find("busrole");
    // Without the parameter the chip shows role 0, OFF.
    const std::uint8_t role = bus_role(role_param ? role_param->param->unmodulated_plain() : 0.0f);
    const SharedState& shared = *state.shared;
    // Both numbers are read once and handed on, so the label, the hint and the popup agree within
    // a frame even if another thread updates them meanwhile.
    const std::uint32_t own = shared.link_number.load(std::memory_order_relaxed);
    const std::uint32_t lead = shared.followed_lead.load(std::memory_order_relaxed);
    const Rgba color = role_color(theme, role);

    const ControlResponse r = learnable_control(ui, control_response(id, rect, Sense::Click), "Vocal bus");
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1),
                     im_color(open || r.hovered ? theme[HOVER] : with_alpha(color, CHIP_FILL_ALPHA)),
                     CHIP_ROUNDING);
    dl.AddRect(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(with_alpha(color, CHIP_OUTLINE_ALPHA)),
               CHIP_ROUNDING, 0, 1.0f);
    painter_fit_text_owned(ui_painter(ui), rect.cx(), rect.cy(), {1, 1}, bus_chip_label(role, lead),
                           LABEL_FONT, color);
    if (r.hovered) state.hint = bus_chip_hint(role, own, lead);
    // Toggled before the popup is drawn: an opening click shows it in the same frame, and a
    // closing click leaves it out at once.
    if (r.clicked) open = !open;

    if (open) {
        // The popup starts 60 points left of the chip and 4 below it. For a chip with its left
        // edge at 300 and its bottom at 40, the corner is at (240, 44).
        const ControlRect area{rect.x0 - 60, rect.y1 + 4, rect.x0 - 60 + BUS_POPUP_W,
                               rect.y1 + 4 + bus_popup_height(role)};
        ImGui::SetNextWindowPos(v2(area.x0, area.y0));
        ImGui::SetNextWindowSize(v2(area.width(), area.height()));
        // The popup paints its own panel, hence no window background. Without focus on appearing,
        // opening it does not take the focus from the window in use.
        constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                           ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
        const std::string name = fmt::format("##vocalbus{:08x}", popup_id);
        if (ImGui::Begin(name.c_str(), nullptr, FLAGS)) {
            // Repeated on each frame the popup is drawn, so a window raised by a later click does
            // not stay above it.
            ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
            // The false argument replaces the window's clip rectangle instead of intersecting with
            // it. Otherwise the shadow, which reaches 5 points below the window, would be cut off.
            ImGui::GetWindowDrawList()->PushClipRect(v2(area.x0, area.y0),
                                                     v2(area.x1, area.y1 + POPUP_SHADOW_DROP), false);
            vocal_bus_popup(ui, setter, state,
                            {.rect = area, .color = color, .own = own, .role = role, .lead = lead});
            ImGui::GetWindowDrawList()->PopClipRect();
        }
        // Dear ImGui requires End after Begin even when Begin returns false, so this stays outside
        // the if.
        ImGui::End();
        const ImVec2 pointer = ImGui::GetIO().MousePos;
        const bool pressed = ImGui::IsMouseClicked(ImGuiMouseButton_Left) ||
                             ImGui::IsMouseClicked(ImGuiMouseButton_Right) ||
                             ImGui::IsMouseClicked(ImGuiMouseButton_Middle);
        // A press on the chip is left to the toggle above. Closing here as well could let the
        // chip's click open the popup again. The position check skips frames where Dear ImGui has
        // no mouse position.
        if (pressed && !r.clicked && ImGui::IsMousePosValid(&pointer) && !area.contains(pointer) &&
            !rect.contains(pointer))
            open = false;
    }
    memory.SetBool(popup_id, open);
}

}  // namespace keld
