/*
 * Runs a mono signal through compressors, multiband, SMOOTH and de-esser, each behind its own
 * switch, either one sample at a time or as a run cut into slices. Both paths share one
 * DynamicsState, so filter and envelope memory carries from sample to sample, slice to slice and
 * block to block. A refresh has to come before the samples of each block, because both paths read
 * the compressor designs and the SMART amount it stores and add to the block meters it clears. The
 * sliced path lets each unit finish the slice before the next starts, and also raises peaks the
 * caller owns.
 */
#include "keld/stages/dynamics/dynamics.h"

#include <algorithm>
#include <cmath>

#include "keld/dsp/span_mix.h"
#include "keld/dsp/span_peak.h"

namespace keld {
namespace {

// A compressor or de-esser state that produced a non-finite sample starts over; the sample
// itself is passed on, and the chain's epilogue keeps it from the host.
template <class State, class Make>
float guarded(State& state, float y, Make make) noexcept {
    // Tests for NaN and both infinities. The state is replaced because a recursive filter or
    // envelope can feed such a value back into every later sample.
    if (!std::isfinite(y)) state = make();
    return y;
}

// Keeps the sign of the winner. A tie or a NaN in b keeps a: from 2 and -3 comes -3, and a
// following 3 leaves it at -3.
float larger_magnitude(float a, float b) noexcept {
    return std::fabs(b) > std::fabs(a) ? b : a;
}

}  // namespace

// The designs and the SMART amount stay at their defaults here, so dynamics_refresh must run
// before the first sample.
DynamicsState dynamics_new(float rate) {
    DynamicsState d{.comp1 = compressor_new(rate),
                    .comp2 = compressor_new(rate),
                    .multiband = multiband_new(rate),
                    .deess = {de_ess_band_new(rate), de_ess_band_new(rate)},
                    .smart = smart_de_esser_new(rate),
                    .smooth = dynamics_band_helper_new(rate)};
    return d;
}

// Leaves the designs and the SMART amount from the last refresh in place, so processing can go on
// within the same block. The held meters are cleared too.
void dynamics_reset(DynamicsState& d) noexcept {
    const float rate = d.comp1.rate;
    d.comp1 = d.comp2 = compressor_new(rate);
    d.multiband = multiband_new(rate);
    d.deess = {de_ess_band_new(rate), de_ess_band_new(rate)};
    d.smart = smart_de_esser_new(rate);
    // Reset in place rather than rebuilt, since creating this unit allocates and the reset runs on
    // the audio thread.
    smooth_reset(d.smooth);
    d.meters = {};
}

void dynamics_refresh(DynamicsState& d, const Settings& s) noexcept {
    const CompParams p1{s.comp_thresh,  s.comp_ratio,  s.comp_attack,
                        s.comp_release, s.comp_makeup, s.comp_knee};
    const CompParams p2{s.comp2_thresh,  s.comp2_ratio,  s.comp2_attack,
                        s.comp2_release, s.comp2_makeup, s.comp2_knee};
    d.design1 = compressor_design(d.comp1, p1, s.comp_kind);
    d.design2 = compressor_design(d.comp2, p2, s.comp2_kind);
    d.smart_amount = smart_amount(s.deess);
    DynamicsMeters& m = d.meters;
    // Only the block values restart; the held ones and the in and out peaks carry on across
    // blocks.
    m.comp1_block = m.comp2_block = m.deess_block = 0.0f;
    m.mb_block = {};
}

float dynamics_process(DynamicsState& d, const Settings& s, float x) noexcept {
    DynamicsMeters& m = d.meters;
    const float rate = d.comp1.rate;
    // std::max returns its first argument when the comparison fails, so a NaN sample leaves the
    // peak as it was, while an infinity raises it.
    m.in_peak = std::max(m.in_peak, std::fabs(x));
    if (s.dyn_on) {
        float y = compressor_run(d.comp1, x, d.design1, s.sc_hpf);
        y = guarded(d.comp1, y, [&] { return compressor_new(rate); });
        // Read after the guard, so a compressor that was just reset reports its fresh state's
        // reduction.
        m.comp1_held = std::max(m.comp1_held, d.comp1.gain_reduction);
        if (s.comp2_on) {
            y = compressor_run(d.comp2, y, d.design2, s.sc_hpf);
            y = guarded(d.comp2, y, [&] { return compressor_new(rate); });
            m.comp2_held = std::max(m.comp2_held, d.comp2.gain_reduction);
            m.comp2_block = std::max(m.comp2_block, d.comp2.gain_reduction);
        }
        // While skipped, the multiband gets no input and its state stands still until it is
        // switched back in.
        if (s.mb_on && !s.mb_compare) {
            // Set for every sample because a reset replaces the whole multiband, solo included.
            d.multiband.solo = s.mb_solo;
            y = multiband_process(d.multiband, y, s.mb, s.mb_xlo, s.mb_xhi, s.mb_attack, s.mb_release,
                                  s.mb_up, s.mb_depth);
            y = guarded(d.multiband, y, [&] { return multiband_new(rate); });
            for (std::size_t b = 0; b < 3; ++b) {
                const float n = d.multiband.net_db[b];
                m.mb_held[b] = std::max(m.mb_held[b], std::fabs(n));
                m.mb_block[b] = larger_magnitude(m.mb_block[b], n);
            }
        }
        // Blends against the section's input, not compressor 1's output: with x = 0.8, y = 0.4 and
        // a mix of 0.5 the result is 0.6.
        x = x + (y - x) * s.comp_mix;
        m.comp1_block = std::max(m.comp1_block, d.comp1.gain_reduction);
    }
    if (s.sm_on) {
        const float y = smooth_sample(d.smooth, s.sm, x);
        // Listening gives what SMOOTH took away instead of what it left.
        x = s.sm_listen ? x - y : y;
    }
    if (s.ds_on) {
        float y, gr;
        if (s.ds_smart) {
            y = smart_de_esser_process(d.smart, x, d.smart_amount, s.ds_freq);
            y = guarded(d.smart, y, [&] { return smart_de_esser_new(rate); });
            gr = d.smart.gain_reduction;
        } else {
            // The threshold falls as the amount rises: -12 dB at 0, -27 dB at 0.5 and -42 dB at 1.
            y = de_ess_band_process(d.deess[0], x, s.deess, s.ds_freq, -12.0f - 30.0f * s.deess);
            y = de_ess_band_process(d.deess[1], y, s.deess2, s.ds_freq2, -12.0f - 30.0f * s.deess2);
            // The bands are in series, so the final output stands for both and both restart
            // together.
            if (!std::isfinite(y)) d.deess = {de_ess_band_new(rate), de_ess_band_new(rate)};
            gr = std::max(d.deess[0].gain_reduction, d.deess[1].gain_reduction);
        }
        m.deess_held = std::max(m.deess_held, gr);
        m.deess_block = std::max(m.deess_block, gr);
        // Listening outputs the full removed part and ignores the de-esser mix.
        x = s.ds_listen ? x - y : x + (y - x) * s.ds_mix;
    }
    m.out_peak = std::max(m.out_peak, std::fabs(x));
    return x;
}

namespace {

// Units run over slices of this many samples, the compressors' output held on the stack; as long
// as the block process's slices of a mono section, so that each of its runs is one slice.
constexpr std::size_t SLICE = 256;

// Compressor 1, 2 and the multiband into `y`.
void compressors_slice(DynamicsState& d, const Settings& s, std::span<const float> x, std::span<float> y,
                       DynamicsPeaks& peaks) noexcept {
    // x stays untouched as the dry signal for the later mix. Compressor 1 fills y, which arrives
    // uninitialised, and the units after it work on y in place.
    DynamicsMeters& m = d.meters;
    float gr1 = 0.0f;
    compressor_run_span(d.comp1, x, y, d.design1, s.sc_hpf, gr1);
    m.comp1_held = std::max(m.comp1_held, gr1);
    m.comp1_block = std::max(m.comp1_block, gr1);
    peaks.comp1 = std::max(peaks.comp1, gr1);
    if (s.comp2_on) {
        float gr2 = 0.0f;
        compressor_run_span(d.comp2, y, y, d.design2, s.sc_hpf, gr2);
        m.comp2_held = std::max(m.comp2_held, gr2);
        m.comp2_block = std::max(m.comp2_block, gr2);
        peaks.comp2 = std::max(peaks.comp2, gr2);
    }
    if (s.mb_on && !s.mb_compare) {
        for (float& v : y) {
            d.multiband.solo = s.mb_solo;  // again after a reset
            v = multiband_process(d.multiband, v, s.mb, s.mb_xlo, s.mb_xhi, s.mb_attack, s.mb_release,
                                  s.mb_up, s.mb_depth);
            v = guarded(d.multiband, v, [&] { return multiband_new(d.comp1.rate); });
            for (std::size_t b = 0; b < 3; ++b) {
                const float n = d.multiband.net_db[b];
                m.mb_held[b] = std::max(m.mb_held[b], std::fabs(n));
                m.mb_block[b] = larger_magnitude(m.mb_block[b], n);
                // A magnitude, unlike the signed block value above: a net change of -4 dB raises
                // this peak to 4.
                peaks.multiband[b] = std::max(peaks.multiband[b], std::fabs(n));
            }
        }
    }
}

void de_esser_slice(DynamicsState& d, const Settings& s, std::span<float> x, DynamicsPeaks& peaks) noexcept {
    float largest = 0.0f;
    std::array<float, SLICE> cleaned;
    // x must hold at most SLICE samples, or the span would reach past the array. A separate buffer
    // is needed because the pair run forbids overlap and x is still wanted for the listen and mix
    // steps.
    const std::span<float> y(cleaned.data(), x.size());
    if (s.ds_smart) {
        const float rate = d.comp1.rate;
        for (std::size_t k = 0; k < x.size(); ++k) {
            y[k] = smart_de_esser_process(d.smart, x[k], d.smart_amount, s.ds_freq);
            y[k] = guarded(d.smart, y[k], [&] { return smart_de_esser_new(rate); });
            largest = std::max(largest, d.smart.gain_reduction);
        }
    } else {
        largest = de_ess_pair_run(d.deess, x, y, {s.deess, s.ds_freq, -12.0f - 30.0f * s.deess},
                                  {s.deess2, s.ds_freq2, -12.0f - 30.0f * s.deess2});
    }
    if (s.ds_listen) {
        for (std::size_t k = 0; k < x.size(); ++k) x[k] -= y[k];
    } else {
        span_mix(x, y, x, s.ds_mix);
    }
    DynamicsMeters& m = d.meters;
    m.deess_held = std::max(m.deess_held, largest);
    m.deess_block = std::max(m.deess_block, largest);
    peaks.deess = std::max(peaks.deess, largest);
}

// Gives the same result as going sample by sample because each unit depends on its own state and
// input sequence, which are the same in either order.
void dynamics_slice(DynamicsState& d, const Settings& s, std::span<float> x, DynamicsPeaks& peaks) noexcept {
    DynamicsMeters& m = d.meters;
    m.in_peak = span_peak(m.in_peak, x);
    if (s.dyn_on) {
        std::array<float, SLICE> y;
        compressors_slice(d, s, x, {y.data(), x.size()}, peaks);
        span_mix(x, {y.data(), x.size()}, x, s.comp_mix);
    }
    if (s.sm_on) {
        for (float& v : x) {
            const float y = smooth_sample(d.smooth, s.sm, v);
            v = s.sm_listen ? v - y : y;
        }
    }
    if (s.ds_on) de_esser_slice(d, s, x, peaks);
    m.out_peak = span_peak(m.out_peak, x);
}

}  // namespace

void dynamics_process_run(DynamicsState& d, const Settings& s, std::span<float> x,
                          DynamicsPeaks& peaks) noexcept {
    // State carries over between slices, so a cut leaves no seam: 600 samples run as 256, 256 and
    // 88. An empty run does nothing and leaves meters and peaks alone.
    for (std::size_t from = 0; from < x.size(); from += SLICE)
        dynamics_slice(d, s, x.subspan(from, std::min(SLICE, x.size() - from)), peaks);
}

}  // namespace keld
