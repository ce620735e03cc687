#pragma once
// A named, ready-made modulation set-up: a whole configuration with a one-sentence description,
// the on/off switches it needs and its browser category. Stored in mod_presets.json.

#include <string>
#include <vector>

#include "keld/records/mod_config.h"

namespace keld {

struct ModPreset {
    std::string name;  // shown name and identity: a user preset of the same name is replaced
    std::string desc;
    ModConfig cfg;
    std::vector<std::string> needs;  // ids of switch parameters that must be on to hear it
    std::string category;
    bool operator==(const ModPreset&) const = default;
};

}  // namespace keld
