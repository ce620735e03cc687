#pragma once
// Handing an exported file to the desktop: SHOW FILE (the file manager with the file selected,
// else its folder) and the drag of a file out of the editor into the host. The drag cannot run
// inside an editor frame: `begin_drag_out` keeps one pending request, and the window shell runs it
// after the frame through the drag runner it installed. Everything here is for the editor's window
// thread; the pending drag and the runner are that thread's own.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// [SECTION] Show file

// A "file://" URI of an absolute path: every byte outside A-Z a-z 0-9 - . _ ~ / percent-encoded.
[[nodiscard]] std::string file_uri(const std::filesystem::path& path);

// The command lines SHOW FILE tries in order, each an argument vector (no shell): the file
// manager's ShowItems over D-Bus with the file's URI, then xdg-open on its folder.
[[nodiscard]] std::vector<std::vector<std::string>> show_file_commands(const std::filesystem::path& file);

// Runs the first command; when it fails, the next, and so on, in a process of its own so that
// nothing here waits for them. [any thread but the audio thread]
void run_first_that_succeeds(std::vector<std::vector<std::string>> commands);

// Opens the file manager on `file`. `run` is the process starter (a test double in tests).
void show_file_in_explorer(
    const std::filesystem::path& file,
    const std::function<void(std::vector<std::vector<std::string>>)>& run = run_first_that_succeeds);

// [SECTION] Drag out

// What the shell's drag step is given: the file and the window it was asked over (0 for none).
struct PendingDrag {
    std::filesystem::path file;
    unsigned long target = 0;
};

// Keeps `drag` as the one pending request; a newer one replaces an older one not yet taken.
void set_pending_drag(PendingDrag drag);
// Takes the pending request out, leaving none.
[[nodiscard]] std::optional<PendingDrag> take_pending_drag();

// The window shell's drag step: installed while an editor window of this thread exists; it says
// whether the drag could be handed over (a pointer to the window under the pointer, 0 when none).
struct DragRunner {
    std::function<unsigned long()> window_under_pointer;
    std::function<void()> request_drag;  // runs the pending drag after the frame
};
void set_drag_runner(std::optional<DragRunner> runner);

// Hands `file` to the drag step: the pending request with the window under the pointer, then the
// shell is asked to run it after the frame. False without a drag step on this thread.
[[nodiscard]] bool begin_drag_out(const std::filesystem::path& file);

}  // namespace platform
