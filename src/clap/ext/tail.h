// Extension "clap.tail": how long the output goes on after the input falls silent.
#pragma once

#include <cstdint>

#include "clap/host.h"
#include "clap/plugin.h"

namespace clap {

inline constexpr char EXT_TAIL[] = "clap.tail";

struct clap_plugin_tail {
    // Samples; >= INT32_MAX means infinite. [main-thread, audio-thread]
    std::uint32_t (*get)(const clap_plugin* plugin);
};

struct clap_host_tail {
    // [audio-thread]
    void (*changed)(const clap_host* host);
};

}  // namespace clap
