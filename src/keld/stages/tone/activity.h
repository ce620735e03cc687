#pragma once
// The activity machine of the tone and FX sections. A section with nothing to do keeps running for
// a grace period, fades its wet part out and stops; one that gets work again first primes its
// oversampler histories with the new signal, then fades in. Neither edge clicks, because the dry
// signal the wet part fades against is delayed to line up with it.

#include <algorithm>
#include <cstdint>

namespace keld {

inline constexpr std::uint32_t ACTIVITY_IDLE_SAMPLES = 8192;
// Longer than the 4x path's 24 samples of history: the first wet samples carry no stale audio.
inline constexpr std::uint32_t ACTIVITY_PRIME_SAMPLES = 37;
inline constexpr float ACTIVITY_RAMP_STEP = 1.0f / 128.0f;  // 2.7 ms fade at 48 kHz
// Below -100 dBFS (10^(-100 / 20)) a sample counts as silence: a silent section has nothing to do.
inline constexpr float ACTIVITY_SILENCE = 1e-5f;

struct Activity {
    bool running = false;
    std::uint32_t idle = 0;       // samples without work while running
    std::uint32_t countdown = 0;  // priming samples left
    float ramp = 0.0f;            // weight of the wet part, 0 .. 1
};

// One sample; `work` says whether the section has something to do now. Returns the ramp that
// weights this sample's wet part (0 while priming). [audio-thread]
inline float activity_step(Activity& a, bool work) noexcept {
    if (work) {
        a.idle = 0;
        if (!a.running) {
            a.running = true;
            a.ramp = 0.0f;
            a.countdown = ACTIVITY_PRIME_SAMPLES;
        }
    } else if (a.running) {
        if (a.idle < ACTIVITY_IDLE_SAMPLES) {
            ++a.idle;
        } else {
            a.ramp -= ACTIVITY_RAMP_STEP;
            if (a.ramp <= 0.0f) {
                a.ramp = 0.0f;
                a.running = false;
            }
            return a.ramp;
        }
    }
    if (!a.running) return 0.0f;
    if (a.countdown > 0) {
        --a.countdown;
        return 0.0f;
    }
    a.ramp = std::min(1.0f, a.ramp + ACTIVITY_RAMP_STEP);
    return a.ramp;
}

}  // namespace keld
