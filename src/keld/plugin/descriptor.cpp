#include "keld/plugin/descriptor.h"

#include <array>
#include <string>

namespace keld {

update::Product keld_update_product() {
    return update::Product{std::string(KELD_PRODUCT_WORD), std::string(KELD_VERSION)};
}

namespace {

const fw::AudioPort VOCAL{"Vocal", 2};
const fw::AudioPort OUTPUT{"Output", 2};
const fw::AudioPort SIDECHAIN{"Sidechain (Beat)", 2};

// Stem outputs in the order the engine fills them (stems 2i and 2i + 1 go to output i).
std::vector<fw::AudioPort> stem_outputs() {
    constexpr std::array NAMES{"Harmony 1", "Harmony 2", "Harmony 3", "Harmony 4",
                               "Harmony 5", "Harmony 6", "Harmony 7", "Keld Arp"};
    std::vector<fw::AudioPort> ports;
    for (const char* name : NAMES) ports.push_back({name, 2});
    return ports;
}

}  // namespace

fw::PluginDescriptor keld_descriptor() {
    return {.id = std::string(KELD_PLUGIN_ID),
            .name = "ZT KELD",
            .vendor = "Quillmoor Keld",
            .url = ZT_KELD_URL,
            .manual_url = "",
            .support_url = "",
            .version = std::string(KELD_VERSION),
            .description = "Vocal chain: tune, cleanup, tone, dynamics, space, FX",
            .features = {"audio-effect", "stereo", "pitch-shifter"}};
}

std::span<const fw::AudioPortConfig> keld_audio_port_configs() noexcept {
    // Function-local: made once, on the first query, never at library load.
    static const std::array CONFIGS{
        fw::AudioPortConfig{.name = "Stereo + Sidechain + Stems",
                            .main_input = VOCAL,
                            .main_output = OUTPUT,
                            .aux_inputs = {SIDECHAIN},
                            .aux_outputs = stem_outputs()},
        fw::AudioPortConfig{.name = "Stereo + Sidechain",
                            .main_input = VOCAL,
                            .main_output = OUTPUT,
                            .aux_inputs = {SIDECHAIN}},
        fw::AudioPortConfig{.name = "Mono + Sidechain",
                            .main_input = {"Vocal", 1},
                            .main_output = OUTPUT,
                            .aux_inputs = {SIDECHAIN}},
        fw::AudioPortConfig{.name = "", .main_input = {"", 2}, .main_output = {"", 2}},
    };
    return CONFIGS;
}

fw::NotePorts keld_note_ports() {
    return {.input = fw::NotePort{.name = "Note Input"}, .output = fw::NotePort{.name = "Note Output"}};
}

}  // namespace keld
