#include "host/signal.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

// Index
// - [SECTION] The vocal take
// - [SECTION] Signals

namespace testhost {
namespace {

constexpr float LEVEL = 0.5f;  // -6 dBFS: room for a plug-in's gain before clipping
constexpr std::uint32_t NOISE_SEED = 0x9E3779B9u;

// xorshift32: small, fast, and the same sequence on every machine.
float noise_next(std::uint32_t& state) noexcept {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 4294967295.0f * 2.0f - 1.0f;
}

struct Noise {
    std::uint32_t state = NOISE_SEED;
    float next() noexcept { return noise_next(state); }
};

}  // namespace

// [SECTION] The vocal take

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

// RBJ biquad, direct form I; enough for a few fixed filters per event.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double process(double x) noexcept {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
    void set(double b0n, double b1n, double b2n, double a0, double a1n, double a2n) noexcept {
        b0 = b0n / a0, b1 = b1n / a0, b2 = b2n / a0, a1 = a1n / a0, a2 = a2n / a0;
    }
    // Band-pass with 0 dB at its centre.
    void bandpass(double hz, double q, double rate) noexcept {
        const double w = TWO_PI * std::min(hz, 0.45 * rate) / rate, alpha = std::sin(w) / (2.0 * q);
        set(alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w), 1 - alpha);
    }
    void highpass(double hz, double q, double rate) noexcept {
        const double w = TWO_PI * std::min(hz, 0.45 * rate) / rate, alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
};

// Typical adult vowel formants (Hz) and their bandwidths.
struct Vowel {
    std::array<double, 3> hz;
};
constexpr std::array<Vowel, 5> VOWELS{{
    {{730, 1090, 2440}},  // a
    {{530, 1840, 2480}},  // e
    {{270, 2290, 3010}},  // i
    {{570, 840, 2410}},   // o
    {{300, 870, 2240}},   // u
}};
constexpr std::array<double, 3> FORMANT_BANDWIDTH_HZ{80, 90, 120};
constexpr std::array<double, 3> FORMANT_GAIN{1.0, 0.7, 0.5};

enum class Sound : std::uint8_t { Rest, Vowel, S, Breath };
struct Event {
    Sound sound;
    double seconds;
    std::uint8_t vowel = 0;  // index into VOWELS
    double note = 0;         // MIDI note the vowel glides to
};
// One phrase, 3.86 s: syllables on a small tune, each gliding from the last note.
constexpr std::array PHRASE{
    Event{Sound::Breath, 0.30}, Event{Sound::Vowel, 0.34, 0, 57},
    Event{Sound::S, 0.11},      Event{Sound::Vowel, 0.30, 1, 60},
    Event{Sound::Rest, 0.06},   Event{Sound::Vowel, 0.42, 2, 62},
    Event{Sound::S, 0.13},      Event{Sound::Vowel, 0.55, 3, 64},
    Event{Sound::Breath, 0.28}, Event{Sound::Vowel, 0.32, 4, 62},
    Event{Sound::Rest, 0.04},   Event{Sound::Vowel, 0.60, 0, 59},
    Event{Sound::S, 0.16},      Event{Sound::Rest, 0.25},
};
constexpr double FIRST_NOTE = 55;
constexpr double GLIDE_S = 0.09;  // time to reach the next note
constexpr double VIBRATO_HZ = 5.5, VIBRATO_SEMITONES = 0.3;
constexpr double VIBRATO_START_S = 0.15, VIBRATO_RISE_S = 0.2;  // sung vibrato sets in late
constexpr double VOWEL_ATTACK_S = 0.03, VOWEL_RELEASE_S = 0.05;
constexpr double GLOTTAL_TILT_HZ = 300;           // one pole: -6 dB per octave above it
constexpr double S_REL = 0.3, BREATH_REL = 0.06;  // RMS against the vowels': about -10 and -24 dB

// 0 -> 1 -> 0 over an event with raised-cosine fades.
double fade(double t, double length, double attack, double release) noexcept {
    const auto rise = [](double x) {
        return 0.5 - 0.5 * std::cos(std::numbers::pi * std::clamp(x, 0.0, 1.0));
    };
    return std::min(rise(t / attack), rise((length - t) / release));
}

// Sum of the first n cosine harmonics of phase theta, divided by n: a pulse without aliasing.
double pulse(double theta, double n) noexcept {
    const double den = std::sin(theta / 2.0);
    if (std::abs(den) < 1e-9) return 1.0;
    return (std::sin((n + 0.5) * theta) / (2.0 * den) - 0.5) / n;
}

struct Phrase {
    std::vector<double> vowels, s, breath;  // the three sounds apart, for their levels
    std::vector<std::uint8_t> voiced;
};

Phrase sing_phrase(double rate) {
    Phrase out;
    std::size_t length = 0;
    for (const Event& e : PHRASE) length += static_cast<std::size_t>(e.seconds * rate);
    out.vowels.assign(length, 0.0), out.s.assign(length, 0.0), out.breath.assign(length, 0.0);
    out.voiced.assign(length, 0);

    Noise noise;
    std::array<Biquad, 3> formants;
    Biquad hiss, breath;
    hiss.highpass(4500, 0.7, rate);
    breath.bandpass(1200, 0.5, rate);
    const double tilt = 1.0 - std::exp(-TWO_PI * GLOTTAL_TILT_HZ / rate);
    double tilted = 0.0, phase = 0.0, last_note = FIRST_NOTE;
    std::size_t at = 0;
    for (const Event& e : PHRASE) {
        const auto n = static_cast<std::size_t>(e.seconds * rate);
        if (e.sound == Sound::Vowel)
            for (std::size_t k = 0; k < formants.size(); ++k)
                formants[k].bandpass(VOWELS[e.vowel].hz[k], VOWELS[e.vowel].hz[k] / FORMANT_BANDWIDTH_HZ[k],
                                     rate);
        for (std::size_t i = 0; i < n; ++i, ++at) {
            const double t = static_cast<double>(i) / rate;
            const double white = noise.next();
            // Noise filters run all the time so that their state is not a click at each burst.
            const double h = hiss.process(white), b = breath.process(white);
            switch (e.sound) {
                case Sound::Rest:
                    break;
                case Sound::S:
                    out.s[at] = h * fade(t, e.seconds, 0.02, 0.04);
                    break;
                case Sound::Breath:
                    out.breath[at] = b * fade(t, e.seconds, 0.08, 0.12);
                    break;
                case Sound::Vowel: {
                    const double x = std::min(t / GLIDE_S, 1.0);
                    double semis = last_note + (e.note - last_note) * x * x * (3.0 - 2.0 * x);
                    const double vib = std::clamp((t - VIBRATO_START_S) / VIBRATO_RISE_S, 0.0, 1.0);
                    semis += VIBRATO_SEMITONES * vib * std::sin(TWO_PI * VIBRATO_HZ * t);
                    const double f0 = 440.0 * std::exp2((semis - 69.0) / 12.0);
                    phase += f0 / rate;
                    phase -= std::floor(phase);
                    const double harmonics = std::max(1.0, std::floor(0.45 * rate / f0));
                    tilted += tilt * (pulse(TWO_PI * phase, harmonics) - tilted);
                    double v = 0.0;
                    for (std::size_t k = 0; k < formants.size(); ++k)
                        v += FORMANT_GAIN[k] * formants[k].process(tilted);
                    out.vowels[at] = v * fade(t, e.seconds, VOWEL_ATTACK_S, VOWEL_RELEASE_S);
                    out.voiced[at] = t >= VOWEL_ATTACK_S && t <= e.seconds - VOWEL_RELEASE_S ? 1 : 0;
                    break;
                }
            }
        }
        if (e.sound == Sound::Vowel) last_note = e.note;
    }
    return out;
}

// RMS of x over the samples where it sounds.
double sounding_rms(const std::vector<double>& x) {
    double sum = 0.0;
    std::size_t n = 0;
    for (const double v : x)
        if (v != 0.0) sum += v * v, ++n;
    return n == 0 ? 1.0 : std::sqrt(sum / static_cast<double>(n));
}

// One phrase at its level: the samples and, per sample, 1 inside a sung vowel.
struct VoicePhrase {
    std::vector<float> samples;
    std::vector<std::uint8_t> voiced;
};

VoicePhrase voice_phrase(double rate) {
    const Phrase p = sing_phrase(rate);
    const double rv = sounding_rms(p.vowels), rs = sounding_rms(p.s), rb = sounding_rms(p.breath);
    std::vector<double> mono(p.vowels.size());
    double power = 0.0;
    for (std::size_t i = 0; i < mono.size(); ++i) {
        mono[i] = p.vowels[i] / rv + S_REL * p.s[i] / rs + BREATH_REL * p.breath[i] / rb;
        power += mono[i] * mono[i];
    }
    // Level set on the whole phrase, so a take of whole phrases is at the stated RMS.
    const double gain =
        std::pow(10.0, VOCAL_TAKE_RMS_DBFS / 20.0) / std::sqrt(power / static_cast<double>(mono.size()));
    VoicePhrase out{std::vector<float>(mono.size()), p.voiced};
    for (std::size_t i = 0; i < mono.size(); ++i) out.samples[i] = static_cast<float>(gain * mono[i]);
    return out;
}

}  // namespace

VocalTake vocal_take(double rate, std::size_t channel_count, std::size_t frames) {
    const VoicePhrase p = voice_phrase(rate);
    VocalTake take{audio_silence(rate, channel_count, frames), std::vector<std::uint8_t>(frames, 0)};
    for (std::size_t i = 0; i < frames; ++i) {
        const std::size_t k = i % p.samples.size();
        for (auto& c : take.audio.channels) c[i] = p.samples[k];
        take.voiced[i] = p.voiced[k];
    }
    return take;
}

// [SECTION] Signals

namespace {

std::optional<double> parse_double(std::string_view text) {
    double v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || p != text.data() + text.size()) return std::nullopt;
    return v;
}

// "A3", "F#", "Bb2": MIDI note number; octave 4 (C4 = 60) when none is given.
std::optional<int> parse_note_name(std::string_view text) {
    constexpr std::array<int, 7> SEMITONES{9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G') return std::nullopt;
    int note = SEMITONES[static_cast<std::size_t>(text[0] - 'A')];
    text.remove_prefix(1);
    if (!text.empty() && (text[0] == '#' || text[0] == 'b')) {
        note += text[0] == '#' ? 1 : -1;
        text.remove_prefix(1);
    }
    int octave = 4;
    if (!text.empty()) {
        const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), octave);
        if (ec != std::errc{} || p != text.data() + text.size() || octave < 0 || octave > 8)
            return std::nullopt;
    }
    return 12 * (octave + 1) + note;
}

double note_hz(int note) {
    return 440.0 * std::exp2((note - 69) / 12.0);
}

}  // namespace

std::expected<SignalSource, std::string> SignalSource::make(std::string_view spec, double rate) {
    SignalSource s;
    s.rate_ = rate;
    if (spec == "silence") return s;
    if (spec == "noise") {
        s.kind_ = Kind::Noise;
        s.noise_state_ = NOISE_SEED;
        return s;
    }
    if (spec == "voice") {
        s.kind_ = Kind::Voice;
        s.phrase_ = voice_phrase(rate).samples;
        return s;
    }
    if (spec.starts_with("sine:")) {
        const auto hz = parse_double(spec.substr(5));
        if (!hz || !(*hz > 0) || *hz >= rate / 2)
            return std::unexpected(
                fmt::format("signal \"{}\": expected sine:<hz> with 0 < hz < {}", spec, rate / 2));
        s.kind_ = Kind::Tones;
        s.tones_hz_ = {*hz};
        return s;
    }
    if (spec.starts_with("chord:")) {
        const auto rest = spec.substr(6);
        const auto colon = rest.find(':');
        const auto root = parse_note_name(rest.substr(0, colon));
        const auto quality = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (!root || (quality != "maj" && quality != "min"))
            return std::unexpected(fmt::format(
                "signal \"{}\": expected chord:<root>:<maj|min> with a root such as C4, F#3 or Bb", spec));
        const int third = quality == "maj" ? 4 : 3;
        for (const int interval : {0, third, 7}) s.tones_hz_.push_back(note_hz(*root + interval));
        if (s.tones_hz_.back() >= rate / 2)
            return std::unexpected(fmt::format("signal \"{}\": the chord lies above {} Hz", spec, rate / 2));
        s.kind_ = Kind::Tones;
        return s;
    }
    return std::unexpected(fmt::format(
        "signal \"{}\": expected silence, noise, sine:<hz>, chord:<root>:<maj|min> or voice", spec));
}

void SignalSource::fill(std::span<const std::span<float>> channels) noexcept {
    if (channels.empty()) return;
    const std::size_t frames = channels[0].size();
    const std::span<float> first = channels[0];
    switch (kind_) {
        case Kind::Silence:
            std::ranges::fill(first, 0.0f);
            break;
        case Kind::Noise:
            // A value per channel and frame, in that order: the channels are not the same noise.
            for (std::size_t i = 0; i < frames; ++i)
                for (const auto& c : channels) c[i] = LEVEL * noise_next(noise_state_);
            break;
        case Kind::Tones: {
            // Each tone's share of the level: a chord's peaks stay where one sine's are.
            const double level = LEVEL / static_cast<double>(tones_hz_.size());
            for (std::size_t i = 0; i < frames; ++i) {
                const auto n = static_cast<double>(position_ + i);
                double v = 0.0;
                for (const double hz : tones_hz_) v += std::sin(2.0 * std::numbers::pi * hz * n / rate_);
                first[i] = static_cast<float>(level * v);
            }
            break;
        }
        case Kind::Voice:
            for (std::size_t i = 0; i < frames; ++i) first[i] = phrase_[(position_ + i) % phrase_.size()];
            break;
    }
    if (kind_ != Kind::Noise)
        for (const auto& c : channels.subspan(1)) std::ranges::copy(first, c.begin());
    position_ += frames;
}

std::expected<Audio, std::string> signal_generate(std::string_view spec, double rate,
                                                  std::size_t channel_count, std::size_t frames) {
    auto source = SignalSource::make(spec, rate);
    if (!source) return std::unexpected(source.error());
    Audio audio = audio_silence(rate, channel_count, frames);
    const std::vector<std::span<float>> channels(audio.channels.begin(), audio.channels.end());
    source->fill(channels);
    return audio;
}

}  // namespace testhost
