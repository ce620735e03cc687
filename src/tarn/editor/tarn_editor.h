#pragma once
// The ZT TARN editor object the framework embeds in the host's window: it owns the instance's
// `TarnEditorState` for the life of the instance and, while the window is open, the window
// shell. The window opens at the stored logical size times the scale fitted to the screen and
// draws that many pixels per point. All calls on the host's main thread.

#include <array>
#include <atomic>
#include <memory>
#include <optional>

#include "framework/plugin.h"
#include "platform/window_shell.h"
#include "tarn/editor/tarn_editor_state.h"
#include "tarn/editor/tarn_fonts.h"
#include "tarn/editor/tarn_page.h"

namespace tarn {

class TarnEditor final : public fw::Editor, private platform::ShellClient {
  public:
    TarnEditor(fw::EditorHost& host, TarnEditorState state);
    ~TarnEditor() override;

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
    std::uint32_t timer_period_ms() const noexcept override { return FRAME_MS; }
    void on_timer() noexcept override;
    std::span<const int> watched_fds() const noexcept override;
    void on_fd(int fd) noexcept override;

    [[nodiscard]] TarnEditorState& state() noexcept { return state_; }

  private:
    static constexpr std::uint32_t FRAME_MS = 16;

    void shell_opened() override;
    void shell_before_frame() override {}
    std::chrono::milliseconds shell_frame(bool input) override;
    [[nodiscard]] float fitted_scale() const noexcept;
    [[nodiscard]] platform::WindowSize host_size() const noexcept;

    fw::EditorHost& host_;
    TarnEditorState state_;
    TarnSetter setter_;
    std::optional<float> host_scale_;
    std::unique_ptr<platform::WindowShell> shell_;
    std::array<int, 2> fds_{-1, -1};  // X connection, frame timer; while open
    float opening_scale_ = 1.0f;      // pixels per point of the window being opened
    TarnFonts fonts_;
};

// The editor of one instance, with the pending update read now. [main-thread]
std::unique_ptr<fw::Editor> tarn_editor_new(fw::EditorHost& host, std::shared_ptr<TarnParams> params,
                                            std::shared_ptr<const std::atomic<float>> preamp,
                                            std::shared_ptr<const std::atomic<bool>> playing);

}  // namespace tarn
