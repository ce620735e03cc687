/*
 * Replays a recorded take offline into one stereo buffer whose frame 0 is song position 0.
 * render_take turns the store's range, rate and tempo into a RenderPlan, copies the per-step
 * cells, and hands both to one of two loops: render_vocal with a bare tuner, or render_chain with
 * a private engine and recorder. Each loop feeds silence outside the take, runs past the end by
 * its own latency and shifts the output back by it, so the result lines up with the song.
 * Cancelling makes a loop return false, which becomes an empty result.
 */
#include "keld/pitchedit/take_render.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <new>
#include <span>

#include "keld/dsp/gain.h"
#include "keld/engine/chain_engine.h"
#include "keld/engine/chain_latency.h"
#include "keld/engine/chain_process.h"
#include "keld/engine/engine_buffers.h"
#include "keld/engine/tune_steps.h"
#include "keld/stages/take/take_store.h"
#include "keld/stages/tuner/tuner.h"

namespace keld {
namespace {

constexpr std::size_t CHAIN_CHUNK = 512;      // samples per engine call, and per progress point
constexpr std::uint64_t VOCAL_REPORT = 8192;  // samples per progress point of the tuner-only render
constexpr double WORD_FADE_S = 0.005;
constexpr double PRE_ROLL_S = 1.0;  // the engine settles on silence before the take starts
constexpr double LONG_TAIL_S = 6.0;
constexpr double SHORT_TAIL_S = 0.25;
constexpr float GAIN_TAU_S = 0.005f;
constexpr std::uint64_t LAST_STEP = PITCH_EDIT_STEPS - 1;
constexpr std::uint32_t DONE = 1000;

// Sections whose tails ring long after the take: rack, doubler, delay, reverb.
constexpr std::uint64_t LONG_TAIL_SECTIONS =
    (1u << section::RACK) | (1u << section::DOUBLER) | (1u << section::DELAY) | (1u << section::REVERB);

// True if the mask holds the bit of section `id`; bit k stands for section k.
constexpr bool bit(std::uint64_t mask, SectionId id) noexcept {
    return ((mask >> id) & 1u) != 0;
}

// Switches section `id` off in `s`, with every switch that keeps it running.
void switch_off(Settings& s, SectionId id) noexcept {
    switch (id) {
        case section::CLEANUP:
            s.clean_on = false;
            break;
        case section::EQ:
            s.eq_on = false;
            break;
        case section::DYNAMICS:
            // All five units of the section, or it would still run; the rider belongs to it.
            s.dyn_on = s.ds_on = s.comp2_on = s.mb_on = s.sm_on = false;
            s.rider_mode = 0;
            break;
        case section::TUNE:
            s.tune.enabled = false;
            break;
        case section::TONE:
            s.tone_on = false;
            break;
        case section::FX:
            s.fx_on = false;
            break;
        case section::RACK:
            s.rack_on = false;
            break;
        case section::DOUBLER:
            s.dbl_on = false;
            break;
        case section::DELAY:
            s.dly_on = false;
            s.athrow_mode = 0;
            break;
        case section::REVERB:
            s.rev_on = false;
            break;
        case section::IMAGER:
            s.img_on = false;
            s.ms_side_lc = 0.0f;
            s.ms_side_air = 0.0f;
            s.ms_mid_pres = 0.0f;
            break;
        case section::HARMONY:
            s.tune.harm_enabled = false;
            break;
        case section::ARP:
            s.arp.on = false;
            break;
        default:
            break;  // pitch edit is always on in a render
    }
}

// The per-step cells the render applies, copied once (the editor may edit on meanwhile) and moved
// by the word timing.
struct RenderCells {
    // A non-finite edit means that the step has no edit.
    std::vector<float> edit, gain, captured;
    std::vector<std::uint16_t> word_fx;
};

// Each cell is loaded on its own, so edits made during the copy may be in some cells and not in
// others. What the render then works from no longer changes.
template <class T>
std::vector<T> copy_cells(const AtomicArray<T, PITCH_EDIT_STEPS>& cells) {
    std::vector<T> out(PITCH_EDIT_STEPS);
    for (std::size_t i = 0; i < PITCH_EDIT_STEPS; ++i) out[i] = cells[i].load(std::memory_order_relaxed);
    return out;
}

// The shifted result replaces the input vector; `fill` is the neutral value of that kind of cell.
template <class T>
void shift_cells(std::vector<T>& cells, T fill, std::span<const TimingSegment> steps) {
    cells = apply_timing_shifts<T>(cells, fill, steps);
}

// Without word effects the vector is still full length, filled with zeros, because render_chain
// copies every step without checking sizes.
RenderCells render_cells(const PitchEditBuffers& live, const TakeRenderRequest& request) {
    RenderCells c{.edit = copy_cells(live.edit),
                  .gain = copy_cells(live.gain),
                  .captured = copy_cells(live.captured),
                  .word_fx = request.word_effects ? copy_cells(live.word_fx)
                                                  : std::vector<std::uint16_t>(PITCH_EDIT_STEPS, 0)};
    if (request.timing && !request.timing->steps.empty()) {
        const std::span<const TimingSegment> steps = request.timing->steps;
        // All four arrays take the same segments, so a moved word keeps its edit, gain, captured
        // pitch and effects together.
        shift_cells(c.edit, NAN, steps);
        shift_cells(c.gain, NAN, steps);
        shift_cells(c.captured, 0.0f, steps);
        shift_cells(c.word_fx, std::uint16_t{0}, steps);
    }
    return c;
}

// What the render reads: the range, the take's clock and where its input comes from.
struct RenderPlan {
    std::uint64_t start = 0, end = 0;  // the input range
    std::uint64_t frames = 0;          // output length: end and the tail
    std::uint64_t from = 0;            // first input sample rendered
    float rate = 48000.0f;
    double bpm = 120.0;
    // Interleaved stereo, with index 0 at `start`.
    std::vector<float> region;  // moved words: the input of [start, end); empty without timing
};

// Silence outside the range is what feeds the pre-roll and the tail. Inside a region, the position
// is relative to its start: sample start + 3 reads values 6 and 7.
StereoSample input_at(const TakeStore& store, const RenderPlan& plan, std::uint64_t p) noexcept {
    if (p < plan.start || p >= plan.end) return {};
    if (!plan.region.empty()) {
        const std::size_t k = 2 * static_cast<std::size_t>(p - plan.start);
        return {plan.region[k], plan.region[k + 1]};
    }
    return take_pair_at(store, p);
}

// Samples to seconds to beats to sixteenths of a beat: sample 48000 at 48 kHz and 120 BPM is 1 s,
// 2 beats, step 32. Positions beyond the grid stay on the last step, and the limit is applied
// before the cast.
std::uint64_t step_of(const RenderPlan& plan, std::uint64_t p) noexcept {
    const double step = std::floor(static_cast<double>(p) / plan.rate * plan.bpm / 60.0 * 16.0);
    return step >= static_cast<double>(LAST_STEP) ? LAST_STEP : static_cast<std::uint64_t>(step);
}

// Stays at 999 at most while there is work to count, so a waiting side cannot take a nearly
// finished render for a complete one: 512 of 51200 samples reports 10.
void report(const TakeRenderProgress& progress, std::uint64_t done, std::uint64_t total) noexcept {
    const std::uint64_t pm = total == 0 ? DONE : std::min<std::uint64_t>(DONE - 1, done * DONE / total);
    progress.per_mille.store(static_cast<std::uint32_t>(pm), std::memory_order_relaxed);
}

bool cancelled(const TakeRenderProgress& progress) noexcept {
    return progress.cancel.load(std::memory_order_relaxed) != 0;
}

// Every section the settings ask for, through an engine of the render's own.
bool render_chain(const TakeStore& store, const RenderPlan& plan, const RenderCells& cells,
                  const Settings& settings, const TakeRenderRequest& request, std::uint8_t capture_point,
                  const TakeRenderProgress& progress, std::vector<float>& audio) {
    auto engine = std::make_unique<ChainEngine>(chain_engine_new(plan.rate, request.mode, 0));
    // The copies run as live, less the sections the render leaves out.
    for (std::size_t k = 0; k < COPY_COUNT; ++k) {
        engine->copy_settings[k].reset();
        // Copies pass through the same filter as the main settings; otherwise a section left out
        // of the render could still sound through its copy. A copy absent from the request stays
        // empty.
        if (request.copies[k])
            engine->copy_settings[k] =
                take_settings_snapshot(*request.copies[k], request.choice, request.mask, capture_point);
    }
    engine->copy_anchor = request.copy_anchor;
    engine->copy_opts = request.copy_opts;
    chain_engine_prepare(*engine, settings);  // the effects' buffers: nobody serves a render's engine
    update_pitch_edit_flag(*engine, settings.order);
    // A private recorder carries the copied and shifted cells, so the engine works from these and
    // the live recorder's cells stay untouched.
    const std::unique_ptr<TakeRecorder> recorder = take_recorder_new();
    recorder->history_wanted.store(0, std::memory_order_relaxed);  // nobody looks at it
    for (std::size_t i = 0; i < PITCH_EDIT_STEPS; ++i) {
        recorder->cells.edit[i].store(cells.edit[i], std::memory_order_relaxed);
        recorder->cells.gain[i].store(cells.gain[i], std::memory_order_relaxed);
        recorder->cells.captured[i].store(cells.captured[i], std::memory_order_relaxed);
        recorder->cells.word_fx[i].store(cells.word_fx[i], std::memory_order_relaxed);
    }
    // The engine gets a plain pointer while this function keeps ownership, so the recorder must
    // live until the last chain_process call.
    engine->take = recorder.get();

    const double tempo = std::max(plan.bpm, 1.0);
    // The engine works in place: these hold the input before chain_process and the output after
    // it.
    std::array<float, CHAIN_CHUNK> left{}, right{};
    // The latency follows from the settings once the first chunk ran; it moves the output back.
    std::optional<std::uint64_t> latency;
    // The loop has no end condition here because its length is unknown until the first chunk has
    // run; until then `latency` is empty and the exit below cannot be taken.
    for (std::uint64_t p = plan.from;; p += CHAIN_CHUNK) {
        // Input must run on by the latency to push out the last frames: 1000 frames with a latency
        // of 300 need 1300 input samples.
        const std::uint64_t stop = plan.frames + latency.value_or(0);
        if (latency && p >= stop) break;
        if (cancelled(progress)) return false;
        report(progress, p - plan.from, stop - plan.from);
        for (std::size_t k = 0; k < CHAIN_CHUNK; ++k) {
            const StereoSample x = input_at(store, plan, p + k);
            left[k] = x.left;
            right[k] = x.right;
        }
        // Song position in beats at the first sample of the chunk, counted from song position 0
        // rather than from the take: sample 48000 at 48 kHz and 120 BPM is beat 2.
        const double beats = static_cast<double>(p) / plan.rate * tempo / 60.0;
        chain_process(*engine, left, right, std::nullopt, settings, tempo, beats);
        if (!latency) latency = chain_latency(*engine);
        for (std::size_t k = 0; k < CHAIN_CHUNK; ++k) {
            // Output from before song position 0 has no frame, and the unsigned subtraction below
            // would wrap. With a latency of 300, sample 1300 lands in frame 1000.
            if (p + k < *latency) continue;
            const std::uint64_t o = p + k - *latency;
            // The frame number rises with k, so the rest of the chunk lies past the end as well.
            if (o >= plan.frames) break;
            audio[2 * o] = left[k];
            audio[2 * o + 1] = right[k];
        }
    }
    return true;
}

// The vocal captured at the input, alone: only the edits' tuner and the step gains run; the output
// comes back by the tuner's latency.
bool render_vocal(const TakeStore& store, const RenderPlan& plan, const RenderCells& cells,
                  std::uint64_t mode, const TakeRenderProgress& progress, std::vector<float>& audio) {
    // The tuner handles one channel, so the middle signal goes through it while the side signal
    // waits in a ring for the same delay. Left and right are rebuilt from the two.
    TunerState tuner = tuner_state_new(plan.rate, mode);
    const TuneSettings settings = edit_tuner_settings();  // the edits alone move the pitch
    const std::uint64_t d = tuner.latency;
    // A power of two lets a bit mask replace the modulo. The size must exceed the delay, or a side
    // value would be overwritten before it is read: a delay of 1000 gives 1024.
    std::vector<float> side_ring(std::bit_ceil(std::max<std::uint64_t>(16, d + 4)), 0.0f);
    const std::uint64_t mask = side_ring.size() - 1;
    // Smooths gain changes from step to step, which would click as sudden jumps.
    const float coef = time_constant_coeff(GAIN_TAU_S, plan.rate);
    float gain = 1.0f;

    const std::uint64_t stop = plan.frames + d;
    for (std::uint64_t i = plan.from; i < stop; ++i) {
        // Counted from the first rendered sample, so a cancel set before the start is seen before
        // any processing.
        if ((i - plan.from) % VOCAL_REPORT == 0) {
            if (cancelled(progress)) return false;
            report(progress, i - plan.from, stop - plan.from);
        }
        const StereoSample x = input_at(store, plan, i);
        // The edit is looked up at the input position and the gain further down at the output
        // position. Both then act on the same song sample although the tuner delays it.
        const float edit = cells.edit[step_of(plan, i)];
        // Cleared for each sample, so a step without an edit does not inherit the shift of the one
        // before.
        tuner.override_shift.reset();
        if (std::isfinite(edit)) tuner.override_shift = edit;
        const float mid = tuner_process(tuner, (x.left + x.right) * 0.5f, settings);
        // Written before the read below, so that a delay of 0 would return the current value.
        side_ring[i & mask] = (x.left - x.right) * 0.5f;
        const float side = side_ring[(i - d) & mask];
        // The tuner and the ring have to take in these samples even though nothing is stored yet.
        if (i < d) continue;
        const std::uint64_t o = i - d;
        const float target = step_gain(cells.gain[step_of(plan, o)]);
        // Moves towards the target by a fraction 1 - coef of the remaining distance: with coef
        // 0.99, a gain of 1 heading for 0 becomes 0.99, then about 0.98.
        gain = target + (gain - target) * coef;
        // Sum and difference undo the split: left 0.6 and right 0.2 give a middle of 0.4 and a
        // side of 0.2, which add up to 0.6 and subtract to 0.2.
        audio[2 * o] = (mid + side) * gain;
        audio[2 * o + 1] = (mid - side) * gain;
    }
    return true;
}

}  // namespace

// Works on a copy, so the caller's settings stay as they are. Sections are switched off but not
// on: one that the mask asks for and the live settings have off remains off.
Settings take_settings_snapshot(const Settings& live, std::uint64_t choice, std::uint64_t mask,
                                std::uint8_t capture_point) noexcept {
    Settings s = live;
    const bool at_input = capture_point == TAKE_AT_INPUT;
    // A whole-chain render of a take captured at the input keeps its sections exactly as they were
    // live.
    if (!(choice == TAKE_RENDER_FULL && at_input)) {
        std::uint64_t on = choice == TAKE_RENDER_FULL    ? ALL_SECTIONS_MASK
                           : choice == TAKE_RENDER_VOCAL ? 0
                                                         : mask;
        // The search must succeed first: with a capture point missing from the order, the loop
        // below would find no place to stop and would clear every section.
        if (!at_input && std::ranges::find(s.order, capture_point) != s.order.end()) {
            // The sections up to the capture point are already in the take.
            for (SectionId id : s.order) {
                // Clears the capture point's own bit too, then stops: with the order cleanup, EQ,
                // tune and a capture after EQ, tune alone can stay on.
                on &= ~(std::uint64_t{1} << id);
                if (id == capture_point) break;
            }
            // So is the input stage: its gain, microphone model and restoration.
            s.input_db = 0.0f;
            s.mic_on = false;
            s.restore.noise = s.restore.room = false;
        }
        for (SectionId id = 0; id < SECTION_COUNT; ++id) {
            if (!bit(on, id)) switch_off(s, id);
        }
    }
    // A vocal or custom render drops these whole-chain adjustments; the section copies get the
    // same treatment, as they come through here too.
    if (choice != TAKE_RENDER_FULL) {
        s.auto_center = false;
        s.auto_loud.reset();
        s.mix = 1.0f;
    }
    // Forced on so that the edits are heard even if the live switch is off.
    s.pitch_edit_on = true;
    s.cpu_probe = false;
    s.capture_on = false;
    return s;
}

std::optional<RenderedTake> render_take(const TakeStore& store, const PitchEditBuffers& cells,
                                        const TakeRenderRequest& request, TakeRenderProgress progress) {
    RenderPlan plan;
    plan.start = store.start.load(std::memory_order_relaxed);
    // The stored end is exclusive, so its limit is one past the last position.
    plan.end = std::min(store.end.load(std::memory_order_relaxed), TAKE_LAST_POSITION + 1);
    if (plan.start >= plan.end) return std::nullopt;
    plan.rate = store.sample_rate.load(std::memory_order_relaxed);
    // The argument order matters: a NaN tempo compares false and leaves 1.0, so later divisions
    // and casts get a usable number.
    plan.bpm = std::max(1.0f, store.tempo.load(std::memory_order_relaxed));
    // Negated so that a NaN rate is turned away as well.
    if (!(plan.rate >= 1000.0f)) return std::nullopt;  // no take was recorded at such a rate
    const std::uint8_t capture_point = store.capture_point.load(std::memory_order_relaxed);

    try {
        const bool timed = request.timing && !request.timing->samples.empty();
        if (timed) {
            // Moved words may land before or after the recorded range, so the range grows to cover
            // them and does not shrink. Signed arithmetic allows moves to the left: a word at 1000
            // shifted by -300 needs a start of 700, and anything below 0 becomes 0.
            for (const TimingSegment& w : request.timing->samples) {
                const auto s = static_cast<std::int64_t>(w.start) + w.shift;
                const auto t = static_cast<std::int64_t>(w.end) + w.shift;
                plan.start = std::min<std::uint64_t>(
                    plan.start, static_cast<std::uint64_t>(std::max<std::int64_t>(s, 0)));
                plan.end = std::max<std::uint64_t>(plan.end,
                                                   static_cast<std::uint64_t>(std::max<std::int64_t>(t, 0)));
            }
            plan.end = std::min(plan.end, TAKE_LAST_POSITION + 1);
            // Built after the range is final, since input_at indexes the region from plan.start.
            // The fade is 240 samples at 48 kHz.
            plan.region = render_take_region(store, plan.start, plan.end, request.timing->samples,
                                             static_cast<std::uint64_t>(WORD_FADE_S * plan.rate));
        }
        // Decided from the requested mask, whether or not those sections are switched on in the
        // settings.
        const bool long_tail =
            request.choice == TAKE_RENDER_FULL ||
            (request.choice != TAKE_RENDER_VOCAL && (request.mask & LONG_TAIL_SECTIONS) != 0);
        // Counted from song position 0, not from the take's start: an end at 480000 with the long
        // tail at 48 kHz gives 480000 + 288000 = 768000 frames.
        plan.frames =
            plan.end + static_cast<std::uint64_t>((long_tail ? LONG_TAIL_S : SHORT_TAIL_S) * plan.rate);
        // The inner minimum keeps the unsigned subtraction from wrapping: at 48 kHz a start of
        // 100000 gives 52000, and a start of 20000 gives 0.
        plan.from = plan.start - std::min(plan.start, static_cast<std::uint64_t>(PRE_ROLL_S * plan.rate));

        const RenderCells edits = render_cells(cells, request);
        // The zero fill matters: frames before the pre-roll are not written by either loop and
        // have to be silent. The reported start is the one widened for moved words.
        RenderedTake out{.choice = request.choice,
                         .mask = request.mask,
                         .audio = std::vector<float>(2 * plan.frames, 0.0f),
                         .take_start = plan.start,
                         .sample_rate = plan.rate};
        // The tuner-only path needs a take captured at the input. A vocal choice for any other
        // capture point goes through the engine with its switchable sections off.
        const bool vocal = request.choice == TAKE_RENDER_VOCAL && capture_point == TAKE_AT_INPUT;
        const bool finished = vocal ? render_vocal(store, plan, edits, request.mode, progress, out.audio)
                                    : render_chain(store, plan, edits,
                                                   take_settings_snapshot(request.live, request.choice,
                                                                          request.mask, capture_point),
                                                   request, capture_point, progress, out.audio);
        if (!finished) return std::nullopt;
        // Stored after the audio is complete; a cancelled or failed render leaves the last
        // reported value below this.
        progress.per_mille.store(DONE, std::memory_order_relaxed);
        return out;
    } catch (const std::bad_alloc&) {
        // Covers the allocations inside the try block, from the region to the engine. The vectors
        // and the engine free themselves on the way out.
        return std::nullopt;
    }
}

}  // namespace keld
