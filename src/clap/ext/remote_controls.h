// Extension "clap.remote-controls/2": pages of eight parameters for hardware controllers.
#pragma once

#include <cstdint>

#include "clap/host.h"
#include "clap/id.h"
#include "clap/plugin.h"

namespace clap {

inline constexpr char EXT_REMOTE_CONTROLS[] = "clap.remote-controls/2";
inline constexpr char EXT_REMOTE_CONTROLS_COMPAT[] = "clap.remote-controls.draft/2";  // same ABI

inline constexpr std::uint32_t REMOTE_CONTROLS_COUNT = 8;

struct clap_remote_controls_page {
    char section_name[NAME_SIZE];
    clap_id page_id;
    char page_name[NAME_SIZE];
    clap_id param_ids[REMOTE_CONTROLS_COUNT];  // INVALID_ID for an empty slot
    bool is_for_preset;                        // page belongs to the current preset only
};

struct clap_plugin_remote_controls {
    // [main-thread]
    std::uint32_t (*count)(const clap_plugin* plugin);
    // Fills page; false if page_index is out of range. [main-thread]
    bool (*get)(const clap_plugin* plugin, std::uint32_t page_index, clap_remote_controls_page* page);
};

struct clap_host_remote_controls {
    // The pages changed. [main-thread]
    void (*changed)(const clap_host* host);
    // [main-thread]
    void (*suggest_page)(const clap_host* host, clap_id page_id);
};

}  // namespace clap
