/*
 * Shows how far level-matched playback is from the real level and ends the compensation on a
 * click, on timeout or when the switch goes off. Each call first decides whether the compare is
 * still active, from the shared reference cell, the switch and the start time in the editor state.
 * Ending it means storing 0 in the cell and clearing the start time, which makes the next call
 * find it inactive.
 */
#include "keld/editor/toolkit/loudness_badge.h"

#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

namespace keld {

namespace {

constexpr float MIN_GAIN = 0.0001f;  // -80 dB
constexpr float ROUNDING = 9.0f;
constexpr std::uint8_t FILL_ALPHA = 55, HOVER_FILL_ALPHA = 90;
constexpr FitFont TEXT_FONT{FontFamily::Proportional, 10.0f};

bool level_match_on(const EditorState& state) {
    // A parameter list without "lmatch" counts as switched off.
    const auto lmatch = state.param_list.find("lmatch");
    return lmatch && lmatch->param->unmodulated_plain() > 0.5f;
}

}  // namespace

float level_match_offset_db(float gain) noexcept {
    // The floor keeps log10 away from zero and negative ratios. A gain of 2 gives about +6.0 dB,
    // 0.5 about -6.0 dB and 0 gives -80 dB.
    return 20.0f * std::log10(gain > MIN_GAIN ? gain : MIN_GAIN);
}

std::string level_match_badge_text(float offset_db) {
    return fmt::format("SAME LOUDNESS {:+.1f} dB", offset_db);
}

std::string level_match_hint(float offset_db, double remaining_s) {
    // The seconds are rounded to whole numbers, so 29.6 s left reads as 30. An offset of exactly 0
    // takes the "louder" wording.
    return fmt::format(
        "SAME-LOUDNESS COMPARE: you're hearing this {:+.1f} dB {} so you judge the sound, not the volume. "
        "Meters and renders show the real level. Click to hear the real level now (it comes back by itself "
        "in {:.0f} s). Turn it off with LEVEL MATCH in Settings.",
        offset_db, offset_db >= 0.0f ? "louder than it really is" : "quieter than it really is", remaining_s);
}

void compare_loudness_badge(const Ui& ui, EditorState& state, LevelMatchCells& cells, const ControlRect& rect,
                            EditorState::Clock::time_point now) {
    // Without a start time this is just a placeholder; the test for `active` asks for the start
    // time separately.
    const double elapsed =
        state.level_match_time ? std::chrono::duration<double>(now - *state.level_match_time).count() : 0.0;
    const double shown = std::chrono::duration<double>(LEVEL_MATCH_SHOWN).count();
    const bool active = cells.reference.load(std::memory_order_relaxed) > 0.0f && level_match_on(state) &&
                        state.level_match_time && elapsed <= shown;
    // Runs on each inactive call; repeating the two resets changes nothing. At exactly 30 s the
    // badge still shows, past that it ends here.
    if (!active) {
        cells.reference.store(0.0f, std::memory_order_relaxed);
        state.level_match_time.reset();
        return;
    }
    const float offset = level_match_offset_db(cells.gain.load(std::memory_order_relaxed));
    const double remaining = shown - elapsed;

    const ControlResponse r = control_response(combine_id(area_id(), "cmp_badge"), rect, Sense::Click);
    const Theme theme = current_palette();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 a(rect.x0, rect.y0), b(rect.x1, rect.y1);
    draw->AddRectFilled(
        a, b, im_color(with_alpha(theme[ACCENT_3], r.hovered ? HOVER_FILL_ALPHA : FILL_ALPHA)), ROUNDING);
    draw->AddRect(a, b, im_color(theme[ACCENT_3]), ROUNDING, 0, 1.0f);
    painter_fit_text_owned(ui_painter(ui), rect.cx(), rect.cy(), {1, 1}, level_match_badge_text(offset),
                           TEXT_FONT, theme[TEXT]);
    if (r.hovered) state.hint = level_match_hint(offset, remaining);
    // The badge has already been drawn for this frame; the next call takes the inactive branch and
    // draws nothing.
    if (r.clicked) {
        // The real level is heard from the next block on.
        cells.reference.store(0.0f, std::memory_order_relaxed);
        state.level_match_time.reset();
    }
    // Besides moving the countdown, this brings the call back in an idle window, where the 30 s
    // limit is tested.
    request_repaint(state, BADGE_REPAINT);
}

}  // namespace keld
