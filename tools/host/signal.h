#pragma once
// Generated test signals: "silence", "noise" (white, fixed seed, so renders repeat exactly),
// "sine:<hz>" and "chord:<root>:<maj|min>" (a triad of sines on a root note such as "A3", "F#",
// "Bb2"; octave 4 when none is given), each peaking at half of full scale, and "voice", the vocal
// take below.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/audio.h"

namespace testhost {

// One signal as a stream: each fill continues where the last ended, so a signal made block by
// block is sample for sample the one `signal_generate` makes at once.
class SignalSource {
  public:
    // The error names the signal text and what was expected. Allocates (the voice makes its phrase).
    static std::expected<SignalSource, std::string> make(std::string_view spec, double rate);

    // The next frames into every channel (all of one length): the same in each, but for noise,
    // which draws a value per channel and frame. Never allocates.
    void fill(std::span<const std::span<float>> channels) noexcept;

  private:
    enum class Kind : std::uint8_t { Silence, Noise, Tones, Voice };
    SignalSource() = default;

    Kind kind_ = Kind::Silence;
    double rate_ = 0.0;
    std::uint64_t position_ = 0;     // samples made so far
    std::uint32_t noise_state_ = 0;  // xorshift32
    std::vector<double> tones_hz_;   // sine: one, chord: three
    std::vector<float> phrase_;      // voice: one phrase, repeated
};

// `frames` samples of the signal in each channel, as one fill of a fresh source makes them.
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
