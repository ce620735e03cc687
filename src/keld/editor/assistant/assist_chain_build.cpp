/*
 * Matches the request first and touches the editor later: the chain is built at once, while the
 * returned callback loads it into whatever state and setter it is run with.
 */
#include "keld/editor/assistant/assist_chain_build.h"

#include "keld/editor/presets/chain_load.h"
#include "keld/presets/assist_chain.h"

namespace keld {

std::optional<ChainBuild> find_assist_chain(const EditorState&, std::string_view request) {
    std::optional<AssistChain> built = build_assist_chain(request);
    if (!built) return std::nullopt;
    // Counted before the callback's capture moves the chain away.
    const std::size_t copies = built->chain.tabs.size();
    return ChainBuild{std::move(built->parts), copies,
                      [chain = std::move(built->chain)](EditorState& state, HostSetter& setter) {
                          apply_chain_preset(state, setter, chain);
                      }};
}

}  // namespace keld
