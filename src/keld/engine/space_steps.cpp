#include "keld/engine/space_steps.h"

#include <algorithm>

#include "keld/engine/stereo_spreader.h"

namespace keld {
namespace {

// The effects' own tempo when one is set, else the host's.
double block_tempo(const Settings& s, double host_bpm) noexcept {
    return s.fx_tempo > 1.0 ? std::clamp(s.fx_tempo, 20.0, 400.0) : host_bpm;
}

}  // namespace

void run_space(ChainEngine& e, SectionId id, SampleRecord& r, const SectionContext& ctx) noexcept {
    const Settings& s = ctx.settings;
    SpaceState& space = e.space;
    if (ctx.index == 0) {
        if (id == section::DELAY) delay_block(space.delay, s, block_tempo(s, ctx.tempo));
        if (id == section::DOUBLER) doubler_block(space.doubler, s, r.beat);
    }
    if (!s.space_on) return;

    const float x = ((r.left - r.space_l) + (r.right - r.space_r)) * 0.5f;
    if (r.duck_level < 0.0f) r.duck_level = space_duck_level(space, s, x, ctx.sidechain, ctx.has_sidechain);
    Frame& meters = e.peak_frame;
    StereoSample wet{};
    switch (id) {
        case section::DOUBLER:
            wet = doubler_tick(space.doubler, s, x, meters[frame_at::DOUBLER_WET]);
            break;
        case section::DELAY:
            wet = delay_tick(space.delay, s, x, r.duck_level, meters[frame_at::DELAY_WET],
                             meters[frame_at::SPACE_DUCK_DB]);
            r.space_send = wet.left + wet.right;
            break;
        case section::REVERB:
            wet = reverb_tick(
                space.reverb, s,
                {.x = x, .delay_send = r.space_send, .duck_level = r.duck_level, .sidechain = ctx.sidechain},
                meters[frame_at::REVERB_WET], meters[frame_at::SPACE_DUCK_DB]);
            break;
        default:
            break;
    }
    // Width and pan act on the wet pair alone.
    const StereoSample out =
        spreader_tick(e.spreaders[id], wet.left, wet.right, e.section_width[id], e.section_pan[id]);
    r.left += out.left;
    r.right += out.right;
    r.space_l += out.left;
    r.space_r += out.right;
    r.space_active = true;
    r.stereo = r.stereo || out.left != out.right;
}

}  // namespace keld
