#include "platform/window_shell.h"

#include <GL/gl.h>
#include <imgui.h>
#include <imgui/backends/imgui_impl_opengl3.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/file_handoff.h"

namespace platform {

namespace {

constexpr auto QUEUED_INPUT_DELAY = std::chrono::milliseconds{1};

// The window's GL and ImGui contexts current for one entry; the earlier ones back afterwards.
class Current {
  public:
    Current(GlWindow& window, ImGuiContext* imgui) : window_(window), previous_(ImGui::GetCurrentContext()) {
        ok_ = window_.make_current();
        ImGui::SetCurrentContext(imgui);
    }
    ~Current() {
        ImGui::SetCurrentContext(previous_);
        window_.release();
    }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;
    [[nodiscard]] bool ok() const noexcept { return ok_; }

  private:
    GlWindow& window_;
    ImGuiContext* previous_;
    bool ok_ = false;
};

}  // namespace

WindowShell::WindowShell(std::unique_ptr<GlWindow> window, float pixels_per_point, ShellClient& client)
    : window_(std::move(window)), client_(client), pixels_per_point_(pixels_per_point) {}

std::expected<std::unique_ptr<WindowShell>, std::string> WindowShell::open(unsigned long parent,
                                                                           std::uint32_t width,
                                                                           std::uint32_t height,
                                                                           float pixels_per_point,
                                                                           ShellClient& client) {
    if (!(pixels_per_point > 0.0f)) return std::unexpected("the scale is not a positive number");
    auto window = GlWindow::open(parent, width, height);
    if (!window) return std::unexpected(window.error());
    auto shell = std::unique_ptr<WindowShell>(new WindowShell(std::move(*window), pixels_per_point, client));
    shell->drag_ = std::make_unique<XdndSource>(shell->window_->display_handle(), shell->window_->window());

    shell->timer_fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (shell->timer_fd_ < 0) return std::unexpected("cannot create the frame timer");

    ImGuiContext* const previous = ImGui::GetCurrentContext();
    shell->imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(previous);
    Current current{*shell->window_, shell->imgui_};
    if (!current.ok()) return std::unexpected("cannot make the OpenGL context current");
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "zt-x11";
    input_key_map_init(io);
    if (!ImGui_ImplOpenGL3_Init(shell->window_->core_profile() ? "#version 150" : "#version 130")) {
        // The destructor would shut the painter down: it never started.
        ImGui::DestroyContext(shell->imgui_);
        shell->imgui_ = nullptr;
        return std::unexpected("the OpenGL painter cannot start");
    }
    client.shell_opened();
    // Making the window read its first events off the connection already: the fd will not
    // tell of them, so the first look comes from the timer.
    shell->arm_timer(QUEUED_INPUT_DELAY);
    return shell;
}

WindowShell::~WindowShell() {
    if (imgui_ != nullptr) {
        Current current{*window_, imgui_};
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext(imgui_);
        imgui_ = nullptr;
        // DestroyContext left no context current: `current` puts the caller's back.
    }
    if (timer_fd_ >= 0) close(timer_fd_);
}

void WindowShell::fonts_changed() {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
}

void WindowShell::on_timer() {
    service();
}

void WindowShell::on_fd(int fd) {
    if (fd == timer_fd_) {
        std::uint64_t expirations = 0;
        while (read(timer_fd_, &expirations, sizeof expirations) < 0 && errno == EINTR) {
        }
    }
    service();
}

void WindowShell::service() {
    const bool expose =
        window_->pump(queue_, pixels_per_point_, [this](const void* e) { return drag_->handle(e); });
    // The drag took the button's release: the editor gets it now.
    if (const auto up = drag_->take_release()) {
        const float to_points = 1.0f / pixels_per_point_;
        queue_.push({.kind = InputEvent::Kind::Move,
                     .x = static_cast<float>(up->first) * to_points,
                     .y = static_cast<float>(up->second) * to_points});
        queue_.push({.kind = InputEvent::Kind::Button, .code = 0, .down = false});
    }
    if (window_->mapped() && (expose || !queue_.empty() || Clock::now() >= due_)) frame();
    // Events a GL call read off the connection wait in Xlib's queue, where the fd cannot
    // report them: look again shortly.
    if (window_->events_queued()) arm_timer(QUEUED_INPUT_DELAY);
}

void WindowShell::frame() {
    Current current{*window_, imgui_};
    if (!current.ok()) return;
    const auto now = Clock::now();
    ImGuiIO& io = ImGui::GetIO();
    const float w = static_cast<float>(window_->width()), h = static_cast<float>(window_->height());
    io.DisplaySize = ImVec2(w / pixels_per_point_, h / pixels_per_point_);
    io.DisplayFramebufferScale = ImVec2(pixels_per_point_, pixels_per_point_);
    const float dt = frames_ == 0 ? 1.0f / 60.0f : std::chrono::duration<float>(now - last_frame_).count();
    io.DeltaTime = std::max(dt, 1e-4f);
    last_frame_ = now;

    client_.shell_before_frame();
    const bool input = queue_.apply(io);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    revoke_own_drop_target(window_->display_handle(), window_->window());
    // A drag asked for inside the frame runs after it, from this window.
    set_drag_runner(DragRunner{.window_under_pointer = [this] { return window_->window(); },
                               .request_drag = [this] { drag_wanted_ = true; }});
    const std::chrono::milliseconds delay = client_.shell_frame(input);
    set_drag_runner(std::nullopt);
    ImGui::Render();
    glViewport(0, 0, static_cast<GLsizei>(window_->width()), static_cast<GLsizei>(window_->height()));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    window_->swap();
    ++frames_;
    if (std::exchange(drag_wanted_, false)) {
        if (const auto pending = take_pending_drag(); pending && !drag_->active())
            drag_->start(file_uri(pending->file) + "\r\n");
    }

    // Events held back by the queue draw in the next frame, not after the whole delay.
    const auto next = queue_.empty() ? delay : QUEUED_INPUT_DELAY;
    due_ = now + next;
    arm_timer(next);
}

void WindowShell::arm_timer(std::chrono::milliseconds delay) noexcept {
    const auto ms = std::max<std::int64_t>(delay.count(), 1);
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(ms / 1000);
    spec.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1'000'000L;
    timerfd_settime(timer_fd_, 0, &spec, nullptr);
}

}  // namespace platform
