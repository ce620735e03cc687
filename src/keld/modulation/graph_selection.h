#pragma once
// What the MODULATION page's graph editor edits: an LFO (0..15), a step sequencer (0..7) or one
// routing, named by its target parameter id and its source id. Two selections are the same when
// they are of one kind with equal values.

#include <cstdint>
#include <string>
#include <variant>

namespace keld {

struct LfoGraph {
    std::uint8_t index = 0;
    bool operator==(const LfoGraph&) const = default;
};
struct SeqGraph {
    std::uint8_t index = 0;
    bool operator==(const SeqGraph&) const = default;
};
struct RouteGraph {
    std::string target;
    std::uint8_t source = 0;
    bool operator==(const RouteGraph&) const = default;
};

// A new editor starts on the first LFO.
using GraphSelection = std::variant<LfoGraph, SeqGraph, RouteGraph>;

}  // namespace keld
