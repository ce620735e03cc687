#include "keld/engine/loudness_meter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "keld/dsp/float_convert.h"

namespace keld {
namespace {

constexpr double PI = std::numbers::pi;

// The K-weighting pre-filter of ITU-R BS.1770 (its shelf and high-pass, matched at every rate
// through the bilinear transform): a 997 Hz sine at full scale on one channel reads -3.01 LUFS.
constexpr double SHELF_HZ = 1681.974450955533;
constexpr double SHELF_DB = 3.999843853973347;
constexpr double SHELF_Q = 0.7071752369554196;
constexpr double SHELF_MID_EXPONENT = 0.4996667741545416;  // mid-band gain = high gain ^ this
constexpr double HIGHPASS_HZ = 38.13547087602444;
constexpr double HIGHPASS_Q = 0.5003270373238773;
constexpr float LUFS_OFFSET = -0.691f;
constexpr double POWER_FLOOR = 1e-12;
constexpr double RELATIVE_GATE_LU = 10.0;
constexpr std::size_t MOMENTARY_BLOCKS = 4;

float lufs(double mean_power) noexcept {
    return static_cast<float>(10.0 * std::log10(std::max(mean_power, POWER_FLOOR))) + LUFS_OFFSET;
}

std::size_t bin_of(double lufs_value) noexcept {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(
        saturating_cast<std::int64_t>((lufs_value + 70.0) * 10.0), 0, LOUDNESS_BINS - 1));
}

BiquadCoeffs k_shelf(double rate) noexcept {
    const double vh = std::pow(10.0, SHELF_DB / 20.0);
    const double vb = std::pow(vh, SHELF_MID_EXPONENT);
    const double k = std::tan(PI * std::min(SHELF_HZ, 0.45 * rate) / rate);
    const double a0 = 1.0 + k / SHELF_Q + k * k;
    return {.b0 = static_cast<float>((vh + vb * k / SHELF_Q + k * k) / a0),
            .b1 = static_cast<float>(2.0 * (k * k - vh) / a0),
            .b2 = static_cast<float>((vh - vb * k / SHELF_Q + k * k) / a0),
            .a1 = static_cast<float>(2.0 * (k * k - 1.0) / a0),
            .a2 = static_cast<float>((1.0 - k / SHELF_Q + k * k) / a0)};
}

BiquadCoeffs k_highpass(double rate) noexcept {
    const double k = std::tan(PI * std::min(HIGHPASS_HZ, 0.45 * rate) / rate);
    const double a0 = 1.0 + k / HIGHPASS_Q + k * k;
    return {.b0 = static_cast<float>(1.0 / a0),
            .b1 = static_cast<float>(-2.0 / a0),
            .b2 = static_cast<float>(1.0 / a0),
            .a1 = static_cast<float>(2.0 * (k * k - 1.0) / a0),
            .a2 = static_cast<float>((1.0 - k / HIGHPASS_Q + k * k) / a0)};
}

}  // namespace

LoudnessMeter loudness_meter_new(float rate) noexcept {
    LoudnessMeter m;
    for (auto& ch : m.weighting) {
        ch[0].c = k_shelf(rate);
        ch[1].c = k_highpass(rate);
    }
    m.block_len = std::max<std::uint64_t>(1, saturating_cast<std::uint64_t>(0.1f * rate));
    return m;
}

void loudness_meter_clear(LoudnessMeter& m) noexcept {
    for (auto& ch : m.weighting)
        for (auto& f : ch) f.s1 = f.s2 = 0.0f;
    m.sum = 0.0;
    m.count = 0;
    m.ring.fill(0.0);
    m.ring_pos = 0;
    loudness_meter_restart_integrated(m);
    m.momentary = m.short_term = LOUDNESS_FLOOR;
}

void loudness_meter_restart_integrated(LoudnessMeter& m) noexcept {
    m.bin_power.fill(0.0);
    m.bin_count.fill(0);
    m.total_power = 0.0;
    m.total_count = 0;
    m.integrated = LOUDNESS_FLOOR;
}

namespace {

// A 100 ms block is complete: its mean power into the windows and the histogram, then the
// readings.
void block_end(LoudnessMeter& m) noexcept {
    const double mean = m.sum / static_cast<double>(m.count);
    m.sum = 0.0;
    m.count = 0;
    m.ring[m.ring_pos] = mean;
    m.ring_pos = (m.ring_pos + 1) % LOUDNESS_RING;

    double recent = 0.0;
    for (std::size_t k = 1; k <= MOMENTARY_BLOCKS; ++k)
        recent += m.ring[(m.ring_pos + LOUDNESS_RING - k) % LOUDNESS_RING];
    double all = 0.0;
    for (double p : m.ring) all += p;
    m.momentary = lufs(recent / MOMENTARY_BLOCKS);
    m.short_term = lufs(all / LOUDNESS_RING);

    if (m.momentary > LOUDNESS_FLOOR) {
        const std::size_t bin = bin_of(m.momentary);
        m.bin_power[bin] += mean;
        ++m.bin_count[bin];
        m.total_power += mean;
        ++m.total_count;
    }
    if (m.total_count > 0) {
        const double gate = lufs(m.total_power / static_cast<double>(m.total_count)) - RELATIVE_GATE_LU;
        double power = 0.0;
        std::uint64_t count = 0;
        for (std::size_t b = bin_of(gate); b < LOUDNESS_BINS; ++b) {
            power += m.bin_power[b];
            count += m.bin_count[b];
        }
        if (count > 0) m.integrated = lufs(power / static_cast<double>(count));
    }
}

}  // namespace

namespace {

// The same filter step on both channels side by side, one lane each (two-lane vector code), with
// biquad_process's arithmetic per lane.
using Pair = std::array<float, 2>;

struct PairBiquad {
    Pair b0, b1, b2, a1, a2, s1, s2;
};

PairBiquad pair_of(const Biquad& l, const Biquad& r) noexcept {
    return {.b0 = {l.c.b0, r.c.b0},
            .b1 = {l.c.b1, r.c.b1},
            .b2 = {l.c.b2, r.c.b2},
            .a1 = {l.c.a1, r.c.a1},
            .a2 = {l.c.a2, r.c.a2},
            .s1 = {l.s1, r.s1},
            .s2 = {l.s2, r.s2}};
}

[[gnu::always_inline]] inline Pair pair_process(PairBiquad& f, Pair x) noexcept {
    Pair y;
    for (std::size_t j = 0; j < 2; ++j) {
        y[j] = f.b0[j] * x[j] + f.s1[j];
        f.s1[j] = f.b1[j] * x[j] - f.a1[j] * y[j] + f.s2[j];
        f.s2[j] = f.b2[j] * x[j] - f.a2[j] * y[j];
    }
    return y;
}

}  // namespace

std::size_t loudness_meter_run(LoudnessMeter& m, std::span<const float> left,
                               std::span<const float> right) noexcept {
    // The weighting filters and the sum in locals: the samples cannot alias them there.
    auto& w = m.weighting;
    PairBiquad shelf = pair_of(w[0][0], w[1][0]), highpass = pair_of(w[0][1], w[1][1]);
    double sum = m.sum;
    const std::size_t take = std::min<std::uint64_t>(left.size(), m.block_len - m.count);
    for (std::size_t i = 0; i < take; ++i) {
        const Pair z = pair_process(highpass, pair_process(shelf, {left[i], right[i]}));
        sum += static_cast<double>(z[0]) * z[0] + static_cast<double>(z[1]) * z[1];
    }
    for (std::size_t ch = 0; ch < 2; ++ch) {
        w[ch][0].s1 = shelf.s1[ch];
        w[ch][0].s2 = shelf.s2[ch];
        w[ch][1].s1 = highpass.s1[ch];
        w[ch][1].s2 = highpass.s2[ch];
    }
    m.sum = sum;
    m.count += take;
    if (m.count >= m.block_len) block_end(m);
    return take;
}

void loudness_meter_push(LoudnessMeter& m, float left, float right) noexcept {
    loudness_meter_run(m, std::span(&left, 1), std::span(&right, 1));
}

}  // namespace keld
