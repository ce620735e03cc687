#pragma once
// A parameter id with a value, and a list of them: the form of presets, scenes, A/B slots and
// chain sides. Stored as [[id, value], ...].

#include <string>
#include <vector>

namespace keld {

struct ParamValue {
    std::string id;
    float value = 0.0f;
    bool operator==(const ParamValue&) const = default;
};

using ParamSnapshot = std::vector<ParamValue>;

}  // namespace keld
