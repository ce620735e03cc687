#include "keld/stages/space/space.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace keld {

SpaceState space_new(float rate, bool with_doubler) {
    SpaceState space{.delay = delay_new(rate), .reverb = reverb_new(rate)};
    if (with_doubler) space.doubler = doubler_new(rate);
    return space;
}

void space_reset(SpaceState& space) noexcept {
    if (!space.doubler.input.buffer.empty()) doubler_reset(space.doubler);
    if (space_built(space)) {
        delay_reset(space.delay);
        reverb_reset(space.reverb);
    }
    space.duck_env = 0.0f;
}

namespace {

// Whether a duck amount reads the level: each scales it, so with all of them at 0 its value
// changes nothing and its logarithm is left out.
bool level_read(const Settings& s) noexcept {
    if (s.dly_duck != 0.0f || s.rev_duck != 0.0f) return true;
    return std::ranges::any_of(s.rev_layers, [](const RevLayer& l) { return l.duck != 0.0f; });
}

// The level for one sample, moving the follower `env` (a local over a slice, so that it stays in a
// register).
[[gnu::always_inline]] inline float duck_level_step(float& env, const DuckRun& run, float x,
                                                    float sidechain) noexcept {
    const float voice = std::fabs(x);
    float key = 0.0f;
    if (run.sidechain) {
        key = run.voice ? std::max(std::fabs(sidechain), voice) : std::fabs(sidechain);
    } else if (run.voice) {
        key = voice;
    }
    // A non-finite key would hold the follower there for good.
    if (!std::isfinite(key)) key = 0.0f;
    env += (key - env) * (key > env ? 0.05f : 0.0004f);
    if (!run.read) return 0.0f;
    const float db = 20.0f * std::log10(std::max(env, 1e-6f));
    return std::clamp((db + 45.0f) / 35.0f, 0.0f, 1.0f);
}

}  // namespace

DuckRun duck_run(const Settings& s, bool has_sidechain) noexcept {
    DuckRun run{.read = level_read(s)};
    if (s.duck_off) return run;
    if (!s.duck_from_sc) {
        run.voice = true;
    } else if (has_sidechain) {
        run.sidechain = true;
        run.voice = s.duck_both;
    } else {
        run.voice = s.duck_both;
    }
    return run;
}

namespace {

// Calls `f` with `b` as a compile-time constant.
template <class F>
void with_flag(bool b, F&& f) noexcept {
    if (b) {
        f(std::true_type{});
    } else {
        f(std::false_type{});
    }
}

}  // namespace

void space_duck_levels(SpaceState& space, const DuckRun& run, std::span<const float> x,
                       std::span<const float> sidechain, std::span<float> level) noexcept {
    // The run's fields as constants, so that the loop carries no branch on them and the follower
    // stays in a register.
    with_flag(run.voice, [&](auto voice) {
        with_flag(run.sidechain, [&](auto side) {
            with_flag(run.read, [&](auto read) {
                constexpr DuckRun kind{.voice = voice, .sidechain = side, .read = read};
                float env = space.duck_env;
                for (std::size_t k = 0; k < level.size(); ++k)
                    if (level[k] < 0.0f) level[k] = duck_level_step(env, kind, x[k], sidechain[k]);
                space.duck_env = env;
            });
        });
    });
}

float space_duck_level(SpaceState& space, const Settings& s, float x, float sidechain,
                       bool has_sidechain) noexcept {
    return duck_level_step(space.duck_env, duck_run(s, has_sidechain), x, sidechain);
}

}  // namespace keld
