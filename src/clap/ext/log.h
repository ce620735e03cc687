// Extension "clap.log": messages to the host's log.
#pragma once

#include <cstdint>

#include "clap/host.h"

namespace clap {

inline constexpr char EXT_LOG[] = "clap.log";

using clap_log_severity = std::int32_t;
inline constexpr clap_log_severity LOG_DEBUG = 0;
inline constexpr clap_log_severity LOG_INFO = 1;
inline constexpr clap_log_severity LOG_WARNING = 2;
inline constexpr clap_log_severity LOG_ERROR = 3;
inline constexpr clap_log_severity LOG_FATAL = 4;
inline constexpr clap_log_severity LOG_HOST_MISBEHAVING = 5;    // the host broke the protocol
inline constexpr clap_log_severity LOG_PLUGIN_MISBEHAVING = 6;  // the plug-in broke the protocol

struct clap_host_log {
    // [thread-safe]
    void (*log)(const clap_host* host, clap_log_severity severity, const char* msg);
};

}  // namespace clap
