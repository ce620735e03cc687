// Index
// - [SECTION] Levels
// - [SECTION] Pitch
// - [SECTION] Rows and painting
// - [SECTION] Writes

#include "keld/editor/perform/step_grid_edit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"

namespace keld {

namespace {

constexpr int LEVEL_COUNT = 5;
constexpr int PITCH_BUTTON_LOW = -12, PITCH_BUTTON_HIGH = 12;  // the span the buttons and drag keep to
constexpr int PITCH_UP_FLOOR = -24, PITCH_DOWN_CEILING = 24;   // the other end of each button
constexpr float PITCH_PAINT_LIMIT = 24.0f;  // semitones either way a painted pitch cell keeps to

// Level k as a velocity, for k from 1 to LEVEL_COUNT: 1 gives 0.2 and 5 gives 1.0.
float level_value(int k) noexcept {
    return LEVEL_STEP * static_cast<float>(k);
}

}  // namespace

// [SECTION] Levels

std::uint8_t arp_level_number(float vel) noexcept {
    // The windows of neighbouring levels overlap, because 0.11 is more than half of the 0.2 step,
    // so counting upward decides: a velocity of 0.3 sits between 0.2 and 0.4 and comes out as
    // level 1. A velocity near no lower level, such as 0.0 or NaN, falls through to 5.
    for (int k = 1; k < LEVEL_COUNT; ++k)
        if (std::abs(vel - level_value(k)) < LEVEL_NEAR) return static_cast<std::uint8_t>(k);
    return LEVEL_COUNT;
}

float arp_level_snapped(float share) noexcept {
    // std::clamp hands a NaN back unchanged, so it is swapped for the floor first and ends up as
    // level 1.
    const float v = std::clamp(std::isnan(share) ? LEVEL_FLOOR : share, LEVEL_FLOOR, 1.0f);
    int best = 1;
    // The strict comparison keeps the lower level on a tie. A share of 0.55 is 0.15 from 0.4 and
    // 0.05 from 0.6, so it gives 0.6.
    for (int k = 2; k <= LEVEL_COUNT; ++k)
        if (std::abs(v - level_value(k)) < std::abs(v - level_value(best))) best = k;
    return level_value(best);
}

float arp_level_stepped(float vel) noexcept {
    for (int k = 1; k < LEVEL_COUNT; ++k)
        if (std::abs(vel - level_value(k)) < LEVEL_NEAR) return level_value(k + 1);
    // Level 5 needs its own test here; arp_level_number can't serve, since it also answers 5 for
    // values near no level. So 1.0 wraps to 0.2, while 0.0 goes to 1.0.
    if (std::abs(vel - level_value(LEVEL_COUNT)) < LEVEL_NEAR) return level_value(1);
    return level_value(LEVEL_COUNT);
}

// [SECTION] Pitch

int arp_pitch_down(int t) noexcept {
    // The ceiling is 24 rather than 12 so that a pitch painted above the button span still steps
    // down by one: 20 becomes 19 instead of dropping to 12.
    return std::clamp(t - 1, PITCH_BUTTON_LOW, PITCH_DOWN_CEILING);
}

int arp_pitch_up(int t) noexcept {
    // The mirror of arp_pitch_down: the floor of -24 lets a painted -20 step to -19.
    return std::clamp(t + 1, PITCH_UP_FLOOR, PITCH_BUTTON_HIGH);
}

PitchDrag arp_pitch_drag(int t, float remainder) noexcept {
    // Truncation works toward zero, so both directions need 8 full points: 19 points make 2
    // semitones and leave 3, -19 make -2 and leave -3.
    const float whole = std::trunc(remainder / PITCH_DRAG_POINTS);
    // A remainder that is not finite is dropped to 0, otherwise it would spoil the sums of later
    // frames.
    if (!std::isfinite(whole) || whole == 0.0f) return {t, std::isfinite(remainder) ? remainder : 0.0f};
    // Bounded before the cast, because converting a float outside int's range is undefined.
    const auto s = static_cast<int>(std::clamp(whole, -64.0f, 64.0f));
    // The points are used up by `whole`, even where the pitch is stopped at 12 or -12. A drag past
    // the end therefore stores nothing up, and 8 points back move the pitch at once.
    return {std::clamp(t + s, PITCH_BUTTON_LOW, PITCH_BUTTON_HIGH), remainder - PITCH_DRAG_POINTS * whole};
}

void set_arp_step_pitch(ArpStep& step, int t) noexcept {
    // The octave has to go to 0, since the pitch is oct x 12 + semi: oct 1 with semi 2 is 14 and
    // is written as oct 0 with semi 14.
    step.oct = 0;
    step.semi = static_cast<std::int8_t>(std::clamp(t, -128, 127));
}

// [SECTION] Rows and painting

void reset_grid_row(ArpGrid32& grid, GridRow row) noexcept {
    for (ArpStep& s : grid) {
        switch (row) {
            case GridRow::On:
                s.on = true;
                break;
            case GridRow::Level:
                s.vel = ARP_FILLER_LEVEL;
                break;
            case GridRow::Pitch:
                s.oct = 0;
                s.semi = 0;
                break;
            case GridRow::Hold:
                s.tie = false;
                break;
            case GridRow::Slide:
                s.glide = false;
                break;
        }
    }
}

void paint_cell(ArpStep& step, GridRow row, float value) noexcept {
    switch (row) {
        case GridRow::On:
            step.on = value > 0.5f;
            break;
        case GridRow::Level:
            step.vel = value;
            break;
        case GridRow::Pitch:
            set_arp_step_pitch(
                step, static_cast<int>(std::clamp(std::trunc(value), -PITCH_PAINT_LIMIT, PITCH_PAINT_LIMIT)));
            break;
        case GridRow::Hold:
            step.tie = value > 0.5f;
            break;
        case GridRow::Slide:
            step.glide = value > 0.5f;
            break;
    }
}

bool toggle_cell(ArpStep& step, GridRow row) noexcept {
    // Level and Pitch have no flag and would land on `on`, so callers should pass On, Hold or
    // Slide.
    bool* flag = row == GridRow::Hold ? &step.tie : row == GridRow::Slide ? &step.glide : &step.on;
    *flag = !*flag;
    return *flag;
}

// [SECTION] Writes

int arp_step_count(const EditorState& state) {
    const auto param = find_param(state, "arpsn");
    const float n = param ? param->param->unmodulated_plain() : 16.0f;
    // Checked before std::lround, whose result for NaN or infinity is unspecified.
    return std::isfinite(n)
               ? std::clamp(static_cast<int>(std::lround(n)), 1, static_cast<int>(ARP_GRID_STEPS))
               : 16;
}

void set_arp_step_count(HostSetter& setter, EditorState& state, int n) {
    push_undo_step(state);
    set_param_plain(setter, state, "arpsn",
                    static_cast<float>(std::clamp(n, 1, static_cast<int>(ARP_GRID_STEPS))));
}

void load_step_pattern(HostSetter& setter, EditorState& state, const ArpStepPattern& pattern) {
    // The undo step comes before both writes, so one undo covers the grid and the step count
    // together.
    push_undo_step(state);
    replace_arp_grid(state, arp_grid_from_pattern(pattern.pattern));
    set_param_plain(setter, state, "arpsn", static_cast<float>(arp_pattern_length(pattern.pattern)));
}

bool commit_arp_grid(EditorState& state, const ArpGrid32& start, const ArpGrid32& working) {
    // Without this test an idle frame would add an undo step that changes nothing.
    if (!arp_grid_changed(start, working)) return false;
    push_undo_step(state);
    replace_arp_grid(state, std::vector<ArpStep>(working.begin(), working.end()));
    return true;
}

}  // namespace keld
