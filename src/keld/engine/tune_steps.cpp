#include "keld/engine/tune_steps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>

#include "keld/dsp/float_convert.h"
#include "keld/dsp/gain.h"
#include "keld/dsp/span_mix.h"
#include "keld/engine/chain_engine.h"
#include "keld/engine/chain_latency.h"
#include "keld/engine/pass_records.h"
#include "keld/engine/quality_mode.h"
#include "keld/stages/tuner/harmony_run.h"
#include "keld/stages/tuner/tuner_run.h"

namespace keld {
namespace {

constexpr float EDIT_GAIN_TAU_S = 0.005f;
constexpr float COLOUR_ON = 0.01f;  // throat or nasal beyond it switches the colour filters on

// Frame values of the tune section.
constexpr std::size_t FRAME_SUNG = 14;
constexpr std::size_t FRAME_TUNED = 15;
// Harmony voice notes: voices 0 to 3 from 16 on, voices 4 to 6 from 50 on.
constexpr std::size_t FRAME_VOICE_NOTES_LOW = 16;
constexpr std::size_t FRAME_VOICE_NOTES_HIGH = 50;
constexpr std::size_t LOW_VOICES = 4;
constexpr std::size_t FRAME_HARMONY_WET = 32;

}  // namespace

TuneSettings edit_tuner_settings() noexcept {
    TuneSettings s{};
    s.speed = 80.0f;
    s.amount = 1.0f;
    s.vib_rate = 5.5f;
    s.vib_delay = 250.0f;
    s.harm_enabled = true;
    s.harm_scale_mode = true;
    for (HarmVoice& v : s.harm) v.scale = OptionalBool::Absent;
    s.mask.fill(NOTE_SNAP);
    return s;
}

namespace {

// The cells of `step` when edits apply there: a recorder, pitch edit on and a transport step.
const PitchEditBuffers* edit_cells(const ChainEngine& e, const Settings& s, std::int32_t step) noexcept {
    if (!e.take || !s.pitch_edit_on || step < 0 || static_cast<std::size_t>(step) >= PITCH_EDIT_STEPS)
        return nullptr;
    return &e.take->cells;
}

float load(const auto& cells, std::int32_t step) noexcept {
    return cells[static_cast<std::size_t>(step)].load(std::memory_order_relaxed);
}

float finite_side(const SampleRecord& r) noexcept {
    const float side = r.stereo ? (r.left - r.right) * 0.5f : 0.0f;
    return std::isfinite(side) ? side : 0.0f;
}

float mono_of(const SampleRecord& r) noexcept {
    return r.stereo ? (r.left + r.right) * 0.5f : r.left;
}

// The side signal `delay` samples ago (the newest when 0), after pushing this sample's.
float delayed_side(DelayRing& ring, float side, std::uint64_t delay) noexcept {
    delay_ring_push(ring, side);
    return delay_ring_at(ring, delay + 1);
}

void put(SampleRecord& r, float mid, float side) noexcept {
    r.left = mid + side;
    r.right = r.stereo ? mid - side : mid + side;
}

bool joins_harmony(SectionId id) noexcept {
    return id == section::DOUBLER || id == section::DELAY || id == section::REVERB || id == section::IMAGER;
}

// Samples between the tune section and the place its harmony bus joins the chain: the first
// doubler, delay, reverb or imager after it, else the end.
std::uint64_t harmony_bus_delay(const ChainEngine& e, const Settings& s) noexcept {
    const auto tune = std::ranges::find(s.order, section::TUNE);
    if (tune == s.order.end()) return 0;
    std::uint64_t d = 0;
    for (auto it = tune + 1; it != s.order.end() && !joins_harmony(*it); ++it) d += section_delay(e, *it);
    return d;
}

void design_colour(TuneState& t, float rate, float throat, float nasal) noexcept {
    t.throat = throat;
    t.nasal = nasal;
    const float top = 0.45f * rate;
    const auto bell = [&](float hz, float q, float db) {
        return design_biquad(
            rate, Band{.on = true, .kind = BAND_BELL, .freq = std::min(hz, top), .gain = db, .q = q});
    };
    t.colour[0].c = bell(450.0f, 0.9f, throat >= 0.0f ? throat * 6.0f : throat * 4.0f);
    t.colour[1].c = bell(2700.0f, 0.9f, throat * -4.0f);
    t.colour[2].c = bell(1100.0f, 2.0f, nasal * 8.0f);
    t.colour[3].c = low_shelf_coeffs(rate, std::min(250.0f, top), nasal * -3.0f);
}

void tune_block(ChainEngine& e, const Settings& s, double beats) noexcept {
    TuneState& t = e.tune;
    if (!(s.throat == t.throat) || !(s.nasal == t.nasal)) design_colour(t, e.sample_rate, s.throat, s.nasal);
    harmony_block(t.harmony, s, beats, harmony_bus_delay(e, s));
    for (std::size_t i = 0; i < HARMONY_VOICES; ++i)
        t.voice_shown[i] = (s.tune.enabled || s.tune.harm_enabled) && s.tune.harm[i].on;
    t.any_voice_shown = std::ranges::any_of(t.voice_shown, std::identity{});
    t.stem_delay =
        std::min<std::uint64_t>(delay_to_output(e, s, section::TUNE), t.stem_rings[0].ring.buffer.size() - 1);
}

// The voices' stems of sample i of the chunk, as they leave the section: the stem delays take
// them to the main output once the chunk is through.
void write_stems(TuneState& t, std::size_t i) noexcept {
    for (std::size_t k = 0; k < HARMONY_VOICES; ++k) {
        t.stems->lanes[2 * k][i] = t.harmony.stems[k].left;
        t.stems->lanes[2 * k + 1][i] = t.harmony.stems[k].right;
    }
}

// A resting bus's stem value over samples [index, index + n) of a lane; only what may differ from
// it is written when it is +0.
void fill_stem(TuneState& t, std::size_t lane, std::size_t index, std::size_t n, float v) noexcept {
    std::size_t& dirty = t.stem_dirty[lane];
    const std::span<float> x = std::span(t.stems->lanes[lane]);
    if (std::bit_cast<std::uint32_t>(v) != 0) {
        span_fill(x.subspan(index, n), v);
        dirty = std::max(dirty, index + n);
        t.stem_heard[lane] = true;
    } else if (index < dirty) {
        span_fill(x.subspan(index, std::min(n, dirty - index)), 0.0f);
        if (index + n >= dirty) dirty = index;
    }
}

void publish_pitch(ChainEngine& e, const TuneState& t, const TuneSettings& ts) noexcept {
    const TunerState& tuner = t.main;
    e.tuner_note = tuner.detected;
    e.tuner_target = tuner.shown_target;
    e.tuner_voiced = tuner.voiced_shown;
    e.tuner_confidence = tuner.confidence;
    Frame& a = e.peak_frame;
    const bool shown = tuner.voiced_shown;
    a[FRAME_SUNG] = shown ? tuner.detected : 0.0f;
    a[FRAME_TUNED] = shown ? (ts.enabled ? tuner.lead_note : tuner.detected) : 0.0f;
    std::array<float, HARMONY_VOICES> notes{};
    if (shown && t.any_voice_shown) {
        for (std::size_t i = 0; i < HARMONY_VOICES; ++i)
            notes[i] = t.voice_shown[i] ? tuner.voice_notes[i] : 0.0f;
    }
    // Two runs of the frame: a few wide stores.
    std::copy_n(notes.begin(), LOW_VOICES, a.begin() + FRAME_VOICE_NOTES_LOW);
    std::copy_n(notes.begin() + LOW_VOICES, HARMONY_VOICES - LOW_VOICES, a.begin() + FRAME_VOICE_NOTES_HIGH);
}

}  // namespace

TuneState tune_state_new(float rate, std::uint64_t quality_mode, bool main_engine, std::size_t max_latency) {
    TuneState t;
    if (!main_engine) return t;
    const QualityMode& mode = quality_mode_row(quality_mode);
    t.main = tuner_state_new(rate, mode.tuner_row);
    t.edit = tuner_state_new(rate, mode.tuner_row);
    if (mode.tracking_tuner) {
        tuner_to_tracking(t.main);
        tuner_to_tracking(t.edit);
    }
    t.harmony = harmony_bus_new(rate);
    t.side = delay_ring_new(t.main.latency + 2);
    t.edit_side = delay_ring_new(t.edit.latency + 2);
    t.gain_coef = time_constant_step(EDIT_GAIN_TAU_S, rate);
    t.edit_settings = edit_tuner_settings();
    for (StemDelay& d : t.stem_rings) d = stem_delay_new(max_latency + 2);
    t.stems = std::make_unique<StemLanes>();
    t.built = true;
    design_colour(t, rate, 0.0f, 0.0f);
    return t;
}

void tune_state_reset(TuneState& t) noexcept {
    if (!t.built) return;
    tuner_state_reset(t.main);
    tuner_state_reset(t.edit);
    harmony_bus_reset(t.harmony);
    delay_ring_clear(t.side);
    delay_ring_clear(t.edit_side);
    for (StemDelay& d : t.stem_rings) stem_delay_clear(d);
    std::construct_at(t.stems.get());
    t.stems_fresh = false;
    t.stem_heard = {};
    t.stem_silent = {};
    t.stem_dirty = {};
    for (Biquad& f : t.colour) f.s1 = f.s2 = 0.0f;
    t.gain = t.edit_gain = 1.0f;
}

std::uint64_t tune_latency(const ChainEngine& e) noexcept {
    if (!e.tune.built) return 0;
    std::uint64_t l = e.tuner_bypassed ? 0 : e.tune.main.latency;
    if (e.pitch_edit_separate) l += e.tune.edit.latency;
    return l;
}

std::optional<float> tuner_delay_ms(const TuneState& t) noexcept {
    if (!t.built) return std::nullopt;
    const TunerState& m = t.main;
    const double samples = m.engine == TUNER_TRACKING ? m.delay1 : static_cast<double>(m.latency);
    return static_cast<float>(samples * 1000.0 / m.rate);
}

std::span<const float> harmony_stem(const ChainEngine& e, std::size_t k, std::size_t c,
                                    std::size_t n) noexcept {
    if (!e.tune.stems || k >= HARMONY_VOICES || c > 1) return {};
    return std::span<const float>(e.tune.stems->lanes[2 * k + c]).first(std::min(n, MAX_CHUNK));
}

bool harmony_stem_silent(const ChainEngine& e, std::size_t k, std::size_t c) noexcept {
    return k < HARMONY_VOICES && c < 2 && e.tune.stem_silent[2 * k + c];
}

void harmony_stems_finish(TuneState& t, std::size_t n) noexcept {
    if (!t.stems_fresh) return;
    t.stems_fresh = false;
    for (std::size_t lane = 0; lane < t.stem_rings.size(); ++lane) {
        const bool silent = stem_delay_run(t.stem_rings[lane], std::span(t.stems->lanes[lane]).first(n),
                                           t.stem_delay, !t.stem_heard[lane]);
        t.stem_silent[lane] = silent;
        std::size_t& dirty = t.stem_dirty[lane];
        // The delay's output replaced the lane up to n.
        if (!silent) {
            dirty = std::max(dirty, n);
        } else if (dirty <= n) {
            dirty = 0;
        }
    }
    t.stem_heard = {};
}

void harmony_stems_sleep(TuneState& t) noexcept {
    t.stem_silent.fill(true);
}

namespace {

// What holds for the tune section over a whole run of samples.
struct TuneRun {
    bool edits = false;    // pitch-edit cells may apply: a recorder and pitch edit on
    bool capture = false;  // a recorder and capture on
    bool bypassed = false;
    bool colour = false;  // throat or nasal colour the lead
    bool bus = false;     // tune or harmony on: the harmony bus joins the chain
    bool stems = false;
    // The pitch values go to the engine and the frame after every sample; over a run of records
    // once after its last, as nothing reads them in between.
    bool publish_each = true;
};

TuneRun tune_run(const ChainEngine& e, const Settings& s) noexcept {
    return {.edits = e.take && s.pitch_edit_on,
            .capture = e.take && s.capture_on,
            .bypassed = e.tuner_bypassed,
            .colour = std::fabs(s.throat) > COLOUR_ON || std::fabs(s.nasal) > COLOUR_ON,
            .bus = s.tune.enabled || s.tune.harm_enabled,
            .stems = e.stem_outputs_on};
}

// After an analysis hop: the pitch-class counts and the live analyzer's pitch.
void tune_hop(ChainEngine& e, TunerState& tuner) noexcept {
    tuner.hop_done = false;
    if (tuner.voiced_shown) {
        const auto note = saturating_cast<std::int32_t>(std::round(tuner.detected));
        e.pitch_class_hops[static_cast<std::size_t>(((note % 12) + 12) % 12)] += tuner.confidence;
    }
    const std::uint8_t source = e.live.source;
    if (e.copy_index == 0 && (source == analysis_source::INPUT || source == analysis_source::OUTPUT))
        analyzer_pitch_update(e.live.analyzer, tuner.detected, tuner.voiced_shown);
}

// A record's pitch edit for the tune tuner: right after tune the main tuner sings it; apart, it
// leaves edited steps alone. With it the gain the step's edit gain cell asks for.
struct StepEdit {
    bool shifts = false;
    float shift = 0.0f;  // semitones, while it shifts
    float gain_target = 1.0f;
};

[[gnu::always_inline]] inline StepEdit step_edit(const ChainEngine& e, const SampleRecord& r,
                                                 const TuneRun& run) noexcept {
    StepEdit out;
    if (run.edits && r.step >= 0 && static_cast<std::size_t>(r.step) < PITCH_EDIT_STEPS) {
        const PitchEditBuffers& cells = e.take->cells;
        const float edit = load(cells.edit, r.step);
        out.shifts = std::isfinite(edit);
        out.shift = e.pitch_edit_separate ? 0.0f : edit;
        if (!e.pitch_edit_separate) out.gain_target = step_gain(load(cells.gain, r.step));
    }
    return out;
}

// Samples the tune section takes at a time while the lead sings alone: the scratch sits on the
// stack, and a hop at 48 kHz (192 samples) fits whole.
constexpr std::size_t LEAD_SLICE = 256;

// The lead before the harmony bus for the tuner's outputs `y` of input positions from `at` on,
// in place: the tuner's dry input mixed in by tune_mix, times each sample's pitch-edit gain.
void mix_lead(const TunerState& tuner, std::span<float> y, std::span<const float> gain, float mix,
              std::uint64_t at) noexcept {
    // The dry input is a stretch of the ring, in at most two pieces where it wraps.
    std::array<float, LEAD_SLICE> dry;
    const std::size_t j = static_cast<std::size_t>((at - tuner.latency) & TUNER_RING_MASK);
    const std::size_t before_wrap = std::min(y.size(), TUNER_RING - j);
    std::copy_n(tuner.in_ring.begin() + static_cast<std::ptrdiff_t>(j), before_wrap, dry.begin());
    std::copy_n(tuner.in_ring.begin(), y.size() - before_wrap,
                dry.begin() + static_cast<std::ptrdiff_t>(before_wrap));
    // (dry + (y - dry) x mix) x gain, each product rounded as one at a time rounds it.
    span_mix(std::span(dry).first(y.size()), y, y, mix);
    span_multiply(y, gain);
}

// Calls `f` with each of three flags as a compile-time constant.
template <class F>
void with_flags(bool a, bool b, bool c, F&& f) noexcept {
    const auto with = [](bool v, auto&& g) {
        if (v) return g(std::true_type{});
        return g(std::false_type{});
    };
    with(a, [&](auto x) { with(b, [&](auto y) { with(c, [&](auto z) { f(x, y, z); }); }); });
}

// What follows the tuner for a slice of records of a built tune section, from sample `index` of the
// chunk: the tuner gave `y` for input positions from `at` on, each record's pitch-edit gain is in
// `gain`, and `side` holds each record's side signal as it came in (finite_side()).
void tune_out(ChainEngine& e, std::span<SampleRecord> records, const Settings& s, std::size_t index,
              const TuneRun& run, std::span<float> y, std::span<const float> gain, std::span<float> side,
              std::uint64_t at) noexcept {
    TuneState& t = e.tune;
    const TunerState& tuner = t.main;
    const TuneRun flags = run;  // in registers: the record stores could otherwise change them
    const std::size_t n = records.size();
    if (flags.publish_each) publish_pitch(e, t, s.tune);

    mix_lead(tuner, y, gain, s.tune_mix, at);
    if (flags.colour) biquad_cascade_run(t.colour, y);
    StereoSpreader& spreader = e.spreaders[section::HARMONY];
    const float width = e.section_width[section::HARMONY], balance = e.section_pan[section::HARMONY];
    std::array<float, LEAD_SLICE> bus_l, bus_r;  // read only while the bus does not rest
    float& wet = e.peak_frame[FRAME_HARMONY_WET];
    // Mostly the bus rests through the slice: the lead only takes its level, the bus is +0 and
    // the stems stay as they are.
    const bool rests =
        harmony_voices_silent(tuner) && harmony_rest_run(t.harmony, s, y, gain, spreader, width, balance);
    if (flags.stems) t.stems_fresh = true;
    if (rests) {
        if (flags.bus) wet = std::max({wet, 0.0f, 0.0f});
        if (flags.stems) {
            for (std::size_t k = 0; k < HARMONY_VOICES; ++k) {
                fill_stem(t, 2 * k, index, n, t.harmony.stems[k].left);
                fill_stem(t, 2 * k + 1, index, n, t.harmony.stems[k].right);
            }
        }
    } else {
        for (std::size_t k = 0; k < n; ++k) {
            const HarmonyOut h = harmony_tick(t.harmony, s, tuner, y[k], gain[k], spreader, width, balance);
            y[k] = h.lead;
            bus_l[k] = h.bus.left;
            bus_r[k] = h.bus.right;
            if (flags.bus) wet = std::max({wet, std::fabs(h.bus.left), std::fabs(h.bus.right)});
            if (flags.stems) write_stems(t, index + k);
        }
        if (flags.stems) {
            t.stem_heard.fill(true);
            for (std::size_t& dirty : t.stem_dirty) dirty = std::max(dirty, index + n);
        }
    }

    delay_ring_delay(t.side, side, tuner.latency);
    const float pitch =
        tuner.voiced_shown ? tuner.detected : std::numeric_limits<float>::quiet_NaN();  // as tuner_pitch()
    const float captured = tuner.voiced_shown ? tuner.detected : 0.0f;
    // A loop for each of the flags' cases: none of them is looked at per record.
    const auto each = [&](auto capture, auto bus, auto resting) {
        for (std::size_t k = 0; k < n; ++k) {
            SampleRecord& r = records[k];
            // Capture needs no pitch edits on: a recorder, capture on and a transport step.
            if (capture() && r.step >= 0)
                e.take->cells.captured[static_cast<std::size_t>(r.step)].store(captured,
                                                                               std::memory_order_relaxed);
            r.pitch = pitch;
            if (bus()) {
                r.harmony_pending = true;
                r.harmony_l = resting() ? 0.0f : bus_l[k];
                r.harmony_r = resting() ? 0.0f : bus_r[k];
            }
            put(r, y[k], side[k]);
        }
    };
    with_flags(flags.capture, flags.bus, rests, each);
}

// One sample of a built tune section, sample `index` of the chunk.
[[gnu::always_inline]] inline void tune_sample(ChainEngine& e, SampleRecord& r, const Settings& s,
                                               std::size_t index, const TuneRun& run) noexcept {
    TuneState& t = e.tune;
    TunerState& tuner = t.main;
    const StepEdit edit = step_edit(e, r, run);
    tuner.override_shift = edit.shifts ? std::optional(edit.shift) : std::nullopt;
    tuner.target_request = false;
    t.gain += (edit.gain_target - t.gain) * t.gain_coef;

    const float m = mono_of(r);
    if (run.bypassed) {
        put(r, m * t.gain, finite_side(r));
        return;
    }
    std::array<float, 1> y{tuner_process(tuner, m, s.tune)};
    if (tuner.hop_done) tune_hop(e, tuner);
    const std::array<float, 1> gain{t.gain};
    std::array<float, 1> side{finite_side(r)};
    tune_out(e, std::span(&r, 1), s, index, run, y, gain, side, tuner.pos - 1);
}

// The records from `first` of a run, as many as a slice takes, while the tuner's lead sings alone:
// the tuner runs over the slice, then each record takes its output. A slice with a pitch edit or a
// non-finite sample goes a sample at a time. Returns how many records it took.
std::size_t tune_lead_slice(ChainEngine& e, const RecordRun& run, std::size_t first, const Settings& s,
                            const TuneRun& flags) noexcept {
    TuneState& t = e.tune;
    TunerState& tuner = t.main;
    const std::size_t n = std::min({run.records.size() - first, tuner_run_room(tuner), LEAD_SLICE});
    const std::span<SampleRecord> records = run.records.subspan(first, n);
    std::array<float, LEAD_SLICE> mono, side, gain_target;
    bool alone = true;
    for (std::size_t k = 0; k < n; ++k) {
        const SampleRecord& r = records[k];
        run.dry[first + k] = {r.left, r.right};
        mono[k] = mono_of(r);
        side[k] = finite_side(r);
        alone &= std::isfinite(mono[k]);
    }
    bool unity = true;  // every gain target 1
    if (flags.edits) {
        // The records of one grid step read the same cells: once for each stretch of a step (what
        // a relaxed load gives may be what the one before it gave).
        for (std::size_t k = 0; k < n;) {
            const std::int32_t step = records[k].step;
            const StepEdit edit = step_edit(e, records[k], flags);
            std::size_t end = k + 1;
            while (end < n && records[end].step == step) ++end;
            span_fill(std::span(gain_target).subspan(k, end - k), edit.gain_target);
            alone &= !edit.shifts;
            unity &= edit.gain_target == 1.0f;
            k = end;
        }
    }
    if (!alone) {
        for (std::size_t k = 0; k < n; ++k) tune_sample(e, records[k], s, run.first + first + k, flags);
        return n;
    }
    const std::uint64_t pos = tuner.pos;
    tuner_lead_run(tuner, std::span(mono).first(n), s.tune);
    if (tuner.hop_done) tune_hop(e, tuner);
    // The edit gain glides sample by sample; at 1 with every target 1 it stays there.
    std::array<float, LEAD_SLICE> gain;
    if (unity && t.gain == 1.0f) {
        span_fill(std::span(gain).first(n), 1.0f);
    } else {
        for (std::size_t k = 0; k < n; ++k) {
            const float target = unity ? 1.0f : gain_target[k];  // unfilled without edits
            t.gain += (target - t.gain) * t.gain_coef;
            gain[k] = t.gain;
        }
    }
    tune_out(e, records, s, run.first + first, flags, std::span(mono).first(n), std::span(gain).first(n),
             std::span(side).first(n), pos);
    return n;
}

// One sample of the pitch-edit section standing apart from tune.
[[gnu::always_inline]] inline void pitch_edit_sample(ChainEngine& e, SampleRecord& r,
                                                     const Settings& s) noexcept {
    TuneState& t = e.tune;
    const float m = mono_of(r);
    const float side = finite_side(r);

    TunerState& tuner = t.edit;
    tuner.override_shift.reset();
    tuner.target_request = false;
    float gain_target = 1.0f;
    if (const PitchEditBuffers* cells = edit_cells(e, s, r.step_aligned)) {
        const float edit = load(cells->edit, r.step_aligned);
        if (std::isfinite(edit)) {
            tuner.override_shift = edit;
            // Land on the edited note of the take, whatever is sung now.
            const float captured = load(cells->captured, r.step_aligned);
            if (captured > 1.0f) {
                tuner.target_request = true;
                tuner.target_note = captured + edit;
            }
        }
        gain_target = step_gain(load(cells->gain, r.step_aligned));
    }
    t.edit_gain += (gain_target - t.edit_gain) * t.gain_coef;
    const float y = tuner_process(tuner, m, t.edit_settings) * t.edit_gain;
    tuner.hop_done = false;
    put(r, y, delayed_side(t.edit_side, side, tuner.latency));
}

}  // namespace

void run_tune(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (!e.tune.built) return;
    if (ctx.index == 0) tune_block(e, ctx.settings, r.beat);
    tune_sample(e, r, ctx.settings, ctx.index, tune_run(e, ctx.settings));
}

void run_tune_records(ChainEngine& e, const RecordRun& run, const SectionContext& ctx) noexcept {
    if (!e.tune.built || run.records.empty()) return pass_records(e, run);
    const Settings& s = ctx.settings;
    if (run.first == 0) tune_block(e, s, run.records[0].beat);
    TuneRun flags = tune_run(e, s);
    flags.publish_each = false;
    TunerState& tuner = e.tune.main;
    // The last sample's edit leaves with it: the lead's test sees this run's.
    tuner.override_shift.reset();
    tuner.target_request = false;
    if (!flags.bypassed && tuner_lead_alone(tuner, s.tune)) {
        for (std::size_t k = 0; k < run.records.size();) k += tune_lead_slice(e, run, k, s, flags);
    } else {
        for (std::size_t k = 0; k < run.records.size(); ++k) {
            SampleRecord& r = run.records[k];
            run.dry[k] = {r.left, r.right};
            tune_sample(e, r, s, run.first + k, flags);
        }
    }
    if (!flags.bypassed) publish_pitch(e, e.tune, s.tune);
}

void run_pitch_edit(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (!e.tune.built || !e.pitch_edit_separate) return;
    pitch_edit_sample(e, r, ctx.settings);
}

void run_pitch_edit_records(ChainEngine& e, const RecordRun& run, const SectionContext& ctx) noexcept {
    if (!e.tune.built || !e.pitch_edit_separate) return pass_records(e, run);
    keep_inputs(run);
    for (SampleRecord& r : run.records) pitch_edit_sample(e, r, ctx.settings);
}

}  // namespace keld
