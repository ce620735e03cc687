// The one symbol a plug-in library exports: `clap_entry`, of type clap_plugin_entry.
#pragma once

#include "clap/version.h"

namespace clap {

inline constexpr char ENTRY_SYMBOL[] = "clap_entry";

struct clap_plugin_entry {
    clap::clap_version clap_version;
    // Once after loading, with the path of the library. False: the host unloads it.
    // [thread-safe; the host serialises init and deinit]
    bool (*init)(const char* plugin_path);
    // Once before unloading. [thread-safe; the host serialises init and deinit]
    void (*deinit)();
    // The factory with this id, or null. The pointer is owned by the plug-in. [thread-safe]
    const void* (*get_factory)(const char* factory_id);
};

}  // namespace clap
