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

LoudnessFeed loudness_feed_begin(const LoudnessMeter& m) noexcept {
    const auto pair_of = [](const Biquad& l, const Biquad& r) {
        return LoudnessFeed::PairBiquad{.b0 = {l.c.b0, r.c.b0},
                                        .b1 = {l.c.b1, r.c.b1},
                                        .b2 = {l.c.b2, r.c.b2},
                                        .a1 = {l.c.a1, r.c.a1},
                                        .a2 = {l.c.a2, r.c.a2},
                                        .s1 = {l.s1, r.s1},
                                        .s2 = {l.s2, r.s2}};
    };
    const auto& w = m.weighting;
    return {.shelf = pair_of(w[0][0], w[1][0]), .highpass = pair_of(w[0][1], w[1][1]), .sum = m.sum};
}

void loudness_feed_end(LoudnessMeter& m, const LoudnessFeed& f, std::size_t count) noexcept {
    for (std::size_t ch = 0; ch < 2; ++ch) {
        m.weighting[ch][0].s1 = f.shelf.s1[ch];
        m.weighting[ch][0].s2 = f.shelf.s2[ch];
        m.weighting[ch][1].s1 = f.highpass.s1[ch];
        m.weighting[ch][1].s2 = f.highpass.s2[ch];
    }
    m.sum = f.sum;
    m.count += count;
    if (m.count >= m.block_len) block_end(m);
}

std::size_t loudness_meter_run(LoudnessMeter& m, std::span<const float> left,
                               std::span<const float> right) noexcept {
    // The weighting filters and the sum in locals: the samples cannot alias them there.
    const std::size_t take = loudness_meter_room(m, left.size());
    LoudnessFeed f = loudness_feed_begin(m);
    for (std::size_t i = 0; i < take; ++i) loudness_feed(f, left[i], right[i]);
    loudness_feed_end(m, f, take);
    return take;
}

void loudness_meter_push(LoudnessMeter& m, float left, float right) noexcept {
    loudness_meter_run(m, std::span(&left, 1), std::span(&right, 1));
}

}  // namespace keld
