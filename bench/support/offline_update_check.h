#pragma once
// An update check that never leaves the process: the benchmarks and output checks that activate
// ZT KELD measure the plug-in, not the network, and never touch the machine's update cache.

#include <atomic>
#include <expected>
#include <string>

#include "update/update_check.h"

namespace bench {

inline update::CheckContext offline_update_check() {
    return {.url = "https://offline.invalid/version.json",
            .fetch = [](const std::string&, const std::atomic<bool>&) {
                return std::expected<std::string, std::string>(std::unexpected(std::string("offline")));
            }};
}

}  // namespace bench
