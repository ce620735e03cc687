#include "keld/engine/chain_latency.h"

#include "keld/engine/chain_engine.h"
#include "keld/engine/section_order.h"
#include "keld/engine/tune_steps.h"

namespace keld {
namespace {

// Oversampled places that count the base latency: tone, FX and the output stage.
constexpr std::uint32_t OVERSAMPLED_PLACES = 3;
// Extra delay of a stage oversampling 4x (two nested 2x stages) over one at 2x.
constexpr std::uint32_t FOUR_X_EXTRA = 8;

std::uint32_t u32(std::uint64_t v) noexcept {
    return static_cast<std::uint32_t>(v);  // wrapping, as the sum is defined
}

}  // namespace

std::uint32_t chain_latency(const ChainEngine& e) noexcept {
    const std::uint32_t os = u32(e.oversampling_latency);
    std::uint32_t l = OVERSAMPLED_PLACES * os;
    if (os != 0 && e.tone_4x) l += FOUR_X_EXTRA;
    if (os != 0 && e.fx_4x) l += FOUR_X_EXTRA;
    l += u32(tune_latency(e));
    l += u32(e.restore_latency);
    l += u32(e.arp_latency);
    l += u32(e.limiter_lookahead);
    if (e.linear_eq_active) l += u32(LINEAR_EQ_LATENCY);
    return l;
}

}  // namespace keld
