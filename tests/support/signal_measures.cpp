#include "support/signal_measures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <vector>

namespace test {

double amplitude_at(std::span<const float> x, double hz, double rate) {
    double re = 0.0, im = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double w = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate;
        re += x[i] * std::cos(w);
        im += x[i] * std::sin(w);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(x.size());
}

double pitch_at(std::span<const float> x, std::size_t centre, double rate, double lo_hz, double hi_hz,
                std::size_t length) {
    const std::size_t from = centre - length / 2;
    const auto lag_min = static_cast<std::size_t>(rate / hi_hz),
               lag_max = static_cast<std::size_t>(rate / lo_hz);
    std::vector<double> r(lag_max + 2, 0.0);
    for (std::size_t lag = lag_min - 1; lag <= lag_max + 1; ++lag) {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (std::size_t i = from; i + lag < from + length; ++i) {
            xy += static_cast<double>(x[i]) * x[i + lag];
            xx += static_cast<double>(x[i]) * x[i];
            yy += static_cast<double>(x[i + lag]) * x[i + lag];
        }
        r[lag] = xy / std::sqrt(xx * yy + 1e-30);
    }
    std::size_t best = lag_min;
    for (std::size_t lag = lag_min; lag <= lag_max; ++lag)
        if (r[lag] > r[best]) best = lag;
    const double a = r[best - 1], b = r[best], c = r[best + 1], den = a - 2.0 * b + c;
    return rate / (static_cast<double>(best) + (std::fabs(den) > 1e-12 ? 0.5 * (a - c) / den : 0.0));
}

double measured_hz(std::span<const float> x, double rate) {
    double first = -1.0, last = -1.0;
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double t = static_cast<double>(i - 1) + x[i - 1] / static_cast<double>(x[i - 1] - x[i]);
            if (first < 0.0) first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : static_cast<double>(crossings - 1) * rate / (last - first);
}

std::optional<std::size_t> first_difference(std::span<const float> a, std::span<const float> b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return i;
    if (a.size() != b.size()) return n;
    return std::nullopt;
}

}  // namespace test
