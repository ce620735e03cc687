/*
 * Packs a Profile into the flat float vector of the live analysis and unpacks it again. Both
 * directions go through the same live:: positions, so a slot added or moved in one function has to
 * change in the other, or the value is dropped or lands in the wrong field. Neither function keeps
 * state between calls.
 */
#include "keld/records/voice_profile.h"

#include <algorithm>
#include <cmath>

namespace keld {

std::array<float, PROFILE_VALUES> profile_values(const Profile& p) noexcept {
    // Zeroed first, since no line below writes live::UNUSED.
    std::array<float, PROFILE_VALUES> v{};
    std::ranges::copy(p.bands, v.begin() + live::BANDS);
    v[live::LEVEL] = p.level_db;
    v[live::RANGE] = p.range_db;
    v[live::CREST] = p.crest_db;
    v[live::TAIL] = p.tail_db;
    v[live::SIDE] = p.side_db;
    v[live::NOISE] = p.noise_db;
    v[live::ACTIVE] = p.active_s;
    v[live::SIBILANCE] = p.sib_hz;
    v[live::PITCH] = p.pitch_hz;
    v[live::PITCH_LO] = p.pitch_lo_hz;
    v[live::OFF_CENTS] = p.off_cents;
    v[live::SUNG] = p.sung;
    v[live::ONSETS] = p.onsets_ps;
    std::ranges::copy(p.chroma, v.begin() + live::CHROMA);
    return v;
}

std::optional<Profile> profile_from_values(std::span<const float> v) noexcept {
    // Comes before the first read, so a short vector is not indexed past its end; surplus values
    // are ignored.
    if (v.size() < PROFILE_VALUES) return std::nullopt;
    Profile p;
    // A value that is not finite reads as the field's default.
    const auto take = [&](std::size_t i, float& field) {
        if (std::isfinite(v[i])) field = v[i];
    };
    for (std::size_t b = 0; b < PROFILE_BANDS; ++b) take(live::BANDS + b, p.bands[b]);
    take(live::LEVEL, p.level_db);
    take(live::RANGE, p.range_db);
    take(live::CREST, p.crest_db);
    take(live::TAIL, p.tail_db);
    take(live::SIDE, p.side_db);
    take(live::NOISE, p.noise_db);
    take(live::ACTIVE, p.active_s);
    take(live::SIBILANCE, p.sib_hz);
    take(live::PITCH, p.pitch_hz);
    take(live::PITCH_LO, p.pitch_lo_hz);
    take(live::OFF_CENTS, p.off_cents);
    take(live::SUNG, p.sung);
    take(live::ONSETS, p.onsets_ps);
    for (std::size_t c = 0; c < PROFILE_CHROMA; ++c) take(live::CHROMA + c, p.chroma[c]);
    return p;
}

}  // namespace keld
