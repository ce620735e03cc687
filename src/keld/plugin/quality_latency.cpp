#include "keld/plugin/quality_latency.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "keld/engine/section_order.h"

namespace keld {

namespace {

// Oversampled places that count the base latency: tone, FX and the output stage.
constexpr std::uint32_t OVERSAMPLED_PLACES = 3;
// Extra delay of a stage oversampling 4x (two nested 2x stages) over one at 2x.
constexpr std::uint32_t FOUR_X_EXTRA = 8;
constexpr float SPACE_TAIL_S = 10.0f;
constexpr float DRY_TAIL_S = 0.5f;
// Largest f32 below 2^32 that converts exactly: 4294967040 = 2^32 - 256.
constexpr float U32_LIMIT_F = 4294967040.0f;

std::uint32_t u32(std::uint64_t v) noexcept {
    return static_cast<std::uint32_t>(v);  // wrapping, as the sum is defined
}

}  // namespace

ChainEngine main_engine_new(float sample_rate, std::uint64_t mode,
                            const std::array<std::shared_ptr<PitchHistory>, COPY_COUNT>& histories) {
    ChainEngine engine = chain_engine_new(sample_rate, mode, 0);
    for (std::size_t i = 0; i < engine.copies.size(); ++i)
        engine.copies[i]->history_handle = i < histories.size() ? histories[i] : nullptr;
    return engine;
}

std::uint64_t quality_mode_for(const QualityInputs& in) noexcept {
    if (in.offline && in.best_on_export) return 0;
    if (in.tracking) return in.tune_on || in.harmony_on ? MODE_TRACKING_TUNED : MODE_TRACKING_PLAIN;
    return static_cast<std::uint64_t>(std::clamp(in.latency_mode, 0, 2));
}

std::uint32_t latency_sum(const ChainEngine& e) noexcept {
    const std::uint32_t os = u32(e.oversampling_latency);
    std::uint32_t l = OVERSAMPLED_PLACES * os;
    if (os != 0 && e.tone_4x) l += FOUR_X_EXTRA;
    if (os != 0 && e.fx_4x) l += FOUR_X_EXTRA;
    // The tune and pitch-edit tuners add their latency here once the engine holds them.
    l += u32(e.restore_latency);
    l += u32(e.arp_latency);
    l += u32(e.limiter_lookahead);
    if (e.linear_eq_active) l += u32(LINEAR_EQ_LATENCY);
    return l;
}

fw::ProcessStatus tail_status(const Settings& s, float sample_rate, std::uint32_t latency) noexcept {
    if (s.space_on && s.freeze) return fw::ProcessStatus::keep_alive();
    const float t = s.space_on || s.rack_on || s.athrow_mode != 0 ? SPACE_TAIL_S : DRY_TAIL_S;
    const float samples = t * sample_rate;
    std::uint32_t tail = 0;
    if (samples > U32_LIMIT_F) {
        tail = std::numeric_limits<std::uint32_t>::max();
    } else if (samples > 0.0f) {  // false for NaN
        tail = static_cast<std::uint32_t>(samples);
    }
    return fw::ProcessStatus::tail_of(tail + latency);
}

}  // namespace keld
