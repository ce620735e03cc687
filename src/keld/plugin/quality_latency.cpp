#include "keld/plugin/quality_latency.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "keld/engine/chain_latency.h"

namespace keld {

namespace {

constexpr float SPACE_TAIL_S = 10.0f;
constexpr float DRY_TAIL_S = 0.5f;
// Largest f32 below 2^32 that converts exactly: 4294967040 = 2^32 - 256.
constexpr float U32_LIMIT_F = 4294967040.0f;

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
    return chain_latency(e);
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
