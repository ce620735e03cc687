#pragma once
// The built-in chain presets: twelve named section orders (order only) and sixteen PRO chains
// (one to four section copies with fixed settings), with the helpers that build them. The lists
// are built anew on every call. No Dear ImGui here. [thread-safe] for everything below.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keld/presets/chain_preset.h"
#include "keld/records/copy_opt.h"

namespace keld {

inline constexpr std::string_view PRO_PREFIX = "PRO: ";

// One copy of a PRO chain: its kind, the section it runs after, its options and its settings
// (parameter id without the copy prefix, plain value).
struct ChainCopySpec {
    CopyKind kind = CopyKind::eq;
    SectionId after = 0;
    CopyOpt opt{};
    std::vector<std::pair<std::string, float>> values;
};

// One band of an EQ copy: band number 1..12, type (0 Bell, 1 Low Shelf, 2 High Shelf, 3 Low Cut),
// frequency (Hz), gain (dB), Q.
struct EqBandSpec {
    int band = 1;
    int type = 0;
    float freq = 1000.0f;
    float gain = 0.0f;
    float q = 0.7f;
};

// A named section order: every list empty, order_only set.
[[nodiscard]] ChainPreset new_chain_record(std::string name, std::string desc,
                                           std::span<const std::uint8_t> order);

// A chain of copies: each copy's slot counts the earlier copies of its kind; an opts entry only
// for options that differ from the defaults.
[[nodiscard]] ChainPreset build_pro_chain(std::string name, std::string desc,
                                          std::span<const std::uint8_t> order,
                                          std::span<const ChainCopySpec> copies);

// ("eq_on", 1), then per band ("on_b", 1), ("t_b", type), ("f_b", Hz), ("g_b", dB), ("q_b", Q).
[[nodiscard]] std::vector<std::pair<std::string, float>> eq_band_values(std::span<const EqBandSpec> bands);

// The sixteen PRO chains in list order.
[[nodiscard]] std::vector<ChainPreset> pro_chains();
// The twelve named section orders, then the PRO chains: 28 in all.
[[nodiscard]] std::vector<ChainPreset> builtin_chains();

// `order` with `id` taken out and put back right after `after` (at the end when `after` is missing).
[[nodiscard]] std::vector<std::uint8_t> order_with_move(std::vector<std::uint8_t> order, SectionId id,
                                                        SectionId after);

}  // namespace keld
