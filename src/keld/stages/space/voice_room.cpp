/*
 * Turns a stage position into sound: placement_compute works out geometry in metres with the
 * listener at the origin, voice_placement_update turns that record into filter coefficients and
 * delay taps, and placement_tick renders one sample from them. voice_motion is separate and
 * stateless, giving a moved position from the beat count alone. A new or reset unit needs an
 * update before its ticks follow a position; until the first one its direct gain and tap count are
 * zero. Updates replace coefficients and taps but leave ring and filter states running, so the
 * sound carries on through a move.
 */
#include "keld/stages/space/voice_room.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/float_convert.h"

namespace keld {
namespace {

constexpr float SPEED_OF_SOUND = 343.0f;  // m/s
constexpr float EAR_HEIGHT = 1.6f;        // m above the floor
constexpr float WALL_GAIN = 0.55f;
constexpr float FLOOR_GAIN = 0.5f, CEILING_GAIN = 0.4f;
constexpr float ROOM_RING_S = 0.4f;
constexpr float SMOOTHING_HZ = 6000.0f;
constexpr float ELEVATION_SHELF_HZ = 7000.0f, ELEVATION_SHELF_DB = 4.0f;

float clamp1(float v) noexcept {
    return std::clamp(v, -1.0f, 1.0f);
}

// Floor, not truncation, keeps negative beats in range: -0.25 gives 0.75. The fraction is taken in
// double so that a large beat count keeps its precision.
float frac(double v) noexcept {
    const double f = v - std::floor(v);
    return static_cast<float>(f);
}

float cross(StagePoint a, StagePoint b) noexcept {
    return a.x * b.y - a.y * b.x;
}

// Once the record is full, further reflections are dropped, so the order of calls decides which
// stay: walls first, then floor and ceiling.
void add(PlacementRecord& r, float delay_s, float gain, float pan) noexcept {
    if (r.count < MAX_REFLECTIONS) r.reflections[r.count++] = {std::max(delay_s, 0.0f), gain, pan};
}

// Image of the source in the wall a-b, kept when the path from the listener to it crosses the wall.
void wall_reflection(PlacementRecord& r, StagePoint a, StagePoint b, StagePoint p, float pz, float direct,
                     float g) noexcept {
    // Mirrors p in the wall's line, then solves along_path * image = a + along_wall * e with cross
    // products. For p (0, 1) and a wall from (-2, 2) to (2, 2) the image is (0, 3), along_wall 0.5
    // and along_path 0.667: a hit. At ear level the path is 3 m against 1 m direct, so the delay
    // is 2 / 343 s, about 5.8 ms.
    const StagePoint e{b.x - a.x, b.y - a.y};
    const float len2 = e.x * e.x + e.y * e.y;
    if (len2 < 1e-6f) return;
    const float t = ((p.x - a.x) * e.x + (p.y - a.y) * e.y) / len2;
    const StagePoint foot{a.x + t * e.x, a.y + t * e.y};
    const StagePoint image{2.0f * foot.x - p.x, 2.0f * foot.y - p.y};
    const float den = cross(image, e);
    // A path parallel to the wall never meets it, and the divisions below need den away from zero.
    if (std::fabs(den) < 1e-6f) return;
    const float along_wall = cross(a, image) / den;
    const float along_path = cross(a, e) / den;
    if (along_wall < 0.0f || along_wall > 1.0f || along_path < 0.0f || along_path > 1.0f) return;
    // Walls are upright, so mirroring leaves the height pz as it was.
    const float d = std::sqrt(image.x * image.x + image.y * image.y + pz * pz);
    add(r, (d - direct) / SPEED_OF_SOUND, direct / d * WALL_GAIN * g, std::sin(std::atan2(image.x, image.y)));
}

}  // namespace

StagePosition voice_motion(std::uint64_t pattern, double beats, std::uint64_t rate_index, float size,
                           std::uint64_t index, std::uint64_t count, float x, float y, float z) noexcept {
    if (pattern == MOTION_STILL || !(size > 0.0f)) return {x, y, z};
    const double cycle =
        MOTION_CYCLE_BEATS[std::min<std::uint64_t>(rate_index, MOTION_CYCLE_BEATS.size() - 1)];
    const double q = beats / cycle;
    // Voices are spread evenly over the cycle. With 4-beat cycles, voice 1 of 4 at beat 6 has 0.25
    // + 1.5, so phase 0.75.
    const float phase =
        frac(static_cast<double>(index) / static_cast<double>(std::max<std::uint64_t>(count, 1)) + q);
    const float theta = TWO_PI_F * phase;
    const float r = std::min(size, 1.0f);
    // The minimum gives a voice at the centre a circle to travel; at size 1 it is 0.95.
    const float radius = std::max(std::sqrt(x * x + y * y), 0.65f * r + 0.3f);
    switch (pattern) {
        case MOTION_ORBIT:
        case MOTION_ORBIT_BACK:
        case MOTION_SPIRAL: {
            const float phi = std::atan2(x, y);
            float rho = std::min(radius, 1.0f);
            // The radius dips twice per turn, at size 1 down to half.
            if (pattern == MOTION_SPIRAL) rho *= 1.0f - (0.5f - 0.5f * std::cos(2.0f * theta)) * 0.5f * r;
            const float angle = pattern == MOTION_ORBIT_BACK ? phi - theta : phi + theta;
            return {clamp1(std::sin(angle) * rho), clamp1(std::cos(angle) * rho), z};
        }
        case MOTION_SWEEP:
            return {clamp1(x + r * std::sin(theta)), y, z};
        case MOTION_FRONT_BACK:
            return {x, clamp1(y + r * std::sin(theta)), z};
        case MOTION_RISE_FALL:
            return {x, y, clamp1(z + r * std::sin(theta))};
        case MOTION_FIGURE_8:
            return {clamp1(x + 0.8f * r * std::sin(theta)), clamp1(y + 0.5f * r * std::sin(2.0f * theta)), z};
        case MOTION_DRIFT: {
            // The whole position, not the phase: drift never repeats within a cycle.
            const float b = static_cast<float>(2.0 * std::numbers::pi * q);
            // Offsets each voice's waves so that they do not drift alike. The weights 0.4 and 0.6
            // keep x and y within half of r from the start position.
            const float c = 1.7f * static_cast<float>(index) + 0.3f;
            return {
                clamp1(x + (0.4f * std::sin(2.1f * c + 2.3f * b) + 0.6f * std::sin(c + b)) * 0.5f * r),
                clamp1(y + (0.4f * std::sin(1.9f * b + c) + 0.6f * std::cos(1.3f * c + 0.8f * b)) * 0.5f * r),
                clamp1(z + 0.3f * r * std::sin(0.7f * c + 0.6f * b))};
        }
        default:
            return {x, y, z};
    }
}

PlacementRecord placement_compute(std::uint64_t shape, float size_m, float x, float y, float z) noexcept {
    const StagePoint c = clamp_to_stage(shape, x, y);
    const float half = std::min(std::max(size_m, 2.0f), 60.0f) / 2.0f;
    const StagePoint p{c.x * half, c.y * half};
    const float azimuth = std::atan2(p.x, p.y);
    const float ceiling = std::min(std::max(0.34f * size_m, 2.4f), 20.0f) - EAR_HEIGHT;
    // z = 1 reaches the ceiling; z = -1 stops 1.52 m below the ears, just above the floor.
    const float pz = z >= 0.0f ? z * ceiling : EAR_HEIGHT * z * 0.95f;
    const float m = std::sqrt(p.x * p.x + p.y * p.y);
    const float e = std::atan2(pz, std::max(m, 0.001f));
    const float direct = std::max(std::sqrt(pz * pz + m * m), 0.3f);
    // Full level up to a reference distance, then falling as 1 / distance. On a 10 m stage the
    // reference is 1.25 m, so a voice at 2.5 m gets 0.5.
    const float g = std::min(std::max(0.25f * half, 0.5f) / direct, 1.0f);

    PlacementRecord r;
    if (shape >= STAGE_CIRCLE && shape <= STAGE_STAR) {
        const auto outline = stage_outline_points(shape);
        for (std::size_t k = 0; k < outline.size(); ++k) {
            const StagePoint a = outline[k], b = outline[(k + 1) % outline.size()];
            wall_reflection(r, {a.x * half, a.y * half}, {b.x * half, b.y * half}, p, pz, direct, g);
        }
        // Heights of the mirror images relative to the ears. The 3.2 is twice EAR_HEIGHT and must
        // change with it.
        for (const auto& [height, factor] :
             {std::pair{-3.2f - pz, FLOOR_GAIN}, std::pair{2.0f * ceiling - pz, CEILING_GAIN}}) {
            const float dd = std::max(std::sqrt(height * height + m * m), direct);
            add(r, (dd - direct) / SPEED_OF_SOUND, direct / dd * factor * g, 0.8f * std::sin(azimuth));
        }
    }
    r.lateral = std::cos(e) * std::sin(azimuth);
    r.front_back = std::cos(azimuth);
    r.elevation = std::clamp(e / (PI_F / 2.0f), -1.0f, 1.0f);
    r.direct_gain = g;
    r.air_hz = std::clamp(20000.0f / (direct / 25.0f + 1.0f), 4000.0f, 20000.0f);
    r.distance_m = direct;
    return r;
}

VoicePlacement placement_new(float rate) {
    VoicePlacement p;
    p.rate = rate;
    p.ring = delay_ring_new(saturating_cast<std::size_t>(std::floor(ROOM_RING_S * rate)) + 8);
    p.smoothing = 1.0f - std::exp(-TWO_PI_F * SMOOTHING_HZ / rate);
    placement_reset(p);
    return p;
}

void placement_reset(VoicePlacement& p) noexcept {
    // NaN equals nothing, so the next update cannot take its early return.
    p.size = std::numeric_limits<float>::quiet_NaN();
    p.air = 0.0f;
    p.elevation.s1 = p.elevation.s2 = 0.0f;
    delay_ring_clear(p.ring);
    p.reflected = {};
}

void voice_placement_update(VoicePlacement& p, std::uint64_t shape, float size_m, float x, float y,
                            float z) noexcept {
    if (shape == p.shape && size_m == p.size && x == p.x && y == p.y && z == p.z) return;
    p.shape = shape;
    p.size = size_m;
    p.x = x;
    p.y = y;
    p.z = z;
    const PlacementRecord& r = p.record = placement_compute(shape, size_m, x, y, z);
    p.air_coef = 1.0f - std::exp(-TWO_PI_F * r.air_hz / p.rate);
    p.elevation.c = high_shelf_coeffs(p.rate, ELEVATION_SHELF_HZ, r.elevation * ELEVATION_SHELF_DB);
    p.tap_count = r.count;
    p.energy = r.direct_gain * r.direct_gain;
    for (std::size_t k = 0; k < r.count; ++k) {
        const Reflection& f = r.reflections[k];
        // Constant-power pan: -1 gives left 1 and right 0, and 0 gives 0.707 each. The squares sum
        // to 1, so the energy below needs only the tap's gain.
        const float theta = (clamp1(f.pan) + 1.0f) * (PI_F / 4.0f);
        p.taps[k] = {std::max(f.delay_s * p.rate, 1.0f), f.gain, std::cos(theta), std::sin(theta)};
        p.energy += f.gain * f.gain;
    }
}

StereoSample placement_tick(VoicePlacement& p, VoicePanner& panner, float v, bool three_d) noexcept {
    p.air += (v - p.air) * p.air_coef;
    const float e = biquad_process(p.elevation, p.air);
    // The ring takes the voice before the air and elevation filters, so those colour the direct
    // sound only.
    delay_ring_push(p.ring, v);
    const float longest = static_cast<float>(p.ring.buffer.size() - 3);
    StereoSample r{};
    for (std::size_t k = 0; k < p.tap_count; ++k) {
        const ReflectionTap& t = p.taps[k];
        const float a = t.gain * delay_read_cubic(p.ring, std::clamp(t.delay, 1.0f, longest));
        r.left += a * t.left;
        r.right += a * t.right;
    }
    // This low-pass also softens the jump when an update swaps the taps.
    p.reflected.left += (r.left - p.reflected.left) * p.smoothing;
    p.reflected.right += (r.right - p.reflected.right) * p.smoothing;
    // Maps front_back 1 to depth 0, and -1 to depth 1.
    const float depth = std::clamp(0.5f - 0.5f * p.record.front_back, 0.0f, 1.0f);
    const StereoSample d =
        voice_panner_tick(panner, e * p.record.direct_gain, p.record.lateral, depth, three_d, 0.0f);
    return {d.left + p.reflected.left, d.right + p.reflected.right};
}

}  // namespace keld
