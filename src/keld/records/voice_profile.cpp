#include "keld/records/voice_profile.h"

#include <algorithm>

namespace keld {

std::array<float, PROFILE_VALUES> profile_values(const Profile& p) noexcept {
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
    if (v.size() < PROFILE_VALUES) return std::nullopt;
    Profile p;
    std::copy_n(v.begin() + live::BANDS, PROFILE_BANDS, p.bands.begin());
    p.level_db = v[live::LEVEL];
    p.range_db = v[live::RANGE];
    p.crest_db = v[live::CREST];
    p.tail_db = v[live::TAIL];
    p.side_db = v[live::SIDE];
    p.noise_db = v[live::NOISE];
    p.active_s = v[live::ACTIVE];
    p.sib_hz = v[live::SIBILANCE];
    p.pitch_hz = v[live::PITCH];
    p.pitch_lo_hz = v[live::PITCH_LO];
    p.off_cents = v[live::OFF_CENTS];
    p.sung = v[live::SUNG];
    p.onsets_ps = v[live::ONSETS];
    std::copy_n(v.begin() + live::CHROMA, PROFILE_CHROMA, p.chroma.begin());
    return p;
}

}  // namespace keld
