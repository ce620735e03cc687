#include "tarn/descriptor.h"

#include <array>
#include <string>

namespace tarn {

fw::PluginDescriptor tarn_descriptor() {
    return {.id = std::string(TARN_PLUGIN_ID),
            .name = "ZT TARN",
            .vendor = "Quillmoor Keld",
            .url = ZT_TARN_URL,
            .manual_url = "",
            .support_url = "",
            .version = std::string(TARN_VERSION),
            .description = "Headphone correction to neutral: hear what is really in your mix",
            .features = {"audio-effect", "stereo", "equalizer", "utility"}};
}

std::span<const fw::AudioPortConfig> tarn_audio_port_configs() noexcept {
    // Function-local: made on the first query, never at library load. Empty port names take
    // the framework's defaults.
    static const std::array CONFIGS{
        fw::AudioPortConfig{.name = "stereo", .main_input = {"", 2}, .main_output = {"", 2}},
        fw::AudioPortConfig{.name = "mono", .main_input = {"", 1}, .main_output = {"", 1}},
    };
    return CONFIGS;
}

}  // namespace tarn
