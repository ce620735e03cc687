#pragma once
// zt-host's gui mode: opens plug-in editors embedded in windows of its own on the X server
// ($DISPLAY), runs its frame loop (its fd loop, or only its 16 ms timer), plays a script of
// mouse and keyboard events into the editor and writes a PNG of the host's window.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testhost {

struct GuiOptions {
    std::uint32_t frames = 30;  // frames of 16 ms the last instance runs
    std::optional<std::filesystem::path> png;
    // Commands separated by ';', one per frame, coordinates in the host window's pixels:
    //   move X Y | click X Y | rclick X Y | press X Y | release X Y | wheel N X Y | type TEXT |
    //   key NAME | wait N
    // (a click, or rclick with the secondary button, sends press and release together, between
    // two frames; NAME is an X key name,
    // "Return"; wheel N > 0 scrolls up).
    std::string script;
    std::uint32_t instances = 1;            // more: each opens, then all but the last close early
    bool fd_loop = true;                    // false: the host offers only its timer
    std::optional<double> scale;            // given to gui.set_scale before the window exists
    std::uint32_t idle_seconds = 0;         // afterwards: wake-ups of the plug-in's fds per idle second
    std::vector<std::string> print_params;  // printed after the script: "param <id>: <value>"
    // Printed after the script from a state saved through CLAP: "field <key>: <stored text>".
    std::vector<std::string> print_fields;
};

// Runs the session; the error says what failed. [main-thread]
std::expected<void, std::string> run_gui(const std::filesystem::path& plugin, std::string_view plugin_id,
                                         const GuiOptions& options);

}  // namespace testhost
