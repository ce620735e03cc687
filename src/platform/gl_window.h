#pragma once
// A child window of the host's X11 window with an OpenGL context, on a Display connection of
// its own: the host's connection and GL context are never touched. The visual comes from a
// GLX FBConfig and gets its own colormap and border pixel (a visual other than the parent's
// fails without them). The context is GL 3.2 core through glXCreateContextAttribsARB, else
// whatever glXCreateNewContext gives.
//
// All calls on the thread that opened the window (the host's main thread).

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "platform/input_queue.h"

namespace platform {

class GlWindow {
  public:
    // Creates and maps the window at (0, 0) of `parent`, `width` x `height` pixels. The error
    // says which step failed; nothing is left behind.
    static std::expected<std::unique_ptr<GlWindow>, std::string> open(unsigned long parent,
                                                                      std::uint32_t width,
                                                                      std::uint32_t height);
    // Destroys the context with it current, then the window, the colormap and the connection.
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // The connection's file descriptor: readable when X events wait.
    [[nodiscard]] int fd() const noexcept;
    [[nodiscard]] unsigned long window() const noexcept;
    // The connection, an Xlib Display*, for the shell's drag and drop.
    [[nodiscard]] void* display_handle() const noexcept;
    [[nodiscard]] bool core_profile() const noexcept { return core_; }
    // True once the server reported the window mapped (MapNotify).
    [[nodiscard]] bool mapped() const noexcept { return mapped_; }
    [[nodiscard]] std::uint32_t width() const noexcept { return width_; }
    [[nodiscard]] std::uint32_t height() const noexcept { return height_; }

    // Makes this window's context current, remembering the one that was; `release` puts the
    // earlier one back. False when the server refused.
    bool make_current() noexcept;
    void release() noexcept;
    void swap() noexcept;

    // Reads every waiting X event: input into `queue` (positions divided by
    // `pixels_per_point`), map and size changes into this object. A button press also takes
    // the keyboard focus. True when an expose asks for a redraw.
    // `filter`, when given, sees every event first (as an XEvent) and keeps those it returns true for.
    bool pump(InputQueue& queue, float pixels_per_point,
              const std::function<bool(const void*)>& filter = nullptr);
    // Events already read off the connection and waiting in Xlib's queue.
    [[nodiscard]] bool events_queued() const noexcept;

    void show() noexcept;
    void hide() noexcept;
    void resize(std::uint32_t width, std::uint32_t height) noexcept;

    // The Xlib and GLX handles, kept out of this header.
    struct Handles;

  private:
    explicit GlWindow(std::unique_ptr<Handles> handles) noexcept;
    std::unique_ptr<Handles> x_;
    bool core_ = false;
    bool mapped_ = false;
    std::uint32_t width_ = 0, height_ = 0;
};

}  // namespace platform
