#pragma once
// What the block entry decides for the host: the engine's quality mode, the latency it reports and
// the tail it returns.

#include <array>
#include <cstdint>
#include <memory>

#include "framework/plugin.h"
#include "keld/engine/chain_engine.h"
#include "keld/records/settings.h"

namespace keld {

// Quality modes of `chain_engine_new`: 0..2 the "Latency Mode" choices, 3 tracking with tune or
// harmony, 4 tracking without either.
inline constexpr std::uint64_t MODE_TRACKING_TUNED = 3;
inline constexpr std::uint64_t MODE_TRACKING_PLAIN = 4;

// The parameter values the quality mode follows.
struct QualityInputs {
    bool offline = false;           // the host renders offline (read at activation)
    bool best_on_export = false;    // "hqexp"
    bool tracking = false;          // "track"
    bool tune_on = false;           // "t_on"
    bool harmony_on = false;        // "h_on"
    std::int32_t latency_mode = 0;  // "latmode": 0 Studio, 1 Live, 2 Ultra-Low
};

// A main engine (copy index 0) whose four section-copy sub-engines share `histories`, in order.
// Allocates. [main-thread, or audio-thread on a quality-mode change]
ChainEngine main_engine_new(float sample_rate, std::uint64_t mode,
                            const std::array<std::shared_ptr<PitchHistory>, COPY_COUNT>& histories);

// Offline with "Best Quality On Export": 0; tracking: 3 with tune or harmony on, else 4; otherwise
// the latency mode (clamped into 0..2). [thread-safe]
std::uint64_t quality_mode_for(const QualityInputs& in) noexcept;

// The latency the plug-in reports: the engine's own (chain_latency), which its dry path also
// delays by. [audio-thread]
std::uint32_t latency_sum(const ChainEngine& engine) noexcept;

// The block's result: keep alive while a frozen reverb sounds; else 10 s of tail with space,
// rack or automatic throws on, 0.5 s without, plus the latency (saturating at the u32 range).
// [audio-thread]
fw::ProcessStatus tail_status(const Settings& s, float sample_rate, std::uint32_t latency) noexcept;

}  // namespace keld
