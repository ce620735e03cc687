#pragma once
// The five frequency regions the editor colours its spectra, curves and output bars by: the EQ
// view, the visual panel's bands, the MIXER page's output card. Colours are fixed RGB, the same
// in every theme. No Dear ImGui here.

#include <array>
#include <cstddef>
#include <string_view>

#include "keld/editor/core/palette.h"

namespace keld {

struct BandRegion {
    float low = 0.0f, high = 0.0f;  // Hz, low included
    Rgba color;
    std::string_view name;
};
inline constexpr std::array<BandRegion, 5> BAND_REGIONS{
    BandRegion{20.0f, 100.0f, {150, 90, 255, 255}, "LOW SHELF"},
    BandRegion{100.0f, 400.0f, {60, 140, 255, 255}, "LOWS"},
    BandRegion{400.0f, 2500.0f, {60, 210, 140, 255}, "MIDS"},
    BandRegion{2500.0f, 8000.0f, {255, 190, 60, 255}, "HIGHS"},
    BandRegion{8000.0f, 20000.0f, {255, 100, 170, 255}, "HIGH SHELF"}};

// The region a frequency lies in: the first whose range holds it; below 20 Hz the first, from
// 20 kHz (and for a value that is not a number) the last. [thread-safe]
[[nodiscard]] constexpr std::size_t band_region(float freq) noexcept {
    for (std::size_t r = 0; r < BAND_REGIONS.size(); ++r)
        if (freq < BAND_REGIONS[r].high) return r;
    return BAND_REGIONS.size() - 1;
}

}  // namespace keld
