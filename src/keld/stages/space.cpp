#include "keld/stages/space.h"

#include <algorithm>
#include <cmath>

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

}  // namespace

float space_duck_level(SpaceState& space, const Settings& s, float x, float sidechain,
                       bool has_sidechain) noexcept {
    const float voice = std::fabs(x);
    float key = 0.0f;
    if (s.duck_off) {
        key = 0.0f;
    } else if (!s.duck_from_sc) {
        key = voice;
    } else if (has_sidechain) {
        key = s.duck_both ? std::max(std::fabs(sidechain), voice) : std::fabs(sidechain);
    } else {
        key = s.duck_both ? voice : 0.0f;
    }
    // A non-finite key would hold the follower there for good.
    if (!std::isfinite(key)) key = 0.0f;
    space.duck_env += (key - space.duck_env) * (key > space.duck_env ? 0.05f : 0.0004f);
    if (!level_read(s)) return 0.0f;
    const float db = 20.0f * std::log10(std::max(space.duck_env, 1e-6f));
    return std::clamp((db + 45.0f) / 35.0f, 0.0f, 1.0f);
}

}  // namespace keld
