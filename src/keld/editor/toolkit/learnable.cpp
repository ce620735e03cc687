/*
 * Lets bound MIDI messages press buttons and offers buttons for MIDI learn, through one record per
 * ImGui context. poll_midi_activity has to run first in a frame: it turns changed slot counters
 * into learn ids and empties the lists. While controls draw, learnable_control reads those ids to
 * report clicks and notes the right-clicked control and the visible buttons.
 * flush_learnable_buttons then moves both into the editor state, so it must follow the last
 * control, including the parameter controls whose rectangles it tests against.
 */
#include "keld/editor/toolkit/learnable.h"

#include <algorithm>

#include <imgui_internal.h>

#include "framework/unicode.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/page_key.h"

namespace keld {

namespace {

constexpr float LISTED_MIN_SIZE = 4.0f;
constexpr std::string_view BUTTON_SUFFIX = " (button)";
constexpr std::string_view BLANK_BUTTON_NAME = "Button";

ImGuiID record_key() {
    return ImHashStr("keld midi learn record");
}

// The record is freed with its context: a shutdown hook owns it.
void free_record(ImGuiContext*, ImGuiContextHook* hook) {
    delete static_cast<MidiLearnRecord*>(hook->UserData);
    hook->UserData = nullptr;
}

// The pointer's latest position, (0, 0) while it is outside every window.
ImVec2 pointer_or_zero() {
    // ImGui marks a missing mouse with -FLT_MAX coordinates, which must not end up as the position
    // of a learn request.
    const ImVec2 p = ImGui::GetIO().MousePos;
    return ImGui::IsMousePosValid(&p) ? p : ImVec2(0.0f, 0.0f);
}

// The trimmed caption, "Button" when nothing is left.
std::string button_name(std::string_view caption) {
    const std::string_view trimmed = fw::trim_white_space(caption);
    return std::string(trimmed.empty() ? BLANK_BUTTON_NAME : trimmed);
}

}  // namespace

MidiLearnRecord& midi_learn_record(const Ui&) {
    ImGuiStorage& memory = toolkit_memory();
    // ImGuiStorage returns null for a key it doesn't hold, so null means this context has no
    // record yet.
    if (void* found = memory.GetVoidPtr(record_key())) return *static_cast<MidiLearnRecord*>(found);
    auto* record = new MidiLearnRecord;
    // learnable_control stops at this same count and clear() keeps the capacity, so the vector
    // doesn't reallocate while controls draw.
    record->buttons.reserve(LEARNABLE_BUTTONS_MAX);
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = free_record;
    hook.UserData = record;
    // ImGui stores a copy of the hook, so the local may go out of scope. The storage holds just a
    // raw pointer and wouldn't free the record itself.
    ImGui::AddContextHook(GImGui, &hook);
    memory.SetVoidPtr(record_key(), record);
    return *record;
}

void poll_midi_activity(const Ui& ui, EditorState& state) {
    MidiLearnRecord& record = midi_learn_record(ui);
    // Fired ids last from one poll to the next; left in place, they would press their buttons
    // again in the following frame.
    record.fired.clear();
    const MidiLinks& links = midi_links(state);
    // Counts from before the first call are taken as already seen, so old messages don't press
    // buttons when polling starts.
    if (!state.midi_fired_seen) {
        auto& seen = state.midi_fired_seen.emplace();
        for (std::size_t s = 0; s < seen.size(); ++s)
            seen[s] = links.fired[s].load(std::memory_order_relaxed);
    } else {
        auto& seen = *state.midi_fired_seen;
        for (std::size_t s = 0; s < seen.size(); ++s) {
            const std::uint32_t count = links.fired[s].load(std::memory_order_relaxed);
            // Testing for a difference, not for growth, also catches a counter that wrapped. A
            // step from 7 to 10 between two polls still gives one press, not three.
            if (count == seen[s]) continue;
            seen[s] = count;
            const std::int32_t target = links.target[s].load(std::memory_order_relaxed);
            // The comparison is signed so that an unbound slot's -1 stays below the base; as an
            // unsigned number it would pass for a button id. Parameter targets also lie below it
            // and are skipped, though their count has been taken.
            if (target >= static_cast<std::int32_t>(BUTTON_LEARN_BASE))
                record.fired.push_back(static_cast<std::uint32_t>(target));
        }
    }
    record.candidate.reset();
    record.buttons.clear();
    // Copied once, so switching MIDI MAP on or off in the middle of a frame affects the list from
    // the next poll on.
    record.collecting = state.midi_map_on;
    // With key 0 an id depends on the widget alone: widget 0x12345678 becomes 0x1345678.
    set_page_key(ui, 0);
}

ControlResponse learnable_control(const Ui& ui, ControlResponse response, std::string_view name) {
    MidiLearnRecord& record = midi_learn_record(ui);
    const std::uint32_t id = button_learn_id(current_page_key(), response.id);
    // The click is set in the local copy, so a caller must act on the returned response, not on
    // the one it passed in.
    if (std::ranges::find(record.fired, id) != record.fired.end()) response.clicked = true;
    // There is one candidate per frame; a later control that reports a right-click or long touch
    // replaces an earlier one.
    if (response.secondary_clicked || response.long_touched)
        record.candidate = LearnCandidate{id, std::string(name)};
    if (record.collecting && record.buttons.size() < LEARNABLE_BUTTONS_MAX) {
        const ImDrawList& draw = *ImGui::GetWindowDrawList();
        const ImVec2 lo = draw.GetClipRectMin(), hi = draw.GetClipRectMax();
        // Intersects the control with the current clip rectangle. A control at y 90 to 110 with
        // the clip ending at 93 keeps 3 points of height and isn't listed; one scrolled out
        // entirely gets a negative extent and fails the same test.
        const ControlRect visible{std::max(response.rect.x0, lo.x), std::max(response.rect.y0, lo.y),
                                  std::min(response.rect.x1, hi.x), std::min(response.rect.y1, hi.y)};
        if (visible.width() > LISTED_MIN_SIZE && visible.height() > LISTED_MIN_SIZE)
            record.buttons.push_back({visible, id, std::string(name)});
    }
    return response;
}

void clear_learn_candidate(const Ui& ui) {
    midi_learn_record(ui).candidate.reset();
}

void register_learnable_button(const Ui&, EditorState& state, std::uint32_t widget_id,
                               std::string_view name) {
    const std::uint32_t id = button_learn_id(current_page_key(), widget_id);
    const ImVec2 p = pointer_or_zero();
    // Writes to the editor state directly, past the record, so the same-frame menu test in
    // flush_learnable_buttons doesn't hold this request back. A candidate still pending there
    // would replace it.
    state.learnable_controls.insert_or_assign(id, std::string(name) + std::string(BUTTON_SUFFIX));
    state.learn_request = LearnRequest{std::string(name), p.x, p.y, state.frame_count, id};
}

void flush_learnable_buttons(const Ui& ui, EditorState& state) {
    MidiLearnRecord& record = midi_learn_record(ui);
    // Taken out of the record even if it is dropped below, so one right-click is considered once.
    const std::optional<LearnCandidate> candidate = std::exchange(record.candidate, std::nullopt);
    // A parameter control's menu asked for in the same frame keeps the right-click.
    const bool menu_this_frame =
        state.context_menu_request && state.context_menu_request->frame == state.frame_count;
    if (candidate && candidate->caption != MIDI_MAP_CAPTION && !menu_this_frame) {
        std::string name = button_name(candidate->caption);
        const ImVec2 p = pointer_or_zero();
        state.learnable_controls.insert_or_assign(candidate->learn_id, name + std::string(BUTTON_SUFFIX));
        state.learn_request = LearnRequest{std::move(name), p.x, p.y, state.frame_count, candidate->learn_id};
    }

    for (const LearnableButton& button : record.buttons) {
        if (button.caption == MIDI_MAP_CAPTION) continue;
        const ImVec2 centre(button.rect.cx(), button.rect.cy());
        // Buttons added earlier in this loop are in the same list; the test on the learn id leaves
        // them out, so that just parameter controls can hide a button. The right and bottom edges
        // don't count as inside.
        const bool over_parameter = std::ranges::any_of(state.midi_map_targets, [&](const MidiMapTarget& t) {
            return t.param_index < BUTTON_LEARN_BASE && centre.x >= t.x0 && centre.x < t.x1 &&
                   centre.y >= t.y0 && centre.y < t.y1;
        });
        if (over_parameter) continue;
        const std::string_view trimmed = fw::trim_white_space(button.caption);
        state.learnable_controls.insert_or_assign(
            button.learn_id, trimmed.empty() ? std::string(BLANK_BUTTON_NAME)
                                             : std::string(trimmed) + std::string(BUTTON_SUFFIX));
        // With the target list full the button gets no overlay rectangle, but its name has already
        // been stored above.
        if (state.midi_map_targets.size() < MIDI_MAP_TARGETS_MAX)
            state.midi_map_targets.push_back(
                {button.rect.x0, button.rect.y0, button.rect.x1, button.rect.y1, button.learn_id});
    }
    record.buttons.clear();
}

}  // namespace keld
