#include "keld/editor/core/band_levels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace keld {

namespace {

constexpr double THIRD_OCTAVE = 1.26;

}  // namespace

void band_level_db(std::span<const float> magnitudes, float bin_hz, std::span<const float> freqs,
                   std::span<float> out) noexcept {
    const std::size_t n = magnitudes.size();
    for (std::size_t i = 0; i < std::min(freqs.size(), out.size()); ++i) {
        out[i] = BAND_LEVEL_FLOOR_DB;
        const double f = freqs[i], w = bin_hz;
        if (n < 2 || !std::isfinite(f) || !std::isfinite(w) || !(w > 0.0)) continue;
        const double lo_bin = std::floor(std::max(f, 0.0) / THIRD_OCTAVE / w);
        // The band starts at or past the last bin: nothing of it lies in the spectrum.
        if (lo_bin >= static_cast<double>(n - 1)) continue;
        const auto lo = std::max<std::size_t>(static_cast<std::size_t>(lo_bin), 1);
        const double hi_bin =
            std::min(std::floor(THIRD_OCTAVE * std::max(f, 0.0) / w), static_cast<double>(n - 1));
        // At least one bin above the band's own lowest, which may be bin 0 (never read).
        const std::size_t hi =
            std::max(static_cast<std::size_t>(lo_bin) + 1, static_cast<std::size_t>(hi_bin));
        double sum = 0.0;
        for (std::size_t k = lo; k <= hi; ++k) sum += static_cast<double>(magnitudes[k]) * magnitudes[k];
        const double p = sum / static_cast<double>(hi - lo + 1);
        out[i] =
            static_cast<float>(10.0 * std::log10(std::max(std::isfinite(p) ? p : 0.0, BAND_POWER_FLOOR)));
    }
}

}  // namespace keld
