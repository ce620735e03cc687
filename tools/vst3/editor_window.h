#pragma once
// The plug-in's editor in a real X11 window: the host opens a window, attaches the plug-in's
// view to it, runs its run loop for a while and reads back what was drawn.

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "vst3/vst3_host.h"

namespace vst3host {

struct EditorRun {
    std::uint32_t width = 0, height = 0;
    std::size_t drawn_pixels = 0;   // pixels that differ from the window's background
    std::vector<std::uint8_t> rgb;  // width x height x 3, row by row
    std::size_t timer_calls = 0;    // run loop rounds that had a timer registered
};

// Needs an X server ($DISPLAY, e.g. Xvfb). [main-thread]
std::expected<EditorRun, std::string> run_editor(Vst3Host& host, std::chrono::milliseconds duration);

// Writes `run` as a binary PPM (P6) image. [main-thread]
std::expected<void, std::string> write_ppm(const std::string& path, const EditorRun& run);

}  // namespace vst3host
