#include "keld/engine/space_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>

#include "keld/dsp/stereo_spreader.h"
#include "keld/dsp/unfilled.h"
#include "keld/dsp/vec4.h"
#include "keld/stages/space/reverb_block.h"

namespace keld {
namespace {

// The effects' own tempo when one is set, else the host's.
double block_tempo(const Settings& s, double host_bpm) noexcept {
    return s.fx_tempo > 1.0 ? std::clamp(s.fx_tempo, 20.0, 400.0) : host_bpm;
}

// The mono signal as it stood when the record's group of space sections began.
float group_input(const SampleRecord& r) noexcept {
    return ((r.left - r.space_l) + (r.right - r.space_r)) * 0.5f;
}

// Records a space section takes at a time, with their inputs, duck levels and wet pairs on the
// stack (1.3 KiB).
constexpr std::size_t SPACE_SLICE = 64;

// What a slice of records hands its space section, and the wet pairs it gives back.
struct SpaceSlice {
    std::size_t n = 0;
    std::array<float, SPACE_SLICE> x, duck_level;
    bool found = false;  // some duck level was found here, not in the records
    std::span<const float> sidechain;
    Unfilled<std::array<StereoSample, SPACE_SLICE>> wet;

    std::span<const float> inputs() const noexcept { return std::span(x).first(n); }
    std::span<const float> ducks() const noexcept { return std::span(duck_level).first(n); }
    std::span<StereoSample> wets() noexcept { return std::span(wet.value).first(n); }
};

// Two floats in the low half of an SSE register: a record's adjacent pair.
using Vec2 = float __attribute__((vector_size(8)));

// Each record's pair into `dry` (with KEEP_DRY), the group's mono input and duck level into `in`;
// whether a level is yet to be found (below 0). Four records at a time, their pairs side by side,
// each lane group_input's arithmetic; the rest one at a time, the plain form.
template <bool KEEP_DRY>
bool gather_records(std::span<const SampleRecord> records, std::span<StereoSample> dry,
                    SpaceSlice& in) noexcept {
    static_assert(sizeof(StereoSample) == 2 * sizeof(float));
    static_assert(offsetof(SampleRecord, right) == offsetof(SampleRecord, left) + sizeof(float));
    static_assert(offsetof(SampleRecord, space_r) == offsetof(SampleRecord, space_l) + sizeof(float));
    const std::size_t n = records.size();
    Bits4 below{};  // lanes that met a level below 0
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const auto pair_of = [](const float& first) {
            Vec2 v;
            std::memcpy(&v, &first, sizeof v);
            return v;
        };
        // The pairs at `member` of records k + j and k + j + 1.
        const auto four = [&](std::size_t j, float SampleRecord::*member) {
            return __builtin_shufflevector(pair_of(records[k + j].*member),
                                           pair_of(records[k + j + 1].*member), 0, 1, 2, 3);
        };
        const Vec4 a = four(0, &SampleRecord::left), b = four(2, &SampleRecord::left);  // l0 r0 l1 r1, ...
        const Vec4 ga = four(0, &SampleRecord::space_l), gb = four(2, &SampleRecord::space_l);
        if constexpr (KEEP_DRY) {
            std::memcpy(static_cast<void*>(&dry[k]), &a, sizeof a);
            std::memcpy(static_cast<void*>(&dry[k + 2]), &b, sizeof b);
        }
        const Vec4 da = a - ga, db = b - gb;
        const Vec4 dl = __builtin_shufflevector(da, db, 0, 2, 4, 6);  // left - space_l of each record
        const Vec4 dr = __builtin_shufflevector(da, db, 1, 3, 5, 7);
        store4(&in.x[k], (dl + dr) * 0.5f);
        const Vec4 duck{records[k].duck_level, records[k + 1].duck_level, records[k + 2].duck_level,
                        records[k + 3].duck_level};
        store4(&in.duck_level[k], duck);
        below |= reinterpret_cast<Bits4>(duck < 0.0f);
    }
    float lowest = 0.0f;  // of the duck levels: below 0 where one is yet to be found
    for (; k < n; ++k) {
        const SampleRecord& r = records[k];
        if constexpr (KEEP_DRY) dry[k] = {r.left, r.right};
        in.x[k] = group_input(r);
        in.duck_level[k] = r.duck_level;
        lowest = std::min(lowest, r.duck_level);
    }
    // The lowest level is below 0 exactly when one of them is (a NaN is never below anything).
    return (below[0] | below[1] | below[2] | below[3]) != 0 || lowest < 0.0f;
}

// gather_records into `in`, and the level found here for the records that have none yet (the
// first space section of a group finds it for the others).
void gather(SpaceState& space, const DuckRun& duck, std::span<const SampleRecord> records,
            std::span<StereoSample> dry, std::span<const float> sidechain, SpaceSlice& in) noexcept {
    in.n = records.size();
    in.sidechain = sidechain;
    in.found = dry.empty() ? gather_records<false>(records, dry, in) : gather_records<true>(records, dry, in);
    if (in.found)
        space_duck_levels(space, duck, in.inputs(), sidechain, std::span(in.duck_level).first(in.n));
}

// Each record's wet pair `wet(k)` through `spread`, added to the chain and to the group's sum; with
// `send`, the pair's sum is the record's send to a later reverb of the group.
template <class Wet, class Spread>
[[gnu::always_inline]] inline void scatter(std::span<SampleRecord> records, bool send, Wet&& wet,
                                           Spread&& spread) noexcept {
    for (std::size_t k = 0; k < records.size(); ++k) {
        SampleRecord& r = records[k];
        const StereoSample w = wet(k);
        if (send) r.space_send = w.left + w.right;
        const StereoSample out = spread(w);
        r.left += out.left;
        r.right += out.right;
        r.space_l += out.left;
        r.space_r += out.right;
        r.space_active = true;
        r.stereo = r.stereo || out.left != out.right;
    }
}

// The slice's wet pairs (in.wet, or all +0 when `quiet`) through the section's width and pan into
// the records. At unit width and below a spreader at rest stays at rest: its balance gains are
// worked out once, and a quiet section's pairs come out +0.
void add_wet(ChainEngine& e, SectionId id, std::span<SampleRecord> records, const SpaceSlice& in, bool quiet,
             bool send) noexcept {
    StereoSpreader& spreader = e.spreaders[id];
    const float width = e.section_width[id], pan = e.section_pan[id];
    constexpr auto silent = [](auto&&...) { return StereoSample{}; };
    const auto stored = [&](std::size_t k) { return in.wet.value[k]; };
    if (in.found)
        for (std::size_t k = 0; k < records.size(); ++k) records[k].duck_level = in.duck_level[k];
    if (width <= 1.0f && !spreader.heard) {
        if (quiet) return scatter(records, send, silent, silent);
        return space_wet_at_rest(records, std::span(in.wet.value).first(records.size()), send,
                                 std::max(width, 0.0f), balance_gains(pan));
    }
    // Width and pan act on the wet pair alone.
    const auto spread = [&](StereoSample w) { return spreader_tick(spreader, w.left, w.right, width, pan); };
    if (quiet) return scatter(records, send, silent, spread);
    scatter(records, send, stored, spread);
}

// A space section over records: its per-block values at the chunk's first sample, its settings
// looked at once for the run, the records taken a slice at a time.
// `dry` (empty, or as long as `records`) takes each record's input pair; `sidechain` is as long
// as `records`.
void run_section(ChainEngine& e, SectionId id, std::span<SampleRecord> records, std::span<StereoSample> dry,
                 std::span<const float> sidechain, bool chunk_start, const SectionContext& ctx) noexcept {
    const Settings& s = ctx.settings;
    SpaceState& space = e.space;
    if (chunk_start) {
        if (id == section::DELAY) delay_block(space.delay, s, block_tempo(s, ctx.tempo));
        if (id == section::DOUBLER) doubler_block(space.doubler, s, records.front().beat);
    }
    if (!s.space_on || records.empty()) {
        if (!dry.empty())
            std::ranges::transform(records, dry.begin(), [](const SampleRecord& r) {
                return StereoSample{r.left, r.right};
            });
        return;
    }
    Frame& meters = e.peak_frame;
    const DuckRun duck = duck_run(s, ctx.has_sidechain);
    const auto each_slice = [&](auto&& section) {
        SpaceSlice in;
        for (std::size_t first = 0; first < records.size(); first += SPACE_SLICE) {
            const std::span<SampleRecord> slice =
                records.subspan(first, std::min(SPACE_SLICE, records.size() - first));
            const std::size_t n = slice.size();
            gather(space, duck, slice, dry.empty() ? dry : dry.subspan(first, n), sidechain.subspan(first, n),
                   in);
            section(slice, in);
        }
    };
    if (id == section::DOUBLER) {
        const bool quiet = doubler_quiet(s);
        return each_slice([&](std::span<SampleRecord> slice, SpaceSlice& in) {
            if (!quiet)
                for (std::size_t k = 0; k < in.n; ++k)
                    in.wet.value[k] = doubler_tick(space.doubler, s, in.x[k], meters[frame_at::DOUBLER_WET]);
            add_wet(e, id, slice, in, quiet, false);
        });
    }
    if (id == section::DELAY) {
        const DelayRun run = delay_run(s);
        return each_slice([&](std::span<SampleRecord> slice, SpaceSlice& in) {
            delay_slice(space.delay, s, run, in.inputs(), in.ducks(), in.wets(), meters[frame_at::DELAY_WET],
                        meters[frame_at::SPACE_DUCK_DB]);
            add_wet(e, id, slice, in, !run.taps && !run.echo, true);
        });
    }
    const ReverbRun run = reverb_run(space.reverb, s);
    if (!run.on)
        return each_slice(
            [&](std::span<SampleRecord> slice, SpaceSlice& in) { add_wet(e, id, slice, in, true, false); });
    Unfilled<std::array<ReverbInput, SPACE_SLICE>> unfilled_inputs;
    std::array<ReverbInput, SPACE_SLICE>& to = unfilled_inputs.value;
    each_slice([&](std::span<SampleRecord> slice, SpaceSlice& in) {
        for (std::size_t k = 0; k < in.n; ++k)
            to[k] = {.x = in.x[k],
                     .delay_send = slice[k].space_send,
                     .duck_level = in.duck_level[k],
                     .sidechain = in.sidechain[k]};
        reverb_block(space.reverb, s, run, std::span(to).first(in.n), in.wets(), meters[frame_at::REVERB_WET],
                     meters[frame_at::SPACE_DUCK_DB]);
        add_wet(e, id, slice, in, false, false);
    });
}

template <bool SEND>
void wet_at_rest(std::span<SampleRecord> records, std::span<const StereoSample> wet, float side_gain,
                 BalanceGains g) noexcept {
    static_assert(sizeof(StereoSample) == 2 * sizeof(float));
    static_assert(offsetof(SampleRecord, right) == offsetof(SampleRecord, left) + sizeof(float));
    static_assert(offsetof(SampleRecord, space_r) == offsetof(SampleRecord, space_l) + sizeof(float));
    const std::size_t n = records.size();
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        Vec4 a, b;  // l0 r0 l1 r1, l2 r2 l3 r3
        std::memcpy(&a, &wet[k], sizeof a);
        std::memcpy(&b, &wet[k + 2], sizeof b);
        const Vec4 left = __builtin_shufflevector(a, b, 0, 2, 4, 6);
        const Vec4 right = __builtin_shufflevector(a, b, 1, 3, 5, 7);
        // spreader_at_rest, lane by lane.
        const Vec4 m = (left + right) / 2.0f;
        const Vec4 s = (left - right) / 2.0f * side_gain;
        const Vec4 out_l = (m + s) * g.left;
        const Vec4 out_r = (m - s) * g.right;
        const int differ = __builtin_ia32_movmskps(reinterpret_cast<Vec4>(out_l != out_r));  // a NaN differs
        const Vec4 sum = left + right;
        const Vec4 low = __builtin_shufflevector(out_l, out_r, 0, 4, 1, 5);
        const Vec4 high = __builtin_shufflevector(out_l, out_r, 2, 6, 3, 7);
        const auto put = [&](std::size_t j, Vec2 out) {
            SampleRecord& r = records[k + j];
            if constexpr (SEND) r.space_send = sum[j];
            Vec2 pair, group;
            std::memcpy(&pair, &r.left, sizeof pair);
            std::memcpy(&group, &r.space_l, sizeof group);
            pair += out;
            group += out;
            std::memcpy(&r.left, &pair, sizeof pair);
            std::memcpy(&r.space_l, &group, sizeof group);
            r.space_active = true;
            r.stereo |= ((differ >> j) & 1) != 0;
        };
        put(0, __builtin_shufflevector(low, low, 0, 1));
        put(1, __builtin_shufflevector(low, low, 2, 3));
        put(2, __builtin_shufflevector(high, high, 0, 1));
        put(3, __builtin_shufflevector(high, high, 2, 3));
    }
    space_wet_at_rest_reference(records.subspan(k), wet.subspan(k), SEND, side_gain, g);
}

}  // namespace

void space_wet_at_rest(std::span<SampleRecord> records, std::span<const StereoSample> wet, bool send,
                       float side_gain, BalanceGains g) noexcept {
    if (send) return wet_at_rest<true>(records, wet, side_gain, g);
    wet_at_rest<false>(records, wet, side_gain, g);
}

void space_wet_at_rest_reference(std::span<SampleRecord> records, std::span<const StereoSample> wet,
                                 bool send, float side_gain, BalanceGains g) noexcept {
    scatter(
        records, send, [&](std::size_t k) { return wet[k]; },
        [&](StereoSample w) { return spreader_at_rest(w.left, w.right, side_gain, g); });
}

void run_space(ChainEngine& e, SectionId id, SampleRecord& r, const SectionContext& ctx) noexcept {
    run_section(e, id, std::span(&r, 1), {}, std::span(&ctx.sidechain, 1), ctx.index == 0, ctx);
}

void run_space_records(ChainEngine& e, SectionId id, const RecordRun& run,
                       const SectionContext& ctx) noexcept {
    run_section(e, id, run.records, run.dry, run.sidechain.subspan(run.first, run.records.size()),
                run.first == 0, ctx);
}

}  // namespace keld
