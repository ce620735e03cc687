#include "platform/file_dialog.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <system_error>
#include <vector>

#include "platform/env.h"

extern char** environ;

namespace platform {

namespace {

// A chosen path is one line; anything longer is not a path this system could open.
constexpr std::size_t MAX_OUTPUT = 64 * 1024;

// Full path of `program` on PATH, looked up before spawning.
std::optional<std::string> find_program(std::string_view program) {
    const auto path = env_var("PATH");
    std::string_view dirs = path ? std::string_view(*path) : std::string_view("/usr/local/bin:/usr/bin:/bin");
    while (true) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        if (!dir.empty()) {
            std::string candidate = std::string(dir) + "/" + std::string(program);
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (colon == std::string_view::npos) return std::nullopt;
        dirs.remove_prefix(colon + 1);
    }
}

std::vector<std::string> zenity_args(const std::string& program, std::string_view title,
                                     std::span<const FileFilter> filters) {
    std::vector<std::string> args{program, "--file-selection", "--title=" + std::string(title)};
    for (const FileFilter& f : filters) {
        // zenity matches "*" for every file; "*.*" would hide files without an extension.
        const std::string_view pattern = f.pattern == "*.*" ? std::string_view("*") : f.pattern;
        args.push_back("--file-filter=" + std::string(f.label) + " | " + std::string(pattern));
    }
    return args;
}

std::vector<std::string> kdialog_args(const std::string& program, std::string_view title,
                                      std::span<const FileFilter> filters) {
    // Qt's filter list: "label (patterns)" entries separated by ";;".
    std::string filter;
    for (const FileFilter& f : filters) {
        if (!filter.empty()) filter += ";;";
        const std::string_view pattern = f.pattern == "*.*" ? std::string_view("*") : f.pattern;
        filter += std::string(f.label);
        if (f.label.find('(') == std::string_view::npos) filter += " (" + std::string(pattern) + ")";
    }
    const auto home = env_var("HOME");
    return {program, "--title", std::string(title), "--getopenfilename", home ? *home : std::string("."),
            filter};
}

// Waits for the child and reaps it; true when it ended with status 0. A host that ignores
// SIGCHLD reaps the child itself (ECHILD): the output alone decides then.
bool reap(pid_t child) {
    int status = 0;
    pid_t waited = -1;
    while ((waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    return waited != child || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// An eventfd that a stop request makes readable, so one poll waits for the chooser's output and
// for the stop together.
class StopWake {
  public:
    explicit StopWake(std::stop_token stop)
        : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), callback_(std::move(stop), [this] { wake(); }) {}
    ~StopWake() {
        if (fd_ >= 0) ::close(fd_);
    }
    StopWake(const StopWake&) = delete;
    StopWake& operator=(const StopWake&) = delete;
    [[nodiscard]] int fd() const noexcept { return fd_; }

  private:
    void wake() const noexcept {
        const std::uint64_t one = 1;
        // Only a full count refuses the write, and a full count wakes the poll as well.
        if (fd_ >= 0 && ::write(fd_, &one, sizeof one) < 0) return;
    }

    int fd_;
    std::stop_callback<std::function<void()>> callback_;
};

// Runs `args` with stdin from /dev/null and stdout into a pipe, in a process group of its own;
// the child's standard output, or nothing when it could not run, did not end with status 0 or
// was stopped.
std::optional<std::string> run_for_output(const std::vector<std::string>& args, std::stop_token stop) {
    if (stop.stop_requested()) return std::nullopt;
    std::array<int, 2> out{-1, -1};
    if (::pipe2(out.data(), O_CLOEXEC) != 0) return std::nullopt;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The host's open files stay with the host.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // A group of its own, so a stop closes the chooser and any helper it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return std::nullopt;
    }

    const StopWake wake(std::move(stop));
    std::string output;
    bool overflow = false;
    bool stopped = false;
    std::array<char, 4096> chunk{};
    for (;;) {
        std::array<pollfd, 2> fds{pollfd{out[0], POLLIN, 0}, pollfd{wake.fd(), POLLIN, 0}};
        const nfds_t count = wake.fd() >= 0 ? 2 : 1;
        if (::poll(fds.data(), count, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (count == 2 && (fds[1].revents & POLLIN) != 0) {
            stopped = true;
            break;
        }
        const ssize_t n = ::read(out[0], chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (output.size() + static_cast<std::size_t>(n) > MAX_OUTPUT)
            overflow = true;
        else
            output.append(chunk.data(), static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // The child is not reaped yet, so its group id cannot have been reused.
    if (stopped) ::kill(-child, SIGKILL);
    const bool succeeded = reap(child);
    if (stopped || overflow || !succeeded) return std::nullopt;
    return output;
}

}  // namespace

std::expected<std::optional<std::filesystem::path>, std::string> open_file_dialog(
    std::string_view title, std::span<const FileFilter> filters, std::stop_token stop) {
    std::vector<std::string> args;
    if (const auto zenity = find_program("zenity"))
        args = zenity_args(*zenity, title, filters);
    else if (const auto kdialog = find_program("kdialog"))
        args = kdialog_args(*kdialog, title, filters);
    else
        return std::unexpected(
            std::string("No file chooser was found: install zenity or kdialog to pick files."));

    auto output = run_for_output(args, std::move(stop));
    if (!output) return std::nullopt;
    while (!output->empty() && (output->back() == '\n' || output->back() == '\r')) output->pop_back();
    if (output->empty() || output->find('\n') != std::string::npos) return std::nullopt;
    std::filesystem::path chosen(*output);
    std::error_code ec;
    if (!std::filesystem::exists(chosen, ec) || std::filesystem::is_directory(chosen, ec))
        return std::nullopt;
    return chosen;
}

}  // namespace platform
