/*
 * Runs the right-click menu for as long as `context_menu_request` holds a target. Every frame it
 * looks up the control's routes, builds the rows from them, places and draws the menu and picker
 * as floating ImGui windows, and then turns a click into an edit. Row numbers tie the parts
 * together: the drawing call reports an index into the row list, and that index selects the
 * action. The request carries the menu from frame to frame, including whether the picker is open,
 * and clearing it closes both.
 */
#include "keld/editor/modulation/modulate_with_menu.h"

#include <algorithm>
#include <array>
#include <optional>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/midi_map_edit.h"
#include "keld/editor/core/mod_source_view.h"
#include "keld/editor/core/page_flags.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/target_routes.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/modulation/mod_source_picker.h"
#include "keld/modulation/mod_routes.h"
#include "keld/plugin/shared_state.h"
#include "platform/text.h"

namespace keld {

namespace {

constexpr float ANCHOR_OFFSET = 4.0f;
constexpr float SCREEN_MARGIN = 8.0f;
constexpr float TOP_MARGIN = 4.0f;
constexpr float PICKER_GAP = 4.0f;
constexpr float MENU_BOTTOM_PAD = 6.0f;
constexpr std::size_t MENU_DOTS = 5;

constexpr std::string_view MODULATE_HINT_INT =
    "Pick a source that switches this control for you: it jumps from choice to choice (creative, can sound "
    "glitchy)";
constexpr std::string_view MODULATE_HINT =
    "Pick a source that moves this knob for you: LFOs, your voice, the beat, MIDI...";
constexpr std::string_view SETTINGS_HINT =
    "Open the MOD panel: shapes and rates of the LFOs, follower settings and every routing";
constexpr std::string_view GRAPH_HINT =
    "Shape how the source moves this knob (response curve), or draw the LFO / step pattern";
constexpr std::string_view REMOVE_HINT = "Take every source off this knob";
constexpr std::string_view LEARN_HINT =
    "Then move a knob or fader, or press a pad / key / button, on your MIDI controller (it must reach ZT "
    "KELD: in your DAW, send the controller's MIDI to ZT KELD's track)";
constexpr std::string_view CLEAR_HINT = "Unlink the MIDI control that moves this one";
constexpr std::string_view RESET_HINT = "Put the knob back to its default value (same as double-click)";
constexpr std::string_view RESET_ALL_HINT =
    "Default value, no modulation and no MIDI link: this knob starts clean";

// Values are positions in the list modulate_with_rows returns, and clicks come back in the same
// numbers. 4 and 7 are left out because separators sit there. Inserting or moving a row means
// changing both places, or a click runs its neighbour's action.
enum Row : std::size_t {
    ROW_MODULATE = 0,
    ROW_SETTINGS = 1,
    ROW_GRAPH = 2,
    ROW_REMOVE = 3,
    ROW_LEARN = 5,
    ROW_CLEAR = 6,
    ROW_RESET = 8,
    ROW_RESET_ALL = 9,
};

// The control may be modulated: choices are integer parameters here, so the id decides.
bool may_modulate(std::string_view id) noexcept {
    return is_mod_target_param(id);
}

// Opens a window pinned to `r` without background or decoration, so the caller paints everything
// inside it. Must be paired with end_floating, which pops the clip rectangle pushed here before it
// ends the window.
void begin_floating(const char* name, const ControlRect& r) {
    ImGui::SetNextWindowPos(ImVec2(r.x0, r.y0));
    ImGui::SetNextWindowSize(ImVec2(r.width(), r.height()));
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    ImGui::Begin(name, nullptr, FLAGS);
    // The window takes no focus when it appears, so it is raised by hand on every call. The picker
    // is begun after the menu and therefore lies above it.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    // The shadows reach 2 points past the area.
    ImGui::PushClipRect(ImVec2(r.x0 - 2, r.y0 - 2), ImVec2(r.x1 + 2, r.y1 + 2), false);
}

void end_floating() {
    ImGui::PopClipRect();
    ImGui::End();
}

// "Reset to default": one undo step, then the default as one gesture.
void reset_to_default(HostSetter& setter, EditorState& state, const ParamRef& param) {
    // Pushed before the value changes, while the old value is still in place.
    push_undo_step(state);
    set_param_normalized(setter, param, param.param->default_normalized());
}

// Carries out a clicked row other than ROW_MODULATE, which the caller handles itself. `position`
// is not checked here: it must already be below the list size, and `routes` must be this control's
// own.
void act_on_row(std::size_t row, HostSetter& setter, EditorState& state, std::size_t position,
                const std::vector<TargetRoute>& routes) {
    const EditorParam& entry = state.param_list.entries[position];
    SharedState& shared = *state.shared;
    const auto target = static_cast<std::int32_t>(position);
    switch (row) {
        case ROW_SETTINGS:
            open_page_alone(state, Page::Modulation);
            break;
        case ROW_GRAPH: {
            if (routes.empty()) break;
            // The graph opens on the last route's source unless the source last picked for this
            // control is still routed. With route sources 2 and 5, a remembered 2 opens 2, while a
            // remembered 7 matches nothing and 5 is used.
            std::uint8_t src = routes.back().src;
            if (const auto it = state.last_mod_source.find(entry.id);
                it != state.last_mod_source.end() &&
                std::ranges::find(routes, it->second, &TargetRoute::src) != routes.end())
                src = it->second;
            open_modulation_page(state, RouteGraph{entry.id, src});
            break;
        }
        case ROW_REMOVE:
            remove_target_routes(state, entry.id);
            break;
        case ROW_LEARN: {
            // A second click while this control is armed cancels learning. Otherwise the store
            // arms it and replaces whichever control was waiting, since there is a single learn
            // target.
            const bool armed = shared.midi_links.learn_target.load(std::memory_order_acquire) == target;
            shared.midi_links.learn_target.store(armed ? NO_TARGET : target, std::memory_order_release);
            break;
        }
        case ROW_CLEAR:
            unlink_midi_for_param(state, position);
            break;
        case ROW_RESET:
            reset_to_default(setter, state, entry.ref);
            break;
        case ROW_RESET_ALL: {
            // Comes first because it pushes the undo step, which must happen before the routes and
            // the MIDI link are removed.
            reset_to_default(setter, state, entry.ref);
            remove_target_routes(state, entry.id);
            unlink_midi_for_param(state, position);
            std::int32_t armed = target;
            // Disarms learning only if it still points at this control; a plain store would also
            // cancel learning armed for another one.
            shared.midi_links.learn_target.compare_exchange_strong(armed, NO_TARGET,
                                                                   std::memory_order_acq_rel);
            break;
        }
        default:
            break;
    }
}

}  // namespace

std::vector<MenuRow> modulate_with_rows(const EditorState& state, std::size_t param_position,
                                        std::size_t routes) {
    const EditorParam& entry = state.param_list.entries[param_position];
    const SharedState& shared = *state.shared;
    const auto target = static_cast<std::int32_t>(param_position);
    const bool modulatable = may_modulate(entry.id);
    const bool armed = shared.midi_links.learn_target.load(std::memory_order_acquire) == target;
    const std::optional<std::size_t> slot = midi_target_slot(shared.midi_links, target);
    const bool integer = entry.ref.kind() == fw::ParamKind::Int;
    // The route count shows from two up: one route reads "Remove modulation", three read "Remove
    // modulation (3)". The graph and removal rows need a route, Clear MIDI a linked slot.
    return {
        {modulatable ? "Modulate with  >" : "Modulate with (not this control)", modulatable,
         integer ? MODULATE_HINT_INT : MODULATE_HINT},
        {"Modulation settings...", true, SETTINGS_HINT},
        {"Edit modulation graph...", routes > 0, GRAPH_HINT},
        {routes > 1 ? fmt::format("Remove modulation ({})", routes) : "Remove modulation", routes > 0,
         REMOVE_HINT},
        {"-", false, {}},
        {armed ? "Cancel MIDI Learn" : "MIDI Learn", true, LEARN_HINT},
        {slot ? fmt::format("Clear MIDI ({})", midi_slot_name(*slot)) : "Clear MIDI", slot.has_value(),
         CLEAR_HINT},
        {"-", false, {}},
        {"Reset to default", true, RESET_HINT},
        {"Reset all", true, RESET_ALL_HINT},
    };
}

ControlRect modulate_with_menu_rect(float anchor_x, float anchor_y, const std::vector<MenuRow>& rows,
                                    const ControlRect& screen) noexcept {
    float h = ITEM_ROWS_TOP + MENU_BOTTOM_PAD;
    // Eight rows and two separators give 30 + 6 + 8 * 24 + 2 * 9 = 246 points.
    for (const MenuRow& r : rows) h += r.text == "-" ? MENU_SEPARATOR_HEIGHT : MOD_MENU_ROW_H;
    // On a screen ending at x = 1000, an anchor at 900 asks for 904, but the limit 1000 - 222 - 8
    // pulls the menu back to 770.
    const float x = std::min(anchor_x + ANCHOR_OFFSET, screen.x1 - MOD_MENU_W - SCREEN_MARGIN);
    // The outer max wins: on a screen too low for the menu, its top stays visible and the bottom
    // runs over.
    const float y =
        std::max(std::min(anchor_y + ANCHOR_OFFSET, screen.y1 - h - SCREEN_MARGIN), screen.y0 + TOP_MARGIN);
    return {x, y, x + MOD_MENU_W, y + h};
}

ControlRect mod_picker_rect(const ControlRect& menu, const ControlRect& screen) noexcept {
    // The 6 covers the 4-point gap plus 2 spare points. The clamp below may then shift the picker
    // by up to 2 points toward the menu to keep 4 points from the screen edge.
    float x = menu.x0 + MOD_MENU_W + MOD_PICKER_W + 6 < screen.x1 ? menu.x1 + PICKER_GAP
                                                                  : menu.x0 - PICKER_GAP - MOD_PICKER_W;
    x = std::max(std::min(x, screen.x1 - MOD_PICKER_W - 4), screen.x0 + 4);
    const float y = std::max(std::min(menu.y0, screen.y1 - MOD_PICKER_H - 6), screen.y0 + 4);
    return {x, y, x + MOD_PICKER_W, y + MOD_PICKER_H};
}

void modulate_with_menu(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& screen) {
    if (!state.context_menu_request) return;
    // Refers into the optional, so a reset leaves it dangling. The code below only sets `close`,
    // and the reset comes at the very end.
    ContextMenuRequest& request = *state.context_menu_request;
    const std::size_t position = request.param_position;
    if (position >= state.param_list.size()) {
        state.context_menu_request.reset();
        return;
    }
    const EditorParam& entry = state.param_list.entries[position];
    const std::string id = entry.id;
    const bool modulatable = may_modulate(id);
    const std::vector<TargetRoute> routes = routes_for_target(state, id);
    const std::vector<MenuRow> rows = modulate_with_rows(state, position, routes.size());
    const ControlRect menu = modulate_with_menu_rect(request.x, request.y, rows, screen);

    const Theme theme = current_palette();
    std::array<Rgba, MENU_DOTS> dots{};
    const std::size_t dot_count = std::min(routes.size(), MENU_DOTS);
    for (std::size_t k = 0; k < dot_count; ++k) dots[k] = mod_source_color(theme, routes[k].src);

    bool picker_open = request.picker_open && modulatable;
    bool over_menu = false, over_picker = false;
    std::string hint;
    std::optional<std::size_t> clicked;
    begin_floating("##knob menu", menu);
    context_menu_item_row(ui, menu, platform::ascii_upper(entry.ref.param->name()), rows, MOD_MENU_ROW_H,
                          picker_open, over_menu, hint, std::span<const Rgba>(dots.data(), dot_count),
                          clicked);
    end_floating();
    // Opens the picker within this same frame and leaves an open one open; it does not toggle.
    if (clicked == ROW_MODULATE) picker_open = modulatable;

    std::optional<std::uint8_t> picked;
    if (picker_open) {
        std::vector<std::uint8_t> current;
        for (const TargetRoute& r : routes) current.push_back(r.src);
        const ControlRect picker = mod_picker_rect(menu, screen);
        begin_floating("##mod picker", picker);
        mod_source_picker(ui, picker, MOD_PICKER_COLUMN_W, current, over_picker, hint, picked);
        end_floating();
    }
    if (!hint.empty()) state.hint = std::move(hint);
    request.picker_open = picker_open;

    bool close = false;
    if (picked) {
        // A true result is handled as "now attached": the source is remembered for the graph row
        // and announced. A false one does neither, and the menu closes in both cases.
        if (toggle_target_source(state, id, *picked)) {
            state.last_mod_source[id] = *picked;
            state.assist_log.push_back(AssistLine{
                false, fmt::format("{} now moves {}. Drag the small dial on the knob to set how much.",
                                   mod_source_name(*picked), entry.ref.param->name())});
        }
        close = true;
    } else if (clicked && *clicked != ROW_MODULATE) {
        act_on_row(*clicked, setter, state, position, routes);
        close = true;
    }
    // The press that opened the menu, and one frame after it, close nothing.
    const bool pressed =
        std::ranges::any_of(std::array{0, 1, 2}, [](int b) { return ImGui::IsMouseClicked(b); });
    // For a menu opened in frame 10, presses in frames 10 and 11 are ignored and one in frame 12
    // closes it. The picker counts as inside, or choosing a source there would look like an
    // outside press.
    if (pressed && !over_menu && !over_picker && state.frame_count > request.frame + 1) close = true;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) close = true;
    if (close) state.context_menu_request.reset();
}

}  // namespace keld
