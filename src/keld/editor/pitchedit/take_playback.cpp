/*
 * Turns the editor's output choice, capture point and pitch edits into a render job, and tells
 * from a fingerprint whether the last WAV still matches them. Starting a render fills the job on
 * the editor thread, raises the busy flag and hands the job to the instance's render thread;
 * playback is requested through the shared take position, end and listen values. The per-frame
 * step ties these together: once busy has dropped, it plays the finished render if one was asked
 * to play, using the note range left by a listen request or else the view's position. It has to
 * run every frame, or finished renders stay silent and write failures go unreported.
 */
#include "keld/editor/pitchedit/take_playback.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <mutex>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/section_tabs.h"
#include "keld/pitchedit/pitch_edit_data.h"
#include "keld/pitchedit/take_export.h"
#include "keld/pitchedit/take_render_job.h"
#include "keld/plugin/take_render_settings.h"
#include "keld/stages/take/take_store.h"

namespace keld {
namespace {

constexpr std::uint64_t PLAY_TO_END = std::numeric_limits<std::uint64_t>::max();
constexpr double LISTEN_BEFORE_S = 0.05;
constexpr double LISTEN_AFTER_S = 0.15;
constexpr double PLAY_LEAD_S = 0.5;
constexpr double READY_AHEAD_S = 12.0;
constexpr float MIN_PAGE_RATE = 8000.0f;
// A page is 65536 samples, about 1.37 s at 48 kHz, so shifting a sample position right by 16 gives
// its page index.
constexpr std::size_t PAGE_SHIFT = 16;

// Indexed by SectionId, so the order must follow the ids and not the chain order.
constexpr std::array<std::string_view, 14> AT_NAMES{
    "CLEANUP", "EQ",    "DYNAMICS", "TUNE + HARMONY", "TONE",    "FX",         "RACK",
    "DOUBLER", "DELAY", "REVERB",   "IMAGER",         "HARMONY", "PITCH EDIT", "KELD ARP"};

// Falls back to the editor's own params when no separate instance is set, so callers never need to
// test the pointer.
KeldParams& instance_params(const EditorState& state) {
    return state.instance_params ? *state.instance_params : *state.params;
}

void toast(EditorState& state, std::string text) {
    state.assist_log.push_back({false, std::move(text)});
}

bool take_empty(const TakeStore& store) {
    return store.start.load(std::memory_order_relaxed) >= store.end.load(std::memory_order_relaxed);
}

// Casting a double outside the 64-bit range is undefined, so the ends are handled first. Negated
// this way, the test also sends NaN to 0; 1.8e19 lies just below 2^64 and becomes "play to the
// end".
std::uint64_t saturating(double v) {
    if (!(v > 0.0)) return 0;
    return v >= 1.8e19 ? PLAY_TO_END : static_cast<std::uint64_t>(v);
}

// The request a render started now would get, settings and copies included.
TakeRenderRequest render_request(EditorState& state, TakeOutput out) {
    const TakeStore& store = state.shared->take->store;
    TakeRenderRequest request;
    request.choice = out.mode;
    request.mask = out.mask;
    // The tempo is the one stored with the take, not the host's current one, and is held to at
    // least 1.
    take_render_settings(request, instance_params(state), *state.shared,
                         std::max(static_cast<double>(store.tempo.load(std::memory_order_relaxed)), 1.0));
    // Rounded to the nearest whole mode and capped at 2: 0.4 gives 0, 1.6 gives 2. Zero, negative
    // and NaN values fail the comparison and give 0.
    const float latmode = param_plain(state, "latmode");
    request.mode =
        latmode > 0.0f ? std::min<std::uint64_t>(static_cast<std::uint64_t>(std::lround(latmode)), 2) : 0;
    return request;
}

// Settings enter the fingerprint only when sections are rendered or the take was captured after
// one. For a vocal-only output of a take captured at the input the text stays empty. `request` may
// be null; a caller that already built one passes it so the fingerprint describes exactly that
// request.
std::uint64_t fingerprint_of(EditorState& state, TakeOutput out, const TakeRenderRequest* request) {
    const TakeRecorder& take = *state.shared->take;
    const std::vector<StepValue> shifts = read_pitch_shifts(instance_params(state));
    const bool sections =
        out.value() != 0 || take.store.capture_point.load(std::memory_order_relaxed) != TAKE_AT_INPUT;
    std::string text;
    if (sections) {
        if (request) {
            text = take_render_settings_text(*request);
        } else {
            text = take_render_settings_text(render_request(state, out));
        }
    }
    return take_fingerprint(out.value(), take.store, take.cells, shifts, text);
}

void play_range(SharedState& sh, std::uint64_t from, std::uint64_t end) {
    sh.take_pos.store(from, std::memory_order_relaxed);
    sh.take_end.store(end, std::memory_order_relaxed);
    sh.take_listen.store(1, std::memory_order_relaxed);
}

// Beats become samples at the take's own rate and tempo. At 48 kHz and 120 BPM a note from beat 4
// to 5 spans 96000 to 120000; with 2400 samples before and 7200 after, 93600 to 127200 is played.
void play_listen_range(EditorState& state, float first_beat, float end_beat) {
    const TakeStore& store = state.shared->take->store;
    const double r = std::max(static_cast<double>(store.sample_rate.load(std::memory_order_relaxed)), 1.0);
    const double t = std::max(static_cast<double>(store.tempo.load(std::memory_order_relaxed)), 1.0);
    const std::uint64_t at = saturating(std::floor(std::max(0.0, r * first_beat * 60.0 / t)));
    const auto before = static_cast<std::uint64_t>(std::floor(LISTEN_BEFORE_S * r));
    // Unsigned subtraction would wrap for a note within the first 50 ms, so such a note starts at
    // 0.
    const std::uint64_t start = at > before ? at - before : 0;
    const std::uint64_t end =
        saturating(std::floor(std::max(0.0, r * end_beat * 60.0 / t)) + std::floor(LISTEN_AFTER_S * r));
    play_range(*state.shared, start, end);
}

// Works out the pages from the song position to 12 s ahead. At 48 kHz, 120 BPM and beat 16 the
// position is sample 384000, page 5, and 576000 samples further is page 14, so pages 5 to 14 are
// readied. A negative position counts as 0, and a non-finite tempo as 120.
void ready_capture_pages(EditorState& state) {
    SharedState& sh = *state.shared;
    if (sh.capture_on.load(std::memory_order_relaxed) == 0) return;
    const double r = std::max(sh.take->sample_rate.load(std::memory_order_relaxed), MIN_PAGE_RATE);
    const float tempo = sh.host_tempo.load(std::memory_order_relaxed);
    const double t = std::isfinite(tempo) ? std::max(static_cast<double>(tempo), 1.0) : 120.0;
    const float beats = sh.song_beats.load(std::memory_order_relaxed);
    const std::uint64_t from =
        saturating(std::floor(static_cast<double>(std::isfinite(beats) ? beats : 0.0f) * 60.0 / t * r));
    const std::uint64_t first = from >> PAGE_SHIFT;
    // Past the last page there is nothing to ready. Returning here also keeps `from` small enough
    // for the addition below not to wrap.
    if (first >= TAKE_PAGE_COUNT) return;
    const std::uint64_t ahead = from + static_cast<std::uint64_t>(std::floor(READY_AHEAD_S * r));
    const std::uint64_t last =
        std::max(first, std::min<std::uint64_t>(ahead >> PAGE_SHIFT, TAKE_PAGE_COUNT - 1));
    take_pages_ready(sh.take->store, static_cast<std::size_t>(first), static_cast<std::size_t>(last));
}

}  // namespace

// [SECTION] Output and capture point

std::uint64_t TakeOutput::value() const noexcept {
    return mode == 0 ? 0 : mode == 1 ? ALL_SECTIONS_MASK : mask;
}

// Mode is derived from the masked bits, so the two can't disagree: 0 gives mode 0, all 14 bits
// give mode 1, and 3 gives mode 2 with mask 3. A failed read counts as 0, vocal only.
TakeOutput take_output_mode(const KeldParams& params) {
    std::uint64_t stored = 0;
    if (const auto r = params.fields.pe_out.read()) stored = *r;
    const std::uint64_t mask = stored & ALL_SECTIONS_MASK;
    return {.mode = mask == 0 ? 0u : mask == ALL_SECTIONS_MASK ? 1u : 2u, .mask = mask};
}

std::string_view take_section_name(std::uint8_t id) noexcept {
    return AT_NAMES[std::min<std::size_t>(id, AT_NAMES.size() - 1)];
}

// The input value must be caught before the name lookup, which clamps large ids and would call 255
// "KELD ARP".
std::string capture_point_text(std::uint8_t point) {
    return point == TAKE_AT_INPUT ? std::string("INPUT") : fmt::format("AFTER {}", take_section_name(point));
}

std::string output_sections_text(std::uint64_t mask) {
    std::string out;
    for (const SectionTab& tab : SECTION_TABS) {
        // PITCH EDIT is left out even when its bit is set, so a mask with only that bit gives an
        // empty string.
        if (tab.section == section::PITCH_EDIT || ((mask >> tab.section) & 1u) == 0) continue;
        if (!out.empty()) out += " + ";
        out += tab.title;
    }
    return out;
}

std::vector<SectionId> capture_points(const ChainOrder& order) {
    const auto tune = std::ranges::find(order, section::TUNE);
    if (tune == order.end()) return {};
    return {order.begin(), tune};
}

// The stored point is checked against the live chain order on each call and never rewritten.
// Moving its section behind TUNE makes the result fall back to the input; moving it back brings
// the stored choice back.
std::uint8_t effective_capture_point(const EditorState& state) {
    std::uint8_t stored = TAKE_AT_INPUT;
    if (const auto r = instance_params(state).fields.pe_capture_at.read()) stored = *r;
    const std::vector<SectionId> points = capture_points(current_chain_order(state));
    return std::ranges::find(points, stored) != points.end() ? stored : TAKE_AT_INPUT;
}

// [SECTION] The WAV

std::uint64_t current_take_fingerprint(EditorState& state, TakeOutput out) {
    return fingerprint_of(state, out, nullptr);
}

WavStatus take_wav_status(EditorState& state, TakeOutput out) {
    SharedState& sh = *state.shared;
    WavStatus status;
    std::optional<TakeExport> last;
    {
        // Only the copy is made under the mutex; the fingerprint is worked out after it is
        // released, so the render thread isn't held up by it.
        const std::lock_guard lock(sh.take_export.mutex);
        last = sh.take_export.last;
    }
    if (!last) return status;
    status.last = last->path;
    // An empty take is never current, whatever the fingerprint. `last` stays set when the
    // fingerprint differs, which is how the status text tells "edited since last WAV" from "not
    // rendered".
    status.current = !take_empty(sh.take->store) && last->fingerprint == current_take_fingerprint(state, out);
    return status;
}

std::string take_status_text(const TakeStore& store, std::uint8_t effective_point, const WavStatus& wav) {
    if (take_empty(store)) return "no take recorded yet";
    const std::uint8_t taken = store.capture_point.load(std::memory_order_relaxed);
    if (effective_point != taken)
        return fmt::format("take recorded at {} · CAPTURE again for {}", capture_point_text(taken),
                           capture_point_text(effective_point));
    const double seconds =
        static_cast<double>(store.end.load(std::memory_order_relaxed) -
                            store.start.load(std::memory_order_relaxed)) /
        std::max(static_cast<double>(store.sample_rate.load(std::memory_order_relaxed)), 1.0);
    // Whole seconds, cut and not rounded: 75.9 s shows as 1:15.
    const auto whole = static_cast<std::uint64_t>(seconds);
    const std::string_view word = wav.current ? "WAV ready"
                                  : wav.last  ? "edited since last WAV"
                                              : "not rendered";
    return fmt::format("take {}:{:02} · {}", whole / 60, whole % 60, word);
}

// [SECTION] Render and playback

void start_take_render(EditorState& state, bool play_when_done) {
    SharedState& sh = *state.shared;
    if (sh.render_busy.load(std::memory_order_acquire) != 0) return;
    const TakeOutput out = take_output_mode(instance_params(state));
    TakeRenderJob job;
    job.request = render_request(state, out);
    // Taken from the job's own request, so the settings that are rendered are the ones the WAV is
    // later compared by.
    job.fingerprint = fingerprint_of(state, out, &job.request);
    job.shifts = read_pitch_shifts(instance_params(state));
    job.folder = take_folder();
    // Progress and cancel are reset before busy is raised; a cancel left from the previous render
    // would otherwise reach the new one.
    sh.render_progress.store(0, std::memory_order_relaxed);
    sh.render_cancel.store(0, std::memory_order_relaxed);
    sh.render_busy.store(1, std::memory_order_release);
    state.pitch_edit.play_when_done = play_when_done;
    // The job is moved into the thread, but the shared state is captured by reference and must
    // outlive the worker.
    const bool started = sh.render_thread.start([&sh, job = std::move(job)] {
        take_render_worker(*sh.take, job, sh.render_thread.render,
                           {sh.render_progress, sh.render_busy, sh.render_cancel, sh.take_listen,
                            sh.take_holder, sh.take_export});
    });
    // Busy has to go back to 0 here because no worker exists to lower it, and every later render
    // would be refused. The waiting playback is dropped too, or the next frame would act on it.
    if (!started) {
        sh.render_busy.store(0, std::memory_order_relaxed);
        state.pitch_edit.play_when_done = false;
        state.pitch_edit.pending_listen.reset();
        toast(state, "Couldn't start the render: the system refused a new thread. Try again in a moment.");
    }
}

void listen_note(EditorState& state, float first_beat, float end_beat) {
    SharedState& sh = *state.shared;
    if (take_empty(sh.take->store)) {
        toast(state, "Nothing to listen to yet: press CAPTURE and play the song in your DAW first.");
        return;
    }
    // Playing needs the rendered take in memory as well as a current WAV. A holder that can't be
    // read counts as having none and leads to a new render.
    bool has_preview = false;
    if (auto guard = sh.take_holder.lock.read()) has_preview = sh.take_holder.take != nullptr;
    if (has_preview && take_wav_status(state, take_output_mode(instance_params(state))).current) {
        play_listen_range(state, first_beat, end_beat);
        return;
    }
    if (sh.render_busy.load(std::memory_order_acquire) != 0) return;  // dropped, as any request while busy
    // Set before the start, because a failed start clears it again; the other way round, a stale
    // range would stay behind.
    state.pitch_edit.pending_listen = std::pair{first_beat, end_beat};
    start_take_render(state, true);
}

void play_preview_from_view(EditorState& state) {
    SharedState& sh = *state.shared;
    // Held until the function returns, since `take` refers into the holder.
    const auto guard = sh.take_holder.lock.read();
    if (!guard || !sh.take_holder.take) return;
    const RenderedTake& take = *sh.take_holder.take;
    const double rate = take.sample_rate;
    const double tempo =
        std::max(static_cast<double>(sh.take->store.tempo.load(std::memory_order_relaxed)), 1.0);
    const std::uint64_t from = saturating(std::floor(state.pitch_edit.view.start * 60.0 / tempo * rate));
    const auto lead_s = static_cast<std::uint64_t>(std::floor(PLAY_LEAD_S * rate));
    // Half a second before the take is the earliest start. With the take at 480000 and 48 kHz that
    // is 456000: a view at beat 0 starts there, while one at beat 32 and 120 BPM starts at its own
    // 768000.
    const std::uint64_t lead = take.take_start > lead_s ? take.take_start - lead_s : 0;
    play_range(sh, std::max(lead, from), PLAY_TO_END);
}

void stop_take_playback(EditorState& state) {
    state.shared->take_listen.store(0, std::memory_order_relaxed);
}

void take_frame_start(EditorState& state) {
    SharedState& sh = *state.shared;
    PitchEditorState& pe = state.pitch_edit;
    ready_capture_pages(state);

    const TakeOutput out = take_output_mode(instance_params(state));
    // Playback stops as soon as the choice changes, since the preview being heard was made for the
    // earlier output.
    if (out.value() != pe.last_output) {
        pe.last_output = out.value();
        stop_take_playback(state);
    }

    std::string failure;
    {
        const std::lock_guard lock(sh.take_export.mutex);
        // Swapping empties the shared message, so each failure is posted once.
        failure.swap(sh.take_export.failure);
    }
    if (!failure.empty()) toast(state, std::move(failure));

    // Both the flag and the pending range are used up before the status check. If an edit during
    // the render made the WAV stale, nothing plays and the request isn't retried on later frames.
    if (sh.render_busy.load(std::memory_order_acquire) == 0 && pe.play_when_done) {
        pe.play_when_done = false;
        const std::optional<std::pair<float, float>> listen = std::exchange(pe.pending_listen, std::nullopt);
        if (!take_wav_status(state, out).current) return;
        if (listen) {
            play_listen_range(state, listen->first, listen->second);
        } else {
            play_preview_from_view(state);
        }
    }
}

}  // namespace keld
