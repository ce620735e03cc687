#pragma once
// The editor both products embed in the host's window: the platform's window shell, opened at
// the stored size times the scale fitted to the screen (the host's scale, else Xft.dpi / 96,
// times the user scale, lowered to fit the work area's height) and drawing that many pixels per
// point, driven by the host's timer or fd loop. What the window shows, and the size and user
// scale it opens at, come from the product's `EditorContent`. All calls on the host's main
// thread.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "framework/plugin.h"
#include "platform/window_fit.h"
#include "platform/window_shell.h"

namespace fw {

// The period of the host timer that drives the window when the host has no fd loop.
inline constexpr std::uint32_t EDITOR_TIMER_MS = 16;

// A product's editor: its drawing and the size it opens at. Lives as long as the instance's
// editor; the window opens and closes around it any number of times. [main-thread]
class EditorContent {
  public:
    virtual ~EditorContent() = default;
    // The stored window size in points.
    [[nodiscard]] virtual platform::WindowSize logical_size() const noexcept = 0;
    // The user's scale factor; 1 for an editor without one.
    [[nodiscard]] virtual float user_scale() const noexcept { return 1.0f; }
    // Each opening, with the window's contexts current, before the first frame: fonts
    // rasterised at `pixels_per_point`, style, what opening the window starts.
    virtual void window_opened(float pixels_per_point) = 0;
    // The window is open (after a successful opening) or closed.
    virtual void open_changed(bool /*open*/) noexcept {}
    // Before each frame, outside it: rebuilds the font atlas when due; true when it did.
    virtual bool refresh_fonts() { return false; }
    // One frame between ImGui::NewFrame and ImGui::Render; `input`: events arrived for it.
    // Returns how soon the next frame is due.
    virtual std::chrono::milliseconds frame(bool input) = 0;
};

class EditorShell final : public Editor, private platform::ShellClient {
  public:
    // `product` names the editor in the host's log ("ZT KELD").
    EditorShell(EditorHost& host, std::string product, std::unique_ptr<EditorContent> content);
    ~EditorShell() override;

    // The size the host is told: the stored size times the fitted scale, in pixels as drawn.
    std::uint32_t width() const noexcept override;
    std::uint32_t height() const noexcept override;
    // Taken while the window is closed (for the next opening); refused while it is open.
    bool set_scale(double scale) noexcept override;
    bool can_resize() const noexcept override { return false; }
    bool set_size(std::uint32_t, std::uint32_t) noexcept override { return false; }
    // An X or GL failure returns false and tells the host's log why.
    bool open(unsigned long parent_x11_window) noexcept override;
    void close() noexcept override;
    bool show() noexcept override;
    bool hide() noexcept override;
    std::uint32_t timer_period_ms() const noexcept override { return EDITOR_TIMER_MS; }
    void on_timer() noexcept override;
    std::span<const int> watched_fds() const noexcept override;
    void on_fd(int fd) noexcept override;

    // The open window's shell; null while closed.
    [[nodiscard]] platform::WindowShell* window() noexcept { return shell_.get(); }

  private:
    void shell_opened() override;
    void shell_before_frame() override;
    std::chrono::milliseconds shell_frame(bool input) override;
    [[nodiscard]] float fitted_scale() const noexcept;
    [[nodiscard]] platform::WindowSize host_size() const noexcept;

    EditorHost& host_;
    std::string product_;
    std::unique_ptr<EditorContent> content_;
    std::optional<float> host_scale_;
    std::unique_ptr<platform::WindowShell> shell_;
    std::array<int, 2> fds_{-1, -1};  // X connection, frame timer; while open
    float opening_scale_ = 1.0f;      // pixels per point of the window being opened
};

}  // namespace fw
