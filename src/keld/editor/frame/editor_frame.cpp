#include "keld/editor/frame/editor_frame.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "keld/editor/core/palette.h"
#include "keld/editor/frame/editor_style.h"
#include "keld/editor/frame/main_frame.h"
#include "keld/editor/panels/hold_bits.h"

namespace keld {

namespace {

constexpr float ACTIVITY_LEVEL = 0.0001f;
constexpr double FULL_RATE_SECONDS = 1.5;
constexpr double SLOW_RATE_SECONDS = 10.0;
constexpr std::chrono::milliseconds FULL_RATE{16}, ECO_RATE{33}, SLOW_RATE{100}, IDLE_RATE{250};
constexpr float FONT_SCALE_STEP = 0.001f;

// The instance's persisted theme as the process-wide current theme; the value it read.
std::uint64_t install_instance_theme(PersistedFields& fields) {
    std::uint64_t value = 0;  // a broken lock reads as theme 0: the guard would fail every frame
    if (const auto theme = fields.theme.read()) value = *theme;
    if (value != CUSTOM_THEME_INDEX) {
        set_current_theme_index(std::min(value, LAST_BUILTIN_THEME));
        return value;
    }
    std::optional<CustomTheme> custom;
    if (const auto stored = fields.theme_custom.read()) custom = *stored;
    if (custom)
        install_custom_theme(custom_theme_to_palette(*custom));
    else
        set_current_theme_index(0);
    return value;
}

void recover_log(void*, const char*, ...) {}

}  // namespace

void editor_build(HostSetter&, EditorState& state) {
    // The style is built from this instance's theme, not whichever another editor in the
    // process installed last; and a custom theme (the largest value, as `applied_theme` starts)
    // then counts as applied.
    state.applied_theme = install_instance_theme(state.params->fields);
    apply_editor_style(ImGui::GetStyle());
    state.shared->solo_mask.store(0, std::memory_order_relaxed);
    clear_listening_aids(state);
}

void editor_frame(const Ui& ui, HostSetter& setter, EditorState& state) {
    const std::uint64_t theme = install_instance_theme(state.params->fields);
    if (theme != state.applied_theme) {
        apply_editor_style(ImGui::GetStyle());
        state.applied_theme = theme;
    }
    // Files dragged out of the editor need no drop-target step on X11: the drag-out itself
    // hands them to the host.

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    constexpr ImGuiWindowFlags CENTRAL = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus;
    const bool visible = ImGui::Begin("##central", nullptr, CENTRAL);
    ImGui::PopStyleVar(3);
    if (visible) main_frame(ui, setter, state);
    ImGui::End();
}

std::chrono::milliseconds guarded_editor_update(const Ui& ui, HostSetter& setter, EditorState& state,
                                                bool input, EditorFrameFn frame) {
    try {
        frame(ui, setter, state);
    } catch (...) {
        // End what the failed page left open, so this frame still renders.
        ImGui::ErrorCheckEndFrameRecover(&recover_log, nullptr);
        state.params = state.instance_params;
        state.copy_prefix.clear();
        state.drawing_copy.reset();
        state.copy_frozen = false;
        state.selected_tab = TUNE_TAB;
        state.copy_view.reset();
        state.dynamics_page = 0;
        state.failure_hint = fmt::format(
            "That page hit a problem and was closed so your session keeps running. Please tell {} which "
            "page you opened.",
            SUPPORT_EMAIL.empty() ? std::string_view("us") : SUPPORT_EMAIL);
        state.hint = state.failure_hint;
        state.failure_hint_until = ImGui::GetTime() + FAILURE_HINT_SECONDS;
    }
    // A button held down counts as input on every frame it is held.
    const ImGuiIO& io = ImGui::GetIO();
    const bool held = std::any_of(std::begin(io.MouseDown), std::end(io.MouseDown), [](bool b) { return b; });
    return repaint_delay(state, input || held);
}

std::chrono::milliseconds repaint_delay(EditorState& state, bool input) {
    const SharedState& shared = *state.shared;
    const double now_input = ImGui::GetTime();
    float level = 0.0f;
    for (const auto& cell : shared.activity_levels) {
        const float v = cell.load(std::memory_order_relaxed);
        if (v > level) level = v;  // NaN compares false: ignored
    }
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    const bool activity = input || now_input < state.key_detect_until ||
                          now_input < state.learn_noise_until ||
                          shared.transport_playing.load(std::memory_order_relaxed) != 0 ||
                          level > ACTIVITY_LEVEL || g.ActiveId != 0;
    const auto now = EditorState::Clock::now();
    if (activity) state.last_activity = now;
    const double idle = std::chrono::duration<double>(now - state.last_activity).count();
    std::chrono::milliseconds delay = IDLE_RATE;
    if (idle < FULL_RATE_SECONDS)
        delay = state.ui_eco ? ECO_RATE : FULL_RATE;
    else if (idle < SLOW_RATE_SECONDS)
        delay = SLOW_RATE;
    // A control that animates or counts down asked for its next frame sooner.
    if (state.repaint_within) delay = std::min(delay, *state.repaint_within);
    state.repaint_within.reset();
    return delay;
}

bool editor_fonts_due(const EditorState& state) noexcept {
    return std::fabs(state.font_scale - state.applied_font_scale) > FONT_SCALE_STEP;
}

bool editor_fonts_refresh(EditorState& state, ImFontAtlas& atlas, EditorFonts& fonts) {
    if (!editor_fonts_due(state)) return false;
    fonts = editor_fonts_build(atlas, state.font_scale, fonts.pixels_per_point);
    state.applied_font_scale = state.font_scale;
    return true;
}

}  // namespace keld
