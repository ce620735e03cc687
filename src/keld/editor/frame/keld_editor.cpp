#include "keld/editor/frame/keld_editor.h"

#include <fmt/format.h>
#include <imgui.h>

#include <cmath>

#include "keld/editor/frame/editor_frame.h"
#include "platform/x11_screen.h"

namespace keld {

ScreenMetrics screen_metrics(const platform::ScreenInfo& info) noexcept {
    return {.system_dpi = info.dpi, .work_area_height = info.work_area_height};
}

KeldEditor::KeldEditor(fw::EditorHost& host, std::unique_ptr<EditorState> state,
                       std::shared_ptr<EditorWindowState> window)
    : host_(host), state_(std::move(state)), setter_(host, state_->edit_log), window_(std::move(window)) {}

KeldEditor::~KeldEditor() {
    close();
}

float KeldEditor::fitted_scale(const ScreenMetrics& screen) const noexcept {
    return fit_scale_to_work_area(host_scale_, window_state_scale(*window_),
                                  window_state_size(*window_).height, screen);
}

WindowSize KeldEditor::host_size() const noexcept {
    const float fit =
        shell_ ? shell_->pixels_per_point() : fitted_scale(screen_metrics(platform::query_screen_info()));
    return window_size_for_host(window_state_size(*window_), fit, host_scale_);
}

std::uint32_t KeldEditor::width() const noexcept {
    return host_size().width;
}
std::uint32_t KeldEditor::height() const noexcept {
    return host_size().height;
}

bool KeldEditor::set_scale(double scale) noexcept {
    if (shell_ || !std::isfinite(scale) || !(scale > 0.0)) return false;
    host_scale_ = static_cast<float>(scale);
    return true;
}

bool KeldEditor::open(unsigned long parent) noexcept {
    if (shell_) return false;
    try {
        const float fit = fitted_scale(screen_metrics(platform::query_screen_info()));
        const WindowSize pixels = window_size_for_host(window_state_size(*window_), fit, std::nullopt);
        fonts_.pixels_per_point = fit;
        auto shell = platform::WindowShell::open(parent, pixels.width, pixels.height, fit, *this);
        if (!shell) {
            host_.log(fw::LogSeverity::Error,
                      fmt::format("ZT KELD editor: the window did not open: {}", shell.error()));
            return false;
        }
        shell_ = std::move(*shell);
    } catch (const std::exception& e) {
        host_.log(fw::LogSeverity::Error,
                  fmt::format("ZT KELD editor: the window did not open: {}", e.what()));
        shell_.reset();
        return false;
    }
    fds_ = {shell_->x_fd(), shell_->timer_fd()};
    window_state_set_open(*window_, true);
    return true;
}

void KeldEditor::close() noexcept {
    if (!shell_) return;
    shell_.reset();
    fds_ = {-1, -1};
    window_state_set_open(*window_, false);
}

bool KeldEditor::show() noexcept {
    if (!shell_) return false;
    shell_->show();
    return true;
}

bool KeldEditor::hide() noexcept {
    if (!shell_) return false;
    shell_->hide();
    return true;
}

void KeldEditor::on_timer() noexcept {
    if (shell_) shell_->on_timer();
}

std::span<const int> KeldEditor::watched_fds() const noexcept {
    if (!shell_) return {};
    return fds_;
}

void KeldEditor::on_fd(int fd) noexcept {
    if (shell_) shell_->on_fd(fd);
}

// [SECTION] Shell client

void KeldEditor::shell_opened() {
    ImGuiIO& io = ImGui::GetIO();
    fonts_ = editor_fonts_build(*io.Fonts, state_->font_scale, fonts_.pixels_per_point);
    state_->applied_font_scale = state_->font_scale;
    editor_build(setter_, *state_);
    // Opening the window is activity: the fresh window draws at the full rate at first.
    state_->last_activity = EditorState::Clock::now();
}

void KeldEditor::shell_before_frame() {
    if (editor_fonts_refresh(*state_, *ImGui::GetIO().Fonts, fonts_)) shell_->fonts_changed();
}

std::chrono::milliseconds KeldEditor::shell_frame(bool input) {
    const Ui ui{fonts_};
    return guarded_editor_update(ui, setter_, *state_, input);
}

std::unique_ptr<fw::Editor> keld_editor_new(fw::EditorHost& host, std::shared_ptr<KeldParams> params,
                                            std::shared_ptr<SharedState> shared) {
    std::shared_ptr<EditorWindowState> window = params->fields.editor_state.state();
    return std::make_unique<KeldEditor>(host, new_editor_state(std::move(params), std::move(shared)),
                                        std::move(window));
}

}  // namespace keld
