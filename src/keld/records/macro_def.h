#pragma once
// One macro: the controls it moves together, each from its value at 0 % to its value at 100 %.
// Stored in the persisted field "macros" and in the A/B extras.

#include <string>
#include <vector>

namespace keld {

struct MacroTarget {
    std::string id;     // parameter id
    float from = 0.0f;  // plain value of the target with the macro at 0 %
    float to = 0.0f;    // plain value at 100 %; may lie below `from`
    bool operator==(const MacroTarget&) const = default;
};

struct MacroDef {
    std::string name;
    std::vector<MacroTarget> targets;
    bool operator==(const MacroDef&) const = default;
};

}  // namespace keld
