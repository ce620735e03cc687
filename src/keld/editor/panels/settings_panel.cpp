#include "keld/editor/panels/settings_panel.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/user_file_lines.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/help_texts.h"
#include "keld/presets/user_settings.h"
#include "keld/stages/tuner/tuner.h"

namespace keld {

// [SECTION] Without drawing

std::string latency_line(float latmode, float latency_samples, float sample_rate) {
    const std::size_t mode = latmode > 0.0f ? std::min<std::size_t>(std::lround(latmode), 2) : 0;
    const float rate = std::isfinite(sample_rate) ? std::max(sample_rate, 1.0f) : 1.0f;
    const float ms = std::isfinite(latency_samples) ? latency_samples / rate * 1000.0f : 0.0f;
    return fmt::format("{} \u00b7 current {:.1f} ms", TUNER_LATENCY_NOTES[mode], ms);
}

bool text_size_selected(float scale, float size) noexcept {
    return std::fabs(scale - size) < 0.01f;
}

// [SECTION] Drawing

namespace {

constexpr FitFont TITLE{FontFamily::Proportional, 11.0f};
constexpr float ROW_H = 28.0f;
constexpr std::string_view OS_HINT =
    "2x oversampling on saturation, exciter and distortion: smoother, less harsh highs";
constexpr std::string_view MATCH_HINT =
    "LEVEL MATCH: BYPASS plays the dry vocal at the same loudness, and A / B, presets, chains and CHAIN "
    "MORPH are "
    "compared at the same loudness too, so you judge tone, not volume";
constexpr std::array<std::string_view, 2> DISPLAY_LABELS{"SMOOTH 60", "ECO 30"};
constexpr std::array<std::string_view, 2> DISPLAY_HINTS{
    "SMOOTH display: meters and graphs redraw 60 times a second while sound plays. The window always slows "
    "down "
    "by itself when nothing is moving.",
    "ECO display: meters and graphs redraw 30 times a second, which leaves more CPU for your DAW. The sound "
    "is "
    "exactly the same."};

// A switch button: drawn selected while on; a click is one gesture to the other state, no undo step.
ControlResponse switch_button(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect,
                              std::string_view id, std::string_view on_label, std::string_view off_label) {
    const bool on = param_plain(state, id) > 0.5f;
    const ControlResponse r = button_at(ui, rect, on ? on_label : off_label, on, current_palette()[ACCENT_1]);
    if (r.clicked)
        if (const auto p = state.param_list.find(id)) set_param_normalized(setter, *p, on ? 0.0f : 1.0f);
    return r;
}

}  // namespace

void settings_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float L = rect.x0, T = rect.y0;

    painter_fit_text(painter, L, T + 8, {0, 1}, "TUNER LATENCY", TITLE, theme[ACCENT_1]);
    const float latmode = param_plain(state, "latmode");
    for (std::size_t i = 0; i < TUNER_MODES.size(); ++i) {
        const float x = L + 100 * static_cast<float>(i);
        const ControlResponse r = button_at(ui, {x, T + 20, x + 94, T + 20 + ROW_H}, TUNER_MODES[i].name,
                                            std::lround(latmode) == static_cast<long>(i), theme[ACCENT_2]);
        if (r.hovered) state.hint = fmt::format("{}: {}", TUNER_MODES[i].name, TUNER_LATENCY_NOTES[i]);
        if (r.clicked)
            if (const auto p = state.param_list.find("latmode"))
                set_param_normalized(
                    setter, *p, static_cast<float>(p->param->plain_to_normalized(static_cast<float>(i))));
    }
    const SharedState& shared = *state.shared;
    painter_fit_text_owned(painter, L, T + 62, {0, 1},
                           latency_line(latmode, shared.latency_samples.load(std::memory_order_relaxed),
                                        shared.take->sample_rate.load(std::memory_order_relaxed)),
                           {FontFamily::Proportional, 10.5f}, theme[TEXT_DIM]);

    painter_fit_text(painter, L, T + 100, {0, 1}, "QUALITY", TITLE, theme[ACCENT_1]);
    if (switch_button(ui, setter, state, {L + 70, T + 86, L + 200, T + 114}, "os", "OVERSAMPLE 2x",
                      "OVERSAMPLE OFF")
            .hovered)
        state.hint = OS_HINT;
    if (switch_button(ui, setter, state, {L + 210, T + 86, L + 340, T + 114}, "lmatch", "LEVEL MATCH",
                      "MATCH OFF")
            .hovered)
        state.hint = MATCH_HINT;
    if (switch_button(ui, setter, state, {L + 350, T + 86, L + 450, T + 114}, "hqexp", "EXPORT: BEST",
                      "EXPORT: AS IS")
            .hovered)
        state.hint = std::string(param_help("Best Quality On Export").value_or(""));

    painter_fit_text(painter, L + 460, T + 100, {0, 1}, "TEXT SIZE", TITLE, theme[ACCENT_1]);
    for (std::size_t i = 0; i < TEXT_SIZES.size(); ++i) {
        const TextSizeChoice& size = TEXT_SIZES[i];
        const float x = L + 538 + 76 * static_cast<float>(i);
        const ControlResponse r =
            button_at(ui, {x, T + 86, x + 72, T + 86 + ROW_H}, size.label,
                      text_size_selected(state.font_scale, static_cast<float>(size.scale)), theme[ACCENT_1]);
        if (r.hovered)
            state.hint = fmt::format(
                "Text size {:.0f}%: makes every label and readout in ZT KELD bigger or smaller. Saved for "
                "all your "
                "projects.",
                size.scale * 100.0);
        if (r.clicked) {
            state.font_scale = static_cast<float>(size.scale);
            say_file_write(state, settings_set("font_scale", size.scale));
        }
    }

    painter_fit_text(painter, L + 460, T + 34, {0, 1}, "DISPLAY", TITLE, theme[ACCENT_1]);
    for (std::size_t i = 0; i < DISPLAY_LABELS.size(); ++i) {
        const bool eco = i == 1;
        const float x = L + 538 + 116 * static_cast<float>(i);
        const ControlResponse r = button_at(ui, {x, T + 20, x + 110, T + 20 + ROW_H}, DISPLAY_LABELS[i],
                                            state.ui_eco == eco, theme[ACCENT_1]);
        if (r.hovered) state.hint = DISPLAY_HINTS[i];
        if (r.clicked) {
            state.ui_eco = eco;
            say_file_write(state, settings_set("ui_eco", eco));
        }
    }
}

}  // namespace keld
