// The host object a plug-in receives at creation.
#pragma once

#include "clap/version.h"

namespace clap {

// Strings are owned by the host and live as long as the plug-in.
struct clap_host {
    clap::clap_version clap_version;
    void* host_data;  // owned by the host
    const char* name;
    const char* vendor;  // may be null
    const char* url;     // may be null
    const char* version;

    // The extension's struct, or null. The pointer is owned by the host. [thread-safe]
    const void* (*get_extension)(const clap_host* host, const char* extension_id);
    // Ask to be deactivated and activated again. [thread-safe]
    void (*request_restart)(const clap_host* host);
    // Ask to be activated and processed. [thread-safe]
    void (*request_process)(const clap_host* host);
    // Ask for a call of clap_plugin::on_main_thread. [thread-safe]
    void (*request_callback)(const clap_host* host);
};

}  // namespace clap
