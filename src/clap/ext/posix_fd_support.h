// Extension "clap.posix-fd-support": the host watches file descriptors for the plug-in.
#pragma once

#include <cstdint>

#include "clap/host.h"
#include "clap/plugin.h"

namespace clap {

inline constexpr char EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

using clap_posix_fd_flags = std::uint32_t;
// Each flag is its own bit, so one mask can ask for several conditions: POSIX_FD_READ |
// POSIX_FD_WRITE is 1 | 2 = 3.
inline constexpr clap_posix_fd_flags POSIX_FD_READ = 1u << 0;
inline constexpr clap_posix_fd_flags POSIX_FD_WRITE = 1u << 1;
inline constexpr clap_posix_fd_flags POSIX_FD_ERROR = 1u << 2;

struct clap_plugin_posix_fd_support {
    // [main-thread]
    void (*on_fd)(const clap_plugin* plugin, int fd, clap_posix_fd_flags flags);
};

// The descriptor number itself is the key: register_fd returns only success or failure, unlike
// register_timer, which also hands back an id, so later calls name the same fd.
struct clap_host_posix_fd_support {
    // [main-thread]
    bool (*register_fd)(const clap_host* host, int fd, clap_posix_fd_flags flags);
    // [main-thread]
    bool (*modify_fd)(const clap_host* host, int fd, clap_posix_fd_flags flags);
    // [main-thread]
    bool (*unregister_fd)(const clap_host* host, int fd);
};

}  // namespace clap
