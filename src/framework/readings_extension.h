// Extension "com.quillmoorrecords.readings/1", ours beside CLAP's: the readings a plug-in
// publishes for its editor (meters, the tuner, the transport it follows), by name, read as the
// editor reads them. A test host checks through it what a user would see; other hosts never
// ask for it.
#pragma once

#include "clap/plugin.h"

namespace fw {

inline constexpr char EXT_READINGS[] = "com.quillmoorrecords.readings/1";

struct plugin_readings {
    // Writes reading `name` into *value: NaN while it has none (a tuner that hears no voice).
    // False for a name the plug-in does not publish. [main-thread]
    bool (*get)(const clap::clap_plugin* plugin, const char* name, double* value);
};

}  // namespace fw
