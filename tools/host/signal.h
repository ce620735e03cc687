#pragma once
// Generated test signals: "silence", "noise" (white, fixed seed, so renders repeat exactly)
// and "sine:<hz>", each at half of full scale, and "voice", the vocal take below.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "host/audio.h"

namespace testhost {

std::expected<Audio, std::string> signal_generate(std::string_view spec, double rate,
                                                  std::size_t channel_count, std::size_t frames);

// A made-up sung phrase for hearing a whole vocal chain: a band-limited pulse train that glides
// between notes with delayed vibrato, shaped by the formants of five vowels into syllables, with
// breaths and "s" bursts between them. The phrase (3.86 s) repeats to fill `frames`; the same in
// every channel and on every run, VOCAL_TAKE_RMS_DBFS RMS over each whole phrase.
inline constexpr double VOCAL_TAKE_RMS_DBFS = -18.0;
struct VocalTake {
    Audio audio;
    std::vector<std::uint8_t> voiced;  // per frame: 1 inside a sung vowel (its fades excluded)
};
[[nodiscard]] VocalTake vocal_take(double rate, std::size_t channel_count, std::size_t frames);

}  // namespace testhost
