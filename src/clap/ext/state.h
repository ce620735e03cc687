// Extension "clap.state": save and load the plug-in's whole state as bytes.
#pragma once

#include "clap/host.h"
#include "clap/plugin.h"
#include "clap/stream.h"

namespace clap {

inline constexpr char EXT_STATE[] = "clap.state";

struct clap_plugin_state {
    // [main-thread]
    bool (*save)(const clap_plugin* plugin, const clap_ostream* stream);
    // [main-thread]
    bool (*load)(const clap_plugin* plugin, const clap_istream* stream);
};

struct clap_host_state {
    // The state changed and the project needs saving. [main-thread]
    void (*mark_dirty)(const clap_host* host);
};

}  // namespace clap
