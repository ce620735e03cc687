// The plug-in factory: lists the plug-ins in a library and creates them.
#pragma once

#include <cstdint>

#include "clap/host.h"
#include "clap/plugin.h"

namespace clap {

inline constexpr char PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

struct clap_plugin_factory {
    // [thread-safe]
    std::uint32_t (*get_plugin_count)(const clap_plugin_factory* factory);
    // Null if index >= count. The descriptor is owned by the plug-in library. [thread-safe]
    const clap_plugin_descriptor* (*get_plugin_descriptor)(const clap_plugin_factory* factory,
                                                           std::uint32_t index);
    // A new plug-in, not yet initialised, or null. The host calls plugin->destroy to free it.
    // [thread-safe]
    const clap_plugin* (*create_plugin)(const clap_plugin_factory* factory, const clap_host* host,
                                        const char* plugin_id);
};

}  // namespace clap
