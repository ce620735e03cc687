/*
 * Forwards a block unchanged to chain_process_with together with a freshly made SectionDispatch,
 * so this entry point adds no state of its own.
 */
#include "keld/engine/chain_process.h"

#include "keld/engine/chain_frame.h"
#include "keld/engine/section_dispatch.h"

namespace keld {

void chain_process(ChainEngine& engine, std::span<float> left, std::span<float> right,
                   std::optional<Sidechain> sidechain, const Settings& settings, double tempo,
                   std::optional<double> position) noexcept {
    chain_process_with(engine, left, right, sidechain, settings, tempo, position, SectionDispatch{});
}

}  // namespace keld
