#include "update/open_link.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/env.h"

extern char** environ;

namespace update {

namespace {

// The opener's full path, found on PATH before forking (the child may only make
// async-signal-safe calls).
std::optional<std::string> find_opener() {
    const auto path = platform::env_var("PATH");
    std::string_view dirs = path ? std::string_view(*path) : std::string_view("/usr/local/bin:/usr/bin:/bin");
    while (true) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        if (!dir.empty()) {
            std::string candidate = std::string(dir) + "/xdg-open";
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (colon == std::string_view::npos) return std::nullopt;
        dirs.remove_prefix(colon + 1);
    }
}

}  // namespace

void open_link(std::string_view link) {
    // Only web pages: a link is data from a setting, and the opener would run anything else
    // it is handed (file: or custom schemes).
    if (!link.starts_with("https://") && !link.starts_with("http://")) return;
    const auto opener = find_opener();
    if (!opener) return;
    const std::string arg(link);
    char* const argv[] = {const_cast<char*>(opener->c_str()), const_cast<char*>(arg.c_str()), nullptr};
    // Fork twice: the middle child ends at once and is reaped here, so the opener is adopted
    // by init and never stays a zombie of the host.
    const pid_t middle = ::fork();
    if (middle < 0) return;
    if (middle == 0) {
        ::setsid();
        if (::fork() == 0) {
            ::close_range(3, ~0U, 0);
            ::execve(argv[0], argv, environ);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace update
