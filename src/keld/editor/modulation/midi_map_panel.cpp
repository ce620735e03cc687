/*
 * Covers the editor with a window in which controls are linked to a MIDI controller.
 * midi_map_panel handles Escape and the window, then overlay_body draws a frame over the learnable
 * controls, the banner and the mapping browser, and last applies the removal and changes the
 * browser reports. Clicking a control stores its id in learn_target; a binding shows up in the
 * shared midi_links, which are read afresh on every drawn frame. Edits to a link are followed by a
 * step of generation with release order.
 */
#include "keld/editor/modulation/midi_map_panel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/midi_map_edit.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/modulation/mapping_browser.h"
#include "keld/editor/toolkit/child_area.h"
#include "keld/editor/toolkit/midi_learn_button.h"
#include "keld/plugin/shared_state.h"

namespace keld {

namespace {

constexpr float BANNER_CONNECTED_H = 26.0f, BANNER_LISTENING_H = 58.0f;
constexpr float BROWSER_BOTTOM_GAP = 34.0f;
constexpr std::uint8_t BANNER_FILL_ALPHA = 240;
constexpr std::uint8_t HOVER_FILL_ALPHA = 70, REST_FILL_ALPHA = 28;
constexpr std::uint32_t LAST_KIND_CONTROLLER = 1, LAST_KIND_NOTE = 2;

// Lives for one frame and holds references; hint_set records that a hovered control has already
// written the hint.
struct Overlay {
    const Ui& ui;
    EditorState& state;
    SharedState& shared;
    bool hint_set = false;
};

// Disarms as well as hides: a control left armed would go on waiting for a controller after the
// overlay is gone.
void close_overlay(EditorState& state) {
    state.midi_map_on = false;
    state.shared->midi_links.learn_target.store(NO_TARGET, std::memory_order_release);
}

std::string plural(std::size_t n) {
    return n == 1 ? "" : "s";
}

// The learnable controls of the frame, without an entry equal to the one before it.
std::vector<MidiMapTarget> frame_targets(const EditorState& state) {
    std::vector<MidiMapTarget> out;
    out.reserve(state.midi_map_targets.size());
    // Comparing with the last kept entry drops runs of equal neighbours and keeps the order; equal
    // entries further apart both stay.
    for (const MidiMapTarget& t : state.midi_map_targets)
        if (out.empty() || !(out.back() == t)) out.push_back(t);
    return out;
}

// Draws one control and handles its clicks. Its link and armed state are read once at the top, so
// a click acts on the state that was drawn. An armed control takes the accent colour and a pulse,
// whether or not it is already linked.
void draw_target(Overlay& o, std::size_t i, const MidiMapTarget& t, ImGuiID base) {
    const auto target = static_cast<std::int32_t>(t.param_index);
    const ControlRect rect{t.x0, t.y0, t.x1, t.y1};
    const ControlResponse r =
        control_response(combine_id(base, static_cast<std::int32_t>(i)), rect, Sense::Click);
    const std::optional<std::size_t> slot = midi_target_slot(o.shared.midi_links, target);
    const bool armed = o.shared.midi_links.learn_target.load(std::memory_order_acquire) == target;
    const std::string name = midi_target_name(o.state, target);
    const Theme theme = current_palette();
    const Rgba state_color = slot ? MIDI_LINKED_GREEN : MIDI_UNLINKED_BLUE;
    const Rgba accent = theme[ACCENT_1];

    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const Rgba fill =
        armed       ? with_alpha(accent, static_cast<std::uint8_t>(std::min(
                                             255.0f, static_cast<float>(midi_learn_pulse_alpha(80.0f)) + 40.0f)))
        : r.hovered ? with_alpha(state_color, HOVER_FILL_ALPHA)
                    : with_alpha(state_color, REST_FILL_ALPHA);
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(fill), 5.0f);
    dl.AddRect(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(armed ? accent : state_color), 5.0f, 0,
               armed || r.hovered ? 2.0f : 1.2f);
    const Painter painter = ui_painter(o.ui);
    if (slot) {
        const std::string tag = slot_tag(*slot);
        const FitFont font{FontFamily::Monospace, 9.0f};
        const TextSize size = painter.measure.measure(tag, font);
        const ImVec2 corner(rect.x0 + 1, rect.y0 + 1);
        dl.AddRectFilled(corner, v2(corner.x + size.w + 6, corner.y + size.h + 2),
                         im_color(MIDI_LINKED_GREEN), 3.0f);
        painter_fit_text_owned(painter, corner.x + 2, corner.y + 1, {0, 0}, tag, font, Rgba{0, 0, 0, 255});
    }
    if (armed)
        painter_fit_text(painter, rect.cx(), rect.cy(), {1, 1}, "MOVE IT", {FontFamily::Proportional, 9.5f},
                         theme[TEXT]);

    if (r.hovered) {
        o.hint_set = true;
        if (armed)
            o.state.hint = fmt::format(
                "{}: now move a knob or fader, or press a pad / key / button on your MIDI controller · click "
                "again "
                "to cancel",
                name);
        else if (slot)
            o.state.hint =
                fmt::format("{}: linked to {} (green) · click to link something else · right-click to unlink",
                            name, midi_slot_name(*slot));
        else
            o.state.hint = fmt::format(
                "{}: click it, then move a knob or fader, or press a pad / key / button on your controller",
                name);
    }
    if (r.clicked) {
        // A second click on the armed control cancels; a click on another one moves the arming
        // there, since there is a single learn_target.
        o.shared.midi_links.learn_target.store(armed ? NO_TARGET : target, std::memory_order_release);
        // Selecting the linked slot highlights its row in the browser and makes it the one Delete
        // removes; an unlinked control clears the selection.
        o.state.midi_map_selected =
            slot ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*slot)) : std::nullopt;
    }
    if (r.secondary_clicked && slot) {
        // Clears the target alone; MIN, MAX and kind keep their values, whereas remove_link resets
        // them. generation moves after the store, so a reader that acquires the new count also
        // sees the cleared target.
        o.shared.midi_links.target[*slot].store(NO_TARGET, std::memory_order_release);
        o.shared.midi_links.generation.fetch_add(1, std::memory_order_release);
        o.state.assist_log.push_back(
            AssistLine{false, fmt::format("MIDI {} unlinked from {}.", midi_slot_name(*slot), name)});
    }
}

// Requires midi_activity_first to hold a value, which midi_map_panel sets before it gets here.
void draw_banner(Overlay& o, const ControlRect& window, std::size_t links) {
    const std::uint32_t activity = o.shared.midi_count.load(std::memory_order_relaxed);
    // A difference from the count noted at the start means a message arrived; testing for
    // inequality also copes with a counter that wraps.
    const bool connected = activity != *o.state.midi_activity_first;
    const Theme theme = current_palette();
    const float x0 = window.cx() - MIDI_MAP_BANNER_W / 2, y0 = window.y0 + MIDI_MAP_BANNER_TOP;
    const ControlRect banner{x0, y0, x0 + MIDI_MAP_BANNER_W,
                             y0 + (connected ? BANNER_CONNECTED_H : BANNER_LISTENING_H)};
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(v2(banner.x0, banner.y0), v2(banner.x1, banner.y1),
                     im_color(with_alpha(theme[PANELS], BANNER_FILL_ALPHA)), 8.0f);
    dl.AddRect(v2(banner.x0, banner.y0), v2(banner.x1, banner.y1),
               im_color(connected ? MIDI_LINKED_GREEN : theme[ACCENT_1]), 8.0f, 0, 1.5f);
    const Painter painter = ui_painter(o.ui);
    const float w = banner.width() - 16;
    if (connected) {
        const std::uint32_t last = o.shared.last_midi.load(std::memory_order_relaxed);
        // Kind sits above bit 15, the number in bits 8 to 15, the value in bits 0 to 7: 0x14A40
        // unpacks to kind 1, number 74, value 64.
        const std::uint32_t kind = last >> 16, number = (last >> 8) & 0xff, value = last & 0xff;
        // Notes have their slots from MIDI_NOTE_SLOT_BASE on, so note 60 is that base plus 60. The
        // cap of 127 keeps an 8-bit number within its block.
        const std::size_t slot =
            kind == LAST_KIND_NOTE ? MIDI_NOTE_SLOT_BASE + std::min(number, 127u) : std::min(number, 127u);
        const std::string event =
            kind == LAST_KIND_CONTROLLER || kind == LAST_KIND_NOTE ? midi_slot_name(slot) : "-";
        draw_fit_text_owned(painter, banner.cx(), banner.cy(), {1, 1},
                            fmt::format("CONTROLLER CONNECTED · last: {} = {} · {} link{}", event, value,
                                        links, plural(links)),
                            {FontFamily::Proportional, 11.5f}, theme[TEXT], w);
        return;
    }
    draw_fit_text(painter, banner.cx(), banner.y0 + 13, {1, 1},
                  "LISTENING FOR YOUR CONTROLLER: move any knob or press any pad...",
                  {FontFamily::Proportional, 11.5f}, theme[ACCENT_1], w);
    draw_fit_text(
        painter, banner.cx(), banner.y0 + 30, {1, 1},
        "Nothing yet? Make sure your DAW sends your controller's MIDI to ZT KELD's track (FL Studio: Options "
        "> MIDI settings, give it a Port).",
        {FontFamily::Proportional, 10.5f}, theme[TEXT], w);
    draw_fit_text(
        painter, banner.cx(), banner.y0 + 45, {1, 1},
        "Then ZT KELD's plugin settings (the cog at the top of its window): set MIDI Input port to the same "
        "number.",
        {FontFamily::Proportional, 10.5f}, theme[TEXT_DIM], w);
}

// A removal from the browser: unbound, range and kind reset, toast, selection cleared.
void remove_link(EditorState& state, std::uint8_t slot) {
    SharedState& shared = *state.shared;
    // Putting back the full range and kind 0 lets the next link on this slot start from the
    // defaults.
    shared.midi_links.target[slot].store(NO_TARGET, std::memory_order_release);
    shared.midi_links.min[slot].store(0.0f, std::memory_order_relaxed);
    shared.midi_links.max[slot].store(1.0f, std::memory_order_relaxed);
    shared.midi_links.mode[slot].store(0, std::memory_order_relaxed);
    state.assist_log.push_back(AssistLine{false, fmt::format("MIDI {} unlinked.", midi_slot_name(slot))});
    if (state.midi_map_selected == slot) state.midi_map_selected.reset();
    // Last, with release order, so a reader that acquires the new count sees the relaxed stores
    // above too.
    shared.midi_links.generation.fetch_add(1, std::memory_order_release);
}

// The order matters: controls come first, so a link removed by a right-click is already missing
// from the rows gathered below, while links was counted before and still includes it for this
// frame. Browser edits are applied after drawing.
void overlay_body(Overlay& o, const ControlRect& window, const ControlRect& close_button) {
    EditorState& state = o.state;
    // A rectangle without width means there is no close button. The early return leaves the rest
    // of the overlay undrawn for this frame.
    if (close_button.width() > 0.0f &&
        control_response(combine_id(area_id(), "mmclose"), close_button, Sense::Click).clicked) {
        close_overlay(state);
        return;
    }
    const std::vector<MidiMapTarget> targets = frame_targets(state);
    const std::size_t links = midi_link_count(o.shared.midi_links);
    const ImGuiID base = combine_id(area_id(), "ztkeld_mm");
    for (std::size_t i = 0; i < targets.size(); ++i) draw_target(o, i, targets[i], base);

    draw_banner(o, window, links);
    if (!o.hint_set && state.hint.empty())
        state.hint = fmt::format(
            "MIDI MAP ({} link{}): click a blue control, then move a knob / fader or press a pad / key / "
            "button on "
            "your controller · linked controls turn green · right-click unlinks · edit MIN / MAX and encoder "
            "kind in "
            "the MAPPING BROWSER · click MIDI MAP again (or Esc) when done",
            links, plural(links));

    std::vector<MappingRow> rows;
    for (std::size_t s = 0; s < MIDI_SLOT_COUNT; ++s) {
        const std::int32_t target = o.shared.midi_links.target[s].load(std::memory_order_acquire);
        // A negative target marks a free slot. Rows come out in slot order, and the cast needs
        // MIDI_SLOT_COUNT to be at most 256.
        if (target >= 0) rows.push_back({static_cast<std::uint8_t>(s), target});
    }
    ImGuiStorage& memory = toolkit_memory();
    const ImGuiID open_key = combine_id(base, "browser open");
    bool open = memory.GetBool(open_key, true);
    const float h = mapping_browser_height(rows.size(), open);
    const float x0 = window.cx() - MAPPING_BROWSER_W / 2;
    const ControlRect area{x0, window.y1 - BROWSER_BOTTOM_GAP - h, x0 + MAPPING_BROWSER_W,
                           window.y1 - BROWSER_BOTTOM_GAP};
    const Theme theme = current_palette();
    ImGui::GetWindowDrawList()->AddRectFilled(v2(area.x0 - 6, area.y0 - 6), v2(area.x1 + 6, area.y1 + 4),
                                              im_color(with_alpha(theme[PANELS], BANNER_FILL_ALPHA)), 8.0f);
    BrowserEdits edits;
    child_area(combine_id(base, "browser"), {area.x0 - 6, area.y0 - 6, area.x1 + 6, area.y1 + 4},
               [&] { edits = mapping_browser(o.ui, state, area, rows, MAPPING_ROW_H, open); });
    memory.SetBool(open_key, open);

    // Delete and Backspace belong to the text field while one is in use.
    const bool typing = state.value_entry.text.has_value() || ImGui::GetIO().WantTextInput;
    // A click on a remove button wins over the key, as one frame removes a single link.
    if (!typing && state.midi_map_selected &&
        (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Delete), false) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Backspace), false)) &&
        !edits.remove)
        edits.remove = *state.midi_map_selected;
    if (edits.remove) remove_link(state, *edits.remove);
    if (edits.changed) o.shared.midi_links.generation.fetch_add(1, std::memory_order_release);
}

}  // namespace

void midi_map_panel(const Ui& ui, EditorState& state, const ControlRect& window,
                    const ControlRect& close_button) {
    if (!state.midi_map_on) return;
    SharedState& shared = *state.shared;
    // Taken on the first frame and kept by close_overlay, so the banner compares against activity
    // since then.
    if (!state.midi_activity_first)
        state.midi_activity_first = shared.midi_count.load(std::memory_order_relaxed);
    // Escape closes the overlay, unless it abandons a typed MIN or MAX.
    if (!state.value_entry.text && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        close_overlay(state);
        return;
    }
    ImGui::SetNextWindowPos(v2(window.x0, window.y0));
    ImGui::SetNextWindowSize(v2(window.width(), window.height()));
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0, 0));
    const bool shown = ImGui::Begin("##midi map", nullptr, FLAGS);
    ImGui::PopStyleVar();
    if (shown) {
        // Repeated each frame, because a window that opens or takes focus could otherwise come to
        // lie on top.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        Overlay o{ui, state, shared};
        overlay_body(o, window, close_button);
    }
    ImGui::End();
    // Controller activity and the pulse change without mouse or keyboard input, so the overlay
    // asks for frames continuously.
    request_repaint(state, std::chrono::milliseconds{0});
}

}  // namespace keld
