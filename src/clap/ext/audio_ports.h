// Extension "clap.audio-ports": the plug-in's audio inputs and outputs.
// A plug-in without it has no audio ports. Ports only change while deactivated.
#pragma once

#include <cstdint>

#include "clap/host.h"
#include "clap/id.h"
#include "clap/plugin.h"

namespace clap {

inline constexpr char EXT_AUDIO_PORTS[] = "clap.audio-ports";

// clap_audio_port_info::port_type
inline constexpr char PORT_MONO[] = "mono";
inline constexpr char PORT_STEREO[] = "stereo";  // channel 0 left, 1 right

// clap_audio_port_info::flags
inline constexpr std::uint32_t AUDIO_PORT_IS_MAIN = 1u << 0;  // at most one main input and one main output
inline constexpr std::uint32_t AUDIO_PORT_SUPPORTS_64BITS = 1u << 1;
inline constexpr std::uint32_t AUDIO_PORT_PREFERS_64BITS = 1u << 2;
inline constexpr std::uint32_t AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1u << 3;

struct clap_audio_port_info {
    clap_id id;  // stable across sessions
    char name[NAME_SIZE];
    std::uint32_t flags;
    std::uint32_t channel_count;
    const char* port_type;  // PORT_MONO, PORT_STEREO, another published type, or null
    clap_id in_place_pair;  // port that may share this one's buffer, or INVALID_ID
};

struct clap_plugin_audio_ports {
    // [main-thread]
    std::uint32_t (*count)(const clap_plugin* plugin, bool is_input);
    // Fills info; false if index is out of range. [main-thread]
    bool (*get)(const clap_plugin* plugin, std::uint32_t index, bool is_input, clap_audio_port_info* info);
};

// clap_host_audio_ports::rescan flags
inline constexpr std::uint32_t AUDIO_PORTS_RESCAN_NAMES = 1u << 0;  // allowed while active
inline constexpr std::uint32_t AUDIO_PORTS_RESCAN_FLAGS = 1u << 1;  // the others need !active
inline constexpr std::uint32_t AUDIO_PORTS_RESCAN_CHANNEL_COUNT = 1u << 2;
inline constexpr std::uint32_t AUDIO_PORTS_RESCAN_PORT_TYPE = 1u << 3;
inline constexpr std::uint32_t AUDIO_PORTS_RESCAN_IN_PLACE_PAIR = 1u << 4;
inline constexpr std::uint32_t AUDIO_PORTS_RESCAN_LIST = 1u << 5;

struct clap_host_audio_ports {
    // [main-thread]
    bool (*is_rescan_flag_supported)(const clap_host* host, std::uint32_t flag);
    // [main-thread]
    void (*rescan)(const clap_host* host, std::uint32_t flags);
};

}  // namespace clap
