// The plug-in descriptor and the plug-in object a host drives.
#pragma once

#include <cstdint>

#include "clap/process.h"
#include "clap/version.h"

namespace clap {

// Strings are owned by the plug-in and live until its entry's deinit.
struct clap_plugin_descriptor {
    clap::clap_version clap_version;
    const char* id;  // reverse-domain, unique and stable: "com.vendor.product"
    const char* name;
    const char* vendor;  // this and every field below may be null or empty
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features;  // null-terminated array, see plugin_features.h
};

struct clap_plugin {
    const clap_plugin_descriptor* desc;
    void* plugin_data;  // owned by the plug-in

    // Set up what needs the host's extensions. The host calls it once, first. [main-thread]
    bool (*init)(const clap_plugin* plugin);
    // Free the plug-in and its resources. [main-thread & !active]
    void (*destroy)(const clap_plugin* plugin);
    // Allocate for this rate and block sizes; may report a new latency. [main-thread & !active]
    bool (*activate)(const clap_plugin* plugin, double sample_rate, std::uint32_t min_frames_count,
                     std::uint32_t max_frames_count);
    // [main-thread & active]
    void (*deactivate)(const clap_plugin* plugin);
    // [audio-thread & active & !processing]
    bool (*start_processing)(const clap_plugin* plugin);
    // [audio-thread & active & processing]
    void (*stop_processing)(const clap_plugin* plugin);
    // Clear buffers and voices as if freshly activated. [audio-thread & active]
    void (*reset)(const clap_plugin* plugin);
    // One block. [audio-thread & active & processing]
    clap_process_status (*process)(const clap_plugin* plugin, const clap_process* process);
    // The extension's struct, or null. The pointer is owned by the plug-in. [thread-safe]
    const void* (*get_extension)(const clap_plugin* plugin, const char* id);
    // Answer to clap_host::request_callback. [main-thread]
    void (*on_main_thread)(const clap_plugin* plugin);
};

}  // namespace clap
