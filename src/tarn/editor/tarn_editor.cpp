#include "tarn/editor/tarn_editor.h"

#include <fmt/format.h>
#include <imgui.h>

#include <cmath>
#include <exception>

#include "platform/window_fit.h"
#include "platform/x11_screen.h"
#include "tarn/descriptor.h"
#include "update/update_check.h"

namespace tarn {

namespace {

platform::ScreenMetrics query_screen() {
    const platform::ScreenInfo info = platform::query_screen_info();
    return {.system_dpi = info.dpi, .work_area_height = info.work_area_height};
}

}  // namespace

TarnEditor::TarnEditor(fw::EditorHost& host, TarnEditorState state)
    : host_(host), state_(std::move(state)), setter_(host) {}

TarnEditor::~TarnEditor() {
    close();
}

float TarnEditor::fitted_scale() const noexcept {
    // ZT TARN has no scale control of its own: the user scale is 1.
    return platform::fit_scale_to_work_area(host_scale_, 1.0f, state_.params->editor_state.size().height,
                                            query_screen());
}

platform::WindowSize TarnEditor::host_size() const noexcept {
    const float fit = shell_ ? shell_->pixels_per_point() : fitted_scale();
    return platform::window_size_for_host(state_.params->editor_state.size(), fit, host_scale_);
}

std::uint32_t TarnEditor::width() const noexcept {
    return host_size().width;
}
std::uint32_t TarnEditor::height() const noexcept {
    return host_size().height;
}

bool TarnEditor::set_scale(double scale) noexcept {
    if (shell_ || !std::isfinite(scale) || !(scale > 0.0)) return false;
    host_scale_ = static_cast<float>(scale);
    return true;
}

bool TarnEditor::open(unsigned long parent) noexcept {
    if (shell_) return false;
    try {
        const float fit = fitted_scale();
        const platform::WindowSize pixels =
            platform::window_size_for_host(state_.params->editor_state.size(), fit, std::nullopt);
        opening_scale_ = fit;
        auto shell = platform::WindowShell::open(parent, pixels.width, pixels.height, fit, *this);
        if (!shell) {
            host_.log(fw::LogSeverity::Error,
                      fmt::format("ZT TARN editor: the window did not open: {}", shell.error()));
            return false;
        }
        shell_ = std::move(*shell);
    } catch (const std::exception& e) {
        host_.log(fw::LogSeverity::Error,
                  fmt::format("ZT TARN editor: the window did not open: {}", e.what()));
        shell_.reset();
        return false;
    }
    fds_ = {shell_->x_fd(), shell_->timer_fd()};
    return true;
}

void TarnEditor::close() noexcept {
    if (!shell_) return;
    shell_.reset();
    fds_ = {-1, -1};
}

bool TarnEditor::show() noexcept {
    if (!shell_) return false;
    shell_->show();
    return true;
}

bool TarnEditor::hide() noexcept {
    if (!shell_) return false;
    shell_->hide();
    return true;
}

void TarnEditor::on_timer() noexcept {
    if (shell_) shell_->on_timer();
}

std::span<const int> TarnEditor::watched_fds() const noexcept {
    if (!shell_) return {};
    return fds_;
}

void TarnEditor::on_fd(int fd) noexcept {
    if (shell_) shell_->on_fd(fd);
}

void TarnEditor::shell_opened() {
    // Called from inside `WindowShell::open`, before `shell_` is set.
    fonts_ = tarn_fonts_build(*ImGui::GetIO().Fonts, opening_scale_);
}

std::chrono::milliseconds TarnEditor::shell_frame(bool) {
    tarn_editor_update(fonts_, setter_, state_);
    return std::chrono::milliseconds(FRAME_MS);
}

std::unique_ptr<fw::Editor> tarn_editor_new(fw::EditorHost& host, std::shared_ptr<TarnParams> params,
                                            std::shared_ptr<const std::atomic<float>> preamp,
                                            std::shared_ptr<const std::atomic<bool>> playing) {
    TarnEditorState state;
    state.notice = update::pending_update(tarn_product());
    state.params = std::move(params);
    state.preamp_cell = std::move(preamp);
    state.playing_cell = std::move(playing);
    return std::make_unique<TarnEditor>(host, std::move(state));
}

}  // namespace tarn
