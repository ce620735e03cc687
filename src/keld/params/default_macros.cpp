/*
 * Holds the starting macros as compile-time tables and copies them into MacroDef records on
 * request. Each macro has its own array of targets, DEFAULT_MACROS ties the arrays to names, and
 * default_macros walks that list in order. The caller gets its own strings and vectors, so editing
 * them leaves the tables unchanged.
 */
#include "keld/params/default_macros.h"

#include <array>
#include <span>
#include <string_view>

namespace keld {

namespace {

// One parameter id and the values at the two ends of the macro. `from` may be above `to`, as for
// "thr", which goes from -16 to -30.
struct TargetRow {
    std::string_view id;
    float from;
    float to;
};

// A span lets macros with two, three or four targets share one row type; the arrays must outlive
// the row.
struct MacroRow {
    std::string_view name;
    std::span<const TargetRow> targets;
};

constexpr std::array SPACE{TargetRow{"rev", 8, 45}, TargetRow{"rsize", 40, 85}, TargetRow{"dly", 0, 30},
                           TargetRow{"dbl", 0, 55}};
constexpr std::array GRIT{TargetRow{"drive", 0, 70}, TargetRow{"dist", 0, 40}, TargetRow{"distdrv", 30, 80},
                          TargetRow{"exc", 0, 30}};
constexpr std::array AIR{TargetRow{"air", 0, 7}, TargetRow{"pres", 0, 2.5f}, TargetRow{"msair", 0, 5},
                         TargetRow{"exc", 0, 20}};
// The threshold falls as the macro rises.
constexpr std::array TIGHT{TargetRow{"speed", 50, 100}, TargetRow{"thr", -16, -30},
                           TargetRow{"ratio", 2.5f, 8}, TargetRow{"breath", 0, 50}};
constexpr std::array WIDTH{TargetRow{"spread", 0, 45}, TargetRow{"wmid", 100, 180},
                           TargetRow{"whigh", 100, 200}};
constexpr std::array ECHO{TargetRow{"dly", 0, 35}, TargetRow{"dlyfb", 20, 55}};
constexpr std::array MOTION{TargetRow{"cho", 0, 35}, TargetRow{"apd", 0, 40}, TargetRow{"ens", 0, 25}};
constexpr std::array LO_FI{TargetRow{"lofi", 0, 45}, TargetRow{"tilt", 0, -3}};

// The order here is the order of the returned list.
constexpr std::array DEFAULT_MACROS{
    MacroRow{"SPACE", SPACE}, MacroRow{"GRIT", GRIT}, MacroRow{"AIR", AIR},       MacroRow{"TIGHT", TIGHT},
    MacroRow{"WIDTH", WIDTH}, MacroRow{"ECHO", ECHO}, MacroRow{"MOTION", MOTION}, MacroRow{"LO-FI", LO_FI}};

}  // namespace

std::vector<MacroDef> default_macros() {
    std::vector<MacroDef> macros;
    macros.reserve(DEFAULT_MACROS.size());
    // A parameter may appear under several macros, as "exc" does in GRIT and AIR; each gets its
    // own copy with its own range.
    for (const auto& row : DEFAULT_MACROS) {
        MacroDef macro{.name = std::string(row.name), .targets = {}};
        for (const auto& t : row.targets)
            macro.targets.push_back(MacroTarget{.id = std::string(t.id), .from = t.from, .to = t.to});
        macros.push_back(std::move(macro));
    }
    return macros;
}

}  // namespace keld
