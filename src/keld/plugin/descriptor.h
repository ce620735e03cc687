#pragma once
// What a host knows of ZT KELD before any instance exists: the descriptor, the audio port
// configurations it may choose from, and the note ports.

#include <span>
#include <string_view>

#include "framework/plugin.h"
#include "update/update_settings.h"

namespace keld {

inline constexpr std::string_view KELD_PLUGIN_ID = "com.quillmoorrecords.ztkeld";
// The editor shows the same text.
inline constexpr std::string_view KELD_VERSION = "0.57.0";
// The update check's name for this product: its member of the version file and its cache file.
inline constexpr std::string_view KELD_PRODUCT_WORD = "ztkeld";

// What the update check and its notice ask about: this plug-in and its running version.
// [thread-safe]
[[nodiscard]] update::Product keld_update_product();

// The descriptor; the framework builds its CLAP form once per process. [thread-safe]
fw::PluginDescriptor keld_descriptor();

// In the host's choice order: 0 "Stereo + Sidechain + Stems", 1 "Stereo + Sidechain",
// 2 "Mono + Sidechain", 3 plain stereo with the framework's default names. [thread-safe]
std::span<const fw::AudioPortConfig> keld_audio_port_configs() noexcept;

// One note port each way, CLAP notes preferred, MIDI accepted. [thread-safe]
fw::NotePorts keld_note_ports();

}  // namespace keld
