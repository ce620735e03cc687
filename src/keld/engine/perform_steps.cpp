// The perform pads and the automatic throw in the output pass: what they add to the pair.

#include <algorithm>

#include "keld/engine/chain_engine.h"
#include "keld/engine/output_stage.h"
#include "keld/stages/delay.h"

namespace keld {

StereoSample perform_returns(ChainEngine& e, const Settings& s, std::size_t i, StereoSample x) noexcept {
    if (e.perform.rate == 0.0f) return {};  // copies have no pads
    const AuxLanes& aux = *e.aux;
    const auto tempo = static_cast<float>(e.effects_tempo);
    // Word effects of the pitch editor do not engage the pads yet.
    const StereoSample y = perform_pads_tick(
        e.perform, {.on = s.pads, .fx = s.pad_fx, .tempo = tempo, .position = aux.fx_beat[i]}, x);
    StereoSample out{y.left - x.left, y.right - x.right};
    if (s.athrow_mode != 0) {
        const float echo = delay_echo_seconds(s.delay_div, s.echo_ms_mode, s.echo_ms, e.effects_tempo);
        const float beat = 60.0f / std::clamp(tempo, 30.0f, 300.0f);
        const StereoSample t =
            autothrow_process(e.auto_throw, {.detector = aux.input[i],
                                             .x = y,
                                             .mode = s.athrow_mode,
                                             .level = s.athrow_level,
                                             .every = s.athrow_every,
                                             .echo_s = echo >= 0.2f ? echo : beat,
                                             .feedback = std::clamp(s.delay_fb, 0.3f, 0.7f),
                                             .high_cut_hz = s.delay_tone});
        out.left += t.left;
        out.right += t.right;
    }
    return out;
}

}  // namespace keld
