#pragma once
// A saved set of FX pads: a name and its pads (eight when saved by the pad board). Kept in the
// user's pad_sets.json, shared by every instance.

#include <string>
#include <vector>

#include "keld/records/pad_config.h"

namespace keld {

struct PadSet {
    std::string name;
    std::vector<PadConfig> pads;
    bool operator==(const PadSet&) const = default;
};

}  // namespace keld
