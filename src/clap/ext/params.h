// Extension "clap.params": the plug-in's parameters. Values cross this boundary as plain
// values in [min_value, max_value]; changes during processing travel as events.
#pragma once

#include <cstdint>

#include "clap/events.h"
#include "clap/host.h"
#include "clap/id.h"
#include "clap/plugin.h"

namespace clap {

inline constexpr char EXT_PARAMS[] = "clap.params";

// clap_param_info::flags
using clap_param_info_flags = std::uint32_t;
inline constexpr clap_param_info_flags PARAM_IS_STEPPED = 1u << 0;  // integer values only
inline constexpr clap_param_info_flags PARAM_IS_PERIODIC = 1u << 1;
inline constexpr clap_param_info_flags PARAM_IS_HIDDEN = 1u << 2;
inline constexpr clap_param_info_flags PARAM_IS_READONLY = 1u << 3;
inline constexpr clap_param_info_flags PARAM_IS_BYPASS = 1u << 4;
inline constexpr clap_param_info_flags PARAM_IS_AUTOMATABLE = 1u << 5;
inline constexpr clap_param_info_flags PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1u << 6;
inline constexpr clap_param_info_flags PARAM_IS_AUTOMATABLE_PER_KEY = 1u << 7;
inline constexpr clap_param_info_flags PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1u << 8;
inline constexpr clap_param_info_flags PARAM_IS_AUTOMATABLE_PER_PORT = 1u << 9;
inline constexpr clap_param_info_flags PARAM_IS_MODULATABLE = 1u << 10;
inline constexpr clap_param_info_flags PARAM_IS_MODULATABLE_PER_NOTE_ID = 1u << 11;
inline constexpr clap_param_info_flags PARAM_IS_MODULATABLE_PER_KEY = 1u << 12;
inline constexpr clap_param_info_flags PARAM_IS_MODULATABLE_PER_CHANNEL = 1u << 13;
inline constexpr clap_param_info_flags PARAM_IS_MODULATABLE_PER_PORT = 1u << 14;
inline constexpr clap_param_info_flags PARAM_REQUIRES_PROCESS = 1u << 15;
inline constexpr clap_param_info_flags PARAM_IS_ENUM = 1u << 16;  // stepped, every value has a text

struct clap_param_info {
    clap_id id;  // stable across versions: hosts store it with automation
    clap_param_info_flags flags;
    void* cookie;  // echoed back in param events; may be null
    char name[NAME_SIZE];
    char module[PATH_SIZE];  // group path, "/"-separated, e.g. "eq/band 1"; may be empty
    double min_value;
    double max_value;
    double default_value;
};

struct clap_plugin_params {
    // [main-thread]
    std::uint32_t (*count)(const clap_plugin* plugin);
    // Fills param_info; false if param_index is out of range. [main-thread]
    bool (*get_info)(const clap_plugin* plugin, std::uint32_t param_index, clap_param_info* param_info);
    // Current plain value, modulation excluded. [main-thread]
    bool (*get_value)(const clap_plugin* plugin, clap_id param_id, double* out_value);
    // Writes a zero-terminated text of at most out_buffer_capacity bytes. [main-thread]
    bool (*value_to_text)(const clap_plugin* plugin, clap_id param_id, double value, char* out_buffer,
                          std::uint32_t out_buffer_capacity);
    // [main-thread]
    bool (*text_to_value)(const clap_plugin* plugin, clap_id param_id, const char* param_value_text,
                          double* out_value);
    // Take parameter events outside process. Never while processing.
    // [active ? audio-thread : main-thread]
    void (*flush)(const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

// clap_host_params::rescan flags
using clap_param_rescan_flags = std::uint32_t;
inline constexpr clap_param_rescan_flags PARAM_RESCAN_VALUES = 1u << 0;
inline constexpr clap_param_rescan_flags PARAM_RESCAN_TEXT = 1u << 1;
inline constexpr clap_param_rescan_flags PARAM_RESCAN_INFO = 1u << 2;
inline constexpr clap_param_rescan_flags PARAM_RESCAN_ALL = 1u << 3;  // needs !active

// clap_host_params::clear flags
using clap_param_clear_flags = std::uint32_t;
inline constexpr clap_param_clear_flags PARAM_CLEAR_ALL = 1u << 0;
inline constexpr clap_param_clear_flags PARAM_CLEAR_AUTOMATIONS = 1u << 1;
inline constexpr clap_param_clear_flags PARAM_CLEAR_MODULATIONS = 1u << 2;

struct clap_host_params {
    // [main-thread]
    void (*rescan)(const clap_host* host, clap_param_rescan_flags flags);
    // Drop references to a parameter. [main-thread]
    void (*clear)(const clap_host* host, clap_id param_id, clap_param_clear_flags flags);
    // Ask for a process or flush call soon. [thread-safe & !audio-thread]
    void (*request_flush)(const clap_host* host);
};

}  // namespace clap
