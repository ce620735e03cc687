#pragma once
// What the EQ tab's node view computes before it draws: the plot's mappings between frequency,
// gain and position, the smoothed spectrum of the voice, the summed response of the twelve bands
// (designed by the engine's own band filter), the captions, and the resonance finder with the
// dynamic band a clicked marker turns into. No Dear ImGui here.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keld/dsp/biquad.h"
#include "keld/editor/core/band_regions.h"
#include "keld/editor/core/palette.h"
#include "keld/params/nested_groups.h"

namespace keld {

struct EditorState;

inline constexpr std::size_t EQ_FFT_SIZE = 2048;
inline constexpr std::size_t EQ_SPECTRUM_BINS = EQ_FFT_SIZE / 2;
inline constexpr float EQ_SPECTRUM_START_DB = -120.0f;
inline constexpr float EQ_PLOT_GAIN_DB = 18.0f;       // +-18 dB span 90 % of the plot height
inline constexpr float EQ_RESPONSE_LIMIT_DB = 19.8f;  // the curve is clamped here before mapping
inline constexpr float EQ_MIN_SAMPLE_RATE = 8000.0f;

using EqSpectrum = std::array<float, EQ_SPECTRUM_BINS>;
// Every bin at -120 dB: the spectrum of a fresh editor.
[[nodiscard]] constexpr EqSpectrum eq_spectrum_start() noexcept {
    EqSpectrum s{};
    for (float& v : s) v = EQ_SPECTRUM_START_DB;
    return s;
}
using EqBands = std::array<Band, EQ_BAND_COUNT>;

// [SECTION] Plot geometry

// The plot: the view's area less 300 points on the right (the band panel) and 40 at the bottom
// (the band buttons).
struct EqPlot {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    [[nodiscard]] float width() const noexcept { return right - left; }
    [[nodiscard]] float height() const noexcept { return bottom - top; }
    [[nodiscard]] float mid() const noexcept { return (top + bottom) * 0.5f; }  // the 0 dB line
};
[[nodiscard]] EqPlot eq_plot(float x0, float y0, float x1, float y1) noexcept;
// 20 Hz .. 20 kHz logarithmically across the plot.
[[nodiscard]] float eq_freq_to_x(const EqPlot& plot, float freq) noexcept;
// The inverse, with the position clamped to the plot: 20 .. 20000 Hz.
[[nodiscard]] float eq_x_to_freq(const EqPlot& plot, float x) noexcept;
[[nodiscard]] float eq_gain_to_y(const EqPlot& plot, float gain_db) noexcept;
[[nodiscard]] float eq_y_to_gain(const EqPlot& plot, float y) noexcept;

// [SECTION] Captions

// "50" .. "500" below 1 kHz, "1k" .. "10k" from it.
[[nodiscard]] std::string eq_freq_caption(int hz);
// With an explicit sign: "-12", "+0", "+6".
[[nodiscard]] std::string eq_gain_caption(int db);
// A region's average gain as "+2.5 dB"; nothing when it is smaller than 0.3 dB in size.
[[nodiscard]] std::optional<std::string> eq_region_average_text(float average_db);
// A node's hover line, with the frequency as its parameter formats it.
[[nodiscard]] std::string eq_node_hint(std::size_t band, std::int64_t kind, std::string_view freq_text);
// The preset name after a node drag: one "*" appended unless it ends with one.
[[nodiscard]] std::string eq_modified_name(std::string name);

// [SECTION] Spectrum

// The published sample rate, 8000 Hz at least (also for a value that is not a number).
[[nodiscard]] float eq_sample_rate(float published) noexcept;
// Hann-windowed transform of the 2048 newest samples of the 4096-sample ring (`pos` is the next
// index to be written) smoothed into `spectrum` in dB: 0.6 of the way up to a louder reading,
// 0.12 down to a quieter one. A full-scale sine reads 0 dB. Allocates nothing. [editor-thread]
void eq_spectrum_update(EqSpectrum& spectrum, std::span<const std::atomic<float>> ring,
                        std::uint64_t pos) noexcept;
// The loudest smoothed bin between two frequencies (at least bin 1, at most bin 1023); -140 dB
// when every bin there is not a number.
[[nodiscard]] float eq_spectrum_peak(const EqSpectrum& spectrum, float freq_low, float freq_high,
                                     float bin_width) noexcept;
// Height fraction of a spectrum level at a frequency: tilted 4.5 dB per octave around 1 kHz,
// -90 dB at the bottom and 0 dB at the top, clamped to 0..1.
[[nodiscard]] float eq_spectrum_fraction(float freq, float level_db) noexcept;

// [SECTION] Response

// The twelve bands as the plot shows them: each band's parameters, its gain moved by the
// dynamic change the engine publishes while "eq_on", the band and its "dyn" are on; threshold
// -30 dB, range -6 dB and the dynamic switch off, so the curve is the band's current shape.
[[nodiscard]] EqBands eq_display_bands(const EditorState& state);
// Design of each band that is on, none for the bands that are off.
using EqCoeffs = std::array<std::optional<BiquadCoeffs>, EQ_BAND_COUNT>;
[[nodiscard]] EqCoeffs eq_band_coeffs(const EqBands& bands, float sample_rate) noexcept;
// cos and sin of w and 2w for one frequency, shared by every band at that point.
struct EqPointTrig {
    float c1 = 1.0f, s1 = 0.0f, c2 = 1.0f, s2 = 0.0f;
};
[[nodiscard]] EqPointTrig eq_point_trig(float freq, float sample_rate) noexcept;
// Level of one biquad at a point, dB, with floors that keep it finite.
[[nodiscard]] float biquad_level_db(const BiquadCoeffs& c, const EqPointTrig& t) noexcept;
// The summed level of the designed bands at a point, clamped to +-19.8 dB.
[[nodiscard]] float eq_response_db(const EqCoeffs& coeffs, const EqPointTrig& t) noexcept;

// [SECTION] Resonance finder

struct Resonance {
    float freq = 0.0f;        // Hz
    float prominence = 0.0f;  // dB above the mean of its neighbourhood
    bool operator==(const Resonance&) const = default;
};
struct Resonances {
    std::array<Resonance, 4> items{};
    std::size_t count = 0;
};
// The four most prominent narrow peaks between 150 Hz and 8 kHz (ties in frequency order): a
// local maximum above -70 dB standing more than 7 dB over the mean of its neighbourhood.
[[nodiscard]] Resonances find_resonances(const EqSpectrum& spectrum, float bin_width) noexcept;
// The dynamic range a tamed resonance gets: -(0.6 x prominence) dB, kept within -3 .. -9 dB.
[[nodiscard]] float tame_range_db(float prominence) noexcept;
// The band a marker click retunes: the first of bands 2 .. 11 with gain 0 (+-0.05 dB) and "dyn"
// off, else the selected band.
[[nodiscard]] std::size_t tame_target_band(const std::array<float, EQ_BAND_COUNT>& gains,
                                           const std::array<bool, EQ_BAND_COUNT>& dyn,
                                           std::size_t selected) noexcept;
// "Tamed the 3141 Hz resonance with dynamic band 3."
[[nodiscard]] std::string tame_message(float freq, std::size_t band);

}  // namespace keld
