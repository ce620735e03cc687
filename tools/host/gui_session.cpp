#include "host/gui_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fmt/format.h>
#include <poll.h>
#include <stb_image_write.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "host/plugin_host.h"

// Index
// - [SECTION] Instances
// - [SECTION] Frame loop
// - [SECTION] Script
// - [SECTION] PNG
// - [SECTION] Session

namespace testhost {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto FRAME = std::chrono::milliseconds{16};
constexpr unsigned long HOST_FILL = 0x303030;  // the host window's own colour

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// [SECTION] Instances

struct Instance {
    std::unique_ptr<PluginHost> host;
    const clap::clap_plugin_gui* gui = nullptr;
    Window parent = 0;
    std::uint32_t width = 0, height = 0;
    std::uint64_t wakeups = 0;  // fd calls served
};

std::expected<Instance, std::string> open_instance(Display* display, const std::filesystem::path& plugin,
                                                   std::string_view plugin_id, const GuiOptions& options) {
    auto host = PluginHost::load(plugin, plugin_id, options.fd_loop);
    if (!host) return std::unexpected(host.error());
    Instance in;
    in.host = std::move(*host);
    const clap::clap_plugin* p = &in.host->plugin();
    in.gui = static_cast<const clap::clap_plugin_gui*>(p->get_extension(p, clap::EXT_GUI));
    if (in.gui == nullptr) return std::unexpected("the plug-in offers no gui extension");
    if (!in.gui->is_api_supported(p, clap::WINDOW_API_X11, false))
        return std::unexpected("gui.is_api_supported(x11, embedded) is false");
    if (options.scale && !in.gui->set_scale(p, *options.scale))
        std::fprintf(stderr, "gui.set_scale(%g) refused\n", *options.scale);
    if (!in.gui->create(p, clap::WINDOW_API_X11, false)) return std::unexpected("gui.create(x11) refused");
    if (!in.gui->get_size(p, &in.width, &in.height) || in.width == 0 || in.height == 0)
        return std::unexpected("gui.get_size gave no size");

    in.parent =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, in.width, in.height, 0, 0, HOST_FILL);
    XStoreName(display, in.parent, "zt-host");
    XMapWindow(display, in.parent);
    XSync(display, False);
    clap::clap_window window{};
    window.api = clap::WINDOW_API_X11;
    window.x11 = in.parent;
    if (!in.gui->set_parent(p, &window)) {
        in.gui->destroy(p);
        return std::unexpected("gui.set_parent refused");
    }
    in.gui->show(p);
    return in;
}

void close_instance(Display* display, Instance& in) {
    const clap::clap_plugin* p = &in.host->plugin();
    in.gui->hide(p);
    in.gui->destroy(p);
    XDestroyWindow(display, in.parent);
    XSync(display, False);
    in.host.reset();
}

// [SECTION] Frame loop

// One host frame: serves fds and timers of every live instance until 16 ms have passed.
std::expected<void, std::string> run_frame(std::vector<Instance>& live) {
    const auto deadline = Clock::now() + FRAME;
    while (true) {
        std::vector<pollfd> fds;
        std::vector<Instance*> owners;
        std::int64_t wait_ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        for (Instance& in : live) {
            if (!in.host) continue;
            for (const int fd : in.host->watched_fds()) {
                fds.push_back({fd, POLLIN, 0});
                owners.push_back(&in);
            }
            if (const auto t = in.host->next_timer_ms()) wait_ms = std::min(wait_ms, *t);
        }
        poll(fds.data(), fds.size(), static_cast<int>(std::max<std::int64_t>(wait_ms, 0)));
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if ((fds[i].revents & (POLLIN | POLLERR | POLLHUP)) == 0) continue;
            ++owners[i]->wakeups;
            owners[i]->host->serve_fd(
                fds[i].fd, (fds[i].revents & POLLIN) != 0 ? clap::POSIX_FD_READ : clap::POSIX_FD_ERROR);
        }
        for (Instance& in : live)
            if (in.host)
                if (auto pumped = in.host->pump(); !pumped) return pumped;
        if (Clock::now() >= deadline) return {};
    }
}

// [SECTION] Script

Window editor_window(Display* display, Window parent) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) != 0 && count > 0) found = children[0];
    if (children != nullptr) XFree(children);
    return found;
}

void send_button(Display* display, Window target, int x, int y, unsigned button, bool down) {
    XEvent e{};
    e.xbutton.type = down ? ButtonPress : ButtonRelease;
    e.xbutton.display = display;
    e.xbutton.window = target;
    e.xbutton.root = DefaultRootWindow(display);
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = button;
    e.xbutton.same_screen = True;
    XSendEvent(display, target, False, 0, &e);
}

void send_motion(Display* display, Window target, int x, int y) {
    XEvent e{};
    e.xmotion.type = MotionNotify;
    e.xmotion.display = display;
    e.xmotion.window = target;
    e.xmotion.root = DefaultRootWindow(display);
    e.xmotion.x = x;
    e.xmotion.y = y;
    e.xmotion.same_screen = True;
    XSendEvent(display, target, False, 0, &e);
}

bool send_key(Display* display, Window target, KeySym sym, bool shift) {
    const KeyCode code = XKeysymToKeycode(display, sym);
    if (code == 0) return false;
    for (const bool down : {true, false}) {
        XEvent e{};
        e.xkey.type = down ? KeyPress : KeyRelease;
        e.xkey.display = display;
        e.xkey.window = target;
        e.xkey.root = DefaultRootWindow(display);
        e.xkey.keycode = code;
        e.xkey.state = shift ? ShiftMask : 0;
        e.xkey.same_screen = True;
        XSendEvent(display, target, False, 0, &e);
    }
    return true;
}

// Plays one command; returns the frames to wait after it.
std::expected<std::uint32_t, std::string> play(Display* display, Window target, std::string_view command) {
    std::istringstream in{std::string(command)};
    std::string verb;
    in >> verb;
    if (verb.empty()) return 0;
    int x = 0, y = 0;
    const auto point = [&]() -> bool { return static_cast<bool>(in >> x >> y); };
    if (verb == "wait") {
        std::uint32_t n = 0;
        if (!(in >> n)) return std::unexpected(fmt::format("script: \"{}\": wait N", command));
        return n;
    }
    if (verb == "move" || verb == "click" || verb == "press" || verb == "release") {
        if (!point()) return std::unexpected(fmt::format("script: \"{}\": {} X Y", command, verb));
        send_motion(display, target, x, y);
        if (verb == "press" || verb == "click") send_button(display, target, x, y, Button1, true);
        if (verb == "release" || verb == "click") send_button(display, target, x, y, Button1, false);
        return 0;
    }
    if (verb == "rclick") {
        if (!point()) return std::unexpected(fmt::format("script: \"{}\": rclick X Y", command));
        send_motion(display, target, x, y);
        send_button(display, target, x, y, Button3, true);
        send_button(display, target, x, y, Button3, false);
        return 0;
    }
    if (verb == "wheel") {
        int notches = 0;
        if (!(in >> notches) || !point())
            return std::unexpected(fmt::format("script: \"{}\": wheel N X Y", command));
        send_motion(display, target, x, y);
        for (int i = 0; i < std::abs(notches); ++i)
            for (const bool down : {true, false})
                send_button(display, target, x, y, notches > 0 ? Button4 : Button5, down);
        return 0;
    }
    if (verb == "type") {
        std::string text;
        std::getline(in >> std::ws, text);
        for (const char c : text) {
            const KeySym sym = c == ' ' ? XK_space : static_cast<KeySym>(static_cast<unsigned char>(c));
            const bool shift = (c >= 'A' && c <= 'Z');
            if (!send_key(display, target, shift ? sym + ('a' - 'A') : sym, shift))
                return std::unexpected(fmt::format("script: no key types '{}'", c));
        }
        return 0;
    }
    if (verb == "key") {
        std::string name;
        in >> name;
        const KeySym sym = XStringToKeysym(name.c_str());
        if (sym == NoSymbol || !send_key(display, target, sym, false))
            return std::unexpected(fmt::format("script: no key named \"{}\"", name));
        return 0;
    }
    return std::unexpected(fmt::format("script: unknown command \"{}\"", verb));
}

// [SECTION] PNG

std::expected<void, std::string> write_png(Display* display, const Instance& in,
                                           const std::filesystem::path& file) {
    XImage* image = XGetImage(display, in.parent, 0, 0, in.width, in.height, AllPlanes, ZPixmap);
    if (image == nullptr) return std::unexpected("XGetImage of the host window failed");
    const auto channel = [](unsigned long pixel, unsigned long mask) -> std::uint8_t {
        if (mask == 0) return 0;
        const int shift = __builtin_ctzl(mask);
        const unsigned long max = mask >> shift;
        return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
    };
    std::vector<std::uint8_t> rgb(std::size_t{in.width} * in.height * 3);
    for (std::uint32_t y = 0; y < in.height; ++y)
        for (std::uint32_t x = 0; x < in.width; ++x) {
            const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
            std::uint8_t* out = &rgb[(std::size_t{y} * in.width + x) * 3];
            out[0] = channel(pixel, image->red_mask);
            out[1] = channel(pixel, image->green_mask);
            out[2] = channel(pixel, image->blue_mask);
        }
    XDestroyImage(image);
    const std::string path = file.string();
    if (stbi_write_png(path.c_str(), static_cast<int>(in.width), static_cast<int>(in.height), 3, rgb.data(),
                       static_cast<int>(in.width * 3)) == 0)
        return std::unexpected(fmt::format("{}: cannot write the PNG", path));
    return {};
}

std::expected<void, std::string> check_host(const Instance& in) {
    const auto wrong = in.host->misbehaviour();
    if (!wrong.empty()) return std::unexpected("plug-in misbehaved: " + wrong.front());
    return {};
}

}  // namespace

// [SECTION] Session

std::expected<void, std::string> run_gui(const std::filesystem::path& plugin, std::string_view plugin_id,
                                         const GuiOptions& options) {
    DisplayPtr display{XOpenDisplay(nullptr)};
    if (!display) return std::unexpected("cannot connect to the X server ($DISPLAY)");
    Display* d = display.get();

    std::vector<Instance> live;
    for (std::uint32_t i = 0; i < std::max<std::uint32_t>(options.instances, 1); ++i) {
        auto in = open_instance(d, plugin, plugin_id, options);
        if (!in) return std::unexpected(fmt::format("instance {}: {}", i + 1, in.error()));
        live.push_back(std::move(*in));
        if (auto f = run_frame(live); !f) return f;
    }
    // The others draw a few frames beside the last, then close.
    constexpr int SHARED_FRAMES = 5;
    for (int i = 0; i < SHARED_FRAMES && live.size() > 1; ++i)
        if (auto f = run_frame(live); !f) return f;
    while (live.size() > 1) {
        if (auto c = check_host(live.front()); !c) return c;
        close_instance(d, live.front());
        live.erase(live.begin());
    }
    Instance& last = live.back();
    std::printf("gui: %u x %u pixels\n", last.width, last.height);

    std::vector<std::string> commands;
    for (std::size_t start = 0; start <= options.script.size();) {
        const std::size_t end = std::min(options.script.find(';', start), options.script.size());
        commands.push_back(options.script.substr(start, end - start));
        start = end + 1;
    }
    const Window target = editor_window(d, last.parent);
    std::size_t next = 0;
    std::uint32_t hold = 0;
    for (std::uint32_t frame = 0; frame < options.frames; ++frame) {
        if (hold > 0) {
            --hold;
        } else if (next < commands.size() && !options.script.empty()) {
            if (target == 0) return std::unexpected("the editor made no window inside the host's");
            auto waited = play(d, target, commands[next++]);
            if (!waited) return std::unexpected(waited.error());
            hold = *waited;
            XFlush(d);
        }
        if (auto f = run_frame(live); !f) return f;
    }
    if (options.png) {
        if (auto w = write_png(d, last, *options.png); !w) return w;
        std::printf("png: %s\n", options.png->string().c_str());
    }
    for (const std::string& id : options.print_params) {
        const auto info = last.host->find_param(id);
        const auto value = info ? last.host->param_value(info->id) : std::nullopt;
        if (!value) return std::unexpected(fmt::format("no value of parameter \"{}\"", id));
        std::printf("param %s: %g\n", id.c_str(), *value);
    }
    for (const std::string& key : options.print_fields) {
        auto bytes = last.host->save_state();
        if (!bytes) return std::unexpected(bytes.error());
        // The record: an 8-byte length, then the JSON text with the persisted fields under "fields".
        constexpr std::size_t LENGTH_BYTES = 8;
        const std::string_view record(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        const auto json =
            nlohmann::json::parse(record.substr(std::min(LENGTH_BYTES, record.size())), nullptr, false);
        if (json.is_discarded() || !json.contains("fields") || !json["fields"].contains(key))
            return std::unexpected(fmt::format("the saved state has no field \"{}\"", key));
        const auto& field = json["fields"][key];
        std::printf("field %s: %s\n", key.c_str(),
                    (field.is_string() ? field.get<std::string>() : field.dump()).c_str());
    }
    for (std::uint32_t s = 0; s < options.idle_seconds; ++s) {
        const std::uint64_t before = last.wakeups;
        for (int f = 0; f < 1000 / FRAME.count(); ++f)
            if (auto r = run_frame(live); !r) return r;
        std::printf("idle second %u: %llu wake-ups\n", s + 1,
                    static_cast<unsigned long long>(last.wakeups - before));
    }
    if (auto c = check_host(last); !c) return c;
    close_instance(d, last);
    return {};
}

}  // namespace testhost
