#include "framework/editor_shell.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>

#include "platform/x11_screen.h"

namespace fw {

namespace {

platform::ScreenMetrics query_screen() {
    const platform::ScreenInfo info = platform::query_screen_info();
    return {.system_dpi = info.dpi, .work_area_height = info.work_area_height};
}

}  // namespace

EditorShell::EditorShell(EditorHost& host, std::string product, std::unique_ptr<EditorContent> content)
    : host_(host), product_(std::move(product)), content_(std::move(content)) {}

EditorShell::~EditorShell() {
    close();
}

float EditorShell::fitted_scale() const noexcept {
    return platform::fit_scale_to_work_area(host_scale_, content_->user_scale(),
                                            content_->logical_size().height, query_screen());
}

platform::WindowSize EditorShell::host_size() const noexcept {
    const float fit = shell_ ? shell_->pixels_per_point() : fitted_scale();
    return platform::window_size_for_host(content_->logical_size(), fit);
}

std::uint32_t EditorShell::width() const noexcept {
    return host_size().width;
}
std::uint32_t EditorShell::height() const noexcept {
    return host_size().height;
}

bool EditorShell::set_scale(double scale) noexcept {
    if (shell_ || !std::isfinite(scale) || !(scale > 0.0)) return false;
    host_scale_ = static_cast<float>(scale);
    return true;
}

bool EditorShell::open(unsigned long parent) noexcept {
    if (shell_) return false;
    try {
        const float fit = fitted_scale();
        const platform::WindowSize pixels = platform::window_size_for_host(content_->logical_size(), fit);
        opening_scale_ = fit;
        auto shell = platform::WindowShell::open(parent, pixels.width, pixels.height, fit, *this);
        if (!shell) {
            host_.log(LogSeverity::Error,
                      fmt::format("{} editor: the window did not open: {}", product_, shell.error()));
            return false;
        }
        shell_ = std::move(*shell);
    } catch (const std::exception& e) {
        host_.log(LogSeverity::Error,
                  fmt::format("{} editor: the window did not open: {}", product_, e.what()));
        shell_.reset();
        return false;
    }
    fds_ = {shell_->x_fd(), shell_->timer_fd()};
    content_->open_changed(true);
    return true;
}

void EditorShell::close() noexcept {
    if (!shell_) return;
    shell_.reset();
    fds_ = {-1, -1};
    content_->open_changed(false);
}

bool EditorShell::show() noexcept {
    if (!shell_) return false;
    shell_->show();
    return true;
}

bool EditorShell::hide() noexcept {
    if (!shell_) return false;
    shell_->hide();
    return true;
}

void EditorShell::on_timer() noexcept {
    if (shell_) shell_->on_timer();
}

std::span<const int> EditorShell::watched_fds() const noexcept {
    if (!shell_) return {};
    return fds_;
}

void EditorShell::on_fd(int fd) noexcept {
    if (shell_) shell_->on_fd(fd);
}

// [SECTION] Shell client

void EditorShell::shell_opened() {
    // Called from inside `WindowShell::open`, before `shell_` is set.
    content_->window_opened(opening_scale_);
}

void EditorShell::shell_before_frame() {
    if (content_->refresh_fonts()) shell_->fonts_changed();
}

std::chrono::milliseconds EditorShell::shell_frame(bool input) {
    return content_->frame(input);
}

}  // namespace fw
