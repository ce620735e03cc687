#include "keld/engine/tone_fx_imager_steps.h"
#include "keld/dsp/span_peak.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>

#include "keld/dsp/delay_ring.h"
#include "keld/dsp/instruction_set.h"
#include "keld/dsp/pair_ring.h"
#include "keld/dsp/span_peak.h"
#include "keld/dsp/vec4.h"
#include "keld/engine/pass_records.h"
#include "keld/engine/record_quads.h"

namespace keld {
namespace {

// Runs go through a stage's run form in slices of this many samples, gathered on the stack.
constexpr std::size_t RUN_SLICE = 256;

float mid_of(const SampleRecord& r) noexcept {
    return r.stereo ? (r.left + r.right) * 0.5f : r.left;
}

// A mono record carries its signal in the left lane: its pair is the left on both sides.
StereoSample pair_of(const SampleRecord& r) noexcept {
    return {r.left, r.stereo ? r.right : r.left};
}

// A non-finite side would pass the delay ring and reach the next section: it counts as none.
float side_of(const SampleRecord& r) noexcept {
    const float s = r.stereo ? (r.left - r.right) * 0.5f : 0.0f;
    return std::isfinite(s) ? s : 0.0f;
}

// One sample of tone on the record; returns the pair the common step mixes against. The peaks are
// the caller's, kept in registers over a run.
[[gnu::always_inline]] inline StereoSample tone_sample(ChainEngine& e, SampleRecord& r, float& in_peak,
                                                       float& out_peak) noexcept {
    const StereoSample in{r.left, r.right};
    const float side = tone_side(e.tone, side_of(r));
    const float x = mid_of(r);
    const float y =
        tone_tick(e.tone, std::span(e.oversamplers).subspan<OS_TONE_FIRST, TONE_OVERSAMPLERS>(), x);
    in_peak = std::max(in_peak, std::fabs(x));
    out_peak = std::max(out_peak, std::fabs(y));
    r.left = y + side;
    r.right = y - side;
    r.stereo = r.stereo || side != 0.0f;
    if (tone_latency(e.tone) == 0) return in;
    const float dry = tone_dry(e.tone);
    return {dry + side, dry - side};
}

// One sample of FX on the record; returns the pair the common step mixes against.
[[gnu::always_inline]] inline StereoSample fx_sample(ChainEngine& e, SampleRecord& r,
                                                     float& out_peak) noexcept {
    const StereoSample in{r.left, r.right};
    const float side = fx_side(e.fx, side_of(r));
    const StereoSample y =
        fx_tick(e.fx, std::span(e.oversamplers).subspan<OS_FX_FIRST, FX_OVERSAMPLERS>(), mid_of(r));
    r.left = y.left + side;
    r.right = y.right - side;
    r.stereo = r.stereo || r.left != r.right;
    out_peak = std::max({out_peak, std::fabs(r.left), std::fabs(r.right)});
    if (fx_latency(e.fx) == 0) return in;
    const float dry = fx_dry(e.fx);
    return {dry + side, dry - side};
}

// The newest pushes of mid_of and side_of of each record in turn, into a section's mid and side
// rings: only those stay in a ring.
void push_mid_side_run(DelayRing& mids, DelayRing& sides, std::span<const SampleRecord> records) noexcept {
    const std::size_t n = records.size();
    if (mids.mask == sides.mask) {
        // Rings of one length take the same records: one walk over them, the two stores side by
        // side (the records are read once, and neither ring's stores wait on the other's).
        float* const mid = mids.buffer.data();
        float* const side = sides.buffer.data();
        const std::uint64_t mask = mids.mask, mid_at = mids.pos + 1, side_at = sides.pos + 1;
        for (std::size_t k = n - std::min<std::size_t>(n, mask + 1); k < n; ++k) {
            const SampleRecord& r = records[k];
            mid[(mid_at + k) & mask] = mid_of(r);
            side[(side_at + k) & mask] = side_of(r);
        }
    } else {
        for (std::size_t k = n - std::min<std::size_t>(n, mids.mask + 1); k < n; ++k)
            mids.buffer[(mids.pos + 1 + k) & mids.mask] = mid_of(records[k]);
        for (std::size_t k = n - std::min<std::size_t>(n, sides.mask + 1); k < n; ++k)
            sides.buffer[(sides.pos + 1 + k) & sides.mask] = side_of(records[k]);
    }
    mids.pos = (mids.pos + n) & mids.mask;
    sides.pos = (sides.pos + n) & sides.mask;
}

// The input pairs of a run into a section's ring of inputs, as record by record.
void push_inputs_run(PairRing& inputs, std::span<const SampleRecord> records) noexcept {
    pair_ring_push_run(inputs, records.size(), [&](std::size_t k) { return pair_of(records[k]); });
}

// A resting FX that is switched on only delays its input by its latency over a run of records,
// read straight from them: record k's output pair comes from the mid and side of record
// k - `latency`, the first `latency` from the samples still in the rings. `out(k, mid, side)` is
// called from the last record to the first, so that each input is read before its record is
// written; the rings are left as pushing mid_of and side_of of every record in turn leaves them.
// `latency` below PAIR_RING_LENGTH, which the rings hold.
template <class Out>
[[gnu::always_inline]] inline void delayed_pass(DelayRing& mids, DelayRing& sides, std::uint64_t latency,
                                                std::span<SampleRecord> records, Out&& out) noexcept {
    const std::size_t n = records.size();
    const std::size_t held = std::min<std::size_t>(n, latency);
    std::array<float, PAIR_RING_LENGTH> held_mid, held_side;
    for (std::size_t k = 0; k < held; ++k) {
        held_mid[k] = delay_ring_at(mids, latency - k);
        held_side[k] = delay_ring_at(sides, latency - k);
    }
    push_mid_side_run(mids, sides, records);
    for (std::size_t k = n; k-- > held;) {
        const SampleRecord& in = records[k - latency];
        out(k, mid_of(in), side_of(in));
    }
    for (std::size_t k = held; k-- > 0;) out(k, held_mid[k], held_side[k]);
}

// A section switched off and at rest gives back its input pairs `latency` samples late, bit for
// bit: switched off, it changes nothing in the signal (its mid/side round trip rounded stereo
// pairs). Its mid and side rings still take what its ticks would push, so that switched on it
// finds what they expect.
struct OffSection {
    PairRing& inputs;
    DelayRing& mids;
    DelayRing& sides;
    std::uint64_t latency = 0;  // below PAIR_RING_LENGTH
};

// One record of an off section; returns its output pair, which the record now holds.
[[gnu::always_inline]] inline StereoSample off_record(const OffSection& o, SampleRecord& r) noexcept {
    pair_ring_push(o.inputs, pair_of(r));
    delay_ring_push(o.mids, mid_of(r));
    delay_ring_push(o.sides, side_of(r));
    const StereoSample y = pair_ring_at(o.inputs, o.latency + 1);
    r.left = y.left;
    r.right = y.right;
    r.stereo = r.stereo || y.left != y.right;
    return y;
}

// off_record over a run of records with no latency: each record leaves with its own pair (a mono
// record's left on both sides), mixed against the pair it came with; the run's peak and sums for
// the common step are taken on the way (RunStatsLanes, the pairs of two records side by side).
[[gnu::always_inline]] inline RunStats off_run_at_once(const OffSection& o, std::span<SampleRecord> records,
                                                       std::span<StereoSample> dry) noexcept {
    // From the inputs, before the outputs replace them.
    push_mid_side_run(o.mids, o.sides, records);
    push_inputs_run(o.inputs, records);
    const auto step = [&](std::size_t k) {
        SampleRecord& r = records[k];
        const StereoSample in{r.left, r.right};
        const StereoSample y = pair_of(r);
        r.right = y.right;
        r.stereo = r.stereo || y.left != y.right;
        dry[k] = in;
        return std::pair{y, in};
    };
    RunStatsLanes lanes;
    const std::size_t n = records.size();
    std::size_t k = 0;
    for (; k + 2 <= n; k += 2) {
        const auto [y0, d0] = step(k);
        const auto [y1, d1] = step(k + 1);
        lanes.add(Vec4{y0.left, y0.right, y1.left, y1.right}, Vec4{d0.left, d0.right, d1.left, d1.right});
    }
    if (k < n) {
        const auto [y, d] = step(k);
        lanes.add(Vec4{y.left, y.right, 0.0f, 0.0f}, Vec4{d.left, d.right, 0.0f, 0.0f});
    }
    return lanes.sums();
}

// What off_run_delayed gives back: the run's peak and sums for the common step, and the largest
// |mid| of the inputs that leave within the run (0 unless asked for).
struct DelayedRun {
    RunStats stats;
    float leaving = 0.0f;
};

// off_record over a run of records for a section with a latency: record k leaves with the pair of
// record k - latency, the first `latency` with the pairs still in the ring of inputs. From the last
// record to the first, so that each input is read before its record is written and no pair goes
// through the ring on its way; the rings are left as pushing every record in turn leaves them.
// Four records at a time whose inputs are mono (each leaves with its input's left on both sides,
// stereo only where that is a NaN), the rest one at a time, the plain form. Each output is the pair
// it is mixed against (dry[k]), so the run's peak and sums for the common step are those of dry in
// order, as its walk would take them. LEAVING: the inputs' largest |mid| on the way (a NaN never
// raises it, so the order does not show).
template <bool LEAVING>
[[gnu::always_inline]] inline DelayedRun off_run_delayed(const OffSection& o, std::span<SampleRecord> records,
                                                         std::span<StereoSample> dry) noexcept {
    const std::size_t n = records.size();
    const std::size_t latency = o.latency;
    const std::size_t held = std::min<std::size_t>(n, latency);
    const PairRing before = o.inputs;  // the first outputs, which the pushes may overwrite
    // From the inputs, before the outputs replace them.
    push_mid_side_run(o.mids, o.sides, records);
    push_inputs_run(o.inputs, records);
    float leaving = 0.0f;
    Vec4 leaving_lanes{};
    const auto put = [&](std::size_t k, StereoSample y) {
        SampleRecord& r = records[k];
        r.left = y.left;
        r.right = y.right;
        r.stereo = r.stereo || y.left != y.right;
        dry[k] = y;
    };
    const auto put_from = [&](std::size_t k) {
        const SampleRecord& in = records[k - latency];
        if (LEAVING) leaving = std::max(leaving, std::fabs(mid_of(in)));
        put(k, pair_of(in));
    };
    constexpr std::uint32_t MAGNITUDE_BITS = 0x7fffffffu;  // all but the sign: |x|
    std::size_t k = n;
    while (k >= held + 4) {
        k -= 4;
        const SampleRecord* const in = &records[k - latency];
        if (any_stereo4(in)) {
            for (std::size_t j = 4; j-- > 0;) put_from(k + j);
            continue;
        }
        // Loaded before any store: with a latency below four the inputs overlap these records.
        const Vec4 l = lefts4(pairs_of4(in));
        if (LEAVING) {
            const Vec4 magnitude = std::bit_cast<Vec4>(std::bit_cast<Bits4>(l) & MAGNITUDE_BITS);
            leaving_lanes = leaving_lanes < magnitude ? magnitude : leaving_lanes;
        }
        const PairQuad q = interleave4(l, l);
        put_pairs4(&records[k], q);
        store_pairs4(&dry[k], q);
        const auto nan = l != l;
        if (nan[0] | nan[1] | nan[2] | nan[3])
            for (std::size_t j = 0; j < 4; ++j) records[k + j].stereo = records[k + j].stereo || nan[j] != 0;
    }
    while (k-- > held) put_from(k);
    for (std::size_t j = 0; j < held; ++j) put(j, pair_ring_at(before, latency - j));
    if (LEAVING)
        leaving = std::max({leaving, leaving_lanes[0], leaving_lanes[1], leaving_lanes[2], leaving_lanes[3]});
    return {.stats = pass_stats_body(dry.data(), n), .leaving = leaving};
}

// The off section's run for its latency, built for both instruction sets: the AVX2 build's
// three-operand forms keep fewer copies of the pairs, with the same operations per lane.
RunStats off_run(const OffSection& o, const RecordRun& run) noexcept {
    if (o.latency > 0) return Kernel<&off_run_delayed<false>>::run(o, run.records, run.dry).stats;
    return Kernel<&off_run_at_once>::run(o, run.records, run.dry);
}

// Whether tone is switched off and at rest, so that it gives back its input; once it is, it stays
// so for the block (nothing starts a section without work).
bool tone_off(const ChainEngine& e) noexcept {
    return tone_passes(e.tone) && tone_latency(e.tone) < PAIR_RING_LENGTH;
}

OffSection tone_off_section(ChainEngine& e) noexcept {
    return {
        .inputs = e.tone_inputs, .mids = e.tone.dry, .sides = e.tone.side, .latency = tone_latency(e.tone)};
}

// One record of tone, off or at work; returns the pair the common step mixes against. The peaks
// are the caller's.
StereoSample tone_record(ChainEngine& e, SampleRecord& r, float& in_peak, float& out_peak) noexcept {
    if (!tone_off(e)) {
        pair_ring_push(e.tone_inputs, pair_of(r));
        return tone_sample(e, r, in_peak, out_peak);
    }
    const OffSection o = tone_off_section(e);
    const StereoSample in{r.left, r.right};
    in_peak = std::max(in_peak, std::fabs(mid_of(r)));
    const StereoSample y = off_record(o, r);
    out_peak = std::max(out_peak, std::fabs(delay_ring_at(o.mids, o.latency + 1)));
    return o.latency == 0 ? in : y;
}

// Tone off over a run, as tone_record gives it record by record. Its meters read the mids of its
// input and of its input delayed by its latency: the first from the dry ring, the ones that leave
// within the run on the walk (both meters'), the rest, which only enter, from the dry ring once
// they are in. They skip NaNs, so their order does not show.
void tone_off_records(ChainEngine& e, const RecordRun& run, float& in_peak, float& out_peak) noexcept {
    const OffSection o = tone_off_section(e);
    const std::size_t held = std::min<std::size_t>(run.records.size(), o.latency);
    float in = in_peak, out = out_peak;
    for (std::size_t k = 0; k < held; ++k)
        out = std::max(out, std::fabs(delay_ring_at(o.mids, o.latency - k)));
    if (o.latency > 0) {
        const DelayedRun walked = Kernel<&off_run_delayed<true>>::run(o, run.records, run.dry);
        in = std::max(in, walked.leaving);
        out = std::max(out, walked.leaving);
        for (std::size_t d = 1; d <= held; ++d) in = std::max(in, std::fabs(delay_ring_at(o.mids, d)));
        e.run_stats = walked.stats;
        e.run_passes = e.pass_even = true;
    } else {
        float leaving = 0.0f;  // every input leaves at once
        for (const SampleRecord& r : run.records) leaving = std::max(leaving, std::fabs(mid_of(r)));
        in = std::max(in, leaving);
        out = std::max(out, leaving);
        e.run_stats = off_run(o, run);
    }
    in_peak = in;
    out_peak = out;
}

bool fx_off(const ChainEngine& e) noexcept {
    return !e.fx.block.on && fx_resting(e.fx) && fx_latency(e.fx) < PAIR_RING_LENGTH;
}

OffSection fx_off_section(ChainEngine& e) noexcept {
    return {.inputs = e.fx_inputs, .mids = e.fx.dry, .sides = e.fx.side, .latency = fx_latency(e.fx)};
}

// One record of FX, off or on; returns the pair the common step mixes against.
StereoSample fx_record(ChainEngine& e, SampleRecord& r, float& out_peak) noexcept {
    if (!fx_off(e)) {
        pair_ring_push(e.fx_inputs, pair_of(r));
        return fx_sample(e, r, out_peak);
    }
    const OffSection o = fx_off_section(e);
    const StereoSample in{r.left, r.right};
    const StereoSample y = off_record(o, r);
    out_peak = std::max({out_peak, std::fabs(y.left), std::fabs(y.right)});
    return o.latency == 0 ? in : y;
}

// FX off over a run, as fx_record gives it record by record. Its meter is the largest of its
// outputs, which the common step's peak of the run already is.
void fx_off_records(ChainEngine& e, const RecordRun& run, float& out_peak) noexcept {
    const OffSection o = fx_off_section(e);
    const RunStats stats = off_run(o, run);
    out_peak = std::max(out_peak, stats.peak);
    e.run_stats = stats;
    if (o.latency > 0) e.run_passes = e.pass_even = true;
}

// A resting FX that is switched on, over a run, as fx_sample gives it record by record (a resting
// tick is the dry ring alone). The peak skips NaNs, so its order does not show.
void fx_rest_records(ChainEngine& e, const RecordRun& run, float& out_peak) noexcept {
    const bool latent = fx_latency(e.fx) > 0;
    push_inputs_run(e.fx_inputs, run.records);
    float peak = out_peak;
    delayed_pass(e.fx.dry, e.fx.side, fx_latency(e.fx), run.records, [&](std::size_t k, float y, float s) {
        SampleRecord& r = run.records[k];
        const StereoSample pair{r.left, r.right};
        r.left = y + s;
        r.right = y - s;
        r.stereo = r.stereo || r.left != r.right;
        peak = std::max({peak, std::fabs(r.left), std::fabs(r.right)});
        run.dry[k] = latent ? StereoSample{r.left, r.right} : pair;
    });
    out_peak = peak;
}

// A slice of records through tone at work: their mids and sides, and the section's dry output
// where it has a latency (else the records' own pairs are what the common step mixes against).
struct ToneSlice {
    SampleRecord* records;
    StereoSample* dry;  // the pairs the common step mixes against
    float* mid;
    float* side;
    const float* latent_dry = nullptr;  // tone's dry output, while it has a latency
};

// mid_of and side_of of records [0, n), with their own pairs as the dry signal while tone has no
// latency: four mono records at a time (a mono record's mid is its left, its side +0); four with a
// stereo one among them, and the rest, a record at a time, the plain form.
void tone_gather(const ToneSlice& t, std::size_t n) noexcept {
    const SampleRecord* const r = t.records;
    const bool keep = t.latent_dry == nullptr;
    const auto one = [&](std::size_t k) {
        t.mid[k] = mid_of(r[k]);
        t.side[k] = side_of(r[k]);
        if (keep) t.dry[k] = {r[k].left, r[k].right};
    };
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        if (any_stereo4(&r[k])) {
            for (std::size_t j = k; j < k + 4; ++j) one(j);
            continue;
        }
        const PairQuad q = pairs_of4(&r[k]);
        if (keep) store_pairs4(&t.dry[k], q);
        store4(&t.mid[k], lefts4(q));
        store4(&t.side[k], Vec4{});
    }
    for (; k < n; ++k) one(k);
}

// Tone's mids and sides back into records [0, n) as left y + s and right y - s, a record stereo
// once its side is not 0, and the dry output with the side around it as the dry signal while tone
// has a latency: four records at a time (each lane the same arithmetic), the rest one at a time.
void tone_scatter(const ToneSlice& t, std::size_t n) noexcept {
    SampleRecord* const r = t.records;
    const auto one = [&](std::size_t k) {
        const float y = t.mid[k], s = t.side[k];
        r[k].left = y + s;
        r[k].right = y - s;
        r[k].stereo = r[k].stereo || s != 0.0f;
        if (t.latent_dry) t.dry[k] = {t.latent_dry[k] + s, t.latent_dry[k] - s};
    };
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const Vec4 y = load4(t.mid + k), s = load4(t.side + k);
        put_pairs4(&r[k], interleave4(y + s, y - s));
        const auto widened = s != Vec4{};
        if (widened[0] | widened[1] | widened[2] | widened[3])
            for (std::size_t j = 0; j < 4; ++j) r[k + j].stereo = r[k + j].stereo || widened[j] != 0;
        if (t.latent_dry) {
            const Vec4 d = load4(t.latent_dry + k);
            store_pairs4(&t.dry[k], interleave4(d + s, d - s));
        }
    }
    for (; k < n; ++k) one(k);
}

// Whether the imager runs this block; else its meters read as they should while it rests.
bool imager_runs(ChainEngine& e, const Settings& s) noexcept {
    if (e.imager.block.active) return true;
    // The meters hold under compare; an imager switched off reads as mono-compatible.
    if (!s.img_on) e.imager_meters.correlation = 1.0f;
    return false;
}

}  // namespace

void run_tone(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (ctx.index == 0) tone_prepare(e.tone, ctx.settings);
    const StereoSample dry =
        tone_record(e, r, e.peak_frame[frame_at::TONE_IN], e.peak_frame[frame_at::TONE_OUT]);
    if (tone_latency(e.tone) > 0) e.latent_dry = dry;
}

void run_tone_records(ChainEngine& e, const RecordRun& run, const SectionContext& ctx) noexcept {
    if (run.first == 0) tone_prepare(e.tone, ctx.settings);
    float in_peak = e.peak_frame[frame_at::TONE_IN];
    float out_peak = e.peak_frame[frame_at::TONE_OUT];
    const bool latent = tone_latency(e.tone) > 0;
    if (tone_off(e)) {
        tone_off_records(e, run, in_peak, out_peak);
    } else if (!e.tone.block.shaper.on) {
        // Switched off and fading out: it comes to rest somewhere in the run.
        for (std::size_t k = 0; k < run.records.size(); ++k) {
            run.dry[k] = tone_record(e, run.records[k], in_peak, out_peak);
        }
    } else {
        push_inputs_run(e.tone_inputs, run.records);
        std::array<float, RUN_SLICE> mid, side, dry;
        for (std::size_t from = 0; from < run.records.size(); from += RUN_SLICE) {
            const std::size_t n = std::min(RUN_SLICE, run.records.size() - from);
            const ToneSlice slice{.records = run.records.data() + from,
                                  .dry = run.dry.data() + from,
                                  .mid = mid.data(),
                                  .side = side.data(),
                                  .latent_dry = latent ? dry.data() : nullptr};
            tone_gather(slice, n);
            // The peaks over the slice's mids, side by side (the same largest in any order).
            in_peak = span_peak(in_peak, std::span(mid).first(n));
            tone_run(e.tone, std::span(e.oversamplers).subspan<OS_TONE_FIRST, TONE_OVERSAMPLERS>(),
                     std::span(mid).first(n), std::span(side).first(n), std::span(dry).first(n));
            out_peak = span_peak(out_peak, std::span(mid).first(n));
            tone_scatter(slice, n);
        }
    }
    e.peak_frame[frame_at::TONE_IN] = in_peak;
    e.peak_frame[frame_at::TONE_OUT] = out_peak;
}

void run_fx(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (ctx.index == 0) fx_prepare(e.fx, ctx.settings);
    const StereoSample dry = fx_record(e, r, e.peak_frame[frame_at::FX_OUT]);
    if (fx_latency(e.fx) > 0) e.latent_dry = dry;
}

void run_fx_records(ChainEngine& e, const RecordRun& run, const SectionContext& ctx) noexcept {
    if (run.first == 0) fx_prepare(e.fx, ctx.settings);
    float out_peak = e.peak_frame[frame_at::FX_OUT];
    if (fx_off(e)) {
        fx_off_records(e, run, out_peak);
    } else if (fx_resting(e.fx) && fx_latency(e.fx) < PAIR_RING_LENGTH) {
        fx_rest_records(e, run, out_peak);
    } else {
        // Switched off and fading out, FX comes to rest somewhere in the run.
        for (std::size_t k = 0; k < run.records.size(); ++k)
            run.dry[k] = fx_record(e, run.records[k], out_peak);
    }
    e.peak_frame[frame_at::FX_OUT] = out_peak;
}

void run_imager(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (ctx.index == 0) imager_prepare(e.imager, ctx.settings);
    if (!imager_runs(e, ctx.settings)) return;
    const StereoSample y = imager_tick(e.imager, {r.left, r.right});
    r.left = y.left;
    r.right = y.right;
    r.stereo = true;
    e.imager_meters = imager_meters(e.imager);
}

void run_imager_records(ChainEngine& e, const RecordRun& run, const SectionContext& ctx) noexcept {
    if (run.first == 0) imager_prepare(e.imager, ctx.settings);
    if (!imager_runs(e, ctx.settings)) return pass_records(e, run);
    std::array<float, RUN_SLICE> left, right;
    for (std::size_t from = 0; from < run.records.size(); from += RUN_SLICE) {
        const std::span<SampleRecord> records =
            run.records.subspan(from, std::min(RUN_SLICE, run.records.size() - from));
        for (std::size_t k = 0; k < records.size(); ++k) {
            left[k] = records[k].left;
            right[k] = records[k].right;
            run.dry[from + k] = {left[k], right[k]};
        }
        imager_run(e.imager, {left.data(), records.size()}, {right.data(), records.size()});
        for (std::size_t k = 0; k < records.size(); ++k) {
            records[k].left = left[k];
            records[k].right = right[k];
            records[k].stereo = true;
        }
    }
    e.imager_meters = imager_meters(e.imager);
}

}  // namespace keld
