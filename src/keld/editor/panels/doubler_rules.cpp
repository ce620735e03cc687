/*
 * Compares the doubles' parameters with what they were a frame earlier and writes the consequences
 * back to the host, and works out the tone panel's filter and spectrum numbers. The follow rule
 * remembers delay and front / back in the toolkit's storage, while the mirror rule keeps a whole
 * snapshot in the editor state. Both end by storing a new baseline that allows for their own
 * writes, which stops a rule from answering itself on the next frame. The filter and spectrum
 * functions touch no editor state.
 */
#include "keld/editor/panels/doubler_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/dsp/biquad.h"
#include "keld/editor/core/control_response.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/visuals/ring_band_levels.h"

namespace keld {

namespace {

// The order is the layout of DoubleValues, and the index constants below point into it, so an id
// can't be moved without moving them too.
constexpr std::array<std::string_view, 8> SNAPSHOT_IDS{"vpan", "vdet", "vgain", "vback",
                                                       "vfb",  "vz",   "vdel",  "vdep"};
constexpr std::size_t SNAPSHOT_PAN = 0, SNAPSHOT_DETUNE = 1, SNAPSHOT_BEHIND = 3;

constexpr float SPEED_OF_SOUND_M_PER_MS = 0.343f;
// Distance is (metres travelled + 1.5) / 10, so no delay gives 0.15, which is also the lower
// limit, and about 24.8 ms reaches the upper limit of 1.
constexpr float FOLLOW_BASE_M = 1.5f, FOLLOW_ROOM_M = 10.0f;
constexpr float FOLLOW_MIN = 0.15f, FOLLOW_MAX = 1.0f;
constexpr float MOVED = 0.001f;

// NaN stands for a parameter that isn't found, so callers must test for it before they write the
// value anywhere.
float plain_of(const EditorState& state, std::string_view base, std::size_t n) {
    const auto p = find_numbered_param(state, base, n);
    return p ? p->param->unmodulated_plain() : std::numeric_limits<float>::quiet_NaN();
}

bool locked(const EditorState& state, std::size_t n) {
    return plain_of(state, "vlock", n) > 0.5f;
}

// NaN on either side counts as a change.
bool changed(const DoubleValues& now, const DoubleValues& before) {
    for (std::size_t k = 0; k < now.size(); ++k)
        if (!(now[k] == before[k])) return true;
    return false;
}

// Magnitude of one cut: first order at slope 0, else the Butterworth cascade of the slope.
float cut_gain(bool high_pass, std::uint64_t slope, float cutoff, float resonance, float hz) {
    // Frequency in units of the cutoff, with a floor of 1 Hz under the cutoff so a zero never
    // divides. At the cutoff u is 1 and the first-order branch gives 1 / sqrt(2), about 0.707.
    const double u = hz / std::max(cutoff, 1.0f);
    if (slope == 0) return static_cast<float>((high_pass ? u : 1.0) / std::sqrt(u * u + 1.0));
    const ButterworthQs qs = butterworth_qs(slope, resonance);
    double g = 1.0;
    for (const float q : qs.values()) {
        // Each second-order section multiplies in its own magnitude. At u = 1 the first term
        // vanishes and d is 1 / q, so the section's gain there is exactly q.
        const double d = std::sqrt((1.0 - u * u) * (1.0 - u * u) + (u / q) * (u / q));
        g *= (high_pass ? u * u : 1.0) / d;
    }
    return static_cast<float>(g);
}

}  // namespace

DoubleSnapshot double_snapshot(const EditorState& state) {
    DoubleSnapshot s{};
    for (std::size_t n = 0; n < DOUBLE_COUNT; ++n)
        for (std::size_t k = 0; k < SNAPSHOT_IDS.size(); ++k) s[n][k] = plain_of(state, SNAPSHOT_IDS[k], n);
    // Reduced to 0 or 1 so that only crossing 0.5 counts as a change. NaN is passed through, since
    // the comparison alone would turn a missing switch into "in front".
    for (DoubleValues& v : s)
        v[SNAPSHOT_BEHIND] =
            std::isnan(v[SNAPSHOT_BEHIND]) ? v[SNAPSHOT_BEHIND] : (v[SNAPSHOT_BEHIND] > 0.5f ? 1.0f : 0.0f);
    return s;
}

void set_double_voice(const EditorState& state, const DoubleSnapshot& snapshot, HostSetter& setter,
                      std::size_t source, std::size_t target) {
    if (source >= DOUBLE_COUNT || target >= DOUBLE_COUNT) return;
    const DoubleValues& v = snapshot[source];
    for (std::size_t k = 0; k < SNAPSHOT_IDS.size(); ++k) {
        const auto p = find_numbered_param(state, SNAPSHOT_IDS[k], target);
        // Skips a value the target can't take or the source never had; the remaining values are
        // still copied.
        if (!p || std::isnan(v[k])) continue;
        if (k == SNAPSHOT_BEHIND)
            set_param_normalized(setter, *p, v[k] > 0.5f ? 1.0f : 0.0f);
        else
            set_param_plain(setter, *p, k == SNAPSHOT_PAN || k == SNAPSHOT_DETUNE ? -v[k] : v[k]);
    }
}

float follow_front_back(float delay_ms, float pan, float front_back) noexcept {
    const float d =
        std::clamp((std::max(delay_ms, 0.0f) * SPEED_OF_SOUND_M_PER_MS + FOLLOW_BASE_M) / FOLLOW_ROOM_M,
                   FOLLOW_MIN, FOLLOW_MAX);
    // Pan becomes an angle of up to 90 degrees to either side, and the cosine gives the depth.
    // With 10 ms and pan 50, d is 0.493, times 0.707 is 0.349, so the result is 35; at full pan it
    // is 0.
    const float p = std::min(std::max(pan / 100.0f, -1.0f), 1.0f);
    float y = std::clamp(d * std::cos(p * std::numbers::pi_v<float> / 2.0f), -1.0f, 1.0f);
    // In the parameter's own units: any place behind the side line keeps its side.
    if (front_back < -0.5f) y = -y;
    return std::round(100.0f * y);
}

void doubler_follow_rule(HostSetter& setter, EditorState& state) {
    ImGuiStorage& memory = toolkit_memory();
    constexpr float NONE = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t n = 0; n < DOUBLE_COUNT; ++n) {
        const auto fb_param = find_numbered_param(state, "vfb", n);
        if (!fb_param) continue;
        const float delay = plain_of(state, "vdel", n);
        const float fb = fb_param->param->unmodulated_plain();
        const float pan = plain_of(state, "vpan", n);
        const ImGuiID key = combine_id(combine_id(0, "dblfollow"), static_cast<std::int32_t>(n));
        const ImGuiID delay_key = combine_id(key, "delay"), fb_key = combine_id(key, "fb");
        const float stored_delay = memory.GetFloat(delay_key, NONE);
        const float stored_fb = memory.GetFloat(fb_key, NONE);
        const bool stored = !std::isnan(stored_delay) && !std::isnan(stored_fb);
        // Acts only when the delay moved and front / back did not, so a place the user sets by
        // hand is kept. On the first frame nothing is stored and the values are just recorded.
        if (stored && std::abs(delay - stored_delay) > MOVED && std::abs(fb - stored_fb) < MOVED) {
            const float want = follow_front_back(delay, pan, fb);
            if (std::abs(want - fb) >= 1.0f) {
                set_param_plain(setter, *fb_param, want);
                memory.SetFloat(delay_key, delay);
                // Stores the value just written, not the one read, or the next frame would take
                // the rule's own write for a move by hand.
                memory.SetFloat(fb_key, want);
                continue;
            }
        }
        memory.SetFloat(delay_key, delay);
        memory.SetFloat(fb_key, fb);
    }
}

// Finds which double of a pair differs from the last snapshot and writes its mirror image into the
// other. Changes that arrive while the user isn't acting are only absorbed into the new snapshot,
// not copied.
void doubler_mirror_rule(HostSetter& setter, EditorState& state, bool user_acting, bool mirror_clicked) {
    bool mirror = false;
    if (const auto on = instance_fields(state).dbl_mirror.read()) mirror = *on;
    const DoubleSnapshot now = double_snapshot(state);
    if (mirror && user_acting && state.double_mirror_snapshot && !mirror_clicked) {
        const DoubleSnapshot& before = *state.double_mirror_snapshot;
        for (std::size_t first = 0; first < DOUBLE_COUNT; first += 2) {
            const std::size_t second = first + 1;
            // A lock on either double suspends the whole pair, so a locked double is neither a
            // target nor a source.
            if (locked(state, first) || locked(state, second)) continue;
            // The first double wins when both changed in the same frame.
            if (changed(now[first], before[first]))
                set_double_voice(state, now, setter, first, second);
            else if (changed(now[second], before[second]))
                set_double_voice(state, now, setter, second, first);
        }
    }
    // Read again after the writes instead of reusing `now`, so mirrored values don't count as
    // fresh edits. It is stored with MIRROR off as well, so switching it on has a current
    // baseline.
    state.double_mirror_snapshot = double_snapshot(state);
}

float doubler_filter_gain(const DoublerFilter& f, float hz) noexcept {
    const float low = cut_gain(true, std::min<std::uint64_t>(f.low_slope, 3), f.low_hz, f.low_resonance, hz);
    const float high =
        cut_gain(false, std::min<std::uint64_t>(f.high_slope, 3), f.high_hz, f.high_resonance, hz);
    return low * high;
}

std::span<const float> doubler_spectrum_edges() {
    static const std::vector<float> edges = sample_curve(0, DOUBLER_SPECTRUM_BANDS, DOUBLER_SPECTRUM_BANDS);
    return edges;
}

void doubler_spectrum_points(std::span<const float> band_db, const DoublerFilter& filter,
                             std::vector<DoublerSpectrumPoint>& out) {
    constexpr float QUIET_DB = -90.0f, FLOOR_DB = -48.0f, START_DB = -200.0f, GAIN_FLOOR = 0.00001f;
    out.clear();
    float peak = START_DB;
    for (const float db : band_db) peak = std::max(peak, db);
    // Written as a negated comparison with a start of -200 dB, so an empty input also ends here
    // with `out` cleared.
    if (!(peak > QUIET_DB)) return;
    const float bands = static_cast<float>(DOUBLER_SPECTRUM_BANDS);
    for (std::size_t i = 0; i < band_db.size(); ++i) {
        const float hz = 20.0f * std::pow(1000.0f, (static_cast<float>(i) + 0.5f) / bands);
        const float raw = std::max(band_db[i] - peak, FLOOR_DB);
        // The gain floor of 0.00001 is -100 dB and keeps the logarithm finite at zero gain. Only
        // the raw level is held at -48 dB; the filtered one may go lower.
        out.push_back(
            {hz, raw, raw + 20.0f * std::log10(std::max(doubler_filter_gain(filter, hz), GAIN_FLOOR))});
    }
}

}  // namespace keld
