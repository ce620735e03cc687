// Extension "clap.latency": the delay the plug-in adds, in samples.
#pragma once

#include <cstdint>

#include "clap/host.h"
#include "clap/plugin.h"

namespace clap {

inline constexpr char EXT_LATENCY[] = "clap.latency";

struct clap_plugin_latency {
    // [main-thread & (being-activated | active)]
    std::uint32_t (*get)(const clap_plugin* plugin);
};

struct clap_host_latency {
    // Only allowed while the plug-in is being activated; an active plug-in asks
    // clap_host::request_restart instead. [main-thread & being-activated]
    void (*changed)(const clap_host* host);
};

}  // namespace clap
