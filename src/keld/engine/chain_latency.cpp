/*
 * Adds up how many samples the engine's stages hold the audio back, as one total and as partial
 * sums along the section order. chain_latency works from the engine's fields alone, while
 * delay_through and delay_to_output walk the order in Settings and add what section_delay gives
 * for each section on their side of a point. The engine and settings are only read.
 */
#include "keld/engine/chain_latency.h"

#include <algorithm>

#include "keld/engine/chain_engine.h"
#include "keld/engine/tune_steps.h"
#include "keld/records/settings.h"
#include "keld/stages/tone/os_path.h"

namespace keld {
namespace {

// Oversampled places that count the base latency: tone, FX and the output stage.
constexpr std::uint32_t OVERSAMPLED_PLACES = 3;
std::uint32_t u32(std::uint64_t v) noexcept {
    return static_cast<std::uint32_t>(v);  // wrapping, as the sum is defined
}

}  // namespace

std::uint32_t chain_latency(const ChainEngine& e) noexcept {
    const std::uint32_t os = u32(e.oversampling_latency);
    std::uint32_t l = OVERSAMPLED_PLACES * os;
    // The 4x extra counts only on top of a non-zero base latency, so tone_4x alone adds nothing.
    // section_delay keeps the same condition.
    if (os != 0 && e.tone_4x) l += u32(OS_FOUR_X_EXTRA);
    if (os != 0 && e.fx_4x) l += u32(OS_FOUR_X_EXTRA);
    l += u32(tune_latency(e));
    l += u32(e.restore_latency);
    l += u32(e.arp_latency);
    l += u32(e.limiter_lookahead);
    l += u32(e.true_peak_delay);
    if (e.linear_eq_active) l += u32(LINEAR_EQ_LATENCY);
    return l;
}

std::uint64_t section_delay(const ChainEngine& e, SectionId id) noexcept {
    const std::uint64_t os = e.oversampling_latency;
    switch (id) {
        case section::EQ:
            return e.linear_eq_active ? LINEAR_EQ_LATENCY : 0;
        case section::TONE:
            return os != 0 ? os + (e.tone_4x ? OS_FOUR_X_EXTRA : 0) : 0;
        case section::FX:
            return os != 0 ? os + (e.fx_4x ? OS_FOUR_X_EXTRA : 0) : 0;
        case section::ARP:
            return e.arp_latency;
        case section::PITCH_EDIT:
            return e.pitch_edit_separate ? e.tune.edit.latency : 0;
        default:
            return 0;
    }
}

std::uint64_t delay_through(const ChainEngine& e, const Settings& s, SectionId upto) noexcept {
    std::uint64_t d = e.restore_latency;
    for (SectionId id : s.order) {
        d += section_delay(e, id);
        // Leaving after the addition includes the delay of `upto` itself. A section absent from
        // the order never stops the loop, so every section is counted.
        if (id == upto) break;
    }
    return d;
}

std::uint64_t delay_to_output(const ChainEngine& e, const Settings& s, SectionId from) noexcept {
    std::uint64_t d = e.oversampling_latency + e.limiter_lookahead + e.true_peak_delay;
    const auto at = std::ranges::find(s.order, from);
    // A section absent from the order leaves just the output stage's delay.
    if (at == s.order.end()) return d;
    for (auto it = at + 1; it != s.order.end(); ++it) d += section_delay(e, *it);
    return d;
}

}  // namespace keld
