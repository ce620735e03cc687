// Extension "clap.thread-check": lets a plug-in ask which thread it is called on.
#pragma once

#include "clap/host.h"

namespace clap {

inline constexpr char EXT_THREAD_CHECK[] = "clap.thread-check";

struct clap_host_thread_check {
    // [thread-safe]
    bool (*is_main_thread)(const clap_host* host);
    // [thread-safe]
    bool (*is_audio_thread)(const clap_host* host);
};

}  // namespace clap
