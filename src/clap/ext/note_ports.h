// Extension "clap.note-ports": the plug-in's note and MIDI inputs and outputs.
#pragma once

#include <cstdint>

#include "clap/host.h"
#include "clap/id.h"
#include "clap/plugin.h"

namespace clap {

inline constexpr char EXT_NOTE_PORTS[] = "clap.note-ports";

// Note dialect bits, for supported_dialects and preferred_dialect.
inline constexpr std::uint32_t NOTE_DIALECT_CLAP = 1u << 0;
inline constexpr std::uint32_t NOTE_DIALECT_MIDI = 1u << 1;
inline constexpr std::uint32_t NOTE_DIALECT_MIDI_MPE = 1u << 2;
inline constexpr std::uint32_t NOTE_DIALECT_MIDI2 = 1u << 3;

struct clap_note_port_info {
    clap_id id;  // stable across sessions
    std::uint32_t supported_dialects;
    std::uint32_t preferred_dialect;  // a single bit of supported_dialects
    char name[NAME_SIZE];
};

struct clap_plugin_note_ports {
    // [main-thread]
    std::uint32_t (*count)(const clap_plugin* plugin, bool is_input);
    // Fills info; false if index is out of range. [main-thread]
    bool (*get)(const clap_plugin* plugin, std::uint32_t index, bool is_input, clap_note_port_info* info);
};

// clap_host_note_ports::rescan flags
inline constexpr std::uint32_t NOTE_PORTS_RESCAN_ALL = 1u << 0;  // needs !active
inline constexpr std::uint32_t NOTE_PORTS_RESCAN_NAMES = 1u << 1;

struct clap_host_note_ports {
    // Dialects the host can send and receive. [main-thread]
    std::uint32_t (*supported_dialects)(const clap_host* host);
    // [main-thread]
    void (*rescan)(const clap_host* host, std::uint32_t flags);
};

}  // namespace clap
