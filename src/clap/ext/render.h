// Extension "clap.render": realtime or offline (bounce) rendering.
#pragma once

#include <cstdint>

#include "clap/plugin.h"

namespace clap {

inline constexpr char EXT_RENDER[] = "clap.render";

using clap_plugin_render_mode = std::int32_t;
inline constexpr clap_plugin_render_mode RENDER_REALTIME = 0;
inline constexpr clap_plugin_render_mode RENDER_OFFLINE = 1;  // no deadline: take the best quality

struct clap_plugin_render {
    // True if the plug-in cannot render faster or slower than realtime. [main-thread]
    bool (*has_hard_realtime_requirement)(const clap_plugin* plugin);
    // [main-thread]
    bool (*set)(const clap_plugin* plugin, clap_plugin_render_mode mode);
};

}  // namespace clap
