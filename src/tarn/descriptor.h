#pragma once
// What a host knows of ZT TARN before any instance exists: the descriptor and the two audio
// port configurations.

#include <span>
#include <string>
#include <string_view>

#include "framework/plugin.h"
#include "update/update_settings.h"

namespace tarn {

inline constexpr std::string_view TARN_PLUGIN_ID = "com.quillmoorrecords.zttarn";
inline constexpr std::string_view TARN_VERSION = "1.2.0";
// The update check's name of this product.
inline constexpr std::string_view TARN_PRODUCT_WORD = "zttarn";

// This product and its running version, as the update check takes them. [thread-safe]
[[nodiscard]] inline update::Product tarn_product() {
    return {std::string(TARN_PRODUCT_WORD), std::string(TARN_VERSION)};
}

// [thread-safe]
fw::PluginDescriptor tarn_descriptor();
// 0 "stereo" (2 in, 2 out), 1 "mono" (1 in, 1 out); no auxiliary or note ports. [thread-safe]
std::span<const fw::AudioPortConfig> tarn_audio_port_configs() noexcept;

}  // namespace tarn
