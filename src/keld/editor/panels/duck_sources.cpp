/*
 * Turns three host switches into two independent toggles, VOCAL and BEAT, and back again. Each
 * frame the row first checks the sidechain for a beat, then reads the switches, draws the buttons
 * and writes a new combination on a click. The DELAY and REVERB tabs act on the same switches, but
 * each has its own amount parameter, picked from the selected tab. The time of the last beat is
 * kept in the editor state, so the check must run every frame the row is shown.
 */
#include "keld/editor/panels/duck_sources.h"

#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld {

namespace {

constexpr std::uint8_t REVERB_TAB = 10;
constexpr float BEAT_LEVEL = 0.0001f;
constexpr float RAISED_AMOUNT = 50.0f;  // percent
constexpr FitFont LABEL_FONT{FontFamily::Proportional, 10.0f};
constexpr const char* SHARED_NOTE =
    "VOCAL and BEAT can both be on. Delay and Reverb share these switches. Amount: DUCKING knob (";

// Any tab other than REVERB_TAB gets the delay's amount.
std::optional<ParamRef> amount_param(const EditorState& state) {
    return find_param(state, state.selected_tab == REVERB_TAB ? "revduck" : "dlyduck");
}

float amount_percent(const std::optional<ParamRef>& amount) {
    return amount ? amount->param->unmodulated_plain() : 0.0f;
}

void set_switch(const EditorState& state, HostSetter& setter, std::string_view id, bool on) {
    if (const auto ref = find_param(state, id)) set_param_normalized(setter, *ref, on ? 1.0f : 0.0f);
}

// Draws at the layout's cursor and reserves the space with a Dummy, since the button itself is
// given a fixed rectangle. The trailing 1 or 0 in the id keeps the two tabs' buttons apart.
ControlResponse button_here(const Ui& ui, std::string_view id_text, float w, std::string_view caption,
                            bool lit, Rgba lit_color, bool reverb) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ControlRect rect{at.x, at.y, at.x + w, at.y + 24.0f};
    ImGui::Dummy(ImVec2(w, 24.0f));
    return themed_button(ui, combine_id(combine_id(area_id(), id_text), reverb ? 1 : 0), rect, caption, lit,
                         lit_color);
}

}  // namespace

// "duckboth" counts only together with "ducksc": with "ducksc" off the answer is VOCAL alone,
// whatever "duckboth" says.
DuckSources duck_sources(const EditorState& state) {
    const bool off = param_switch_on(state, "duckoff"), sc = param_switch_on(state, "ducksc");
    const bool both = param_switch_on(state, "duckboth");
    return {!off && (!sc || both), !off && sc};
}

void set_duck_sources(EditorState& state, HostSetter& setter, const ParamRef& amount, bool vocal, bool beat) {
    const bool any = vocal || beat;
    set_switch(state, setter, "duckoff", !any);
    // Leaves the other two switches and the amount as they were when ducking is switched off.
    if (!any) return;
    set_switch(state, setter, "ducksc", beat);
    set_switch(state, setter, "duckboth", vocal && beat);
    // A source switched on at 0 % would have no audible effect, so the amount is raised and the
    // user is told. An amount of 1 % or more is left alone.
    if (amount.param->unmodulated_plain() < 1.0f) {
        set_param_normalized(setter, amount,
                             static_cast<float>(amount.param->plain_to_normalized(RAISED_AMOUNT)));
        state.assist_log.push_back(
            {false, "Ducking set to 50% so you can hear it (turn the DUCKING knob to taste)."});
    }
}

// One ring value above the threshold is enough to renew the time stamp. The 2 s window bridges the
// gaps between hits, so the advice doesn't flicker with the beat; losing the connection gives
// false at once.
bool beat_present(EditorState& state, double now) noexcept {
    const TakeRecorder& take = *state.shared->take;
    const bool connected = take.sidechain_connected.load(std::memory_order_relaxed) != 0;
    if (connected) {
        for (const auto& v : take.sidechain_ring)
            if (std::fabs(v.load(std::memory_order_relaxed)) > BEAT_LEVEL) {
                state.last_beat_seen = now;
                break;
            }
    }
    return connected && now - state.last_beat_seen < BEAT_PRESENT_SECONDS;
}

// SHARED_NOTE ends with an open bracket, and the format string closes it after the amount.
std::string vocal_duck_hint(bool on, float amount_percent) {
    return fmt::format(
        "VOCAL ducking {}: click to switch it {}. When on, the effect dips while you sing and comes back in "
        "the "
        "gaps. {}{:.0f}%).",
        on ? "ON" : "OFF", on ? "off" : "on", SHARED_NOTE, amount_percent);
}

std::string beat_duck_hint(bool on, float amount_percent, bool beat_heard) {
    std::string hint = fmt::format(
        "BEAT ducking {}: click to switch it {}. When on, the effect dips while the beat on the sidechain "
        "hits. {}{:.0f}%).",
        on ? "ON" : "OFF", on ? "off" : "on", SHARED_NOTE, amount_percent);
    if (!beat_heard)
        hint +=
            " No beat is reaching ZT KELD's sidechain right now, so BEAT has nothing to follow. In your DAW: "
            "send "
            "the beat's track to ZT KELD's sidechain input in your DAW (each DAW has a sidechain or "
            "side-chain "
            "input setting for the plug-in).";
    return hint;
}

void duck_source_buttons(const Ui& ui, HostSetter& setter, EditorState& state, bool beat_heard) {
    // Read once for both buttons, so each click flips its own source and passes the other on as it
    // was at the start of the frame.
    const DuckSources src = duck_sources(state);
    const auto amount = amount_param(state);
    const bool reverb = state.selected_tab == REVERB_TAB;
    const Theme theme = current_palette();
    const ControlResponse vocal =
        button_here(ui, "duck_src_vocal", 52.0f, "VOCAL", src.vocal, theme[ACCENT_2], reverb);
    if (vocal.hovered) state.hint = vocal_duck_hint(src.vocal, amount_percent(amount));
    // Without an amount parameter the click is ignored, because `set_duck_sources` needs one to
    // check and raise.
    if (vocal.clicked && amount) set_duck_sources(state, setter, *amount, !src.vocal, src.beat);
    ImGui::SameLine();
    const ControlResponse beat =
        button_here(ui, "duck_src_beat", 46.0f, "BEAT", src.beat, theme[ACCENT_3], reverb);
    if (beat.hovered) state.hint = beat_duck_hint(src.beat, amount_percent(amount), beat_heard);
    if (beat.clicked && amount) set_duck_sources(state, setter, *amount, src.vocal, !src.beat);
}

void duck_source_row(const Ui& ui, HostSetter& setter, EditorState& state, bool beat_heard) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(3.0f, 3.0f));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const FitRect label = painter_fit_text(ui_painter(ui), at.x, at.y + 12.0f, {0, 1}, "DUCK", LABEL_FONT,
                                           current_palette()[TEXT_DIM]);
    // The painted label takes no layout space by itself, so its measured width is reserved here to
    // put the buttons after it.
    ImGui::Dummy(ImVec2(label.max_x - label.min_x, 24.0f));
    ImGui::SameLine();
    duck_source_buttons(ui, setter, state, beat_heard);
    ImGui::PopStyleVar();
}

void sidechain_hint(const Ui& ui, HostSetter& setter, EditorState& state, float top_space, double now) {
    const bool heard = beat_present(state, now);
    // Rounded to 1/32 of a point; 5.02 becomes 161 / 32 = 5.03125.
    const float space = std::round(top_space * 32.0f) / 32.0f;
    // Skipped at zero, as even an empty item would add the layout's item spacing.
    if (space > 0.0f) ImGui::Dummy(ImVec2(0.0f, space));
    duck_source_row(ui, setter, state, heard);
}

}  // namespace keld
