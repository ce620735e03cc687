#include "vst3/editor_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fmt/format.h>

#include <thread>

#include "platform/atomic_file.h"

namespace vst3host {

namespace {

constexpr unsigned long BACKGROUND = 0x000000;

class Display {
  public:
    Display() : display_(XOpenDisplay(nullptr)) {}
    ~Display() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    ::Display* get() const noexcept { return display_; }

  private:
    ::Display* display_;
};

// Releases the view on every exit, removing it first when attached.
struct ViewHold {
    vst3::IPlugView* view = nullptr;
    bool attached = false;
    ~ViewHold() {
        if (view == nullptr) return;
        if (attached) view->removed();
        view->setFrame(nullptr);
        view->release();
    }
};

}  // namespace

std::expected<EditorRun, std::string> run_editor(Vst3Host& host, std::chrono::milliseconds duration) {
    const Display display;
    if (display.get() == nullptr) return std::unexpected("no X display (set DISPLAY, e.g. run under Xvfb)");
    ViewHold hold;
    hold.view = host.controller()->createView("editor");
    if (hold.view == nullptr) return std::unexpected("the plug-in offers no editor view");
    if (hold.view->isPlatformTypeSupported(vst3::kPlatformTypeX11EmbedWindowID) != vst3::kResultTrue)
        return std::unexpected("the editor does not embed in X11");
    vst3::ViewRect rect{};
    if (hold.view->getSize(&rect) != vst3::kResultOk) return std::unexpected("getSize failed");
    EditorRun run;
    run.width = static_cast<std::uint32_t>(std::max(rect.right - rect.left, 1));
    run.height = static_cast<std::uint32_t>(std::max(rect.bottom - rect.top, 1));

    ::Display* d = display.get();
    const Window window =
        XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, run.width, run.height, 0, BACKGROUND, BACKGROUND);
    XMapWindow(d, window);
    XSync(d, False);
    PlugFrame frame{host.run_loop()};
    hold.view->setFrame(&frame);
    if (hold.view->attached(reinterpret_cast<void*>(window), vst3::kPlatformTypeX11EmbedWindowID) !=
        vst3::kResultOk) {
        XDestroyWindow(d, window);
        return std::unexpected("attached failed");
    }
    hold.attached = true;
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        if (host.run_loop().timer_count() > 0) ++run.timer_calls;
        host.run_loop().run_due();
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
        }
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XImage* image = XGetImage(d, window, 0, 0, run.width, run.height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        XDestroyWindow(d, window);
        return std::unexpected("could not read the window back");
    }
    run.rgb.reserve(std::size_t{run.width} * run.height * 3);
    for (std::uint32_t y = 0; y < run.height; ++y) {
        for (std::uint32_t x = 0; x < run.width; ++x) {
            const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
            if (pixel != BACKGROUND) ++run.drawn_pixels;
            run.rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
            run.rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
            run.rgb.push_back(static_cast<std::uint8_t>(pixel));
        }
    }
    XDestroyImage(image);
    hold.view->removed();
    hold.attached = false;
    XDestroyWindow(d, window);
    XSync(d, False);
    return run;
}

std::expected<void, std::string> write_ppm(const std::string& path, const EditorRun& run) {
    std::string bytes = fmt::format("P6\n{} {}\n255\n", run.width, run.height);
    bytes.append(run.rgb.begin(), run.rgb.end());
    return platform::write_file_atomic(path, bytes, false);
}

}  // namespace vst3host
