#pragma once
// zt-host's gui mode: opens plug-in editors embedded in windows of its own on the X server
// ($DISPLAY), runs its frame loop (its fd loop, or only its 16 ms timer), plays a script
// (host/gui_script.h) of mouse, keyboard, MIDI and transport steps, and writes PNGs of the
// host's window. With `process` the last instance is activated and its audio runs on the host's
// audio thread for the whole run, beside the frames (host/live_audio.h).
//
// Order, as a host restores a project: create, load `state`, write `fields`, activate (with
// `process`), open the editor; then the frames (a script's `print` writes the prints of the first
// three kinds as its frame leaves them, the audio still playing); then the audio stops and the
// prints follow, by kind: parameters, shared readings, fields, sent notes.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/live_audio.h"

namespace testhost {

struct GuiOptions {
    std::uint32_t frames = 30;  // frames of 16 ms the last instance runs
    std::optional<std::filesystem::path> png;
    std::string script;                     // host/gui_script.h
    std::uint32_t instances = 1;            // more: each opens, then all but the last close early
    bool fd_loop = true;                    // false: the host offers only its timer
    std::optional<double> scale;            // given to gui.set_scale before the window exists
    std::uint32_t idle_seconds = 0;         // afterwards: wake-ups of the plug-in's fds per idle second
    std::vector<std::string> print_params;  // printed after the script: "param <id>: <value>"
    // Printed after the script from a state saved through CLAP: "field <key>: <stored text>".
    std::vector<std::string> print_fields;

    std::optional<std::filesystem::path> state;  // a saved state, loaded into every instance
    std::vector<std::string> fields;             // "key=<json>", written into each instance's state
    bool process = false;
    LiveOptions live;                          // with `process`
    std::optional<std::filesystem::path> out;  // with `process`: the main output as a float WAV
    bool print_notes = false;                  // with `process`: the note and MIDI events sent
    // Printed after the script: "shared <name>: <value>", a reading the plug-in publishes for
    // its editor (meters, tuner, transport), read as the editor reads it.
    std::vector<std::string> print_shared;
    // An XDND drop target beside the editor that prints "dropped: <uri>" for what it takes.
    bool drop_target = false;
};

// Why a session failed. `input`: a file, field or script the options name could not be read or
// was refused, found before any window opened.
struct GuiError {
    std::string message;
    bool input = false;
};

// Runs the session. [main-thread]
std::expected<void, GuiError> run_gui(const std::filesystem::path& plugin, std::string_view plugin_id,
                                      const GuiOptions& options);

}  // namespace testhost
