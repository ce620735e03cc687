#pragma once
// A stored chain layout (`ChainSide`: parameter values, section order, section copies and their
// options) and the two chains of CHAIN MORPH (`ChainMorph`). Sides live in the persisted fields
// "chain-morph" and "scene-chains" and in preset packs.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "keld/records/copy_opt.h"
#include "keld/records/param_snapshot.h"

namespace keld {

// Elements of the section-copy fields, which a side carries copies of.
using SectionCopy = std::tuple<std::uint8_t, std::uint8_t>;  // "section-copies": section, copy
using SectionCopyAt =
    std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>;                // "section-copies-at": + position
using SectionCopyOpt = std::tuple<std::uint8_t, std::uint8_t, CopyOpt>;  // "section-copies-opts"
using SectionCopyName =
    std::tuple<std::uint8_t, std::uint8_t, std::string, std::uint8_t>;  // "section-copies-names"
using SectionOpt = std::tuple<std::uint8_t, CopyOpt>;                   // "section-opts": section, options

struct ChainSide {
    ParamSnapshot vals;               // parameter values; empty for a scene chain
    std::vector<std::uint8_t> order;  // the section order, normally 13 section numbers
    std::vector<SectionCopy> tabs;
    std::vector<SectionCopyAt> at;
    std::vector<SectionCopyOpt> opts;
    std::vector<SectionCopyName> names;
    std::vector<SectionOpt> sec_opts;
    bool operator==(const ChainSide&) const = default;
};

struct ChainMorph {
    std::optional<ChainSide> a;  // chain A; none until stored
    std::optional<ChainSide> b;  // chain B
    std::uint32_t gen = 0;       // raised by every store and clear; the audio side resyncs on a change
    bool operator==(const ChainMorph&) const = default;
};

}  // namespace keld
