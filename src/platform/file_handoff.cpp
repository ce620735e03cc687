/*
 * Hands files to the desktop by two separate paths. Showing a file turns its path into a list of
 * command lines, which a detached helper process tries until one succeeds. Dragging one out stores
 * a request in a thread-local slot and then notifies the installed runner; the request waits there
 * until take_pending_drag empties the slot. Installing the runner, beginning the drag and taking
 * the request must therefore happen on one thread.
 */
#include "platform/file_handoff.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

#include <fmt/format.h>

namespace platform {
namespace {

thread_local std::optional<PendingDrag> g_pending;
thread_local std::optional<DragRunner> g_runner;

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

// Runs argv and waits for it; true when it exited with 0. [the helper process]
bool run_and_wait(const std::vector<std::string>& argv) {
    // Pointers into argv's own strings, ended by the null execvp needs; argv must not change while
    // they are used.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return false;
    // execvp returns only when the program could not be started; 127 then counts as a failure, so
    // the next command gets its turn.
    if (child == 0) {
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait, which then returns -1 and is repeated.
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// [SECTION] Show file

std::string file_uri(const std::filesystem::path& path) {
    std::string uri = "file://";
    for (const char ch : path.string()) {
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            uri.push_back(ch);
        } else {
            uri += fmt::format("%{:02X}", c);
        }
    }
    return uri;
}

std::vector<std::vector<std::string>> show_file_commands(const std::filesystem::path& file) {
    // A relative path is completed from the current directory, as the URI needs a full path.
    const std::filesystem::path absolute = file.is_absolute() ? file : std::filesystem::absolute(file);
    // The URI holds no quote, so it sits safely inside the call's string-array literal.
    return {{"gdbus", "call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
             "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItems",
             fmt::format("['{}']", file_uri(absolute)), ""},
            {"xdg-open", absolute.parent_path().string()}};
}

void run_first_that_succeeds(std::vector<std::vector<std::string>> commands) {
    // Twice forked: the helper belongs to init at once, so nobody waits for it or leaves a zombie.
    const pid_t first = ::fork();
    if (first < 0) return;
    if (first == 0) {
        if (::fork() == 0) {
            for (const auto& argv : commands) {
                // An empty command is skipped, since it has no program name to run.
                if (!argv.empty() && run_and_wait(argv)) break;
            }
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(first, &status, 0) < 0) {
    }
}

void show_file_in_explorer(const std::filesystem::path& file,
                           const std::function<void(std::vector<std::vector<std::string>>)>& run) {
    run(show_file_commands(file));
}

// [SECTION] Drag out

void set_pending_drag(PendingDrag drag) {
    g_pending = std::move(drag);
}

std::optional<PendingDrag> take_pending_drag() {
    // The exchange empties the slot; a plain move would leave it engaged with a moved-from
    // request.
    return std::exchange(g_pending, std::nullopt);
}

void set_drag_runner(std::optional<DragRunner> runner) {
    g_runner = std::move(runner);
}

bool begin_drag_out(const std::filesystem::path& file) {
    if (!g_runner) return false;
    // Stored before the shell is notified, so the request is already there if the callback looks
    // for it.
    set_pending_drag({file, g_runner->window_under_pointer ? g_runner->window_under_pointer() : 0});
    if (g_runner->request_drag) g_runner->request_drag();
    return true;
}

}  // namespace platform
