// The gui, timer-support and posix-fd-support extensions, offered while the instance has an
// editor: the editor embedded in the host's X11 window, the host callbacks its frames run in
// (the host's fd loop when it has one, else its timer) and its resize requests.
// Threads: main thread.

#include "framework/clap_adapter_impl.h"

#include <algorithm>

namespace fw::detail {

bool Adapter::gui_create(const char* api, bool floating) noexcept {
    if (!editor_ || gui_created_ || api == nullptr || std::strcmp(api, clap::WINDOW_API_X11) != 0 || floating)
        return false;
    // Frames run only in the host's callbacks: without its timer or its fd loop the editor
    // could never draw.
    if (host_timer_ == nullptr && host_fd_ == nullptr) return false;
    gui_created_ = true;
    return true;
}

void Adapter::gui_destroy() noexcept {
    if (!gui_created_) return;
    if (timer_id_ && host_timer_ != nullptr && host_timer_->unregister_timer != nullptr)
        host_timer_->unregister_timer(host_, *timer_id_);
    timer_id_.reset();
    if (host_fd_ != nullptr && host_fd_->unregister_fd != nullptr)
        for (const int fd : gui_fds_) host_fd_->unregister_fd(host_, fd);
    gui_fds_.clear();
    if (gui_open_) editor_->close();
    gui_open_ = false;
    gui_created_ = false;
}

bool Adapter::gui_set_parent(const clap::clap_window* window) noexcept {
    if (!gui_created_ || gui_open_ || window == nullptr || window->api == nullptr ||
        std::strcmp(window->api, clap::WINDOW_API_X11) != 0)
        return false;
    if (!editor_->open(window->x11)) return false;
    gui_open_ = true;

    // The fd loop when the host has one and the editor watches fds, else the timer.
    const std::span<const int> fds = editor_->watched_fds();
    if (host_fd_ != nullptr && host_fd_->register_fd != nullptr && !fds.empty()) {
        for (const int fd : fds) {
            if (!host_fd_->register_fd(host_, fd, clap::POSIX_FD_READ)) break;
            gui_fds_.push_back(fd);
        }
        if (gui_fds_.size() == fds.size()) return true;
        if (host_fd_->unregister_fd != nullptr)
            for (const int fd : gui_fds_) host_fd_->unregister_fd(host_, fd);
        gui_fds_.clear();
    }
    const std::uint32_t period = editor_->timer_period_ms();
    clap::clap_id id = clap::INVALID_ID;
    if (period > 0 && host_timer_ != nullptr && host_timer_->register_timer != nullptr &&
        host_timer_->register_timer(host_, period, &id)) {
        timer_id_ = id;
        return true;
    }
    if (period == 0 && fds.empty()) return true;  // an editor that needs no frames
    log(LogSeverity::Error, "editor: the host accepted neither a timer nor the editor's file descriptors");
    editor_->close();
    gui_open_ = false;
    return false;
}

bool Adapter::gui_get_size(std::uint32_t* width, std::uint32_t* height) const noexcept {
    if (!editor_ || width == nullptr || height == nullptr) return false;
    *width = editor_->width();
    *height = editor_->height();
    return true;
}

void Adapter::on_timer(clap::clap_id id) noexcept {
    if (gui_open_ && timer_id_ == id) editor_->on_timer();
}

void Adapter::on_fd(int fd) noexcept {
    if (gui_open_ && std::ranges::find(gui_fds_, fd) != gui_fds_.end()) editor_->on_fd(fd);
}

bool Adapter::request_resize(std::uint32_t width, std::uint32_t height) noexcept {
    return host_gui_ != nullptr && host_gui_->request_resize != nullptr &&
           host_gui_->request_resize(host_, width, height);
}

constexpr clap::clap_plugin_gui GUI{
    [](const clap::clap_plugin*, const char* api, bool floating) noexcept {
        return api != nullptr && std::strcmp(api, clap::WINDOW_API_X11) == 0 && !floating;
    },
    [](const clap::clap_plugin*, const char** api, bool* floating) noexcept {
        if (api == nullptr || floating == nullptr) return false;
        *api = clap::WINDOW_API_X11;
        *floating = false;
        return true;
    },
    [](const clap::clap_plugin* p, const char* api, bool floating) noexcept {
        return Adapter::of(p).gui_create(api, floating);
    },
    [](const clap::clap_plugin* p) noexcept { Adapter::of(p).gui_destroy(); },
    [](const clap::clap_plugin* p, double scale) noexcept {
        return Adapter::of(p).editor()->set_scale(scale);
    },
    [](const clap::clap_plugin* p, std::uint32_t* w, std::uint32_t* h) noexcept {
        return Adapter::of(p).gui_get_size(w, h);
    },
    [](const clap::clap_plugin* p) noexcept { return Adapter::of(p).editor()->can_resize(); },
    [](const clap::clap_plugin* p, clap::clap_gui_resize_hints* hints) noexcept {
        const bool resizable = Adapter::of(p).editor()->can_resize();
        if (hints == nullptr || !resizable) return false;
        *hints = clap::clap_gui_resize_hints{true, true, false, 0, 0};
        return true;
    },
    // The editor rounds in set_size: offer the host's size back unchanged.
    [](const clap::clap_plugin* p, std::uint32_t*, std::uint32_t*) noexcept {
        return Adapter::of(p).editor()->can_resize();
    },
    [](const clap::clap_plugin* p, std::uint32_t w, std::uint32_t h) noexcept {
        return Adapter::of(p).editor()->set_size(w, h);
    },
    [](const clap::clap_plugin* p, const clap::clap_window* window) noexcept {
        return Adapter::of(p).gui_set_parent(window);
    },
    [](const clap::clap_plugin*, const clap::clap_window*) noexcept { return false; },
    [](const clap::clap_plugin*, const char*) noexcept {},
    [](const clap::clap_plugin* p) noexcept { return Adapter::of(p).editor()->show(); },
    [](const clap::clap_plugin* p) noexcept { return Adapter::of(p).editor()->hide(); }};

constexpr clap::clap_plugin_timer_support TIMER{
    [](const clap::clap_plugin* p, clap::clap_id id) noexcept { Adapter::of(p).on_timer(id); }};

constexpr clap::clap_plugin_posix_fd_support POSIX_FD{
    [](const clap::clap_plugin* p, int fd, clap::clap_posix_fd_flags) noexcept { Adapter::of(p).on_fd(fd); }};

}  // namespace fw::detail
