/*
 * Measures a voice block by block and sums the results into running totals. analyzer_push collects
 * one block's energies and calls analyzer_finish_block when it is full; that step classifies the
 * block as voice, tail or breath, counts events and clears the block fields. analyzer_pitch_update
 * feeds separate pitch totals from outside the block rhythm. analyzer_profile reads the totals and
 * changes nothing, so it can be called at intervals during a run. analyzer_configure has to come
 * before the first push, as it sets the filters and the block length.
 */
#include "keld/stages/analysis/voice_analyzer.h"

// Index
// - [SECTION] Designs and reset
// - [SECTION] Push and block close
// - [SECTION] Profile

#include <algorithm>
#include <cmath>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/float_convert.h"

namespace keld {
namespace {

constexpr float BAND_BASE_HZ = 50.0f;
// About the width of a third-octave band, 1 / (2^(1/6) - 2^(-1/6)) = 4.32, which matches the band
// spacing.
constexpr float BAND_Q = 4.3f;
constexpr float BLOCK_S = 0.01f;
constexpr std::uint64_t MIN_BLOCK = 64;
constexpr float LOW_HZ = 120.0f;
constexpr float HIGH_HZ = 2500.0f;
constexpr float FULL_SCALE = 0.999f;
constexpr float FOLLOWER_FALL_DB = 0.002f;
constexpr float START_LEVEL_DB = -120.0f;
constexpr float ACTIVE_FLOOR_DB = -55.0f;
constexpr float ACTIVE_BELOW_FOLLOWER_DB = 40.0f;
constexpr float ONSET_RISE_DB = 6.0f;
constexpr std::uint32_t ONSET_GAP_BLOCKS = 8;
constexpr float LOW_RATIO_MOVE = 0.02f;
constexpr std::uint32_t BREATH_MIN_BLOCKS = 18, BREATH_MAX_BLOCKS = 120;
// Counted in blocks since the last active one, so the tail is taken up to 400 ms after the voice
// stops.
constexpr std::uint64_t TAIL_FIRST = 5, TAIL_LAST = 40;
constexpr float PITCH_LOW_NOTE = 24.0f, PITCH_HIGH_NOTE = 96.0f;
constexpr float BINS_PER_SEMITONE = 4.0f;
constexpr std::uint64_t MIN_PITCH_ENTRIES = 20;
// Bands whose centres lie 200 .. 5000 Hz form the 0 dB reference; 4.5 .. 11 kHz hold sibilance.
constexpr std::size_t MEAN_FIRST = 6, MEAN_LAST = 19;
// Centres 5040 to 10159 Hz. The search in analyzer_profile also reads bands 19 and 24 as
// neighbours.
constexpr std::size_t SIB_FIRST = 20, SIB_LAST = 23;

float band_hz(std::size_t i) noexcept {
    return BAND_BASE_HZ * std::exp2(static_cast<float>(i) / 3.0f);
}

// Constant-peak band-pass (0 dB at the centre).
BiquadCoeffs band_design(float rate, float freq) noexcept {
    // Keeps the centre below half the sample rate. At 22050 Hz the cap is 9922.5 Hz, so bands 23
    // to 25 share that centre. The inner max keeps the upper limit of the clamp from falling below
    // the lower one.
    const float f = std::clamp(freq, 10.0f, std::max(0.45f * rate, 10.0f));
    const float w = TWO_PI_F * f / rate;
    const float alpha = std::sin(w) / (2.0f * BAND_Q);
    const float b0 = alpha / (1.0f + alpha);
    return {.b0 = b0,
            .b1 = 0.0f,
            .b2 = -b0,
            .a1 = -2.0f * std::cos(w) / (1.0f + alpha),
            .a2 = (1.0f - alpha) / (1.0f + alpha)};
}

template <std::size_t N>
std::uint64_t total(const std::array<std::uint32_t, N>& hist) noexcept {
    std::uint64_t t = 0;
    for (std::uint32_t c : hist) t += c;
    return t;
}

// First bin whose running count reaches ceil(total x p) (at least 1); none reached: 0.
template <std::size_t N>
std::size_t percentile_bin(const std::array<std::uint32_t, N>& hist, double p) noexcept {
    // For 21 entries and p = 0.5 the target is ceil(10.5) = 11, the middle entry.
    const std::uint64_t target = std::max<std::uint64_t>(
        saturating_cast<std::uint64_t>(std::ceil(static_cast<double>(total(hist)) * p)), 1);
    std::uint64_t running = 0;
    for (std::size_t b = 0; b < N; ++b) {
        running += hist[b];
        if (running >= target) return b;
    }
    return 0;
}

// The middle of the 1 dB bin: bin 100 holds -20 to -19 dB and reads as -19.5.
float level_of_bin(std::size_t b) noexcept {
    return static_cast<float>(b) - 120.0f + 0.5f;
}

// The level percentile, -120 for an empty histogram.
float level_percentile(const std::array<std::uint32_t, LEVEL_BINS>& hist, double p) noexcept {
    return total(hist) == 0 ? START_LEVEL_DB : level_of_bin(percentile_bin(hist, p));
}

// Returns the lower edge of the quarter-semitone bin: bin 180 is note 24 + 45 = 69, so 440 Hz.
float pitch_bin_hz(std::size_t b) noexcept {
    return 440.0f * std::exp2((static_cast<float>(b) / BINS_PER_SEMITONE + PITCH_LOW_NOTE - 69.0f) / 12.0f);
}

float db10(double x, double floor) noexcept {
    return static_cast<float>(10.0 * std::log10(std::max(x, floor)));
}

}  // namespace

// [SECTION] Designs and reset

VoiceAnalyzer voice_analyzer_new(float sample_rate) noexcept {
    VoiceAnalyzer a;
    analyzer_configure(a, sample_rate);
    return a;
}

void analyzer_configure(VoiceAnalyzer& a, float sample_rate) noexcept {
    a.sample_rate = sample_rate;
    a.block_len = std::max(saturating_cast<std::uint64_t>(BLOCK_S * sample_rate), MIN_BLOCK);
    a.c120 = 1.0f - std::exp(-TWO_PI_F * LOW_HZ / sample_rate);
    a.c2500 = 1.0f - std::exp(-TWO_PI_F * HIGH_HZ / sample_rate);
    for (std::size_t i = 0; i < PROFILE_BANDS; ++i)
        a.band_filters[i].c = band_design(sample_rate, band_hz(i));
    analyzer_reset(a);
}

void analyzer_reset(VoiceAnalyzer& a) noexcept {
    // Starts from a default record and copies the designs over, so a new design field has to be
    // added to this list or a reset loses it.
    VoiceAnalyzer fresh;
    fresh.sample_rate = a.sample_rate;
    fresh.block_len = a.block_len;
    fresh.c120 = a.c120;
    fresh.c2500 = a.c2500;
    fresh.band_filters = a.band_filters;
    // Copying the filters brought their running state along with the coefficients.
    for (Biquad& f : fresh.band_filters) f.s1 = f.s2 = 0.0f;
    fresh.previous_levels.fill(START_LEVEL_DB);
    a = fresh;  // a plain record: assigning in place allocates nothing
}

// [SECTION] Push and block close

void analyzer_push(VoiceAnalyzer& a, float left, float right) noexcept {
    const float m = (left + right) * 0.5f;
    const float s = (left - right) * 0.5f;
    // m * m + s * s equals the mean of the two channels' squares, so opposed channels still count
    // towards the level.
    a.sum_sq += m * m + s * s;
    a.mid += m * m;
    a.side += s * s;
    a.peak = std::max(a.peak, std::fabs(m));
    // Looks at the channels themselves because the mid can hide clipping: left 1 and right -1 give
    // m = 0.
    if (std::max(std::fabs(left), std::fabs(right)) >= FULL_SCALE) a.peak = std::max(a.peak, 1.0f);

    a.p1 += (m - a.p1) * a.c120;
    a.p2 += (a.p1 - a.p2) * a.c120;
    a.p3 += (m - a.p3) * a.c2500;
    a.low += a.p2 * a.p2;
    a.high += (m - a.p3) * (m - a.p3);

    for (std::size_t i = 0; i < PROFILE_BANDS; ++i) {
        const float y = biquad_process(a.band_filters[i], m);
        a.band_energy[i] += y * y;
    }
    if (++a.count >= a.block_len) analyzer_finish_block(a);
}

void analyzer_finish_block(VoiceAnalyzer& a) noexcept {
    // The floor of 1e-6 is -120 dB and keeps the logarithm finite in silence; the count of at
    // least 1 covers an empty block.
    const float rms =
        std::max(std::sqrt(a.sum_sq / static_cast<float>(std::max<std::uint64_t>(a.count, 1))), 1e-6f);
    const float level = 20.0f * std::log10(rms);
    const std::size_t bin = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<std::int64_t>(0, saturating_cast<std::int64_t>(level + 120.0f))),
        LEVEL_BINS - 1);
    ++a.all_blocks;
    ++a.all_levels[bin];

    // Jumps up to a louder block at once and sinks about 0.2 dB per second, so it remembers the
    // loud passages through pauses.
    a.follower = std::max(a.follower - FOLLOWER_FALL_DB, level);
    const float f = a.follower;
    // With the follower at -10 dB a block needs more than -50 dB; below a follower of -15 dB the
    // fixed floor decides.
    const bool active = level > ACTIVE_FLOOR_DB && level > f - ACTIVE_BELOW_FOLLOWER_DB;
    a.last_active = active;
    if (a.since_onset < UINT32_MAX) ++a.since_onset;

    const float r_low = a.low / std::max(a.mid, 1e-12f);
    const float r_high = a.high / std::max(a.mid, 1e-12f);

    if (active) {
        // Compares with the quietest of the last three blocks, so a rise spread over some 30 ms
        // still counts as one onset. This has to run before the current level is shifted in below.
        const float lowest = std::ranges::min(a.previous_levels);
        if (level - lowest > ONSET_RISE_DB && a.since_onset >= ONSET_GAP_BLOCKS) {
            ++a.onsets;
            a.since_onset = 0;
            // A burst is judged against the usual low share, so the test comes before low_ratio
            // moves. At the starting ratio of 0.1 the fixed 0.45 decides; above 0.18 the factor of
            // 2.5 does.
            if (r_low > 0.45f && r_low > 2.5f * a.low_ratio && level > f - 20.0f) ++a.plosives;
        }
        a.low_ratio += (std::min(r_low, 1.0f) - a.low_ratio) * LOW_RATIO_MOVE;
    }

    const bool breath_like =
        r_low < 0.15f && r_high > 0.4f && level > -75.0f && level < f - 12.0f && level > f - 45.0f;
    if (breath_like) {
        ++a.breath_run;
        a.breath_run_energy += a.sum_sq;
    } else {
        // A run is judged when it ends, so one still open is missing from the profile. The limits
        // are about 180 ms and 1.2 s.
        if (a.breath_run >= BREATH_MIN_BLOCKS && a.breath_run <= BREATH_MAX_BLOCKS) {
            ++a.breaths;
            a.breath_energy += a.breath_run_energy;
            a.breath_blocks += a.breath_run;
        }
        a.breath_run = 0;
        a.breath_run_energy = 0.0;
    }

    if (a.peak >= FULL_SCALE) ++a.clipped_blocks;
    std::shift_left(a.previous_levels.begin(), a.previous_levels.end(), 1);
    a.previous_levels.back() = level;

    if (active) {
        for (std::size_t i = 0; i < PROFILE_BANDS; ++i) a.band_sums[i] += a.band_energy[i];
        a.power_sum += a.sum_sq;
        ++a.active_blocks;
        a.crest_sum += 20.0 * std::log10(std::max(a.peak, 1e-6f) / rms);
        a.mid_sum += a.mid;
        a.side_sum += a.side;
        ++a.active_levels[bin];
        a.since_active = 0;
    } else {
        // Stops at the maximum instead of wrapping to 0; the count starts there after a reset, so
        // silence before the first voice is not taken for a tail.
        if (a.since_active < UINT64_MAX) ++a.since_active;
        if (a.since_active >= TAIL_FIRST && a.since_active <= TAIL_LAST) {
            a.tail_sum += a.sum_sq;
            ++a.tail_blocks;
        }
    }

    a.count = 0;
    a.sum_sq = a.peak = a.mid = a.side = a.low = a.high = 0.0f;
    a.band_energy.fill(0.0f);
}

void analyzer_pitch_update(VoiceAnalyzer& a, float note, bool voiced) noexcept {
    ++a.estimates;
    // The negated range test also turns away a NaN, which must not reach the bin index.
    if (!voiced || !(note >= PITCH_LOW_NOTE && note < PITCH_HIGH_NOTE)) return;
    ++a.pitched;
    const auto bin = std::min<std::size_t>(
        saturating_cast<std::size_t>((note - PITCH_LOW_NOTE) * BINS_PER_SEMITONE), PITCH_BINS - 1);
    ++a.pitches[bin];
    const float nearest = std::round(note);
    a.cents_sum += std::fabs(note - nearest) * 100.0f;
    a.chroma[static_cast<std::size_t>(nearest) % PROFILE_CHROMA] += 1.0f;
}

// [SECTION] Profile

Profile analyzer_profile(const VoiceAnalyzer& a) noexcept {
    Profile p;
    const auto active = static_cast<double>(a.active_blocks);
    if (a.active_blocks == 0) return p;
    p.active_s = static_cast<float>(active * BLOCK_S);

    std::array<float, PROFILE_BANDS> levels{};
    // The block length is not divided out: it shifts the bands by the same number of dB and
    // cancels when the mean is subtracted.
    for (std::size_t i = 0; i < PROFILE_BANDS; ++i) levels[i] = db10(a.band_sums[i] / active, 1e-14);
    float mean = 0.0f;
    for (std::size_t i = MEAN_FIRST; i <= MEAN_LAST; ++i) mean += levels[i];
    mean /= static_cast<float>(MEAN_LAST - MEAN_FIRST + 1);
    for (std::size_t i = 0; i < PROFILE_BANDS; ++i) p.bands[i] = levels[i] - mean;

    const double block = static_cast<double>(a.block_len);
    const double u = a.power_sum / (active * block);
    p.level_db = db10(u, 1e-14);
    p.range_db = level_percentile(a.active_levels, 0.9) - level_percentile(a.active_levels, 0.1);
    p.crest_db = static_cast<float>(a.crest_sum / active);
    // Without a tail block the default stays. Dividing by u is possible because an active block
    // lies above -55 dB.
    if (a.tail_blocks > 0)
        p.tail_db = db10(a.tail_sum / (static_cast<double>(a.tail_blocks) * block) / u, 1e-9);
    p.side_db = db10(a.side_sum / std::max(a.mid_sum, 1e-14), 1e-9);
    p.noise_db = level_percentile(a.all_levels, 0.1);

    std::size_t sib = SIB_FIRST;
    float best = -INFINITY;
    for (std::size_t j = SIB_FIRST; j <= SIB_LAST; ++j) {
        // Favours a band that stands out: 0 dB between neighbours at -6 scores 6, a flat run at 0
        // dB scores 0. On a tie the lower band stays.
        const float score = 1.3f * p.bands[j] - 0.5f * (p.bands[j - 1] + p.bands[j + 1]);
        if (score > best) {
            best = score;
            sib = j;
        }
    }
    p.sib_hz = band_hz(sib);

    if (total(a.pitches) >= MIN_PITCH_ENTRIES) {
        p.pitch_hz = pitch_bin_hz(percentile_bin(a.pitches, 0.5));
        p.pitch_lo_hz = pitch_bin_hz(percentile_bin(a.pitches, 0.1));
        p.off_cents = static_cast<float>(a.cents_sum / std::max<std::uint32_t>(a.pitched, 1));
        p.chroma = a.chroma;
    }
    p.sung = a.estimates > 0 ? static_cast<float>(a.pitched) / static_cast<float>(a.estimates) : 0.0f;
    // The floor of half a second stops a short take from inflating the rate: one onset in 0.1 s
    // gives 2 per second, not 10.
    p.onsets_ps = static_cast<float>(a.onsets) / std::max(p.active_s, 0.5f);
    const float minutes = std::max(p.active_s / 60.0f, 1.0f / 60.0f);
    p.plosives_pm = static_cast<float>(a.plosives) / minutes;
    p.breaths_pm = static_cast<float>(a.breaths) / minutes;
    if (a.breath_blocks > 0)
        p.breath_db = db10(a.breath_energy / (block * static_cast<double>(a.breath_blocks)) / u, 1e-9);
    // Counts blocks that contain a full-scale sample, not the samples themselves.
    p.clip_frames = a.clipped_blocks;
    return p;
}

}  // namespace keld
