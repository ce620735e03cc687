#pragma once
// Audio as the test host moves it around: de-interleaved float channels at one rate.

#include <cstddef>
#include <vector>

namespace testhost {

struct Audio {
    double rate = 0.0;
    std::vector<std::vector<float>> channels;  // all of one length

    [[nodiscard]] std::size_t frames() const noexcept { return channels.empty() ? 0 : channels[0].size(); }
};

// Silence of the given shape.
inline Audio audio_silence(double rate, std::size_t channel_count, std::size_t frames) {
    return Audio{rate, std::vector<std::vector<float>>(channel_count, std::vector<float>(frames, 0.0f))};
}

}  // namespace testhost
