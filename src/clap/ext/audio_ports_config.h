// Extensions "clap.audio-ports-config" (a list of port layouts the host may pick from) and
// "clap.audio-ports-config-info/1" (the ports of any layout, without selecting it).
#pragma once

#include <cstdint>

#include "clap/ext/audio_ports.h"
#include "clap/host.h"
#include "clap/id.h"
#include "clap/plugin.h"

namespace clap {

inline constexpr char EXT_AUDIO_PORTS_CONFIG[] = "clap.audio-ports-config";
inline constexpr char EXT_AUDIO_PORTS_CONFIG_INFO[] = "clap.audio-ports-config-info/1";
inline constexpr char EXT_AUDIO_PORTS_CONFIG_INFO_COMPAT[] = "clap.audio-ports-config-info/draft-0";

struct clap_audio_ports_config {
    clap_id id;
    char name[NAME_SIZE];
    std::uint32_t input_port_count;
    std::uint32_t output_port_count;
    bool has_main_input;
    std::uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    std::uint32_t main_output_channel_count;
    const char* main_output_port_type;
};

struct clap_plugin_audio_ports_config {
    // [main-thread]
    std::uint32_t (*count)(const clap_plugin* plugin);
    // Fills config; false if index is out of range. [main-thread]
    bool (*get)(const clap_plugin* plugin, std::uint32_t index, clap_audio_ports_config* config);
    // Switch layout; the host rescans the audio ports afterwards. [main-thread & !active]
    bool (*select)(const clap_plugin* plugin, clap_id config_id);
};

struct clap_plugin_audio_ports_config_info {
    // Id of the selected layout, or INVALID_ID. [main-thread]
    clap_id (*current_config)(const clap_plugin* plugin);
    // One port of a layout, selected or not. [main-thread]
    bool (*get)(const clap_plugin* plugin, clap_id config_id, std::uint32_t port_index, bool is_input,
                clap_audio_port_info* info);
};

struct clap_host_audio_ports_config {
    // The list of layouts changed. [main-thread & !active]
    void (*rescan)(const clap_host* host);
};

}  // namespace clap
