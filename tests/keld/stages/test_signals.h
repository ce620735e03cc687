#pragma once
// Small signal helpers of the processing-stage tests.

#include <cmath>
#include <numbers>
#include <vector>

namespace keld::test_signal {

inline std::vector<float> sine(float hz, float rate, std::size_t n, float amplitude = 1.0f) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = amplitude *
               static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return v;
}

// Deterministic white noise in [-amplitude, amplitude).
inline std::vector<float> noise(std::size_t n, float amplitude = 1.0f, std::uint32_t seed = 1) {
    std::vector<float> v(n);
    for (float& s : v) {
        seed = seed * 1664525u + 1013904223u;
        s = amplitude * (static_cast<float>(seed >> 8) / static_cast<float>(1 << 23) - 1.0f);
    }
    return v;
}

// RMS of v[from, end) in dB.
inline float rms_db(const std::vector<float>& v, std::size_t from) {
    double sum = 0.0;
    for (std::size_t i = from; i < v.size(); ++i) sum += static_cast<double>(v[i]) * v[i];
    return static_cast<float>(10.0 * std::log10(sum / static_cast<double>(v.size() - from) + 1e-30));
}

inline float db(float gain) {
    return 20.0f * std::log10(gain);
}

}  // namespace keld::test_signal
