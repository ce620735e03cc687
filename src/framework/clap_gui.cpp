// The gui and timer-support extensions, offered while the instance has an editor: the editor
// embedded in the host's X11 window, its timer and its resize requests.
// Threads: main thread.

#include "framework/clap_adapter_impl.h"

namespace fw::detail {

bool Adapter::gui_create(const char* api, bool floating) noexcept {
    if (!editor_ || gui_created_ || api == nullptr || std::strcmp(api, clap::WINDOW_API_X11) != 0 || floating)
        return false;
    gui_created_ = true;
    return true;
}

void Adapter::gui_destroy() noexcept {
    if (!gui_created_) return;
    if (timer_id_ && host_timer_ != nullptr && host_timer_->unregister_timer != nullptr)
        host_timer_->unregister_timer(host_, *timer_id_);
    timer_id_.reset();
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
    const std::uint32_t period = editor_->timer_period_ms();
    clap::clap_id id = clap::INVALID_ID;
    if (period > 0 && host_timer_ != nullptr && host_timer_->register_timer != nullptr &&
        host_timer_->register_timer(host_, period, &id))
        timer_id_ = id;
    return true;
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

}  // namespace fw::detail
