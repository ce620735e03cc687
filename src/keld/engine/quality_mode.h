#pragma once
// What each quality mode builds: the tuner latency row, the limiter look-ahead, the oversampling
// latency and whether latency-adding features (linear-phase EQ, restoration) may switch on.

#include <array>
#include <cstdint>

namespace keld {

struct QualityMode {
    std::uint8_t tuner_row;  // tuner latency row: 0 Studio, 1 Live, 2 Ultra-Low
    bool tracking_tuner;     // built with row 1, then converted to the zero-latency tracker
    bool tuner_bypassed;     // tracking without tune
    bool lookahead;          // limiter look-ahead of 1.5 ms
    std::uint64_t oversampling_latency;
    bool latency_features;  // linear-phase EQ and restoration may switch on
};

inline constexpr std::array<QualityMode, 5> QUALITY_MODES{{
    {.tuner_row = 0,
     .tracking_tuner = false,
     .tuner_bypassed = false,
     .lookahead = true,
     .oversampling_latency = 16,
     .latency_features = true},
    {.tuner_row = 1,
     .tracking_tuner = false,
     .tuner_bypassed = false,
     .lookahead = true,
     .oversampling_latency = 16,
     .latency_features = true},
    {.tuner_row = 2,
     .tracking_tuner = false,
     .tuner_bypassed = false,
     .lookahead = true,
     .oversampling_latency = 16,
     .latency_features = true},
    {.tuner_row = 1,
     .tracking_tuner = true,
     .tuner_bypassed = false,
     .lookahead = false,
     .oversampling_latency = 0,
     .latency_features = false},
    {.tuner_row = 2,
     .tracking_tuner = false,
     .tuner_bypassed = true,
     .lookahead = false,
     .oversampling_latency = 0,
     .latency_features = false},
}};

// Modes above 4 behave as 4. [thread-safe]
constexpr const QualityMode& quality_mode_row(std::uint64_t mode) noexcept {
    return QUALITY_MODES[mode < QUALITY_MODES.size() ? mode : QUALITY_MODES.size() - 1];
}

// Whether the linear-phase EQ runs: switched on, in a mode that allows its latency. [thread-safe]
constexpr bool linear_eq_on(std::uint64_t mode, bool eq_linear) noexcept {
    return eq_linear && quality_mode_row(mode).latency_features;
}

}  // namespace keld
