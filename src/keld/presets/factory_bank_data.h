#pragma once
// The generated tables of the factory bank (factory_bank_data.cpp, written by
// scripts/presets/gen_factory_bank.py): the records, the shared base chain and the seventeen
// style chains with the presets that use them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "keld/presets/factory_preset.h"

namespace keld {

inline constexpr std::size_t STYLE_CHAIN_COUNT = 17;
// The group whose chain serves a Signature Styles preset named in no other group.
inline constexpr std::size_t FALLBACK_STYLE_CHAIN = 6;

// The base chain of the Moods, Creative, Movie FX, Modulation, Hooks & Ad-libs and Synth &
// Vintage presets.
extern const std::array<factory::ParamValue, 35> SHARED_BASE_CHAIN;
// The chains of the Signature Styles groups, group 1 first.
extern const std::array<std::span<const factory::ParamValue>, STYLE_CHAIN_COUNT> STYLE_CHAINS;

// A Signature Styles preset, by current name, and the index of its group's chain.
struct StyleChainMember {
    std::string_view name;
    std::uint8_t chain;
};
// Every Signature Styles preset outside the fallback group.
extern const std::array<StyleChainMember, 174> STYLE_CHAIN_MEMBERS;

}  // namespace keld
