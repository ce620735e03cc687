#pragma once
// The ZT KELD editor object the framework embeds in the host's window: it owns the instance's
// `EditorState` for the life of the instance and, while the window is open, the window shell.
// The window opens at the stored logical size times the scale fitted to the screen (the host's
// scale, else Xft.dpi / 96, times the user scale, lowered to fit the work area's height), and
// draws that many pixels per point. All calls on the host's main thread.

#include <array>
#include <memory>
#include <optional>

#include "framework/plugin.h"
#include "keld/editor/frame/editor_fonts.h"
#include "keld/editor/frame/editor_state.h"
#include "keld/editor/toolkit/param_ref.h"
#include "keld/state/editor_window_state.h"
#include "platform/window_shell.h"
#include "platform/x11_screen.h"

namespace keld {

inline constexpr std::uint32_t EDITOR_TIMER_MS = 16;

class KeldEditor final : public fw::Editor, private platform::ShellClient {
  public:
    KeldEditor(fw::EditorHost& host, std::unique_ptr<EditorState> state,
               std::shared_ptr<EditorWindowState> window);
    ~KeldEditor() override;

    // The size the host is told: the stored size times the fitted scale over the host's scale.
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

    [[nodiscard]] EditorState& state() noexcept { return *state_; }
    // The open window's shell; null while closed.
    [[nodiscard]] platform::WindowShell* shell() noexcept { return shell_.get(); }

  private:
    void shell_opened() override;
    void shell_before_frame() override;
    std::chrono::milliseconds shell_frame(bool input) override;
    [[nodiscard]] float fitted_scale(const ScreenMetrics& screen) const noexcept;
    [[nodiscard]] WindowSize host_size() const noexcept;

    fw::EditorHost& host_;
    std::unique_ptr<EditorState> state_;
    HostSetter setter_;
    std::shared_ptr<EditorWindowState> window_;
    std::optional<float> host_scale_;
    std::unique_ptr<platform::WindowShell> shell_;
    std::array<int, 2> fds_{-1, -1};  // X connection, frame timer; while open
    EditorFonts fonts_;
};

// The editor of one instance: its state over the instance's parameters and shared state, and
// the window record of its parameter set. [main-thread]
std::unique_ptr<fw::Editor> keld_editor_new(fw::EditorHost& host, std::shared_ptr<KeldParams> params,
                                            std::shared_ptr<SharedState> shared);

// Screen metrics as the fit rule takes them.
[[nodiscard]] ScreenMetrics screen_metrics(const platform::ScreenInfo& info) noexcept;

}  // namespace keld
