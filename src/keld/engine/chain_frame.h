#pragma once
// The block process, generic over the routine that runs one section on one sample, so that tests
// can stand in for the sections. chain_process() instantiates it with dispatch_section().
//
// Index
// - [SECTION] Chunking
// - [SECTION] Prologue
// - [SECTION] Input stage
// - [SECTION] Positions and the common step
// - [SECTION] Epilogue, sleep and CPU load

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>

#include "keld/dsp/float_convert.h"
#include "keld/dsp/instruction_set.h"
#include "keld/dsp/span_mix.h"
#include "keld/dsp/span_peak.h"
#include "keld/dsp/stereo_spreader.h"
#include "keld/dsp/vec4.h"
#include "keld/engine/arp_steps.h"
#include "keld/engine/block_publish.h"
#include "keld/engine/chain_engine.h"
#include "keld/engine/chain_latency.h"
#include "keld/engine/chain_process.h"
#include "keld/engine/copy_mix.h"
#include "keld/engine/engine_buffers.h"
#include "keld/engine/input_stage.h"
#include "keld/engine/quality_mode.h"
#include "keld/engine/sample_record.h"
#include "keld/engine/section_copies.h"
#include "keld/engine/section_dispatch.h"
#include "keld/engine/segments.h"
#include "keld/stages/take/take_store.h"

namespace keld {
namespace frame {

using Clock = std::chrono::steady_clock;

// A block whose peaks stay below -100 dBFS (10^(-100 / 20)) counts as silent for sleeping and waking.
inline constexpr float SILENCE = 1e-5f;
inline constexpr std::uint64_t WAKE_EVERY = 16;    // a sleeping engine still runs every 16th block
inline constexpr std::uint64_t PROFILE_EVERY = 8;  // blocks between profiled blocks
inline constexpr double SLEEP_AFTER_S = 0.5;
inline constexpr double SLEEP_AFTER_TAILS_S = 6.5;  // space, rack and throws ring on after the input
inline constexpr float SNAP = 0.0001f;
inline constexpr std::int32_t MAX_GRID_STEP = 65535;

// Sections whose own options never apply: tune carries harmony and pitch edit, keld arp its notes.
constexpr bool takes_stage_options(SectionId id) noexcept {
    return id != section::TUNE && id != section::HARMONY && id != section::PITCH_EDIT && id != section::ARP;
}

constexpr bool is_space(SectionId id) noexcept {
    return id == section::DOUBLER || id == section::DELAY || id == section::REVERB;
}

// Largest |x| of the first n samples; a NaN never raises it.
inline float peak_of(std::span<const float> x, std::size_t n) noexcept {
    return span_peak(0.0f, x.first(n));
}

// 1/16-beat step of `beat`, -1 when negative, at most MAX_GRID_STEP.
inline std::int32_t grid_step(double beat) noexcept {
    const double step = std::floor(16.0 * beat);
    if (!(step >= 0.0)) return -1;
    return std::min(saturating_cast<std::int32_t>(step), MAX_GRID_STEP);
}

inline void store(ControlLanes& lanes, std::size_t i, const SampleRecord& r) noexcept {
    lanes.left[i] = r.left;
    lanes.right[i] = r.right;
    lanes.stereo[i] = r.stereo;
    lanes.capture[i] = r.capture;
    lanes.mono_at_tap[i] = r.mono_at_tap;
    lanes.space_l[i] = r.space_l;
    lanes.space_r[i] = r.space_r;
    lanes.space_active[i] = r.space_active;
    lanes.space_send[i] = r.space_send;
    lanes.duck_level[i] = r.duck_level;
    lanes.harmony_pending[i] = r.harmony_pending;
    lanes.harmony_l[i] = r.harmony_pending ? r.harmony_l : 0.0f;
    lanes.harmony_r[i] = r.harmony_pending ? r.harmony_r : 0.0f;
    lanes.beat[i] = r.beat;
    lanes.fx_beat[i] = r.fx_beat;
    lanes.step[i] = r.step;
    lanes.step_aligned[i] = r.step_aligned;
}

inline SampleRecord load(const ChainEngine& e, const ControlLanes& lanes, std::size_t i) noexcept {
    return SampleRecord{
        .left = lanes.left[i],
        .right = lanes.right[i],
        .stereo = lanes.stereo[i] != 0,
        .space_active = lanes.space_active[i] != 0,
        .harmony_pending = lanes.harmony_pending[i] != 0,
        .capture = lanes.capture[i],
        .mono_at_tap = lanes.mono_at_tap[i],
        .space_l = lanes.space_l[i],
        .space_r = lanes.space_r[i],
        .space_send = lanes.space_send[i],
        .duck_level = lanes.duck_level[i],
        .harmony_l = lanes.harmony_l[i],
        .harmony_r = lanes.harmony_r[i],
        .step = lanes.step[i],
        .step_aligned = lanes.step_aligned[i],
        .pitch = tuner_pitch(e),
        .beat = lanes.beat[i],
        .fx_beat = lanes.fx_beat[i],
    };
}

// Per-call values of the prologue that the sample loop reads.
struct BlockValues {
    InputBlock input;
    double host_step = 0.0;  // beats per sample
    double fx_step = 0.0;
    double beat0 = 0.0;
    double fx_beat0 = 0.0;
    bool has_position = false;
    double grid_delay_beats = 0.0;          // tune section output
    double grid_delay_aligned_beats = 0.0;  // pitch-edit section input
    bool profiled = false;
    // The take capture of this block: the store, and the song position of sample 0.
    TakeStore* capture = nullptr;
    std::uint64_t capture_first = 0;
    bool capture_input = false;  // the tap is the chain input: the host's pair is recorded
};

inline void update_cpu_load(ChainEngine& e, Clock::time_point start, std::size_t n) noexcept {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double block_s = static_cast<double>(n) / e.sample_rate;
    e.cpu_load = 0.9 * e.cpu_load + 0.1 * (elapsed / block_s * 100.0);
    e.meters.cpu[0] = static_cast<float>(e.cpu_load);
}

// Whether this engine keeps a frame history now: the main engine for a recorder that wants one, a
// section copy while the editor shows its history.
inline bool history_wanted(const ChainEngine& e) noexcept {
    if (e.copy_index == 0) return e.take && e.take->history_wanted.load(std::memory_order_relaxed) != 0;
    return e.history_handle && e.history_handle->active.load(std::memory_order_relaxed) != 0;
}

// What the output pass reads of the frame lanes besides the pair this chunk (it runs in the main
// engine only): the scope taps, and the lanes of the pads and the throw.
struct AuxReads {
    bool scope = false;
    PerformReads perform;
};

// The records of chunk samples [from, from + run.size()) into the frame lanes as the last
// segment leaves them, harmony voices still waiting joined first (`harmony`: some may wait); the
// host's pair, `left` and `right`, gives the input mono, four at a time. Lanes nothing reads this
// chunk keep what they held. Four records a trip (GCC unroll): the loop's count and jump were a large share
// of each record's stores. The flags are constants of end_records' inlined calls (GCC drops the unroll in a
// template).
[[gnu::always_inline]] inline void end_records_of(AuxLanes& aux, std::span<const float> left,
                                                  std::span<const float> right, std::size_t from,
                                                  std::span<SampleRecord> run, bool harmony, bool scope,
                                                  bool steps, bool input) noexcept {
#pragma GCC unroll 4
    for (std::size_t k = 0; k < run.size(); ++k) {
        SampleRecord& r = run[k];
        if (harmony && r.harmony_pending) {
            r.left += r.harmony_l;
            r.right += r.harmony_r;
            r.harmony_pending = false;
        }
        const std::size_t i = from + k;
        aux.left[i] = r.left;
        aux.right[i] = r.right;
        if (scope) {
            aux.scope_before[i] = r.capture;
            aux.scope_after[i] = r.mono_at_tap;
        }
        if (steps) {
            aux.fx_beat[i] = r.fx_beat;
            aux.note[i] = r.step;
        }
    }
    if (input)
        span_mid(left.subspan(from, run.size()), right.subspan(from, run.size()),
                 std::span(aux.input).subspan(from, run.size()));
}

inline void end_records(AuxLanes& aux, std::span<const float> left, std::span<const float> right,
                        std::size_t from, std::span<SampleRecord> run, bool harmony,
                        AuxReads reads) noexcept {
    const bool input = reads.perform.input;
    if (reads.scope && reads.perform.steps)
        return end_records_of(aux, left, right, from, run, harmony, true, true, input);
    if (reads.scope) return end_records_of(aux, left, right, from, run, harmony, true, false, input);
    if (reads.perform.steps) return end_records_of(aux, left, right, from, run, harmony, false, true, input);
    end_records_of(aux, left, right, from, run, harmony, false, false, input);
}

// [SECTION] Prologue

// Effects beat clock: its own tempo when `fx_tempo` is above 1, else the host's.
inline double effects_beat_step(const Settings& s, double host_step, float rate) noexcept {
    return s.fx_tempo > 1.0 ? std::clamp(s.fx_tempo, 20.0, 400.0) / 60.0 / rate : host_step;
}

// [SECTION] Input stage

// Starts record `r` of chunk sample `i`: the input stage's pair `x`, the beat clocks, the channels
// told apart in a section copy, and the tuner's note as the sample starts; the grid steps are
// grid_steps_run's. Stored field by field into the record: one built on the stack and copied over
// was read back in 16-byte pieces before its narrower stores had landed, a stall on every piece.
inline void record_start(const BlockValues& b, std::size_t i, StereoSample x, bool stereo, float pitch,
                         SampleRecord& r) noexcept {
    const double t = static_cast<double>(i);
    r = SampleRecord{};
    r.left = x.left;
    r.right = x.right;
    r.stereo = stereo;
    r.beat = b.beat0 + t * b.host_step;
    r.fx_beat = b.fx_beat0 + t * b.fx_step;
    r.pitch = pitch;
}

// The grid step of chunk sample `i`'s beat, `delay` beats back.
inline std::int32_t grid_step_at(const BlockValues& b, double delay, std::size_t i) noexcept {
    return grid_step(b.beat0 + static_cast<double>(i) * b.host_step - delay);
}

// put(k, grid_step_at(b, delay, first + k)) for k in [0, n), working out only the samples where
// the step may change: over a chunk the steps only rise or only fall (each operation from index to
// step keeps order, and a NaN beat, which gives the lowest step, -1, arises only at sample 0 or
// where the steps already fall to it), so where a stretch's two ends agree, every sample between
// agrees too. Halving the stretches goes at most 11 levels deep.
template <class Put>
void grid_steps_run(const BlockValues& b, double delay, std::size_t first, std::size_t n,
                    Put&& put) noexcept {
    if (n == 0) return;
    const auto fill = [&](auto& self, std::size_t lo, std::size_t hi, std::int32_t at_lo,
                          std::int32_t at_hi) noexcept -> void {
        if (at_lo == at_hi) {
            for (std::size_t k = lo; k <= hi; ++k) put(k, at_lo);
            return;
        }
        if (hi - lo == 1) {
            put(lo, at_lo);
            put(hi, at_hi);
            return;
        }
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::int32_t at_mid = grid_step_at(b, delay, first + mid);
        self(self, lo, mid, at_lo, at_mid);
        self(self, mid + 1, hi, mid + 1 == hi ? at_hi : grid_step_at(b, delay, first + mid + 1), at_hi);
    };
    fill(fill, 0, n - 1, grid_step_at(b, delay, first), grid_step_at(b, delay, first + n - 1));
}

// Starts the records of chunk samples [from, from + records.size()): the input stage over the run
// into `input`, then each record. The take records the host's pair when its tap is the chain input.
inline void start_records(ChainEngine& e, const Settings& s, const BlockValues& b,
                          std::span<const float> left, std::span<const float> right,
                          const std::optional<Sidechain>& sc, std::size_t from,
                          std::span<SampleRecord> records, std::span<StereoSample> input) noexcept {
    const std::size_t n = records.size();
    std::optional<Sidechain> side;
    if (sc) side = Sidechain{sc->left.subspan(from, n), sc->right.subspan(from, n)};
    input_stage_run(e, s, b.input, left.subspan(from, n), right.subspan(from, n), side, input.first(n));
    const bool stereo = e.copy_index != 0;
    const float pitch = tuner_pitch(e);
#pragma GCC unroll 4
    for (std::size_t k = 0; k < n; ++k) record_start(b, from + k, input[k], stereo, pitch, records[k]);
    if (b.has_position && b.grid_delay_aligned_beats == b.grid_delay_beats) {
        // No latency between the two sections' inputs: one walk gives both steps.
        grid_steps_run(b, b.grid_delay_beats, from, n, [&](std::size_t k, std::int32_t v) {
            records[k].step = v;
            records[k].step_aligned = v;
        });
    } else if (b.has_position) {
        grid_steps_run(b, b.grid_delay_beats, from, n,
                       [&](std::size_t k, std::int32_t v) { records[k].step = v; });
        grid_steps_run(b, b.grid_delay_aligned_beats, from, n,
                       [&](std::size_t k, std::int32_t v) { records[k].step_aligned = v; });
    }
    if (b.capture_input) {
        for (std::size_t k = 0; k < n; ++k)
            take_write(*b.capture, b.capture_first + from + k, left[from + k], right[from + k]);
    }
}

// [SECTION] Positions and the common step

// Section pan and width act on what the section added: its output minus its input.
inline void section_pan_width(ChainEngine& e, SectionId id, float in_l, float in_r,
                              SampleRecord& r) noexcept {
    const float pan = e.section_pan[id];
    const float width = e.section_width[id];
    if (std::fabs(pan) <= SNAP && std::fabs(width - 1.0f) <= SNAP) return;
    const StereoSample c = spreader_tick(e.spreaders[id], r.left - in_l, r.right - in_r, width, 0.0f);
    r.left = in_l + c.left * (1.0f - std::max(pan, 0.0f));
    r.right = in_r + c.right * (1.0f + std::min(pan, 0.0f));
    r.stereo = true;
}

// The visual tap a section belongs to; the output stage is tap 9.
constexpr std::int64_t scope_tap(SectionId id) noexcept {
    constexpr std::array<std::int64_t, SECTION_COUNT> TAPS{0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 8, 3, 3, 10};
    return TAPS[id];
}

// What the common step does after one section this block.
struct PositionSteps {
    bool placement = false;        // section pan and width
    bool options = false;          // the section's own CopyOpt
    bool scope = false;            // the editor's visual tap: the section's input and output are kept
    TakeStore* capture = nullptr;  // the take, when this section is its capture point
    std::uint64_t capture_first = 0;
    std::uint64_t capture_delay = 0;  // samples the section's output lags the chain input
};

// Output peaks of one chunk by SectionId, kept apart from the engine, which the sections may
// write, so that they need no reload around every section call.
using SectionPeaks = std::array<float, SECTION_COUNT>;

// A section's activity sums (input and change energy) as the common step adds to them: the
// engine's own, or a copy kept apart over a run of samples.
struct ActivitySums {
    float& in;
    float& change;
};

// The common step before a section: harmony voices join ahead of space and imager, and a space
// group ends at any other section.
[[gnu::always_inline]] inline void position_before(SectionId id, SampleRecord& r,
                                                   const PositionSteps& steps) noexcept {
    if (is_space(id) || id == section::IMAGER) {
        if (r.harmony_pending) {
            r.left += r.harmony_l;
            r.right += r.harmony_r;
            r.stereo = true;
            r.harmony_pending = false;
        }
    }
    // Adjacent doubler, delay and reverb form one parallel group fed by the same signal.
    if (r.space_active && !is_space(id)) {
        r.space_l = r.space_r = r.space_send = 0.0f;
        r.space_active = false;
    }
    if (steps.scope) r.capture = r.stereo ? (r.left + r.right) * 0.5f : r.left;
}

// The common step after a section; `in` is the pair its output is mixed against.
[[gnu::always_inline]] inline void position_after(ChainEngine& e, SectionId id, SampleRecord& r,
                                                  StereoSample in, const SectionContext& ctx,
                                                  const PositionSteps& steps, float note, float& peak,
                                                  ActivitySums activity) noexcept {
    if (steps.placement) section_pan_width(e, id, in.left, in.right, r);
    if (steps.options) {
        const StereoSample out = mix_copy(ctx.settings.stage_opts[id], e.stage_mix[id], e.copy_coefs, in,
                                          {r.left, r.right}, note, ctx.sidechain);
        r.left = out.left;
        r.right = out.right;
        r.stereo = true;
    }
    if (steps.scope) r.mono_at_tap = r.stereo ? (r.left + r.right) * 0.5f : r.left;
    peak = std::max({peak, std::fabs(r.left), std::fabs(r.right)});
    if (steps.capture) {
        // Recorded at the song position it was sung at, as the input would be.
        const std::uint64_t p = steps.capture_first + ctx.index;
        if (p >= steps.capture_delay) take_write(*steps.capture, p - steps.capture_delay, r.left, r.right);
    }
    if (e.take) {
        // Section activity: how much of its input the section changed.
        const float dl = r.left - in.left, dr = r.right - in.right;
        activity.in += in.left * in.left + in.right * in.right;
        activity.change += dl * dl + dr * dr;
    }
}

template <class RunSection>
[[gnu::always_inline]] inline void run_position(ChainEngine& e, SectionId id, SampleRecord& r,
                                                const SectionContext& ctx, RunSection& run_section,
                                                PositionSteps steps, float note, SectionPeaks& peaks,
                                                ActivitySums activity, Clock::time_point* mark) noexcept {
    position_before(id, r, steps);
    StereoSample in{r.left, r.right};
    e.latent_dry.reset();
    run_section(e, id, r, ctx);
    // A section with a latency of its own is mixed with its input delayed by the same amount.
    if (e.latent_dry) in = *e.latent_dry;
    position_after(e, id, r, in, ctx, steps, note, peaks[id], activity);
    if (mark) {
        const auto now = Clock::now();
        e.section_seconds[id] += std::chrono::duration<double>(now - *mark).count();
        *mark = now;
    }
}

// One section over a run of records: the routine's own run when it has one, else sample by sample.
template <class RunSection>
[[gnu::always_inline]] inline void run_records(ChainEngine& e, SectionId id, const RecordRun& run,
                                               SectionContext& ctx, RunSection& run_section) noexcept {
    if constexpr (requires { run_section.run(e, id, run, ctx); }) {
        run_section.run(e, id, run, ctx);
    } else {
        each_record(e, run, ctx, [&](SampleRecord& r, const SectionContext& c) { run_section(e, id, r, c); });
    }
}

// Whether a section's pan and width change its output: they stand still while positions run by
// section, so one look serves the run.
inline bool placement_acts(const ChainEngine& e, SectionId id) noexcept {
    return std::fabs(e.section_pan[id]) > SNAP || std::fabs(e.section_width[id] - 1.0f) > SNAP;
}

// The peak and activity sums of a run whose common step does nothing else, two samples' pairs
// side by side (RunStatsLanes). The peak is exact (a largest value is the same in any order); the
// sums, a meter's energies, come out in a different order of addition than sample by sample
// (within a few float roundings of the sum). An odd last sample fills two lanes and adds zeros to
// the others.
[[gnu::always_inline]] inline RunStats run_stats_body(const SampleRecord* records, const StereoSample* dry,
                                                      std::size_t n) noexcept {
    static_assert(sizeof(StereoSample) == 2 * sizeof(float));
    RunStatsLanes lanes;
    std::size_t k = 0;
    // Four steps a trip: the loop's own count and jump were a third of each step's instructions.
#pragma GCC unroll 4
    for (; k + 2 <= n; k += 2) {
        const SampleRecord& a = records[k];
        const SampleRecord& b = records[k + 1];
        Vec4 d;
        std::memcpy(&d, &dry[k], sizeof d);
        lanes.add(Vec4{a.left, a.right, b.left, b.right}, d);
    }
    if (k < n) {
        const StereoSample d = dry[k];
        lanes.add(Vec4{records[k].left, records[k].right, 0.0f, 0.0f}, Vec4{d.left, d.right, 0.0f, 0.0f});
    }
    return lanes.sums();
}

// run_stats_body built for both instruction sets: the AVX2 build's three-operand forms keep no
// copies of the lanes, with the same operations per lane.
inline RunStats run_stats_of(const RecordRun& run) noexcept {
    return Kernel<&run_stats_body>::run(run.records.data(), run.dry.data(), run.records.size());
}

// A run's peak and sums into the position's.
inline void add_run_stats(const RunStats& run, bool activity_on, float& peak,
                          ActivitySums activity) noexcept {
    peak = std::max(peak, run.peak);
    if (!activity_on) return;
    activity.in += run.in;
    activity.change += run.change;
}

// What the records of a run may still carry from the positions before, so that the steps that
// take it up walk the records only while something may be there.
struct OpenGroups {
    bool space = false;
    bool harmony = false;
};

// A space group ends at any other section, as position_before ends it record by record.
inline void close_space_group(std::span<SampleRecord> records, OpenGroups& open) noexcept {
    if (!open.space) return;
    for (SampleRecord& r : records) {
        if (!r.space_active) continue;
        r.space_l = r.space_r = r.space_send = 0.0f;
        r.space_active = false;
    }
    open.space = false;
}

// One position over a run of records, each step over the whole run in turn. `open`: what some
// record may still carry (the wet output of a group of space sections, harmony voices to add).
template <class RunSection>
void run_position_records(ChainEngine& e, SectionId id, const RecordRun& run, SectionContext& ctx,
                          RunSection& run_section, PositionSteps steps, float note, SectionPeaks& peaks,
                          ActivitySums activity, OpenGroups& open) noexcept {
    const std::span<SampleRecord> records = run.records;
    // The common step before the section, as position_before does it record by record.
    const bool space = is_space(id);
    if ((space || id == section::IMAGER) && open.harmony) {
#pragma GCC unroll 4
        for (SampleRecord& r : records) {
            if (!r.harmony_pending) continue;
            r.left += r.harmony_l;
            r.right += r.harmony_r;
            r.stereo = true;
            r.harmony_pending = false;
        }
        open.harmony = false;
    }
    if (!space) close_space_group(records, open);
    if (steps.scope)
        for (SampleRecord& r : records) r.capture = r.stereo ? (r.left + r.right) * 0.5f : r.left;

    e.run_stats.reset();
    e.run_passes = false;
    run_records(e, id, run, ctx, run_section);
    if (space) open.space = true;
    if (id == section::TUNE) open.harmony = true;  // the only section that leaves voices to add

    steps.placement = steps.placement && placement_acts(e, id);
    if (steps.placement || steps.options || steps.scope || steps.capture) {
        for (std::size_t k = 0; k < records.size(); ++k) {
            ctx.index = run.first + k;
            ctx.sidechain = run.sidechain[ctx.index];
            position_after(e, id, records[k], run.dry[k], ctx, steps, note, peaks[id], activity);
        }
        e.pass_stats.reset();
    } else {
        const RunStats stats = e.run_stats ? *e.run_stats : run_stats_of(run);
        add_run_stats(stats, e.take != nullptr, peaks[id], activity);
        // What the records as they leave give a position that passes them on.
        if (e.run_passes) {
            e.pass_stats = stats;
        } else {
            e.pass_stats.reset();
        }
    }
}

// Whether a position's common step does nothing but take its run's peak and sums.
inline bool steps_only_sum(const ChainEngine& e, SectionId id, const PositionSteps& steps) noexcept {
    return !(steps.placement && placement_acts(e, id)) && !steps.options && !steps.scope && !steps.capture;
}

// A routine that runs mono groups: the sections' own dispatch (a test's routine may not).
template <class RunSection>
concept RunsMonoGroups = requires(const RunSection& r, ChainEngine& e, const RecordRun& run,
                                  const Settings& s) {
    r.joins_mono_group(e, SectionId{});
    r.mono_group(e, std::span<const SectionId>{}, run, s, std::span<RunStats>{});
};

// How many of the positions `ids` starts with run as one mono group (see dispatch_mono_group): those
// whose section joins one and whose common step only sums.
template <RunsMonoGroups RunSection>
std::size_t mono_group_length(const ChainEngine& e, std::span<const SectionId> ids,
                              const std::array<PositionSteps, SECTION_COUNT>& steps,
                              const RunSection& run_section) noexcept {
    std::size_t n = 0;
    while (n < ids.size() && run_section.joins_mono_group(e, ids[n]) &&
           steps_only_sum(e, ids[n], steps[ids[n]]))
        ++n;
    return n;
}

// The positions of a mono group over a run of records: each section's peak and sums join its
// position's, as run_position_records adds them one position at a time.
template <RunsMonoGroups RunSection>
void run_group_records(ChainEngine& e, std::span<const SectionId> ids, const RecordRun& run,
                       const Settings& s, RunSection& run_section, SectionPeaks& peaks,
                       OpenGroups& open) noexcept {
    close_space_group(run.records, open);
    std::array<RunStats, MONO_GROUP_MAX> stats;
    run_section.mono_group(e, ids, run, s, std::span(stats).first(ids.size()));
    for (std::size_t j = 0; j < ids.size(); ++j)
        add_run_stats(stats[j], e.take != nullptr, peaks[ids[j]],
                      {e.activity_in[ids[j]], e.activity_change[ids[j]]});
    e.pass_stats.reset();
}

// The host's samples enter the chain here, once. A NaN or infinity becomes 0: kept by a recursive
// state (spreader, section option or copy follower) it would silence that section until a reset.
inline void take_input(ChainEngine& e, std::span<float> left, std::span<float> right,
                       std::optional<Sidechain>& sc) noexcept {
    span_silence_non_finite(left);
    span_silence_non_finite(right);
    if (!sc) return;
    SidechainLanes& lanes = *e.sidechain_in;
    const std::size_t n = sc->left.size();
    const std::span<float> side_l(lanes.left.data(), n), side_r(lanes.right.data(), n);
    // Through pointers: std::ranges::copy over span iterators copied a float at a time.
    std::copy_n(sc->left.data(), sc->left.size(), side_l.data());
    std::copy_n(sc->right.data(), sc->right.size(), side_r.data());
    span_silence_non_finite(side_l);
    span_silence_non_finite(side_r);
    sc = Sidechain{side_l, side_r};
}

// Whether the positions of a segment may each run over the whole chunk in turn and every section
// still meet, at each sample, the engine values it would meet one sample at a time. Not while the
// section pans and widths glide (the input stage moves them sample by sample), nor while capturing
// (the pitch edit reads the tune section's captured notes), nor in a profiled block (timed
// section by section).
inline bool by_section_exact(const BlockValues& b, const Settings& s) noexcept {
    return !b.input.placement_moving && !s.capture_on && !b.profiled;
}

// Whether the rack comes before tune within one segment: it reads the note tune published the
// sample before, which a whole chunk of tune run first would overwrite.
inline bool rack_reads_tuner_ahead(std::span<const SectionId> ids) noexcept {
    const auto rack = std::ranges::find(ids, section::RACK);
    return rack != ids.end() && std::find(rack, ids.end(), section::TUNE) != ids.end();
}

// One chunk of at most MAX_CHUNK samples.
template <class RunSection>
void process_chunk(ChainEngine& e, std::span<float> left, std::span<float> right, std::optional<Sidechain> sc,
                   const Settings& s, double tempo, std::optional<double> position,
                   RunSection& run_section) noexcept {
    const std::size_t n = left.size();
    const auto start = Clock::now();
    take_input(e, left, right, sc);
    const float rate = e.sample_rate;
    const QualityMode& mode = quality_mode_row(e.quality_mode);

    e.linear_eq_active = linear_eq_on(e.quality_mode, s.eq_linear);
    e.tone_4x = s.os_tone == 3;
    e.fx_4x = s.os_fx == 3;
    update_restore_latency(e.restore, e.restore_latency, s.restore, mode.latency_features);
    arp_block(e, s);

    const float in_peak = std::max(peak_of(left, n), peak_of(right, n));
    e.block_input_peak = in_peak;

    BlockValues b;
    b.host_step = tempo / 60.0 / rate;
    b.fx_step = effects_beat_step(s, b.host_step, rate);
    e.effects_tempo = b.fx_step * 60.0 * rate;

    // Sleep check.
    if (e.asleep) {
        ++e.sleep_blocks;
        if (e.sleep_blocks % WAKE_EVERY != 0 && in_peak < SILENCE && !s.capture_on) {
            std::fill_n(left.begin(), n, 0.0f);
            std::fill_n(right.begin(), n, 0.0f);
            // The stems go silent with the output: the last chunk's stems would be written again.
            if (e.stem_outputs_on) {
                harmony_stems_sleep(e.tune);
                arp_stems_sleep(e.arp);
            }
            if (s.fx_tempo > 1.0) e.free_beat_clock += static_cast<double>(n) * b.fx_step;
            e.block_output_peak = 0.0f;
            meters_sleep(e.meters, peak_fall(rate, n));
            publish_transport(e, {.sidechain = sc.has_value(), .position = position});
            update_cpu_load(e, start, n);
            return;
        }
        if (in_peak >= SILENCE || s.capture_on) {
            e.asleep = false;
            e.silent_samples = 0;
        }
    }

    ++e.block_counter;
    b.profiled = s.cpu_probe && e.block_counter % PROFILE_EVERY == 0;
    if (b.profiled) {
        e.section_seconds.fill(0.0);
        for (auto& row : e.copy_seconds) row.fill(0.0);
    }

    // The pitch grid is aligned to the latency ahead of the tune and pitch-edit sections.
    const std::uint64_t before_tune =
        eq_latency_before(e.linear_eq_active, s.order, section::TUNE) + e.restore_latency;
    const std::uint64_t before_edit =
        e.restore_latency + eq_latency_before(e.linear_eq_active, s.order, section::PITCH_EDIT);
    b.grid_delay_beats = static_cast<double>(before_tune) * b.host_step;
    b.grid_delay_aligned_beats = static_cast<double>(before_edit) * b.host_step;

    b.has_position = position.has_value();
    b.beat0 = position.value_or(0.0);
    if (s.fx_tempo > 1.0) {
        b.fx_beat0 = e.free_beat_clock;
        e.free_beat_clock += static_cast<double>(n) * b.fx_step;
    } else {
        b.fx_beat0 = b.beat0;
    }
    e.beat_position += static_cast<double>(n) * b.fx_step;

    b.input = input_block(e, s);
    input_meters_begin(e, n);
    if (e.copy_index == 0) live_analysis_begin(e.live, e.take);
    const bool history = history_wanted(e);
    e.pitch_edit_separate = pitch_edit_apart(e.tuner_bypassed, s.order);

    if (e.copy_index == 0) copy_spaces_follow(e);
    const PositionList positions = chain_positions(e, s);
    const Segments segments = chain_segments(e, positions);

    std::array<PositionSteps, SECTION_COUNT> steps{};
    const std::int64_t selector = e.take ? e.take->visual_selector.load(std::memory_order_relaxed) : -1;
    const AuxReads aux_reads{.scope = e.copy_index == 0 && output_reads_scope_lanes(selector),
                             .perform = e.copy_index == 0 ? perform_reads(e, s) : PerformReads{}};
    for (SectionId id = 0; id < SECTION_COUNT; ++id) {
        steps[id].placement = has_own_placement(id) && section_on(s, id);
        steps[id].options = !e.simple_chain && takes_stage_options(id) && !copy_opt_neutral(s.stage_opts[id]);
        steps[id].scope = scope_tap(id) == selector;
    }
    // Take capture: a recorder, capture on and a transport at or after the song start.
    if (e.take && s.capture_on && position) {
        if (const auto first = take_block_position(*position, tempo, rate)) {
            take_capture_block(e.take->store, rate, tempo, s.capture_at);
            b.capture = &e.take->store;
            b.capture_first = *first;
            b.capture_input = s.capture_at == TAKE_AT_INPUT;
            if (!b.capture_input && s.capture_at < SECTION_COUNT) {
                steps[s.capture_at].capture = b.capture;
                steps[s.capture_at].capture_first = *first;
                steps[s.capture_at].capture_delay = delay_through(e, s, s.capture_at);
            }
        }
    }
    const float note = e.tuner_voiced ? e.tuner_note : 0.0f;

    // Only the main engine has more than one segment, and only it owns control lanes.
    ControlLanes* lanes = e.control.get();
    AuxLanes& aux = *e.aux;
    SectionPeaks peaks{};
    // The chunk's mono sidechain, as every section reads it.
    const std::span<float> side = std::span(e.records->sidechain).first(n);
    if (sc) {
        span_mid(sc->left, sc->right, side);
    } else {
        std::ranges::fill(side, 0.0f);
    }
    auto mark = Clock::now();
    const bool by_section = by_section_exact(b, s);
    for (std::size_t k = 0; k < segments.count; ++k) {
        const bool first = k == 0;
        const bool last = k + 1 == segments.count;
        const auto ids =
            positions.view().subspan(segments.bounds[k], segments.bounds[k + 1] - segments.bounds[k]);
        // The records of chunk samples [from, from + run.size()) as the segment starts them.
        const auto begin = [&](const std::size_t from, std::span<SampleRecord> run) {
            if (!first) {
                for (std::size_t k = 0; k < run.size(); ++k) run[k] = load(e, *lanes, from + k);
                return;
            }
            start_records(e, s, b, left, right, sc, from, run, std::span(e.records->input).subspan(from));
        };
        const auto context = [&](std::size_t i) {
            return SectionContext{.settings = s,
                                  .index = i,
                                  .sidechain = side[i],
                                  .has_sidechain = sc.has_value(),
                                  .tempo = tempo,
                                  .playing = b.has_position};
        };
        // The output tail: the section peaks go to the sample's frame values, then a frame is
        // staged every frame length.
        const auto end_peaks = [&] {
            Frame& a = e.peak_frame;
            for (SectionId id = 0; id < SECTION_COUNT; ++id) {
                if (!section_peak_kept(id)) continue;
                float& peak = a[section_peak_index(id)];
                peak = std::max(peak, peaks[id]);
            }
            peaks.fill(0.0f);
        };
        // Samples [from, to), at most up to where the history stages its next frame: the records
        // into the hand-over lanes, then the sidechain peak and the frame ticks, of which only the
        // last may stage the frame, with every sample of the run in it.
        // `harmony`: some record may still carry voices to add.
        const auto end_samples = [&](std::size_t from, std::span<SampleRecord> run, bool harmony) {
            end_records(aux, left, right, from, run, harmony, aux_reads);
            Frame& a = e.peak_frame;
            if (sc)
                a[frame_at::SIDECHAIN] = span_peak(a[frame_at::SIDECHAIN], side.subspan(from, run.size()));
            if (history) frame_stage_run(e.frames, a, run.size());
        };
        if (by_section && !rack_reads_tuner_ahead(ids)) {
            // Each position over a run of samples in turn: its state stays in the caches and its
            // branches predicted, and every sample meets the same values as one sample at a time
            // would. A run of the last segment ends where the frame history stages a frame, so
            // that the frame holds what it would hold sample by sample.
            std::span<SampleRecord> records(e.records->samples);
            std::span<StereoSample> dry(e.records->dry);
            SectionContext ctx = context(0);
            // In the last segment nothing reads a record's space group past the segment's last
            // space section: the positions after it need not close the group.
            std::size_t space_ends = ids.size();
            if (last) {
                space_ends = 0;
                for (std::size_t j = 0; j < ids.size(); ++j)
                    if (is_space(ids[j])) space_ends = j + 1;
            }
            for (std::size_t from = 0; from < n;) {
                std::size_t to = n;
                if (last && history)
                    to = std::min<std::size_t>(n, from + (e.frames.length - e.frames.stage_count));
                begin(from, records.subspan(from, to - from));
                // Records loaded from the lanes may carry what the last segment left open.
                OpenGroups open{.space = !first, .harmony = !first};
                e.pass_stats.reset();
                const RecordRun run{.records = records.subspan(from, to - from),
                                    .dry = dry.subspan(from, to - from),
                                    .first = from,
                                    .sidechain = side};
                for (std::size_t j = 0; j < ids.size(); ++j) {
                    const SectionId id = ids[j];
                    if (j >= space_ends) open.space = false;
                    // Mono sections one after another share one gather and one write-back.
                    if constexpr (RunsMonoGroups<RunSection>) {
                        if (const std::size_t g = mono_group_length(e, ids.subspan(j), steps, run_section)) {
                            run_group_records(e, ids.subspan(j, g), run, s, run_section, peaks, open);
                            j += g - 1;
                            continue;
                        }
                    }
                    // The sums in locals the sections cannot reach, added to in the same order.
                    float in = e.activity_in[id], change = e.activity_change[id];
                    run_position_records(e, id, run, ctx, run_section, steps[id], note, peaks, {in, change},
                                         open);
                    e.activity_in[id] = in;
                    e.activity_change[id] = change;
                }
                if (last) {
                    end_peaks();
                    end_samples(from, records.subspan(from, to - from), open.harmony);
                } else {
                    for (std::size_t i = from; i < to; ++i) store(*lanes, i, records[i]);
                }
                from = to;
            }
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                SampleRecord r;
                begin(i, {&r, 1});
                const SectionContext ctx = context(i);
                for (SectionId id : ids)
                    run_position(e, id, r, ctx, run_section, steps[id], note, peaks,
                                 {e.activity_in[id], e.activity_change[id]}, b.profiled ? &mark : nullptr);
                if (last) {
                    end_peaks();
                    end_samples(i, {&r, 1}, true);
                } else {
                    store(*lanes, i, r);
                }
            }
        }
        // The copies tapping at this boundary see the whole chunk at that point.
        if (!last) run_copies_at(e, segments.bounds[k + 1], s.order, n, sc, tempo, position);
    }
    if (e.stem_outputs_on) {
        harmony_stems_finish(e.tune, n);
        arp_stems_finish(e.arp, s.arp.on, n);
    }

    // [SECTION] Epilogue, sleep and CPU load
    if (e.copy_index == 0) {
        const auto pass_start = Clock::now();
        output_pass(e, left, right, sc ? sc->left : std::span<const float>{},
                    sc ? sc->right : std::span<const float>{}, s, selector);
        if (b.profiled) e.output_seconds = std::chrono::duration<double>(Clock::now() - pass_start).count();
        auto_loud_update(e.output, s, e.loudness.short_term, n, rate);
        auto_center_update(e.output, s, n, rate);
        e.meters.auto_loud_db = e.output.loud_db;
        e.meters.balance_db = e.output.center.balance_db;
        e.meters.center_db = e.output.center.correction_db;
        publish_block(e, s, n, {.sidechain = sc.has_value(), .position = position, .profiled = b.profiled});
    } else {
        if (history) frame_publish_staged(e.frames, *e.history_handle);
        // A copy hands its chain result back for mixing; non-finite samples become silence.
        std::copy_n(aux.left.begin(), n, left.begin());
        std::copy_n(aux.right.begin(), n, right.begin());
        span_silence_non_finite(left);
        span_silence_non_finite(right);
    }
    const float out_peak = std::max(peak_of(left, n), peak_of(right, n));
    e.block_output_peak = out_peak;

    if (!e.asleep) {
        if (in_peak < SILENCE && out_peak < SILENCE && !s.capture_on) {
            e.silent_samples += n;
        } else {
            e.silent_samples = 0;
        }
        const bool tails = s.space_on || s.rack_on || s.athrow_mode != 0;
        const double limit = (tails ? SLEEP_AFTER_TAILS_S : SLEEP_AFTER_S) * rate;
        if (static_cast<double>(e.silent_samples) > limit) {
            e.asleep = true;
            e.sleep_blocks = 0;
        }
    } else if (in_peak >= SILENCE || out_peak >= SILENCE) {
        e.asleep = false;
        e.silent_samples = 0;
    }
    update_cpu_load(e, start, n);
}

}  // namespace frame

// [SECTION] Chunking

// The block process with `run_section` in place of the stages. [audio-thread]
template <class RunSection>
void chain_process_with(ChainEngine& engine, std::span<float> left, std::span<float> right,
                        std::optional<Sidechain> sidechain, const Settings& settings, double tempo,
                        std::optional<double> position, RunSection&& run_section) noexcept {
    // A buffer shorter than `left` shortens the block instead of being read past its end.
    std::size_t n = std::min(left.size(), right.size());
    if (sidechain) n = std::min({n, sidechain->left.size(), sidechain->right.size()});
    for (std::size_t start = 0; start < n; start += MAX_CHUNK) {
        const std::size_t len = std::min(MAX_CHUNK, n - start);
        std::optional<Sidechain> sc;
        if (sidechain)
            sc = Sidechain{sidechain->left.subspan(start, len), sidechain->right.subspan(start, len)};
        std::optional<double> pos;
        if (position) pos = *position + static_cast<double>(start) * tempo / 60.0 / engine.sample_rate;
        frame::process_chunk(engine, left.subspan(start, len), right.subspan(start, len), sc, settings, tempo,
                             pos, run_section);
    }
    // Past the block the input was never processed: silence it rather than let it out as dry audio.
    std::ranges::fill(left.subspan(n), 0.0f);
    std::ranges::fill(right.subspan(n), 0.0f);
}

}  // namespace keld
