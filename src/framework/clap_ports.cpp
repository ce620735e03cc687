// The audio-ports, audio-ports-config and note-ports extensions.
// Threads: main thread; a configuration is selected only while inactive.

#include "framework/clap_adapter_impl.h"

#include <fmt/format.h>

namespace fw::detail {

namespace {

std::string port_name(const AudioPort& port, bool input, bool main, std::size_t aux_index) {
    if (!port.name.empty()) return port.name;
    if (main) return input ? "Input" : "Output";
    return fmt::format("{} {}", input ? "Aux Input" : "Aux Output", aux_index + 1);
}

const char* port_type(std::uint32_t channels) {
    if (channels == 1) return clap::PORT_MONO;
    if (channels == 2) return clap::PORT_STEREO;
    return nullptr;
}

}  // namespace

std::uint32_t Adapter::audio_port_count(bool input) const noexcept {
    const AudioPortConfig& c = configs_[selected_config_];
    const AudioPort& main = input ? c.main_input : c.main_output;
    return (main.channels > 0 ? 1u : 0u) +
           static_cast<std::uint32_t>(input ? c.aux_inputs.size() : c.aux_outputs.size());
}

bool Adapter::audio_port_info(std::uint32_t index, bool input, clap::clap_audio_port_info* info) const {
    if (info == nullptr || index >= audio_port_count(input)) return false;
    const AudioPortConfig& c = configs_[selected_config_];
    const AudioPort& main = input ? c.main_input : c.main_output;
    const bool is_main = main.channels > 0 && index == 0;
    const std::size_t aux_index = index - (main.channels > 0 ? 1 : 0);
    const AudioPort& port = is_main ? main : (input ? c.aux_inputs : c.aux_outputs)[aux_index];
    *info = clap::clap_audio_port_info{};
    info->id = index;
    copy_text(port_name(port, input, is_main, aux_index), info->name, clap::NAME_SIZE);
    info->flags = is_main ? clap::AUDIO_PORT_IS_MAIN : 0;
    info->channel_count = port.channels;
    info->port_type = port_type(port.channels);
    const bool pair = is_main && c.main_input.channels == c.main_output.channels;
    info->in_place_pair = pair ? 0 : clap::INVALID_ID;
    return true;
}

bool Adapter::config_info(std::uint32_t index, clap::clap_audio_ports_config* config) const {
    if (config == nullptr || index >= configs_.size()) return false;
    const AudioPortConfig& c = configs_[index];
    *config = clap::clap_audio_ports_config{};
    config->id = index;
    copy_text(
        c.name.empty() ? fmt::format("{} in, {} out", c.main_input.channels, c.main_output.channels) : c.name,
        config->name, clap::NAME_SIZE);
    config->has_main_input = c.main_input.channels > 0;
    config->has_main_output = c.main_output.channels > 0;
    config->input_port_count =
        (config->has_main_input ? 1u : 0u) + static_cast<std::uint32_t>(c.aux_inputs.size());
    config->output_port_count =
        (config->has_main_output ? 1u : 0u) + static_cast<std::uint32_t>(c.aux_outputs.size());
    config->main_input_channel_count = c.main_input.channels;
    config->main_input_port_type = port_type(c.main_input.channels);
    config->main_output_channel_count = c.main_output.channels;
    config->main_output_port_type = port_type(c.main_output.channels);
    return true;
}

bool Adapter::select_config(clap::clap_id id) noexcept {
    if (active_ || id >= configs_.size()) return false;
    selected_config_ = id;
    return true;
}

std::uint32_t Adapter::note_port_count(bool input) const noexcept {
    return (input ? note_ports_.input : note_ports_.output).has_value() ? 1 : 0;
}

bool Adapter::note_port_info(std::uint32_t index, bool input, clap::clap_note_port_info* info) const {
    const std::optional<NotePort>& port = input ? note_ports_.input : note_ports_.output;
    if (info == nullptr || index != 0 || !port) return false;
    const auto dialects = [](std::uint32_t ours) {
        return ((ours & NOTE_DIALECT_CLAP) ? clap::NOTE_DIALECT_CLAP : 0u) |
               ((ours & NOTE_DIALECT_MIDI) ? clap::NOTE_DIALECT_MIDI : 0u);
    };
    *info = clap::clap_note_port_info{};
    info->id = 0;
    info->supported_dialects = dialects(port->dialects);
    info->preferred_dialect = dialects(port->preferred);
    copy_text(port->name, info->name, clap::NAME_SIZE);
    return true;
}

constexpr clap::clap_plugin_audio_ports AUDIO_PORTS{
    [](const clap::clap_plugin* p, bool input) noexcept { return Adapter::of(p).audio_port_count(input); },
    [](const clap::clap_plugin* p, std::uint32_t i, bool input, clap::clap_audio_port_info* info) noexcept {
        return guarded(false, [&] { return Adapter::of(p).audio_port_info(i, input, info); });
    }};

constexpr clap::clap_plugin_audio_ports_config AUDIO_PORTS_CONFIG{
    [](const clap::clap_plugin* p) noexcept { return Adapter::of(p).config_count(); },
    [](const clap::clap_plugin* p, std::uint32_t i, clap::clap_audio_ports_config* c) noexcept {
        return guarded(false, [&] { return Adapter::of(p).config_info(i, c); });
    },
    [](const clap::clap_plugin* p, clap::clap_id id) noexcept { return Adapter::of(p).select_config(id); }};

constexpr clap::clap_plugin_note_ports NOTE_PORTS{
    [](const clap::clap_plugin* p, bool input) noexcept { return Adapter::of(p).note_port_count(input); },
    [](const clap::clap_plugin* p, std::uint32_t i, bool input, clap::clap_note_port_info* info) noexcept {
        return guarded(false, [&] { return Adapter::of(p).note_port_info(i, input, info); });
    }};

}  // namespace fw::detail
