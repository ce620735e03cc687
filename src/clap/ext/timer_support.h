// Extension "clap.timer-support": periodic calls on the main thread.
#pragma once

#include <cstdint>

#include "clap/host.h"
#include "clap/id.h"
#include "clap/plugin.h"

namespace clap {

inline constexpr char EXT_TIMER_SUPPORT[] = "clap.timer-support";

struct clap_plugin_timer_support {
    // [main-thread]
    void (*on_timer)(const clap_plugin* plugin, clap_id timer_id);
};

struct clap_host_timer_support {
    // The host may pick another period. [main-thread]
    bool (*register_timer)(const clap_host* host, std::uint32_t period_ms, clap_id* timer_id);
    // [main-thread]
    bool (*unregister_timer)(const clap_host* host, clap_id timer_id);
};

}  // namespace clap
