/*
 * Draws the row of section and copy tabs for one frame and applies what the user does to it:
 * picking, switching, dragging, scrolling and the context menus. The stored lists are copied once
 * at the start and laid out as items of equal pitch, and the steps then share them through one
 * Bar. Menu requests that change the copies, their freezing or the lock are only noted while tabs
 * are drawn and carried out afterwards. A drag lives in the editor state from frame to frame,
 * while its release position lives in the Bar for the frame of the drop. Scrolling has to be
 * settled before any tab is placed, and the drag marker is painted after the tabs so that it lies
 * on top.
 */
#include "keld/editor/frame/tab_bar.h"

// Index
// - [SECTION] Reading the lists
// - [SECTION] Painting
// - [SECTION] Section tabs
// - [SECTION] Copy tabs
// - [SECTION] Drags
// - [SECTION] The bar

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "keld/editor/core/bulk_values.h"
#include "keld/editor/core/chain_order_edit.h"
#include "keld/editor/core/control_registry.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/section_copy_labels.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/frame/add_section_menu.h"
#include "keld/editor/frame/section_menu_requests.h"
#include "keld/editor/frame/section_menus.h"
#include "keld/editor/frame/tab_bar_layout.h"
#include "keld/editor/presets/chain_presets_panel.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/learnable.h"
#include "keld/editor/toolkit/safe_button.h"
#include "keld/params/section_copies.h"
#include "platform/input_queue.h"

namespace keld {

namespace {

constexpr float TAB_RADIUS = 8.0f;
constexpr float TAB_DOT_RADIUS = 3.0f;
constexpr float HALO_RADIUS = 5.0f;
constexpr float DOT_WIDTH = 14.0f;
constexpr float ARROW_WIDTH = 20.0f;
// One click on an arrow scrolls by three tabs.
constexpr float ARROW_STEP_PITCHES = 3.0f;
constexpr float CLIP_OVERHANG = 4.0f;  // the solo outline, marker and shadow reach past the row
constexpr std::uint8_t TAB_SHADOW_ALPHA = 80;
constexpr std::uint8_t DRAGGED_FILL_ALPHA = 90;
constexpr std::uint8_t HALO_ALPHA = 30;
constexpr std::uint8_t GHOST_ALPHA = 120;
constexpr std::size_t SHORT_TITLE_BYTES = 8;  // longer titles are set a point smaller
constexpr Rgba FROZEN_BLUE{150, 215, 255, 255};
constexpr std::uint8_t FROZEN_LOWER_ALPHA = 140;
constexpr std::uint8_t COPY_SECTION_CPU_GROUPS = 7;
constexpr float ADD_BUTTON_WIDTH = 30.0f;
constexpr float ADD_POPUP_WIDTH = 200.0f;
constexpr float ADD_POPUP_HEIGHT = 220.0f;
constexpr float ADD_POPUP_MARGIN = 4.0f;
constexpr ImGuiWindowFlags MENU_FLAGS =
    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings;

constexpr std::string_view SCROLL_HINT = "Scroll the section tabs (or use the mouse wheel over them)";
constexpr std::string_view HARMONY_HINT =
    "HARMONY: made by Tune; the harmonies join your lead here (just before the first Doubler / Delay / "
    "Reverb / Imager after Tune). Sections dropped between TUNE and HARMONY shape only your lead vocal.";
constexpr std::string_view LEAD_ONLY_DROP_HINT =
    "Drop between TUNE and HARMONY: this section shapes only your lead vocal, before the harmonies join";
constexpr std::string_view DROP_HINT = "Drop to move this section \u00b7 the sound follows the new order";
constexpr std::string_view COPY_DROP_HINT = "Drop the copy: it plays right after the section on its left";
constexpr std::string_view ADD_HINT =
    "Add a section: a second (or third) EQ, Dynamics, Tone, FX, Rack, Delay or Reverb with its own settings "
    "and presets. It starts at the end of the chain; drag its tab to put it anywhere. Right-click a copy's "
    "tab "
    "for Delete / Reset.";

// [SECTION] Reading the lists: each field is locked alone for one copy; a broken lock reads empty.

template <typename Field>
auto read_copy(const Field& field) {
    using Value = std::remove_cvref_t<decltype(*field.read())>;
    // The value is copied while the reader is alive and the lock is gone on return, so a caller
    // may loop over the result or take a write handle on the same field.
    if (const auto reader = field.read()) return Value(*reader);
    return Value{};
}

// One frame's copy of what the bar shows; edits made while drawing appear in it from the next
// frame. The lists are read one after another, not as one unit, so a copy may lack its entry in
// another list, and the lookups below then fall back to default options.
struct BarLists {
    std::array<std::uint8_t, TAB_COUNT> display{};
    bool locked = false;
    std::vector<SectionCopy> copies;
    std::vector<SectionCopyAt> at;
    std::vector<SectionOpt> section_opts;
    std::vector<SectionCopyOpt> copy_opts;
};

BarLists read_lists(const EditorState& state) {
    const PersistedFields& f = instance_params_of(state).fields;
    BarLists lists;
    lists.display = tab_display_order(state);
    // An unreadable lock state counts as unlocked.
    if (const auto locked = f.chain_locked.read()) lists.locked = *locked;
    lists.copies = read_copy(f.section_copies);
    lists.at = read_copy(f.section_copies_at);
    lists.section_opts = read_copy(f.section_opts);
    lists.copy_opts = read_copy(f.section_copies_opts);
    return lists;
}

// The first entry for the section wins; a section without one has default options.
CopyOpt section_options(const BarLists& lists, SectionId id) {
    for (const auto& [section, options] : lists.section_opts)
        if (section == id) return options;
    return {};
}

// Section and slot together identify a copy; one without an entry has default options.
CopyOpt copy_options(const BarLists& lists, std::uint8_t k, std::uint8_t s) {
    for (const auto& [section, slot, options] : lists.copy_opts)
        if (section == k && slot == s) return options;
    return {};
}

// [SECTION] Painting

// Text (dim) brightened for unselected titles: every channel x 1.2 + 0.5, capped.
Rgba brightened(Rgba c) noexcept {
    // The added 0.5 makes the truncating cast round, and the cap keeps the value within a byte:
    // 100 gives 120.5 and so 120, while 230 gives 276.5 and so 255. Alpha is raised in the same
    // way.
    const auto up = [](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::min(static_cast<float>(v) * 1.2f + 0.5f, 255.0f));
    };
    return {up(c.r), up(c.g), up(c.b), up(c.a)};
}

FitFont title_font(std::string_view title) noexcept {
    // The size counts bytes, not letters, so a name with accented letters reaches the smaller font
    // sooner.
    return {FontFamily::Proportional, title.size() <= SHORT_TITLE_BYTES ? 10.0f : 9.0f};
}

struct TabLook {
    bool highlighted = false;  // selected section tab, shown copy
    bool hovered = false;
    bool dragged = false;
    Rgba outline;
    float outline_width = 1.0f;
};

void paint_tab_body(ImDrawList& dl, const Theme& theme, const ControlRect& r, const TabLook& look) {
    dl.AddRectFilled(v2(r.x0, r.y0 + 2), v2(r.x1, r.y1 + 2), im_color(Rgba{0, 0, 0, TAB_SHADOW_ALPHA}),
                     TAB_RADIUS);
    // Selected wins over hovered. A dragged tab keeps that fill but turns translucent, as its
    // ghost follows the pointer.
    Rgba fill = theme[look.highlighted ? SELECTED : look.hovered ? HOVER : PANELS];
    if (look.dragged) fill = with_alpha(fill, DRAGGED_FILL_ALPHA);
    dl.AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(fill), TAB_RADIUS);
    dl.AddRect(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(look.outline), TAB_RADIUS, 0, look.outline_width);
    if (look.highlighted)
        dl.AddLine(v2(r.x0 + 12, r.y1 - 2), v2(r.x1 - 12, r.y1 - 2), im_color(theme[ACCENT_2]), 2.0f);
}

void paint_title(const Painter& painter, const Theme& theme, const ControlRect& r, std::string_view title,
                 bool highlighted) {
    // The shift of 5 and the 18 taken off the width leave 14 points on the left, the width of the
    // dot's click area, and 4 on the right.
    draw_fit_text(painter, r.cx() + 5, r.cy(), {1, 1}, title, title_font(title),
                  highlighted ? theme[TEXT] : brightened(theme[TEXT_DIM]), r.width() - 18);
}

void paint_badge(const Painter& painter, const Theme& theme, const ControlRect& r, const CopyOpt& options) {
    std::string badge = options_badge(options);
    if (badge.empty()) return;
    painter_fit_text_owned(painter, r.x1 - 4, r.y0 + 6, {2, 1}, std::move(badge),
                           {FontFamily::Proportional, 7.5f}, theme[HIGHLIGHT]);
}

void paint_ghost(ImDrawList& dl, const Painter& painter, const Theme& theme, float px, float w,
                 const ControlRect& row, Rgba fill, std::string_view text) {
    // The ghost follows the pointer sideways only; its height stays fixed, 4 points above the
    // row's middle.
    const float cy = row.cy() - 4.0f, h = row.height();
    dl.AddRectFilled(v2(px - w / 2, cy - h / 2), v2(px + w / 2, cy + h / 2),
                     im_color(with_alpha(fill, GHOST_ALPHA)), TAB_RADIUS);
    painter_fit_text_owned(painter, px, cy, {1, 1}, std::string(text), {FontFamily::Proportional, 10.0f},
                           theme[TEXT]);
}

void paint_marker(ImDrawList& dl, const Theme& theme, float x, const ControlRect& row) {
    // Reaches 4 points past the row on both sides, which is as far as the bar's clip rectangle
    // allows.
    dl.AddLine(v2(x, row.y0 - 4), v2(x, row.y1 + 4), im_color(theme[HIGHLIGHT]), 3.0f);
}

std::string on_off_hint(std::string_view name, bool on) {
    return fmt::format("{}: {} \u00b7 click the dot to switch it {}", name, on ? "on" : "off (bypassed)",
                       on ? "off" : "on");
}

// One dot click: an undo step named "<name> off" / "<name> on", then the switch as one gesture.
void flip_switch(HostSetter& setter, EditorState& state, const ParamRef& param, std::string_view name,
                 bool on) {
    // The order matters: the undo step first, then its label, then the change it covers.
    push_undo_step(state);
    set_undo_label(state, fmt::format("{} {}", name, on ? "off" : "on"));
    set_param_normalized(setter, param, on ? 0.0f : 1.0f);
}

bool switch_on(const std::optional<ParamRef>& param) {
    // A missing parameter counts as on, so the dot shows as on; the callers still ignore clicks on
    // it. The unmodulated value is used so that modulation can't make the dot flicker.
    return !param || param->param->unmodulated_normalized() > 0.5f;
}

// What one frame of the bar shares between its steps.
struct Bar {
    // tab_bar fills these members by position as far as dl, so a member added or moved among them
    // needs the same change there.
    const Ui& ui;
    HostSetter& setter;
    EditorState& state;
    ControlRect rect;
    BarLists lists;
    TabBarItems row;
    TabBarGeometry g;
    float left = 0.0f;  // o: where item 0 stands now
    Theme theme;
    Painter painter;
    ImDrawList* dl = nullptr;
    std::uint64_t solo = 0;
    // Set only in the frame in which a drag ends over a known pointer position; this is what tells
    // a drop from an abandoned drag.
    std::optional<float> section_release_x;
    std::optional<float> copy_release_x;
    // The menus' requests carried out after every tab is drawn, at most one of each.
    std::optional<DuplicateRequest> duplicate;
    bool toggle_lock = false;
    std::optional<CopyView> freeze_toggle, reset;
    std::optional<std::size_t> remove;

    // Items count sections and copies together. With left at 10 and a pitch of 80, item 3 starts
    // at 250. The result may lie outside the visible part when the bar is scrolled.
    [[nodiscard]] ControlRect item_rect(std::size_t item) const noexcept {
        const float x = left + static_cast<float>(item) * g.pitch;
        return {x, rect.y0, x + g.tab_width, rect.y1};
    }
};

// A picked tab the bar's edges cut scrolls just far enough to show whole from the next frame.
void reveal(Bar& bar, const ControlRect& r) {
    float& scroll = bar.state.tab_scroll;
    // The rectangle already includes the current scroll, so the part that sticks out is the
    // missing amount: a tab ending at 620 with the right edge at 600 adds 20. This frame's tabs
    // don't move, because left was computed before they were drawn.
    if (r.x1 > bar.g.right) scroll += r.x1 - bar.g.right;
    if (r.x0 < bar.g.origin) scroll -= bar.g.origin - r.x0;
    scroll = std::clamp(scroll, 0.0f, bar.g.max_scroll);
}

std::optional<float> pointer_x() {
    const ImVec2 p = ImGui::GetIO().MousePos;
    // ImGui uses a special position when there is no mouse; treating it as a coordinate would send
    // the ghost and the drop far off the bar.
    if (!ImGui::IsMousePosValid(&p)) return std::nullopt;
    return p.x;
}

// [SECTION] Section tabs

void section_tab(Bar& bar, std::size_t t) {
    EditorState& state = bar.state;
    // t is a place in the display order and tab an index into SECTION_TABS. The item on screen is
    // a third number, since copies stand between the sections.
    const std::uint8_t tab = bar.lists.display[t];
    const SectionTab& row = SECTION_TABS[tab];
    const ControlRect r = bar.item_rect(bar.row.section_item[t]);
    const std::optional<ParamRef> param = find_param(state, row.on_off_id);
    const bool on = switch_on(param);
    // HARMONY is never draggable, and a locked order stops the dragging of the other sections as
    // well.
    const bool draggable = tab != HARMONY_TAB && !bar.lists.locked;

    // The dot first: over it, it takes the pointer from the tab.
    const ImGuiID area = area_id();
    const ControlResponse dot = control_response(combine_id(combine_id(area, "tabdot"), row.title),
                                                 {r.x0, r.y0, r.x0 + DOT_WIDTH, r.y1}, Sense::Click);
    // Ids come from the title, not the place in the row, so a tab keeps its open menu when the
    // order changes.
    const ImGuiID tab_id = combine_id(combine_id(area, "tab"), row.title);
    const ControlResponse resp =
        learnable_control(bar.ui, control_response(tab_id, r, draggable ? Sense::ClickAndDrag : Sense::Click),
                          fmt::format("{} tab", row.title));

    register_control_rect(fmt::format("TAB {}", row.title), r);
    // Showing a copy also selects its section's tab, so the section's own tab counts as selected
    // only when no copy is in view.
    const bool selected = state.selected_tab == tab && !state.copy_view;
    const bool soloed = (bar.solo & tab_solo_bit(tab)) != 0;
    const bool dragged = resp.dragged && state.section_drag == row.chain_section;
    paint_tab_body(
        *bar.dl, bar.theme, r,
        {selected, resp.hovered, dragged, bar.theme[selected ? ACCENT_2 : EDGES], selected ? 1.5f : 1.0f});
    paint_title(bar.painter, bar.theme, r, row.title, selected);
    const ImVec2 dot_at = v2(r.x0 + 7, r.cy());
    // While something is soloed, only soloed sections that are on are lit. The halo ignores solo:
    // a section that is on but silenced by another's solo shows a dark dot with a halo.
    const bool lit = on && (bar.solo == 0 || soloed);
    bar.dl->AddCircleFilled(dot_at, TAB_DOT_RADIUS, im_color(bar.theme[lit ? ACCENT_1 : METER_OFF]));
    if (on)
        bar.dl->AddCircleFilled(dot_at, HALO_RADIUS, im_color(with_alpha(bar.theme[ACCENT_1], HALO_ALPHA)));
    if (soloed) {
        const Rgba hl = bar.theme[HIGHLIGHT];
        bar.dl->AddRect(v2(r.x0 - 1, r.y0 - 1), v2(r.x1 + 1, r.y1 + 1), im_color(hl), 9.0f, 0, 2.0f);
        bar.dl->AddRectFilled(v2(r.x1 - 13, r.y0 + 1), v2(r.x1 - 1, r.y0 + 13), im_color(hl), 3.0f);
        painter_fit_text(bar.painter, r.x1 - 7, r.y0 + 7, {1, 1}, "S", {FontFamily::Proportional, 9.0f},
                         Rgba{0, 0, 0, 255});
    }

    if (dot.clicked && param) flip_switch(bar.setter, state, *param, row.title, on);
    if (dot.hovered) state.hint = on_off_hint(row.title, on);
    if (resp.clicked) {
        state.selected_tab = tab;
        // Without this the copy shown before would stay in view instead of the section itself.
        state.copy_view.reset();
        state.tab_clicked = true;
        reveal(bar, r);
    }
    const bool has_options = tab_has_options(tab);
    // These options are both the starting values of the menu and the old values it is compared
    // with on storing.
    const CopyOpt options = has_options ? section_options(bar.lists, row.section) : CopyOpt{};
    if (has_options) paint_badge(bar.painter, bar.theme, r, options);

    // The right-click belongs to the menu; MIDI learn is one of its entries.
    const ImGuiID menu_id = combine_id(tab_id, "menu");
    if (resp.secondary_clicked || resp.long_touched) {
        clear_learn_candidate(bar.ui);
        ImGui::OpenPopupEx(menu_id);
    }
    if (ImGui::BeginPopupEx(menu_id, MENU_FLAGS)) {
        SectionMenuOutcome menu{.title = row.title,
                                .has_options = has_options,
                                .duplicate_target = row.copy_index,
                                .chain_locked = bar.lists.locked,
                                .options = options};
        section_tab_menu(bar.ui, state, menu);
        ImGui::EndPopup();
        if (menu.midi_learn)
            register_learnable_button(bar.ui, state, tab_id, fmt::format("{} tab", row.title));
        // Called in each frame the menu is open, with the options from before and after the menu
        // body, so that an edit can be told from an idle frame.
        if (has_options) store_section_options(state, row.section, row.title, options, menu.options);
        // Copied only when set, so a tab without a request doesn't wipe out one noted by another
        // tab.
        if (menu.duplicate) bar.duplicate = menu.duplicate;
        bar.toggle_lock = bar.toggle_lock || menu.toggle_lock;
    }

    // During a section drag the drop hints are shown instead.
    if (resp.hovered && !state.section_drag) {
        if (tab == HARMONY_TAB) {
            state.hint = HARMONY_HINT;
        } else if (draggable && !dot.hovered) {
            const std::uint8_t group = tab_cpu_group(tab);
            // The loads of the tab groups start at index 2 of section_cpu. Relaxed order is enough
            // for a number that is only displayed.
            const float share = bar.state.shared->section_cpu[2 + group].load(std::memory_order_relaxed);
            state.hint =
                fmt::format("{}: click to open \u00b7 drag left/right to move it in the processing chain{}",
                            row.title, tab_cpu_text(tab, share));
        }
    }

    // Keeps the section, not its place in the row, so the drag still means the same section if the
    // order changes under it.
    if (resp.drag_started) state.section_drag = row.chain_section;
    // Only notes where the drag ended; section_drop does the move once all tabs are drawn. Without
    // a pointer position no drop is noted, and the end of tab_bar clears the drag.
    if (resp.drag_stopped && state.section_drag)
        if (const auto px = pointer_x()) bar.section_release_x = *px;
}

// [SECTION] Copy tabs

void copy_tab(Bar& bar, std::size_t c) {
    EditorState& state = bar.state;
    // Section index and slot; together they name the copy, while c is merely its place in the
    // list.
    const auto [k, s] = bar.lists.copies[c];
    const ControlRect r = bar.item_rect(bar.row.copy_item[c]);
    const CopyDisplayName name = copy_display_name(state, k, s);
    const CopyOpt options = copy_options(bar.lists, k, s);
    const CopyView view{k, s};
    const bool shown = state.copy_view == view;
    // An index past the table reads as the last name instead of running off the array.
    const std::string_view section_name =
        COPYABLE_SECTIONS[std::min<std::size_t>(k, COPYABLE_SECTIONS.size() - 1)];
    const std::uint8_t section_tab = tab_of_copy_section(k);

    const ImGuiID area = area_id();
    // Built from section and slot rather than the list position, so ids stay with their copies
    // when another one is deleted.
    const ImGuiID dot_id = combine_id(combine_id(combine_id(area, "copydot"), k), s);
    const ControlResponse dot = control_response(dot_id, {r.x0, r.y0, r.x0 + DOT_WIDTH, r.y1}, Sense::Click);
    const ImGuiID tab_id = combine_id(combine_id(combine_id(area, "copytab"), k), s);
    const ControlResponse resp = learnable_control(
        bar.ui, control_response(tab_id, r, bar.lists.locked ? Sense::Click : Sense::ClickAndDrag),
        fmt::format("{} {} tab", section_name, s + FIRST_COPY_NUMBER));

    register_control_rect(fmt::format("TAB {}", name.name), r);
    // A copy's switch has the id of its section's switch with the copy's number in front, so
    // renaming the copy doesn't affect it.
    const std::string on_id =
        fmt::format("x{}_{}", s + FIRST_COPY_NUMBER, SECTION_TABS[section_tab].on_off_id);
    const std::optional<ParamRef> param = state.param_list.find(on_id);
    const bool on = switch_on(param);

    const Rgba tag =
        name.coloured ? Rgba{name.colour.r, name.colour.g, name.colour.b, name.colour.a} : Rgba{};
    // Being shown wins over the copy's own colour, which wins over the accent of plain copies.
    const Rgba outline = shown ? bar.theme[ACCENT_2] : name.coloured ? tag : bar.theme[ACCENT_3];
    // A dragged copy is remembered by its list position, unlike a dragged section.
    paint_tab_body(*bar.dl, bar.theme, r,
                   {shown, resp.hovered, resp.dragged && state.copy_drag == c, outline,
                    shown || name.coloured ? 1.5f : 1.0f});
    paint_badge(bar.painter, bar.theme, r, options);
    paint_title(bar.painter, bar.theme, r, name.name, shown);
    // Solo plays no part here, unlike in the dot of a section tab.
    const Rgba dot_colour = on ? (name.coloured ? tag : bar.theme[ACCENT_3]) : bar.theme[METER_OFF];
    bar.dl->AddCircleFilled(v2(r.x0 + 7, r.cy()), TAB_DOT_RADIUS, im_color(dot_colour));

    if (dot.clicked && param) flip_switch(bar.setter, state, *param, name.name, on);
    if (resp.clicked) {
        // The section's tab is selected along with the copy; copy_view is what makes the copy, not
        // the section, the one shown.
        state.selected_tab = section_tab;
        state.copy_view = view;
        state.tab_clicked = true;
        reveal(bar, r);
    }
    // The dot lies inside the tab, so its hint is tested first.
    if (dot.hovered) {
        state.hint = on_off_hint(name.name, on);
    } else if (resp.hovered) {
        std::string cpu;
        // Both indices are checked before the table is read. It is indexed by slot first and
        // section second, the reverse of the order used elsewhere here.
        if (k < COPY_SECTION_CPU_GROUPS && s < COPY_COUNT)
            cpu = fmt::format(" \u00b7 CPU {:.1f}%",
                              state.shared->copy_cpu[s][k].load(std::memory_order_relaxed));
        state.hint = fmt::format(
            "{}: a copy of {} with its own settings, playing right after the tab to its left{} \u00b7 click "
            "to "
            "open \u00b7 drag to move it \u00b7 click the dot = on / off \u00b7 right-click for options{}",
            name.name, section_name, options.parallel ? " (in PARALLEL)" : "", cpu);
    }

    if (is_copy_frozen(state, k, s)) {
        bar.dl->AddLine(v2(r.x0 + 14, r.y0 + 4.5f), v2(r.x1 - 14, r.y0 + 4.5f), im_color(FROZEN_BLUE), 2.0f);
        bar.dl->AddLine(v2(r.x0 + 14, r.y1 - 4.5f), v2(r.x1 - 14, r.y1 - 4.5f),
                        im_color(with_alpha(FROZEN_BLUE, FROZEN_LOWER_ALPHA)), 1.0f);
    }
    const ImGuiID menu_id = combine_id(tab_id, "menu");
    if (resp.secondary_clicked || resp.long_touched) {
        clear_learn_candidate(bar.ui);
        ImGui::OpenPopupEx(menu_id);
    }
    if (ImGui::BeginPopupEx(menu_id, MENU_FLAGS)) {
        // The title is a view into name, which therefore has to outlive the menu.
        CopyMenuOutcome menu{.title = name.name, .copy = view, .copy_index = c, .options = options};
        copy_tab_menu(bar.ui, state, menu);
        ImGui::EndPopup();
        if (menu.midi_learn)
            register_learnable_button(bar.ui, state, tab_id,
                                      fmt::format("{} {} tab", section_name, s + FIRST_COPY_NUMBER));
        // Options and a new name are stored at once. The requests below wait in bar until the
        // other tabs are drawn, as they can change the stored list that c counts in.
        store_copy_options(state, view, name.name, options, menu.options);
        if (menu.rename) rename_copy(state, view, *menu.rename);
        if (menu.duplicate) bar.duplicate = menu.duplicate;
        if (menu.reset) bar.reset = menu.reset;
        if (menu.freeze_toggle) bar.freeze_toggle = menu.freeze_toggle;
        if (menu.remove) bar.remove = menu.remove;
    }

    if (resp.drag_started) state.copy_drag = c;
    // The comparison lets only the tab that started the drag report its end.
    if (resp.drag_stopped && state.copy_drag == c)
        if (const auto px = pointer_x()) bar.copy_release_x = *px;
}

// Drops the "copy-frozen" entries of copies no longer listed, once per frame.
void prune_frozen(EditorState& state) {
    PersistedFields& f = instance_params_of(state).fields;
    // Taken by value, so the lock on the copies is gone before the one on the frozen list is
    // taken.
    const auto copies = read_copy(f.section_copies);
    const auto listed = [&](const FrozenCopy& e) {
        return std::ranges::find(copies, SectionCopy{std::get<0>(e), std::get<1>(e)}) != copies.end();
    };
    // A read handle is enough to look for stale entries, and it is released before the write
    // handle is asked for. A frame with nothing to remove never takes the write handle.
    bool stale = false;
    if (const auto frozen = f.copy_frozen.read()) stale = !std::ranges::all_of(*frozen, listed);
    if (!stale) return;
    if (auto frozen = f.copy_frozen.write())
        std::erase_if(*frozen, [&](const FrozenCopy& e) { return !listed(e); });
}

// [SECTION] Drags

void section_drag_feedback(Bar& bar) {
    EditorState& state = bar.state;
    const auto px = pointer_x();
    if (!state.section_drag || !px) return;
    const TabRow tab_row{bar.lists.display, bar.left, bar.g.tab_width, TAB_GAP};
    // The drop logic knows a row made of section tabs alone, so the pointer is first mapped from
    // the real row, where copies take up room, to that shorter one.
    const float vx = section_drag_x(bar.row, *px, bar.left, bar.g.pitch, bar.g.content);
    const DropSlot slot = drop_slot_at(state, tab_row, vx, *state.section_drag);
    if (slot.found) {
        // Maps the marker back the other way. Adding half a gap turns its position into a whole
        // number of pitches: with left at 0 and a pitch of 80, a marker half a gap before 160
        // gives j = 2, the third section in display order. The marker is then painted before that
        // section's item in the full row, or after the last item when j is past the last section.
        const long j = std::lround(std::max((slot.marker_x - bar.left + TAB_GAP / 2) / bar.g.pitch, 0.0f));
        const std::size_t q = static_cast<std::size_t>(j) < TAB_COUNT
                                  ? bar.row.section_item[static_cast<std::size_t>(j)]
                                  : bar.row.items.size();
        paint_marker(*bar.dl, bar.theme, static_cast<float>(q) * bar.g.pitch + bar.left - TAB_GAP / 2,
                     bar.rect);
    }
    // Set after the tabs have written their hints, so this one is kept.
    state.hint = slot.harmony_side == HARM_SIDE_LEFT ? LEAD_ONLY_DROP_HINT : DROP_HINT;
    paint_ghost(*bar.dl, bar.painter, bar.theme, *px, bar.g.tab_width, bar.rect, bar.theme[ACCENT_2],
                SECTION_LABELS[std::min<std::size_t>(*state.section_drag, SECTION_LABELS.size() - 1)]);
}

void section_drop(Bar& bar) {
    EditorState& state = bar.state;
    if (!bar.section_release_x || !state.section_drag) return;
    const TabRow tab_row{bar.lists.display, bar.left, bar.g.tab_width, TAB_GAP};
    // The same mapping as in the drag feedback, so the section lands where the marker stood.
    const float vx = section_drag_x(bar.row, *bar.section_release_x, bar.left, bar.g.pitch, bar.g.content);
    move_section_to(state, tab_row, vx, *state.section_drag);
}

void copy_drag_and_drop(Bar& bar) {
    EditorState& state = bar.state;
    if (!state.copy_drag) return;
    const std::size_t n = bar.row.items.size();
    const auto px = pointer_x();
    // In the frame of the release no button is down, so the marker and ghost are skipped and only
    // the drop below runs.
    if (px && ImGui::IsAnyMouseDown()) {
        const std::size_t q = copy_drop_slot(*px, bar.left, bar.g.pitch, n);
        paint_marker(*bar.dl, bar.theme, static_cast<float>(q) * bar.g.pitch + bar.left - TAB_GAP / 2,
                     bar.rect);
        std::string text;
        // The position was stored when the drag began and the list may have become shorter since;
        // the ghost is then left without text.
        if (*state.copy_drag < bar.lists.copies.size()) {
            const auto [k, s] = bar.lists.copies[*state.copy_drag];
            text = fmt::format("{} {}",
                               COPYABLE_SECTIONS[std::min<std::size_t>(k, COPYABLE_SECTIONS.size() - 1)],
                               s + FIRST_COPY_NUMBER);
        }
        paint_ghost(*bar.dl, bar.painter, bar.theme, *px, bar.g.tab_width, bar.rect, bar.theme[ACCENT_3],
                    text);
        state.hint = COPY_DROP_HINT;
    }
    if (bar.copy_release_x && *state.copy_drag < bar.lists.copies.size()) {
        const std::size_t q = copy_drop_slot(*bar.copy_release_x, bar.left, bar.g.pitch, n);
        // Turns the gap between two items into the anchor that is stored with the copy.
        const std::uint8_t anchor = copy_drop_anchor(bar.row, bar.lists.display, q);
        const auto [k, s] = bar.lists.copies[*state.copy_drag];
        push_undo_step(state);
        set_undo_label(state, "Moved " + copy_display_name(state, k, s).name);
        if (auto at = instance_params_of(state).fields.section_copies_at.write()) {
            // The old entry goes first, so the copy ends up with exactly one. The new entry is the
            // last in the list, behind those of other copies with the same anchor.
            std::erase_if(*at,
                          [&](const SectionCopyAt& e) { return std::get<0>(e) == k && std::get<1>(e) == s; });
            at->emplace_back(k, s, anchor);
        }
        state.copy_drag.reset();
    }
    // Also ends a drag that was released without a drop, for instance with no valid pointer
    // position.
    if (!ImGui::IsAnyMouseDown()) state.copy_drag.reset();
}

// [SECTION] The bar

// The scroll arrows and the wheel; the scroll clamped and stored.
void scroll_controls(Bar& bar) {
    EditorState& state = bar.state;
    const ControlRect& r = bar.rect;
    if (!bar.g.scrolling) {
        // When all tabs fit again, for example in a wider window, the row returns to its start.
        state.tab_scroll = 0.0f;
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsMousePosValid(&io.MousePos) && r.contains(io.MousePos)) {
        const float vertical = wheel_points();
        const float horizontal = io.MouseWheelH * platform::WHEEL_NOTCH_POINTS;
        // Only the stronger axis counts, so a slightly slanted touchpad swipe isn't added up from
        // both: 30 sideways and -10 vertically scroll by 30.
        state.tab_scroll -= std::abs(horizontal) > std::abs(vertical) ? horizontal : vertical;
    }
    const ControlResponse back =
        button_at(bar.ui, {r.x0, r.y0, r.x0 + ARROW_WIDTH, r.y1}, "\u25c0", false, {});
    const ControlResponse ahead =
        button_at(bar.ui, {r.x1 - ARROW_WIDTH, r.y0, r.x1, r.y1}, "\u25b6", false, {});
    if (back.clicked) state.tab_scroll -= ARROW_STEP_PITCHES * bar.g.pitch;
    if (ahead.clicked) state.tab_scroll += ARROW_STEP_PITCHES * bar.g.pitch;
    if (back.hovered || ahead.hovered) state.hint = SCROLL_HINT;
    // After the wheel and the arrows, and also for values set in the frame before: add_button
    // deliberately stores one beyond the end.
    state.tab_scroll = std::clamp(state.tab_scroll, 0.0f, bar.g.max_scroll);
    // Has to follow the clamp, which passes NaN through; NaN is the one value that differs from
    // itself.
    if (!(state.tab_scroll == state.tab_scroll)) state.tab_scroll = 0.0f;  // NaN
}

// "+" and its ADD A SECTION popup: a pick adds a copy at the end of the chain and shows it.
void add_button(Bar& bar, float e) {
    EditorState& state = bar.state;
    const ControlRect& r = bar.rect;
    // The popup is a plain window rather than an ImGui popup, so whether it is open has to be
    // remembered here from frame to frame.
    ImGuiStorage& memory = toolkit_memory();
    const ImGuiID open_key = combine_id(area_id(), "addcopy");
    bool open = memory.GetBool(open_key, false);
    const ControlResponse plus =
        button_at(bar.ui, {e, r.y0, e + ADD_BUTTON_WIDTH, r.y1}, "+", open, bar.theme[ACCENT_2]);
    if (plus.hovered) state.hint = ADD_HINT;
    if (plus.clicked) open = !open;
    if (!open) {
        memory.SetBool(open_key, false);
        return;
    }

    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // Lines the popup's right edge up with the button's, then keeps it on the screen: a button at
    // 700 asks for x = 530, but a display 600 wide allows at most 396. The inner max covers very
    // narrow displays, as clamp needs an upper bound that isn't below the lower one.
    const float x = std::clamp(e + ADD_BUTTON_WIDTH - ADD_POPUP_WIDTH, ADD_POPUP_MARGIN,
                               std::max(screen.x - ADD_POPUP_WIDTH - ADD_POPUP_MARGIN, ADD_POPUP_MARGIN));
    const ControlRect popup{x, r.y1 + 4, x + ADD_POPUP_WIDTH, r.y1 + 4 + ADD_POPUP_HEIGHT};
    std::optional<std::uint8_t> chosen;
    bool picked = false;
    ImGui::SetNextWindowPos(v2(popup.x0, popup.y0));
    ImGui::SetNextWindowSize(v2(popup.width(), popup.height()));
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    // The ## keeps the name from being shown, and the key gives each bar area a window of its own.
    const std::string name = fmt::format("##addcopy{:08x}", open_key);
    if (ImGui::Begin(name.c_str(), nullptr, FLAGS)) {
        // Repeated in each frame, since a plain window would otherwise slip behind the one clicked
        // last.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        ImGui::SetCursorScreenPos(v2(popup.x0, popup.y0));
        picked = add_section_menu(bar.ui, popup.width(), popup.height(), bar.lists.copies, chosen);
    }
    // ImGui wants End after every Begin, even one that returned false, so it stands outside the
    // condition.
    ImGui::End();

    if (chosen) {
        push_undo_step(state);
        if (const auto added = add_section_copy(state, bar.setter, *chosen)) {
            set_undo_label(state, "Added " + copy_display_name(state, added->section, added->slot).name);
            state.selected_tab = tab_of_copy_section(added->section);
            state.copy_view = added;
            state.tab_clicked = true;
            // One pitch beyond the current end, because the row is about to grow by one item. The
            // next frame clamps this to the new end, which brings the end of the row into view.
            state.tab_scroll = bar.g.max_scroll + bar.g.pitch;
        }
    }
    if (picked) open = false;  // a full row too: nothing is added, but the pick is done
    // A press on "+" itself is left to its click, which toggles: closing here would let the
    // release open the popup again.
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    // Right presses count as well, so opening a tab's context menu also closes this popup.
    const bool pressed =
        ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    if (pressed && !plus.clicked && !popup.contains(pointer) && !plus.rect.contains(pointer)) open = false;
    memory.SetBool(open_key, open);
}

void end_controls(Bar& bar) {
    // The place where one more tab would start, so these controls follow the last tab and scroll
    // along with the row.
    const float e = bar.left + static_cast<float>(bar.row.items.size()) * bar.g.pitch;
    add_button(bar, e);
    chain_presets_panel(bar.ui, bar.setter, bar.state, {e + 34, bar.rect.y0, e + 62, bar.rect.y1},
                        {e + 66, bar.rect.y0, e + 94, bar.rect.y1});
    safe_button(bar.ui, bar.state, bar.state.shared->section_opts_off,
                {e + 98, bar.rect.y0, e + 144, bar.rect.y1});
}

// The menus' requests that change the list of copies, after every tab is drawn.
void carry_out_requests(Bar& bar) {
    EditorState& state = bar.state;
    if (bar.duplicate) duplicate_copy(state, bar.setter, *bar.duplicate);
    if (bar.toggle_lock) toggle_chain_lock(state);
    if (bar.freeze_toggle) toggle_copy_freeze(state, *bar.freeze_toggle);
    // Runs after a duplicate, so a copy made in this frame is already listed when the frozen
    // entries are checked.
    prune_frozen(state);
    if (bar.reset) reset_copy(state, bar.setter, *bar.reset);
    // Last, as this request counts positions in the list the tabs were drawn from.
    if (bar.remove) delete_copy(state, *bar.remove);
}

}  // namespace

void tab_bar(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    // The row and its geometry start empty, because they can only be worked out from the lists
    // read here.
    Bar bar{ui,
            setter,
            state,
            rect,
            read_lists(state),
            {},
            {},
            0.0f,
            current_palette(),
            ui_painter(ui),
            ImGui::GetWindowDrawList()};
    bar.row = tab_bar_items(bar.lists.display, bar.lists.copies, bar.lists.at);
    bar.g = tab_bar_geometry(rect.x0, rect.x1, bar.row.items.size());
    bar.solo = state.shared->solo_mask.load(std::memory_order_relaxed);

    // Settles the scroll before left is derived from it, so wheel and arrow input moves the tabs
    // in this same frame. Changes made to the scroll further down show in the next one.
    scroll_controls(bar);
    bar.left = bar.g.origin - state.tab_scroll;

    // Keeps scrolled tabs from being painted over the arrows. The overhang leaves room above and
    // below for the solo outline and the drop marker.
    ImGui::PushClipRect(v2(bar.g.origin, rect.y0 - CLIP_OVERHANG), v2(bar.g.right, rect.y1 + CLIP_OVERHANG),
                        true);
    bar.painter = ui_painter(ui);
    for (std::size_t t = 0; t < bar.lists.display.size(); ++t) section_tab(bar, t);
    for (std::size_t c = 0; c < bar.lists.copies.size(); ++c) copy_tab(bar, c);
    // Only now, when both loops are done with the lists.
    carry_out_requests(bar);
    end_controls(bar);
    // After the tabs, so the marker and the ghost are painted over them.
    section_drag_feedback(bar);
    section_drop(bar);
    copy_drag_and_drop(bar);
    ImGui::PopClipRect();

    // Clears a section drag that ended without a drop. In the frame of a drop it is left alone; if
    // it is still set in the next frame, it goes then.
    if (!bar.section_release_x && !ImGui::IsAnyMouseDown()) state.section_drag.reset();
}

void unfreeze_copy(KeldParams& params, std::uint8_t section, std::uint8_t slot) {
    // Nothing happens when the copy isn't frozen or no write handle is given.
    if (auto frozen = params.fields.copy_frozen.write())
        std::erase_if(*frozen, [&](const FrozenCopy& e) {
            return std::get<0>(e) == section && std::get<1>(e) == slot;
        });
}

}  // namespace keld
