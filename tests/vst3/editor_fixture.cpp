#include "editor_fixture.h"

#include <X11/Xlib.h>

#include <array>

namespace editorfixture {

EditorLog& editor_log() {
    static EditorLog log;
    return log;
}

bool RecordingEditor::set_size(std::uint32_t w, std::uint32_t h) noexcept {
    editor_log().sizes.emplace_back(w, h);
    width_ = w;
    height_ = h;
    return true;
}

bool RecordingEditor::open(unsigned long parent) noexcept {
    ++editor_log().opens;
    editor_log().parent = parent;
    return true;
}

bool DrawingEditor::open(unsigned long parent) noexcept {
    auto* d = XOpenDisplay(nullptr);
    if (d == nullptr) return false;
    display_ = d;
    window_ = XCreateSimpleWindow(d, parent, 0, 0, EDITOR_WIDTH, EDITOR_HEIGHT, 0, 0, 0);
    XMapWindow(d, window_);
    XFlush(d);
    return true;
}

void DrawingEditor::close() noexcept {
    auto* d = static_cast<::Display*>(display_);
    if (d == nullptr) return;
    XDestroyWindow(d, window_);
    XCloseDisplay(d);
    display_ = nullptr;
}

void DrawingEditor::on_timer() noexcept {
    auto* d = static_cast<::Display*>(display_);
    if (d == nullptr) return;
    // Four coloured bars, moving one pixel a frame: what was drawn shows it came from the timer.
    constexpr std::array<unsigned long, 4> COLOURS{0xE04040, 0x40C060, 0x4060E0, 0xE0C040};
    GC gc = XCreateGC(d, window_, 0, nullptr);
    for (std::size_t i = 0; i < COLOURS.size(); ++i) {
        XSetForeground(d, gc, COLOURS[i]);
        XFillRectangle(d, window_, gc, static_cast<int>(i * EDITOR_WIDTH / 4 + frame_ % 8), 20,
                       EDITOR_WIDTH / 4 - 8, EDITOR_HEIGHT - 40);
    }
    XFreeGC(d, gc);
    XFlush(d);
    ++frame_;
}

EditorParams::EditorParams()
    : level({.name = "Level", .default_value = 0.5f, .range = fw::FloatRange::linear(0, 1)}) {}

std::span<const fw::AudioPortConfig> stereo_config() noexcept {
    static const std::array CONFIGS{
        fw::AudioPortConfig{.name = "Stereo", .main_input = {"Input", 2}, .main_output = {"Output", 2}}};
    return CONFIGS;
}

}  // namespace editorfixture
