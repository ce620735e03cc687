/*
 * Holds the decisions behind the dynamics pages: which edits switch a section on, how readings
 * become texts and bar lengths, and what certain clicks write. The switch-on rule works from frame
 * to frame, comparing watched parameter values with a snapshot kept in the editor state. The text
 * and bar functions keep no state and depend only on their arguments. The rider functions share
 * `rider_writing` and `rider_gesture`: a click begins the gesture, the page sets values inside it
 * each frame, and end_rider_writing is the single place that closes it.
 */
#include "keld/editor/panels/dynamics_rules.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"

namespace keld {

namespace {

// None of the watched lists contains its own group's power parameter. If one did, switching the
// group off by hand would count as an edit and the rule would switch it straight back on.
constexpr std::array<std::string_view, 7> COMP2_WATCHED{"thr2",  "ratio2", "atk2",  "rel2",
                                                        "mkup2", "knee2",  "c2kind"};
constexpr std::array<std::string_view, 15> MULTIBAND_WATCHED{"mbt1", "mbr1",  "mbg1",  "mbt2", "mbr2",
                                                             "mbg2", "mbt3",  "mbr3",  "mbg3", "mbxl",
                                                             "mbxh", "mbatk", "mbrel", "mbup", "mbdep"};
constexpr std::array<std::string_view, 3> RIDER_WATCHED{"rdtgt", "rdrng", "rdspd"};
constexpr std::array<std::string_view, 7> SMOOTH_WATCHED{"sm_amt", "sm_mode", "sm_lo", "sm_mid",
                                                         "sm_hi",  "sm_xlo",  "sm_xhi"};
constexpr std::string_view RIDER_MODE = "rdmode";
constexpr float RIDER_OFF = 0.0f, RIDER_AUTO = 1.0f, RIDER_READ = 2.0f;

// The order is the page order used by the button strip and by the switch in dynamics_page_body.
constexpr std::array<DynamicsGroup, 4> GROUPS{{
    {"COMPRESSORS", "COMP 2", COMP2_WATCHED, "c2_on"},
    {"MULTIBAND", "MULTIBAND", MULTIBAND_WATCHED, "mb_on"},
    {"VOCAL RIDER", "VOCAL RIDER", RIDER_WATCHED, RIDER_MODE},
    {"SMOOTH", "SMOOTH", SMOOTH_WATCHED, "sm_on"},
}};

struct CompType {
    std::string_view name, description;
};
// Indexed by the rounded value of "ckind" or "c2kind". comp_pairing_text clamps to 0..9, so that
// bound has to move with the table's length.
constexpr std::array<CompType, 10> COMP_TYPES{{
    {"VCA", "firm control"},
    {"FET", "fast peaks"},
    {"Opto", "smooth leveling"},
    {"Clean", "clean leveling"},
    {"Vari-Mu", "tube warmth"},
    {"Glue", "bus glue"},
    {"Peak", "the top peaks"},
    {"Feedback", "vintage smoothing"},
    {"Diode", "grit"},
    {"Upward", "lifting quiet words"},
}};

// The point where one decimal starts to show something: 0.04 would print as "-0.0", so smaller
// values get a plain zero text instead.
constexpr float QUIET_DB = 0.05f;
constexpr float FULL_TRACK_DB = 20.0f;
constexpr float BAR_HALF = 95.0f, BAR_FULL_DB = 12.0f;
constexpr float CUT_SHOWN_DB = 0.5f;

// The rider's switch is a mode, and any mode but 0 counts as on. Editing the rider in Read thus
// does not force it to Auto.
bool group_on(const EditorState& state, const DynamicsGroup& g) {
    return g.power == RIDER_MODE ? std::lround(param_plain(state, g.power)) != 0
                                 : param_plain(state, g.power) > 0.5f;
}

// NaN on either side counts as a change.
bool differs(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return true;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return true;
    return false;
}

// Needed ahead of max and clamp, which let a NaN first argument through because every comparison
// with it is false.
float no_nan(float v) noexcept {
    return std::isnan(v) ? 0.0f : v;
}

}  // namespace

std::span<const DynamicsGroup> dynamics_groups() noexcept {
    return GROUPS;
}

void dynamics_switch_on_rule(HostSetter& setter, EditorState& state, bool interacting) {
    std::array<std::span<const std::string_view>, GROUPS.size()> watched;
    std::ranges::transform(GROUPS, watched.begin(), &DynamicsGroup::watched);
    std::vector<std::vector<float>> snapshot = panel_group_values(state, watched);
    // False after a gap, such as a spell on another tab. The old snapshot is then stale, and
    // values that changed meanwhile must not pass for an edit made now.
    const bool consecutive = state.dynamics_last_frame + 1 == state.frame_count;
    state.dynamics_last_frame = state.frame_count;
    // The size check covers the first call, when no snapshot has been stored yet.
    if (interacting && consecutive && state.dynamics_snapshot.size() == snapshot.size()) {
        for (std::size_t i = 0; i < GROUPS.size(); ++i) {
            const DynamicsGroup& g = GROUPS[i];
            if (!differs(state.dynamics_snapshot[i], snapshot[i]) || group_on(state, g)) continue;
            set_param_plain(setter, state, g.power, g.power == RIDER_MODE ? RIDER_AUTO : 1.0f);
            state.assist_log.push_back(
                {false, fmt::format("{} was off: switched it on so you hear the change.", g.log_name)});
        }
    }
    // Stored even when nothing was compared, so a change made with no button down, such as host
    // automation, is absorbed here and not blamed on the next click.
    state.dynamics_snapshot = std::move(snapshot);
}

std::string comp_pairing_text(std::int32_t first, std::int32_t second) {
    const CompType& a = COMP_TYPES[static_cast<std::size_t>(std::clamp(first, 0, 9))];
    const CompType& b = COMP_TYPES[static_cast<std::size_t>(std::clamp(second, 0, 9))];
    return fmt::format("{} into {} =\n{}, then\n{}", a.name, b.name, a.description, b.description);
}

std::string gain_reduction_text(float db) {
    const float v = std::max(no_nan(db), 0.0f);
    return v >= QUIET_DB ? fmt::format("-{:.1f}", v) : std::string{"0.0"};
}

float gain_reduction_fill(float db) noexcept {
    return std::clamp(no_nan(db) / FULL_TRACK_DB, 0.0f, 1.0f);
}

// A reduction grows left from the centre and a lift grows right. m = 6 gives from = -95 * 0.5 =
// -47.5 and "-6.0 dB"; m = -3 gives to = 95 * 0.25 = 23.75 and "+3.0 dB". The other end stays at
// 0.
BandGainBar band_gain_bar(float m) {
    m = no_nan(m);
    BandGainBar bar;
    if (m >= 0.0f) {
        bar.from = -BAR_HALF * std::clamp(m / BAR_FULL_DB, 0.0f, 1.0f);
    } else {
        bar.lift = true;
        bar.to = BAR_HALF * std::min(1.0f, -m / BAR_FULL_DB);
    }
    bar.quiet = std::fabs(m) < QUIET_DB;
    bar.text = bar.quiet  ? std::string{"0.0 dB"}
               : m > 0.0f ? fmt::format("-{:.1f} dB", m)
                          : fmt::format("+{:.1f} dB", -m);
    return bar;
}

std::string smooth_freq_label(float hz) {
    return hz >= 1000.0f ? fmt::format("{:.1f}k", hz / 1000.0f) : fmt::format("{:.0f}", hz);
}

LargestCut largest_cut(std::span<const float> hz, std::span<const float> cut) noexcept {
    LargestCut largest;
    // The strict comparison starts from 0, so zero, negative and NaN cuts are passed over; with
    // none left the result is 0 dB at 0 Hz.
    for (std::size_t i = 0; i < std::min(hz.size(), cut.size()); ++i)
        if (cut[i] > largest.db) largest = {cut[i], hz[i]};
    return largest;
}

std::optional<std::string> smooth_summary(const LargestCut& largest) {
    // Written as a negated comparison so that NaN also gives no summary.
    if (!(largest.db > CUT_SHOWN_DB)) return std::nullopt;
    const std::string where = largest.hz >= 1000.0f ? fmt::format("{:.1f} kHz", largest.hz / 1000.0f)
                                                    : fmt::format("{:.0f} Hz", largest.hz);
    return fmt::format("-{:.1f} dB at {}", largest.db, where);
}

std::string deesser_view_hint(const LargestCut& largest) {
    if (largest.db > CUT_SHOWN_DB)
        return fmt::format(
            "SMART de-esser: cutting most at {:.1f} kHz ({:.1f} dB) right now \u00b7 bars hang down by how "
            "much each band is cut",
            largest.hz / 1000.0f, largest.db);
    return "SMART de-esser: each bar is one band; it hangs down while that band is being cut";
}

void smooth_mode_clicked(HostSetter& setter, EditorState& state, std::int32_t mode) {
    // Returns before the undo step, so a repeated click leaves no empty step; it also leaves
    // "sm_on" as it was.
    if (std::lround(param_plain(state, "sm_mode")) == mode) return;
    push_undo_step(state);
    set_param_plain(setter, state, "sm_mode", static_cast<float>(mode));
    if (!(param_plain(state, "sm_on") > 0.5f)) set_param_plain(setter, state, "sm_on", 1.0f);
}

void flip_listen_switch(HostSetter& setter, EditorState& state, std::string_view id) {
    // Flips from the unmodulated value, so modulation on top of the setting cannot decide which
    // way the click goes.
    if (const auto ref = find_param(state, id))
        set_param_normalized(setter, *ref, ref->param->unmodulated_plain() > 0.5f ? 0.0f : 1.0f);
}

void rider_write_clicked(HostSetter& setter, EditorState& state) {
    if (state.rider_writing) {
        end_rider_writing(setter, state);
        return;
    }
    // Without the parameter, writing stays off, so `rider_writing` is never true without a begun
    // gesture. The reference is kept in the state so that the same parameter is ended later.
    const auto gain = find_param(state, "rdgain");
    if (!gain) return;
    state.rider_writing = true;
    state.rider_gesture = *gain;
    setter.begin_set(*gain);
}

void rider_page_writes(HostSetter& setter, EditorState& state) {
    if (!state.rider_writing) return;
    const float mode = std::round(param_plain(state, RIDER_MODE));
    // Only the writes pause in these modes; the gesture stays open and they resume when the mode
    // changes back.
    if (mode == RIDER_OFF || mode == RIDER_READ) return;
    const ParamRef& gain = state.rider_gesture;
    const float db = no_nan(state.shared->rider_gain.load(std::memory_order_relaxed));
    setter.set_normalized(gain,
                          static_cast<float>(std::clamp(gain.param->plain_to_normalized(db), 0.0, 1.0)));
}

// The flag makes a second call harmless, so closing the window after the button has already
// stopped writing does not end the gesture twice.
void end_rider_writing(HostSetter& setter, EditorState& state) noexcept {
    if (!state.rider_writing) return;
    state.rider_writing = false;
    setter.end_set(state.rider_gesture);
}

}  // namespace keld
