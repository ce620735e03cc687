#include "keld/engine/rack_steps.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace keld {

void run_rack(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    const Settings& s = ctx.settings;
    if (ctx.index == 0) {
        // The effects follow the effects clock: its own tempo when one is set, else the host's.
        const bool own_clock = s.fx_tempo > 1.0;
        const double tempo = own_clock ? std::clamp(s.fx_tempo, 20.0, 400.0) : ctx.tempo;
        rack_update(e.rack, s.rack, tempo, own_clock || ctx.playing, r.fx_beat);
    }
    const float pitch = r.pitch;
    // A mono chain carries its signal in the left lane.
    const StereoSample x{r.left, r.stereo ? r.right : r.left};
    const StereoSample y = rack_section_tick(e.rack, x, s.rack, s.rack_on, s.rack_mix, ctx.sidechain, pitch);
    r.stereo = r.stereo || y.left != y.right;
    r.left = y.left;
    r.right = y.right;
}

void rack_publish(RackState& rack, TakeRecorder& take) noexcept {
    static_assert(RACK_ACTIVITY_COUNT == RACK_SLOTS);
    for (std::size_t i = 0; i < RACK_SLOTS; ++i)
        take.rack_activity[i].store(rack.activity[i], std::memory_order_relaxed);
    rack.activity.fill(0.0f);
}

}  // namespace keld
