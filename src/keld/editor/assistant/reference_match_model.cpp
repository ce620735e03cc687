/*
 * Gathers two voices and starts the match between them. A reference comes from the WAV job's slot
 * or a sidechain capture and is kept in the instance's match_ref field behind its lock; the vocal
 * comes from a chain output capture and is kept in the editor state. Once per frame the job is
 * collected, the reference read and a full capture ended, in that order, and the result feeds the
 * decision whether to match. The rest reads or sets the Match EQ parameters and works out
 * positions and labels from its arguments alone.
 */
#include "keld/editor/assistant/reference_match_model.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "keld/assistant/listen_diagnosis.h"
#include "keld/editor/assistant/listen_run.h"
#include "keld/editor/assistant/reference_match.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/live_capture.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"

namespace keld {

namespace {

constexpr std::string_view JOB_NOT_STARTED =
    "Couldn't open the file chooser (no background thread could be started). Please try again.";
constexpr std::string_view REFERENCE_NOT_STORED =
    "Couldn't keep that reference: the plug-in's reference store is locked. Please try again.";
constexpr float CURVE_SHOWN_ABOVE_DB = 0.05f;
constexpr std::size_t WHOLE_HZ_BANDS = 5;  // 100 .. 630 Hz are labelled in Hz

// One byte holds the running mode, so the sidechain and the vocal can't both be captured at once.
bool capturing(const EditorState& state, AnalysisMode mode) {
    return state.live_analysis == static_cast<std::uint8_t>(mode);
}

// "match-ref" := (name, profile); false when its lock is broken (nothing stored).
bool store_reference(EditorState& state, std::string name, const Profile& profile) {
    // The write guard lives until the return, so name and profile are replaced together under one
    // lock.
    auto writer = instance_fields(state).match_ref.write();
    if (!writer) return false;
    *writer = MatchRef{std::move(name), profile};
    return true;
}

// The sidechain's voice as the reference; the status says so, or that it could not be kept.
void keep_sidechain_reference(EditorState& state, const Profile& profile, bool finished) {
    if (!store_reference(state, std::string(SIDECHAIN_REFERENCE), profile)) {
        state.match_status = REFERENCE_NOT_STORED;
        return;
    }
    state.match_status =
        finished
            ? fmt::format(
                  "Reference captured from the sidechain ({:.0f} s of voice). Now step 2: play your vocal.",
                  profile.active_s)
            : fmt::format("Reference captured from the sidechain ({:.0f} s of voice).", profile.active_s);
}

// `has_reference` picks the wording and nothing else; the match itself is asked for through the
// callers' return value.
void keep_vocal(EditorState& state, const Profile& profile, bool has_reference) {
    state.my_vocal = profile;
    state.match_status = has_reference ? "Got your vocal: matching it now."
                                       : "Got your vocal. Now pick a reference in step 1: ZT KELD matches as "
                                         "soon as it has one.";
}

// The lookup result is dereferenced unchecked, so `id` must be in the parameter list.
ParamRef main_param(const EditorState& state, std::string_view id) {
    return *state.param_list.find(id);
}

}  // namespace

// [SECTION] The reference and the WAV job

std::optional<MatchRef> stored_reference(const EditorState& state) {
    std::optional<MatchRef> copy;
    {
        // The inner block holds the read lock just for the copy; the clean-up below works on that
        // copy after the lock is released, and the stored value stays as it was.
        const auto reader = instance_fields(state).match_ref.read();
        if (!reader || !*reader) return std::nullopt;
        copy = **reader;
    }
    std::get<1>(*copy) = finite_profile(std::get<1>(*copy));
    return copy;
}

void open_reference_wav(EditorState& state) {
    if (state.reference_opening) return;
    // Set before the start so that a second click is ignored. A failed start has to clear it here,
    // because no outcome will arrive for collect_reference_job to clear it.
    state.reference_opening = true;
    if (!state.reference_job.start(state.reference_job_slot)) {
        state.reference_opening = false;
        state.match_status = JOB_NOT_STARTED;
    }
}

void collect_reference_job(EditorState& state) {
    std::optional<ReferenceOutcome> taken;
    {
        // Never wait for the job: it holds the slot only to put its outcome there.
        const std::unique_lock lock(state.reference_job_slot->mutex, std::try_to_lock);
        if (!lock) return;
        // Emptying the slot makes each outcome count once; left in place, it would be stored and
        // announced again on every frame.
        taken = std::exchange(state.reference_job_slot->outcome, std::nullopt);
    }
    // Still no outcome, so the job goes on and `reference_opening` stays set.
    if (!taken) return;
    state.reference_opening = false;
    if (taken->has_value()) {
        ReferenceVocal& reference = **taken;
        const Profile profile = finite_profile(reference.profile);
        // Formatted before the store, since the name is moved away by the call below.
        const std::string status =
            fmt::format("Reference \"{}\" is ready ({:.0f} s of voice). Now step 2: play your vocal.",
                        reference.name, profile.active_s);
        state.match_status = store_reference(state, std::move(reference.name), profile)
                                 ? status
                                 : std::string(REFERENCE_NOT_STORED);
    } else if (!taken->error().empty()) {
        // An empty error text means a cancel, which leaves the earlier status in place.
        state.match_status = std::move(taken->error());
    }
}

ReferenceFrameStart reference_match_frame_start(EditorState& state) {
    // Collected before the read, so a WAV that has just arrived is already in this frame's
    // reference. A sidechain capture ending below is stored after the read and shows up on the
    // next frame.
    collect_reference_job(state);
    ReferenceFrameStart start{.reference = stored_reference(state)};
    start.asked = finish_reference_capture(state, start.reference.has_value());
    return start;
}

// [SECTION] Captures

bool finish_reference_capture(EditorState& state, bool has_reference) {
    const std::optional<Profile> profile = live_profile(state);
    if (!profile) return false;
    if (capturing(state, AnalysisMode::Sidechain) && profile->active_s >= SIDECHAIN_CAPTURE_SECONDS) {
        keep_sidechain_reference(state, *profile, true);
        stop_capture(state);
    } else if (capturing(state, AnalysisMode::ChainOutput) && profile->active_s >= VOCAL_CAPTURE_SECONDS) {
        keep_vocal(state, *profile, has_reference);
        stop_capture(state);
        // True for the vocal alone: a new sidechain reference is noticed by its name in
        // decide_reference_match instead.
        return true;
    }
    return false;
}

void sidechain_capture_button(EditorState& state) {
    if (!capturing(state, AnalysisMode::Sidechain)) {
        start_capture(state, AnalysisMode::Sidechain);
        state.match_status =
            "Play the reference acapella into ZT KELD's sidechain now (about 30 seconds of voice).";
        return;
    }
    const std::optional<Profile> profile = live_profile(state);
    // Stopped by hand, a capture needs far less than the 30 s of the automatic end: 12 s of voice
    // is kept, 2 s is not, and then the reference stored earlier remains.
    if (profile && profile->active_s >= CAPTURE_MIN_SECONDS)
        keep_sidechain_reference(state, *profile, false);
    else
        state.match_status = "Not enough voice reached the sidechain yet (ZT KELD needs at least 3 seconds).";
    stop_capture(state);
}

bool vocal_capture_button(EditorState& state, bool has_reference) {
    if (!capturing(state, AnalysisMode::ChainOutput)) {
        start_capture(state, AnalysisMode::ChainOutput);
        state.match_status =
            "Play your vocal in your DAW now: ZT KELD listens to it through your whole chain "
            "(about 15 seconds of voice).";
        return false;
    }
    const std::optional<Profile> profile = live_profile(state);
    // False without a profile too, which is what allows the dereference below.
    const bool kept = profile && profile->active_s >= CAPTURE_MIN_SECONDS;
    if (kept)
        keep_vocal(state, *profile, has_reference);
    else
        state.match_status = "ZT KELD needs at least 3 seconds of your voice. Play a bit more and try again.";
    stop_capture(state);
    return kept;
}

// [SECTION] The match

void decide_reference_match(HostSetter& setter, EditorState& state, const std::optional<MatchRef>& reference,
                            bool clicked, bool asked) {
    if (!reference || !state.my_vocal) return;
    const std::string& name = std::get<0>(*reference);
    // Names are compared, not profiles. reference_match notes the name it matched, so the
    // automatic run happens once per name rather than on every frame; a click or a finished vocal
    // gets past this.
    const bool new_reference = !state.last_matched_ref || *state.last_matched_ref != name;
    if (!clicked && !asked && !new_reference) return;
    state.match_status = reference_match(setter, state, name, std::get<1>(*reference), *state.my_vocal);
    state.assist_log.push_back(AssistLine{false, state.match_status});
}

void toggle_match_eq(HostSetter& setter, EditorState& state) {
    const ParamRef on = main_param(state, "mt_on");
    // The switch is a normalized value with 0.5 counting as on, so 0.5 turns to 0 and 0.49 to 1.
    set_param_normalized(setter, on, on.param->unmodulated_normalized() >= 0.5 ? 0.0f : 1.0f);
}

void flatten_match_eq(HostSetter& setter, EditorState& state) {
    // Pushed once ahead of the loop, so a single undo covers all the bands.
    push_undo_step(state);
    for (std::size_t n = 1; n <= MATCH_EQ_BANDS; ++n) {
        const ParamRef band = main_param(state, fmt::format("mtg_{}", n));
        // The setter takes normalized values, so 0 dB is converted through the band's own range
        // rather than passed as 0.
        set_param_normalized(setter, band, static_cast<float>(band.param->plain_to_normalized(0.0f)));
    }
}

std::array<float, MATCH_EQ_BANDS> match_eq_heard_gains(const EditorState& state) {
    // Match Amount is in percent: a band at +4 dB with the amount at 50 is heard as +2 dB. Both
    // values are read without modulation.
    const float amount = main_param(state, "mtamt").param->unmodulated_plain() / 100.0f;
    std::array<float, MATCH_EQ_BANDS> out{};
    for (std::size_t n = 0; n < MATCH_EQ_BANDS; ++n)
        out[n] = main_param(state, fmt::format("mtg_{}", n + 1)).param->unmodulated_plain() * amount;
    return out;
}

bool match_eq_curve_shown(const EditorState& state) {
    if (main_param(state, "mt_on").param->unmodulated_normalized() < 0.5) return false;
    const auto gains = match_eq_heard_gains(state);
    // The test is on scaled gains, so a band at 0.4 dB with the amount at 10 % gives 0.04 dB and
    // doesn't bring up the curve.
    return std::any_of(gains.begin(), gains.end(),
                       [](float g) { return std::abs(g) > CURVE_SHOWN_ABOVE_DB; });
}

// [SECTION] Layout

ReferenceMatchLayout reference_match_layout(const ControlRect& body) {
    ReferenceMatchLayout l;
    const float y = body.y0;
    // Each row is placed from the one before, so changing one offset moves everything under it.
    // With the body's top at 100, r1 is 156, r2 192, r3 242, r4 278, r5 328, r6 360 and the status
    // starts at 404.
    l.badge1 = y + 36;
    l.r1 = y + 56;
    l.r2 = l.r1 + 36;
    l.badge2 = l.r2 + 30;
    l.r3 = l.r2 + 50;
    l.r4 = l.r3 + 36;
    l.badge3 = l.r4 + 30;
    l.r5 = l.r4 + 50;
    l.r6 = l.r5 + 32;
    l.status_top = l.r6 + 44;
    const float q = y + 24;
    // The plot takes half the height left below `q`, but at least 160 points: with `q` at 24, a
    // bottom at 624 gives 300 points, while one at 224 would give 100 and gets 160.
    l.plot = ControlRect{body.x0 + 384, q, body.x1, q + std::max((body.y1 - q) / 2.0f, 160.0f)};
    l.under_plot = l.plot.y1 + 10;
    // The columns share what is left from the plot's left edge after 96 points are set aside: a
    // body from 0 to 1080 gives (1080 - 96 - 384) / 12 = 50.
    l.fader_width = (body.x1 - 96 - l.plot.x0) / static_cast<float>(MATCH_EQ_BANDS);
    return l;
}

float plot_x(const ControlRect& plot, float hz) {
    // A log scale, so each octave is equally wide. 50 Hz lands 34 points inside the left edge and
    // 16 kHz, 320 times higher, 10 points short of the right one. `hz` must be above 0 and isn't
    // held to that span.
    return plot.x0 + 34 + (plot.width() - 44) * std::log2(hz / 50.0f) / std::log2(320.0f);
}

float plot_y(const ControlRect& plot, float db) {
    const float half = plot.height() / 2.0f;
    // Up is a smaller y, hence the minus. In a plot 300 points high, +5 dB sits 44 points above
    // the centre and +15 dB or more 132, which leaves 18 to the edge.
    return plot.cy() - (std::clamp(db, -15.0f, 15.0f) / 15.0f) * (half - 18);
}

std::string match_band_label(std::size_t band) {
    const float hz = MATCH_EQ_CENTRES_HZ[band];
    // The plain format drops a trailing zero: 1000 Hz becomes "1k", and 1600 Hz would become
    // "1.6k".
    return band < WHOLE_HZ_BANDS ? fmt::format("{:.0f}", hz) : fmt::format("{}k", hz / 1000.0f);
}

std::string match_part_caption(std::size_t part, bool on) {
    return fmt::format("{} {}", on ? "+" : "-", MATCH_PART_NAMES[part]);
}

std::string reference_line(const MatchRef& reference) {
    return fmt::format("{} \u00b7 {:.0f} s of voice", std::get<0>(reference),
                       std::get<1>(reference).active_s);
}

}  // namespace keld
