#include "host/signal.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace testhost {
namespace {

constexpr float LEVEL = 0.5f;  // -6 dBFS: room for a plug-in's gain before clipping

// xorshift32: small, fast, and the same sequence on every machine.
struct Noise {
    std::uint32_t state = 0x9E3779B9u;
    float next() noexcept {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 4294967295.0f * 2.0f - 1.0f;
    }
};

}  // namespace

std::expected<Audio, std::string> signal_generate(std::string_view spec, double rate,
                                                  std::size_t channel_count, std::size_t frames) {
    Audio audio = audio_silence(rate, channel_count, frames);
    if (spec == "silence") return audio;
    if (spec == "noise") {
        Noise noise;
        for (std::size_t i = 0; i < frames; ++i)
            for (auto& c : audio.channels) c[i] = LEVEL * noise.next();
        return audio;
    }
    if (spec.starts_with("sine:")) {
        const auto text = spec.substr(5);
        double hz = 0;
        const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), hz);
        if (ec != std::errc{} || p != text.data() + text.size() || !(hz > 0) || hz >= rate / 2)
            return std::unexpected(
                fmt::format("signal \"{}\": expected sine:<hz> with 0 < hz < {}", spec, rate / 2));
        for (std::size_t i = 0; i < frames; ++i) {
            const auto v = static_cast<float>(
                LEVEL * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
            for (auto& c : audio.channels) c[i] = v;
        }
        return audio;
    }
    return std::unexpected(fmt::format("signal \"{}\": expected silence, noise or sine:<hz>", spec));
}

}  // namespace testhost
