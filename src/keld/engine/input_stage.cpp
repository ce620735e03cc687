#include "keld/engine/input_stage.h"

#include <algorithm>
#include <cmath>

#include "keld/engine/gain.h"
#include "keld/engine/meters.h"

namespace keld {
namespace {

constexpr float GAIN_SMOOTHING_S = 0.02f;
constexpr float SNAP = 0.0001f;
// Section pans and widths smoothed towards their settings: every section, keld arp included (pitch
// edit has no placement step, so its values are never applied).
constexpr std::size_t SMOOTHED_PLACEMENTS = SECTION_COUNT;

}  // namespace

InputBlock input_block(const ChainEngine& e, const Settings& s) noexcept {
    InputBlock b;
    b.gain_coef = 1.0f - std::exp(-1.0f / (GAIN_SMOOTHING_S * e.sample_rate));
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
    mono = mic_model_sample(e.mic, s, mono);
    if (e.restore_latency != 0) mono = restore_sample(e.restore, s.restore, mono);
    return mono;
}

StereoSample input_stage(ChainEngine& e, const Settings& s, const InputBlock& b, float in_l, float in_r,
                         const std::optional<StereoSample>& side) noexcept {
    e.input_gain += (b.gain_target - e.input_gain) * b.gain_coef;
    if (std::fabs(e.input_gain - b.gain_target) < GAIN_SNAP) e.input_gain = b.gain_target;
    if (b.placement_moving) {
        for (std::size_t k = 0; k < SMOOTHED_PLACEMENTS; ++k) {
            e.section_pan[k] += (s.sec_pan[k] - e.section_pan[k]) * b.gain_coef;
            if (std::fabs(e.section_pan[k] - s.sec_pan[k]) < SNAP) e.section_pan[k] = s.sec_pan[k];
            e.section_width[k] += (s.sec_width[k] - e.section_width[k]) * b.gain_coef;
            // In f32 the glide stalls short of its target (about 6e-5 off): within the snap it lands.
            if (std::fabs(e.section_width[k] - s.sec_width[k]) < SNAP) e.section_width[k] = s.sec_width[k];
        }
    }
    if (side && e.take) {
        TakeRecorder& t = *e.take;
        const std::uint64_t pos = t.sidechain_ring_pos.load(std::memory_order_relaxed);
        t.sidechain_ring[pos % TAKE_SIDECHAIN_RING].store((side->left + side->right) * 0.5f,
                                                          std::memory_order_relaxed);
        t.sidechain_ring_pos.store(pos + 1, std::memory_order_relaxed);
    }

    const float l = in_l * e.input_gain;
    const float r = in_r * e.input_gain;
    live_analysis_feed(e.live, analysis_source::INPUT, l, r);
    if (side) live_analysis_feed(e.live, analysis_source::SIDECHAIN, side->left, side->right);
    const float mono = input_voice_units(e, s, (l + r) * 0.5f);
    e.peak_frame[frame_at::INPUT] = std::max(e.peak_frame[frame_at::INPUT], std::fabs(mono));

    auto& peaks = e.meters.input_peaks;
    peaks[0] = std::max(peaks[0], std::fabs(l));
    peaks[1] = std::max(peaks[1], std::fabs(r));

    // The main engine processes the voice in mono; every stereo image is made by the sections.
    if (e.copy_index == 0) return {mono, mono};
    return {l, r};
}

}  // namespace keld
