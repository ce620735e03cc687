// The perform pads and the automatic throw in the output pass: what they add to the pair.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "keld/dsp/vec4.h"
#include "keld/engine/chain_engine.h"
#include "keld/engine/output_stage.h"
#include "keld/stages/space/delay.h"

namespace keld {

namespace {

constexpr std::uint16_t BUILT_IN_BITS = (1u << BUILT_IN_PAD_EFFECTS) - 1;

// Whether word_effects can give anything but 0 this block.
bool word_effects_apply(const ChainEngine& e, const Settings& s) noexcept {
    return s.pitch_edit_on && e.take;
}

// The pitch editor's word effects at the sample's grid step (the tune section's output step):
// none while pitch editing is off, the transport stands or the step lies beyond the cells.
std::uint16_t word_effects(const ChainEngine& e, const Settings& s, std::int32_t step) noexcept {
    if (!word_effects_apply(e, s) || step < 0 || static_cast<std::size_t>(step) >= PITCH_EDIT_STEPS) return 0;
    return e.take->cells.word_fx[static_cast<std::size_t>(step)].load(std::memory_order_relaxed) &
           BUILT_IN_BITS;
}

// Whether the pads and the throw rest, word effects aside.
bool pads_rest(const ChainEngine& e, const Settings& s) noexcept {
    return e.perform.rate != 0.0f && s.athrow_mode == 0 &&
           perform_pads_idle(e.perform, {.on = s.pads, .fx = s.pad_fx});
}

}  // namespace

bool perform_rests(const ChainEngine& e, const Settings& s, std::size_t n) noexcept {
    if (!pads_rest(e, s)) return false;
    if (!word_effects_apply(e, s)) return true;
    // No word effect at any of the block's grid steps; a step lasts many samples: the samples on
    // the step last looked at pass four at a time.
    using Int4 = std::int32_t __attribute__((vector_size(16)));
    const std::int32_t* const note = e.aux->note.data();
    std::int32_t last = -1;
    for (std::size_t i = 0; i < n; ++i) {
        for (; i + 4 <= n; i += 4) {
            Int4 four;
            std::memcpy(&four, note + i, sizeof four);
            if (__builtin_ia32_movmskps(std::bit_cast<Vec4>(four == last)) != 0xf) break;
        }
        if (i == n) break;
        const std::int32_t step = note[i];
        if (step == last) continue;
        last = step;
        if (word_effects(e, s, step) != 0) return false;
    }
    return true;
}

PerformReads perform_reads(const ChainEngine& e, const Settings& s) noexcept {
    return {.steps = !pads_rest(e, s) || word_effects_apply(e, s), .input = s.athrow_mode != 0};
}

StereoSample perform_returns(ChainEngine& e, const Settings& s, std::size_t i, StereoSample x) noexcept {
    if (e.perform.rate == 0.0f) return {};  // copies have no pads
    const AuxLanes& aux = *e.aux;
    const auto tempo = static_cast<float>(e.effects_tempo);
    const PadInput pads{.on = s.pads,
                        .fx = s.pad_fx,
                        .word_effects = word_effects(e, s, aux.note[i]),
                        .tempo = tempo,
                        .position = aux.fx_beat[i]};
    // Idle pads give a finite input back: what they add is exactly 0.
    const bool idle = s.athrow_mode == 0 && std::isfinite(x.left) && std::isfinite(x.right) &&
                      perform_pads_idle(e.perform, pads);
    if (idle) return {0.0f, 0.0f};
    const StereoSample y = perform_pads_tick(e.perform, pads, x);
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
