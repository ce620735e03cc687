#include "keld/engine/input_stage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "keld/dsp/gain.h"
#include "keld/dsp/span_peak.h"
#include "keld/dsp/vec4.h"
#include "keld/engine/meters.h"

namespace keld {
namespace {

constexpr float INPUT_GAIN_SMOOTHING_S = 0.02f;
constexpr float PLACEMENT_SNAP = 0.0001f;
// Section pans and widths smoothed towards their settings: every section, keld arp included (pitch
// edit has no placement step, so its values are never applied).
constexpr std::size_t SMOOTHED_PLACEMENTS = SECTION_COUNT;
// A run goes through the steps a slice at a time, its gained pair and voice on the stack.
constexpr std::size_t INPUT_SLICE = 256;

struct InputSlice {
    std::array<float, INPUT_SLICE> left, right, voice;
};

// `four(k)` for samples k .. k + 3 while four remain, then `one(k)` for the rest: the steps below
// give each lane the arithmetic its sample gets alone, so the split never shows in the output.
template <class Four, class One>
[[gnu::always_inline]] inline void four_then_one(std::size_t from, std::size_t n, Four&& four,
                                                 One&& one) noexcept {
    std::size_t k = from;
    for (; k + VEC4_LANES <= n; k += VEC4_LANES) four(k);
    for (; k < n; ++k) one(k);
}

// The input gain over a slice, the glide sample by sample until a step leaves the gain as it was:
// landed on its target, or stalled a rounding step short of it, the glide has reached a fixed point
// and every later sample is scaled by the same gain, without the step's chain of dependent operations.
void gain_slice(float& gain, const InputBlock& b, std::span<const float> in_l, std::span<const float> in_r,
                InputSlice& x) noexcept {
    const std::size_t n = in_l.size();
    float g = gain;
    std::size_t k = 0;
    while (k < n) {
        const float before = g;
        glide(g, b.gain_target, b.gain_coef);
        x.left[k] = in_l[k] * g;
        x.right[k] = in_r[k] * g;
        ++k;
        if (std::bit_cast<std::uint32_t>(g) == std::bit_cast<std::uint32_t>(before)) break;
    }
    four_then_one(
        k, n,
        [&](std::size_t i) {
            store4(&x.left[i], load4(&in_l[i]) * g);
            store4(&x.right[i], load4(&in_r[i]) * g);
        },
        [&](std::size_t i) {
            x.left[i] = in_l[i] * g;
            x.right[i] = in_r[i] * g;
        });
    gain = g;
}

// One glide step per sample of the section pans and widths towards their settings.
void placement_glide(ChainEngine& e, const Settings& s, const InputBlock& b, std::size_t samples) noexcept {
    for (std::size_t i = 0; i < samples; ++i) {
        for (std::size_t k = 0; k < SMOOTHED_PLACEMENTS; ++k) {
            e.section_pan[k] += (s.sec_pan[k] - e.section_pan[k]) * b.gain_coef;
            if (std::fabs(e.section_pan[k] - s.sec_pan[k]) < PLACEMENT_SNAP) e.section_pan[k] = s.sec_pan[k];
            e.section_width[k] += (s.sec_width[k] - e.section_width[k]) * b.gain_coef;
            // In f32 the glide stalls short of its target (about 6e-5 off): within the snap it lands.
            if (std::fabs(e.section_width[k] - s.sec_width[k]) < PLACEMENT_SNAP)
                e.section_width[k] = s.sec_width[k];
        }
    }
}

// The recorder's sidechain ring and the live analysis, for the point the editor chose.
void input_taps(ChainEngine& e, const InputSlice& x, std::size_t n,
                const std::optional<Sidechain>& side) noexcept {
    if (side && e.take) {
        TakeRecorder& t = *e.take;
        // The channels' pointers in locals, which the ring's stores cannot change, and up to the
        // ring's end at a time: no place wrapped per sample.
        const float* const left = side->left.data();
        const float* const right = side->right.data();
        std::uint64_t pos = t.sidechain_ring_pos.load(std::memory_order_relaxed);
        for (std::size_t k = 0; k < n;) {
            const std::size_t at = pos % TAKE_SIDECHAIN_RING;
            const std::size_t len = std::min(n - k, TAKE_SIDECHAIN_RING - at);
            // Four stores a trip: the loop's own count and jump were a third of each sample's work.
#pragma GCC unroll 4
            for (std::size_t j = 0; j < len; ++j)
                t.sidechain_ring[at + j].store((left[k + j] + right[k + j]) * 0.5f,
                                               std::memory_order_relaxed);
            k += len;
            pos += len;
        }
        t.sidechain_ring_pos.store(pos, std::memory_order_relaxed);
    }
    if (e.live.source == analysis_source::INPUT) {
        for (std::size_t k = 0; k < n; ++k)
            live_analysis_feed(e.live, analysis_source::INPUT, x.left[k], x.right[k]);
    } else if (side && e.live.source == analysis_source::SIDECHAIN) {
        for (std::size_t k = 0; k < n; ++k)
            live_analysis_feed(e.live, analysis_source::SIDECHAIN, side->left[k], side->right[k]);
    }
}

void input_slice(ChainEngine& e, const Settings& s, const InputBlock& b, std::span<const float> in_l,
                 std::span<const float> in_r, const std::optional<Sidechain>& side,
                 std::span<StereoSample> out) noexcept {
    const std::size_t n = in_l.size();
    InputSlice x;
    gain_slice(e.input_gain, b, in_l, in_r, x);
    if (b.placement_moving) placement_glide(e, s, b, n);
    input_taps(e, x, n, side);

    four_then_one(
        0, n, [&](std::size_t k) { store4(&x.voice[k], (load4(&x.left[k]) + load4(&x.right[k])) * 0.5f); },
        [&](std::size_t k) { x.voice[k] = (x.left[k] + x.right[k]) * 0.5f; });
    if (s.mic_on || e.restore_latency != 0)
        for (std::size_t k = 0; k < n; ++k) x.voice[k] = input_voice_units(e, s, x.voice[k]);
    float& voice_peak = e.peak_frame[frame_at::INPUT];
    voice_peak = span_peak(voice_peak, {x.voice.data(), n});
    auto& peaks = e.meters.input_peaks;
    peaks[0] = span_peak(peaks[0], {x.left.data(), n});
    peaks[1] = span_peak(peaks[1], {x.right.data(), n});

    // The main engine processes the voice in mono; every stereo image is made by the sections.
    static_assert(sizeof(StereoSample) == 2 * sizeof(float));
    const std::span<float, INPUT_SLICE> out_l = e.copy_index == 0 ? std::span(x.voice) : std::span(x.left);
    const std::span<float, INPUT_SLICE> out_r = e.copy_index == 0 ? std::span(x.voice) : std::span(x.right);
    four_then_one(
        0, n,
        [&](std::size_t k) {
            const Vec4 l = load4(&out_l[k]), r = load4(&out_r[k]);
            float* to = &out[k].left;
            store4(to, __builtin_shufflevector(l, r, 0, 4, 1, 5));
            store4(to + VEC4_LANES, __builtin_shufflevector(l, r, 2, 6, 3, 7));
        },
        [&](std::size_t k) {
            out[k] = {out_l[k], out_r[k]};
        });
}

}  // namespace

InputBlock input_block(const ChainEngine& e, const Settings& s) noexcept {
    InputBlock b;
    b.gain_coef = time_constant_step(INPUT_GAIN_SMOOTHING_S, e.sample_rate);
    b.gain_target = db_to_gain(s.input_db);
    for (std::size_t k = 0; k < SMOOTHED_PLACEMENTS; ++k)
        b.placement_moving |= e.section_pan[k] != s.sec_pan[k] || e.section_width[k] != s.sec_width[k];
    return b;
}

void input_meters_begin(ChainEngine& e, std::size_t n) noexcept {
    const float fall = peak_fall(e.sample_rate, n);
    for (float& p : e.meters.input_peaks) p *= fall;
}

float input_voice_units(ChainEngine& e, const Settings& s, float mono) noexcept {
    if (s.mic_on) mono = mic_model_sample(e.mic, s, mono);
    if (e.restore_latency != 0) mono = restore_sample(e.restore, s.restore, mono);
    return mono;
}

void input_stage_run(ChainEngine& e, const Settings& s, const InputBlock& b, std::span<const float> in_l,
                     std::span<const float> in_r, const std::optional<Sidechain>& side,
                     std::span<StereoSample> out) noexcept {
    for (std::size_t from = 0; from < in_l.size(); from += INPUT_SLICE) {
        const std::size_t n = std::min(INPUT_SLICE, in_l.size() - from);
        std::optional<Sidechain> slice_side;
        if (side) slice_side = Sidechain{side->left.subspan(from, n), side->right.subspan(from, n)};
        input_slice(e, s, b, in_l.subspan(from, n), in_r.subspan(from, n), slice_side, out.subspan(from, n));
    }
}

}  // namespace keld
