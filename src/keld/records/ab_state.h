#pragma once
// The A/B compare's two whole sounds: each slot's parameter values and, beside them, the
// non-parameter part of the sound captured with the slot (`AbExtra`). Stored in the persisted
// field "ab-slots".

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "keld/records/macro_def.h"
#include "keld/records/mod_config.h"
#include "keld/records/pad_config.h"
#include "keld/records/param_snapshot.h"
#include "keld/records/stage_settings.h"

namespace keld {

// Each member mirrors the persisted field of the same name as it was when the slot was captured;
// `chain_order` holds the live section order. A fresh record holds what a missing member reads as.
struct AbExtra {
    std::string preset_name;
    ModConfig mod_cfg = mod_config_default();
    std::vector<MacroDef> macros;
    std::vector<PadConfig> pad_cfg;
    std::vector<ArpStep> arp_grid;
    std::vector<std::uint8_t> chain_order;
    std::vector<std::tuple<std::string, std::string>> section_names;
    std::vector<std::optional<ParamSnapshot>> scenes;
    std::vector<std::optional<ParamSnapshot>> harm_snaps;
    bool dbl_mirror = false;
    bool harm_mirror = false;
    std::uint8_t harm_anchor = 0;
    std::vector<std::tuple<float, float>> morph_path;  // x, y
    std::uint32_t place_off = 0;
    bool operator==(const AbExtra&) const = default;
};

struct AbState {
    std::uint64_t active = 0;  // 0 slot A, 1 slot B, 2 blend led by A, 3 blend led by B
    ParamSnapshot a;           // slot A's values; empty until captured
    ParamSnapshot b;
    std::optional<AbExtra> xa;  // captured with slot A; none until captured
    std::optional<AbExtra> xb;
    float share = 0.0f;  // leading slot's share of a blend; the compare limits it to 0.5..1.0
};

}  // namespace keld
