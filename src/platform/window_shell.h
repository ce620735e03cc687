#pragma once
// The editor window shell: a GlWindow with a Dear ImGui context of its own (no ini file), the
// OpenGL3 painter, the input queue and the pacing of frames. The host drives it from its
// main thread, by its timer (on_timer, every 16 ms) or by its fd loop (on_fd for the X
// connection and for a timerfd the shell arms with each frame's repaint delay); the shell
// never runs a thread of its own. A frame is drawn when its delay is due, when input
// arrives or on expose, and only after the server has mapped the window.
//
// Every entry makes the window's GL context and ImGui context current first and puts the
// earlier ones back when it returns.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "platform/gl_window.h"
#include "platform/input_queue.h"
#include "platform/xdnd_source.h"

struct ImGuiContext;

namespace platform {

// What the shell calls; all with the window's contexts current. [host main thread]
class ShellClient {
  public:
    virtual ~ShellClient() = default;
    // Once, after the contexts exist and before the first frame: fonts, style.
    virtual void shell_opened() = 0;
    // Before each frame, outside it: the place to rebuild the font atlas (then call
    // `WindowShell::fonts_changed`).
    virtual void shell_before_frame() = 0;
    // One frame between ImGui::NewFrame and ImGui::Render; `input` tells whether input
    // arrived for it. Returns how soon the next frame is due.
    virtual std::chrono::milliseconds shell_frame(bool input) = 0;
};

class WindowShell {
  public:
    using Clock = std::chrono::steady_clock;

    // The window, `width` x `height` pixels in `parent`, drawing `pixels_per_point` pixels per
    // ImGui point. Runs `client.shell_opened`. The error says what failed.
    static std::expected<std::unique_ptr<WindowShell>, std::string> open(unsigned long parent,
                                                                         std::uint32_t width,
                                                                         std::uint32_t height,
                                                                         float pixels_per_point,
                                                                         ShellClient& client);
    // Painter and ImGui context go with their own contexts current, then the window.
    ~WindowShell();
    WindowShell(const WindowShell&) = delete;
    WindowShell& operator=(const WindowShell&) = delete;

    // The host's 16 ms timer: reads X events, draws when due.
    void on_timer();
    // The host's fd loop: the X connection or the timerfd became readable.
    void on_fd(int fd);
    [[nodiscard]] int x_fd() const noexcept { return window_->fd(); }
    [[nodiscard]] int timer_fd() const noexcept { return timer_fd_; }

    // The font atlas changed: the painter uploads it again. [from shell_before_frame]
    void fonts_changed();

    void show() noexcept { window_->show(); }
    void hide() noexcept { window_->hide(); }

    [[nodiscard]] float pixels_per_point() const noexcept { return pixels_per_point_; }

  private:
    WindowShell(std::unique_ptr<GlWindow> window, float pixels_per_point, ShellClient& client);
    void service();
    void frame();
    void arm_timer(std::chrono::milliseconds delay) noexcept;

    std::unique_ptr<GlWindow> window_;
    ShellClient& client_;
    std::unique_ptr<XdndSource> drag_;  // the drag out of the editor, run between frames
    bool drag_wanted_ = false;          // a frame asked for the pending drag
    ImGuiContext* imgui_ = nullptr;
    InputQueue queue_;
    int timer_fd_ = -1;
    float pixels_per_point_ = 1.0f;
    Clock::time_point due_{};
    Clock::time_point last_frame_{};
    std::uint64_t frames_ = 0;
};

}  // namespace platform
