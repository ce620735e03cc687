/*
 * Embeds an OpenGL window in a host's X11 window and turns its X events into the editor's input
 * events. Opening makes a private display connection, then the colormap, window and context in
 * that order, and any failure tears down what exists so far. A frame is drawn between make_current
 * and release, which saves and restores the host's own GL context, with swap showing the result.
 * The pump drains the connection, keeps size and mapped state up to date, and tells the caller
 * whether to redraw.
 */
#include "platform/gl_window.h"

#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fmt/format.h>
#include <imgui.h>

#include <array>
#include <atomic>

// Index
// - [SECTION] X error trap
// - [SECTION] Opening and closing
// - [SECTION] Context
// - [SECTION] Events

namespace platform {

// Everything the window owns on the X server, over its own connection. A zero or null member means
// "not made", which is how destroy can clean up after an opening that stopped halfway.
struct GlWindow::Handles {
    Display* display = nullptr;
    Window window = 0;
    Colormap colormap = 0;
    GLXContext context = nullptr;
    // What was current before make_current, put back by release.
    Display* previous_display = nullptr;
    GLXDrawable previous_drawable = 0;
    GLXContext previous_context = nullptr;
};

namespace {

// [SECTION] X error trap

// Xlib reports errors to one process-wide handler whose default exits the process. While a
// window is made, a handler of ours records them instead; the host's is put back afterwards.
std::atomic<int> g_x_error{0};

// Stores -1 for an error code of 0, so that 0 in g_x_error always means no error. Returning lets
// the process go on, unlike Xlib's default handler.
int record_x_error(Display*, XErrorEvent* e) {
    g_x_error.store(e->error_code != 0 ? e->error_code : -1);
    return 0;
}

// Swaps in the recording handler for as long as the object lives. Traps may nest, as
// create_context's does inside open's: each restores the handler it found, so they must end in
// reverse order.
class XErrorTrap {
  public:
    explicit XErrorTrap(Display* display) : display_(display) {
        g_x_error.store(0);
        previous_ = XSetErrorHandler(&record_x_error);
    }
    ~XErrorTrap() { XSetErrorHandler(previous_); }
    // Waits for the server to answer every request so far; the first error since the trap.
    int sync() {
        // Requests are buffered and errors come back later, so a failed call can look successful
        // until this round trip.
        XSync(display_, False);
        return g_x_error.load();
    }

  private:
    // Used by sync alone. The destructor leaves it untouched, so a failing open may close the
    // display while its trap is still alive.
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

// StructureNotifyMask brings the map, unmap and configure events that pump relies on. Focus
// changes are requested too, but pump's switch ignores them and only its filter sees them.
constexpr long EVENT_MASK = ExposureMask | StructureNotifyMask | PointerMotionMask | ButtonPressMask |
                            ButtonReleaseMask | KeyPressMask | KeyReleaseMask | LeaveWindowMask |
                            FocusChangeMask;

void destroy(GlWindow::Handles& x) noexcept;

}  // namespace

// [SECTION] Opening and closing

namespace {

// Releases in reverse order of making: context, window, colormap, then the connection the others
// need. Clearing the handles at the end makes a second call do nothing.
void destroy(GlWindow::Handles& x) noexcept {
    if (x.display == nullptr) return;
    if (x.context != nullptr) {
        // The context goes with itself current, so the driver frees its objects in the right one.
        if (x.window != 0) glXMakeCurrent(x.display, x.window, x.context);
        glXMakeCurrent(x.display, None, nullptr);
        glXDestroyContext(x.display, x.context);
    }
    if (x.window != 0) XDestroyWindow(x.display, x.window);
    if (x.colormap != 0) XFreeColormap(x.display, x.colormap);
    XCloseDisplay(x.display);
    x = {};
}

// Asks for a 3.2 core context first and tells through `core` which kind was made. The context
// shares no objects with another and is requested as direct.
GLXContext create_context(Display* display, GLXFBConfig config, bool& core) {
    using CreateContextAttribs = PFNGLXCREATECONTEXTATTRIBSARBPROC;
    // The function belongs to a GLX extension, so it is looked up by name at run time and may be
    // null.
    const auto create_attribs = reinterpret_cast<CreateContextAttribs>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    if (create_attribs != nullptr) {
        constexpr std::array<int, 7> ATTRIBS{GLX_CONTEXT_MAJOR_VERSION_ARB,
                                             3,
                                             GLX_CONTEXT_MINOR_VERSION_ARB,
                                             2,
                                             GLX_CONTEXT_PROFILE_MASK_ARB,
                                             GLX_CONTEXT_CORE_PROFILE_BIT_ARB,
                                             None};
        XErrorTrap trap{display};
        GLXContext context = create_attribs(display, config, nullptr, True, ATTRIBS.data());
        // Refusal can come as an X error as well as a null result, so both are checked, and the
        // error only after the round trip.
        if (trap.sync() == 0 && context != nullptr) {
            core = true;
            return context;
        }
        if (context != nullptr) glXDestroyContext(display, context);
    }
    core = false;
    return glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
}

}  // namespace

GlWindow::GlWindow(std::unique_ptr<Handles> handles) noexcept : x_(std::move(handles)) {}

GlWindow::~GlWindow() {
    if (x_) destroy(*x_);
}

// Builds the window step by step and returns it already mapped, or a message saying which step
// failed. `parent` is an X window ID, and the sizes are pixels.
std::expected<std::unique_ptr<GlWindow>, std::string> GlWindow::open(unsigned long parent,
                                                                     std::uint32_t width,
                                                                     std::uint32_t height) {
    if (parent == 0 || width == 0 || height == 0) return std::unexpected("no parent window or an empty size");
    auto x = std::make_unique<Handles>();
    x->display = XOpenDisplay(nullptr);
    if (x->display == nullptr) return std::unexpected("cannot connect to the X server");
    Display* d = x->display;
    // For every failure once the display is open: releases whatever has been made, then wraps the
    // message.
    const auto fail = [&](std::string what) {
        destroy(*x);
        return std::unexpected(std::move(what));
    };

    int major = 0, minor = 0;
    // Framebuffer configurations came with GLX 1.3: 1.2 is refused, while 1.3 and 2.0 pass.
    if (!glXQueryVersion(d, &major, &minor) || major < 1 || (major == 1 && minor < 3))
        return fail("the X server offers no GLX 1.3");
    // Eleven name and value pairs and the closing None. The colour sizes are minimums; zero for
    // depth and stencil prefers configurations without those buffers.
    constexpr std::array<int, 23> FB_ATTRIBS{GLX_X_RENDERABLE,
                                             True,
                                             GLX_DRAWABLE_TYPE,
                                             GLX_WINDOW_BIT,
                                             GLX_RENDER_TYPE,
                                             GLX_RGBA_BIT,
                                             GLX_X_VISUAL_TYPE,
                                             GLX_TRUE_COLOR,
                                             GLX_RED_SIZE,
                                             8,
                                             GLX_GREEN_SIZE,
                                             8,
                                             GLX_BLUE_SIZE,
                                             8,
                                             GLX_ALPHA_SIZE,
                                             8,
                                             GLX_DEPTH_SIZE,
                                             0,
                                             GLX_STENCIL_SIZE,
                                             0,
                                             GLX_DOUBLEBUFFER,
                                             True,
                                             None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(d, DefaultScreen(d), FB_ATTRIBS.data(), &count);
    if (configs == nullptr || count == 0) {
        if (configs != nullptr) XFree(configs);
        return fail("no double-buffered 8-bit RGBA GLX configuration");
    }
    // The list comes sorted with the best match first. Only the array is freed; the configuration
    // handle stays valid.
    const GLXFBConfig config = configs[0];
    XFree(configs);
    XVisualInfo* visual = glXGetVisualFromFBConfig(d, config);
    if (visual == nullptr) return fail("the GLX configuration has no X visual");

    XErrorTrap trap{d};
    // The window's visual can differ from the parent's, and a window then needs a colormap made
    // for its own visual.
    x->colormap = XCreateColormap(d, DefaultRootWindow(d), visual->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = x->colormap;
    // Set explicitly because the default copies the parent's border, which the server rejects with
    // an error when the depths differ.
    attributes.border_pixel = 0;
    // With no background the server does not paint the window before a redraw, which avoids a
    // flash on resizing.
    attributes.background_pixmap = None;
    attributes.event_mask = EVENT_MASK;
    x->window =
        XCreateWindow(d, static_cast<Window>(parent), 0, 0, width, height, 0, visual->depth, InputOutput,
                      visual->visual, CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
    XFree(visual);
    if (const int error = trap.sync(); error != 0) {
        // XCreateWindow picks the ID on the client side, so it is nonzero even after a refusal.
        // Left in place, destroy would ask the server to remove a window that does not exist.
        x->window = 0;  // the server made none
        return fail(fmt::format("cannot create the window in parent 0x{:x} (X error {})", parent, error));
    }

    bool core = false;
    x->context = create_context(d, config, core);
    if (x->context == nullptr) return fail("cannot create an OpenGL context");
    // The class the drag and drop code knows the shell's own windows by.
    char name[] = "ztshell";
    // Writable arrays, because XClassHint holds plain char pointers.
    char klass[] = "ZTShell_Editor";
    XClassHint hint{name, klass};
    XSetClassHint(d, x->window, &hint);
    XMapWindow(d, x->window);
    if (const int error = trap.sync(); error != 0)
        return fail(fmt::format("cannot map the window (X error {})", error));

    // Ownership passes to the object here and its destructor does the cleanup. `fail` must not be
    // called after this, since it dereferences `x`, which is now empty.
    auto window = std::unique_ptr<GlWindow>(new GlWindow(std::move(x)));
    window->core_ = core;
    window->width_ = width;
    window->height_ = height;
    return window;
}

// The connection's socket, for a caller's event loop to wait on. Events Xlib has already read no
// longer wake it, so events_queued has to be checked as well.
int GlWindow::fd() const noexcept {
    return ConnectionNumber(x_->display);
}
unsigned long GlWindow::window() const noexcept {
    return x_->window;
}

void* GlWindow::display_handle() const noexcept {
    return x_->display;
}

// [SECTION] Context

bool GlWindow::make_current() noexcept {
    // Remembers the context current on this thread, normally the host's, for release to put back.
    // Each call needs its release: a second make_current in between would save this window's own
    // context over the host's.
    x_->previous_display = glXGetCurrentDisplay();
    x_->previous_drawable = glXGetCurrentDrawable();
    x_->previous_context = glXGetCurrentContext();
    return glXMakeCurrent(x_->display, x_->window, x_->context) == True;
}

void GlWindow::release() noexcept {
    // Without an earlier context there is nothing to go back to, so this window's context is just
    // detached from the thread.
    if (x_->previous_display != nullptr && x_->previous_context != nullptr)
        glXMakeCurrent(x_->previous_display, x_->previous_drawable, x_->previous_context);
    else
        glXMakeCurrent(x_->display, None, nullptr);
    x_->previous_display = nullptr;
    x_->previous_context = nullptr;
}

bool GlWindow::events_queued() const noexcept {
    // Counts only the events already in Xlib's queue; it neither reads the socket nor flushes
    // requests.
    return XQLength(x_->display) > 0;
}

void GlWindow::swap() noexcept {
    // The window is double-buffered, so a drawn frame stays unseen until this call.
    glXSwapBuffers(x_->display, x_->window);
}

void GlWindow::show() noexcept {
    XMapWindow(x_->display, x_->window);
    // Without the flush the request could sit in Xlib's buffer until the next pump. `mapped_` is
    // left alone here and in hide; it changes when pump meets the server's notification.
    XFlush(x_->display);
}

void GlWindow::hide() noexcept {
    XUnmapWindow(x_->display, x_->window);
    XFlush(x_->display);
}

void GlWindow::resize(std::uint32_t width, std::uint32_t height) noexcept {
    // X does not allow a zero-sized window and would answer with an error, which by default ends
    // the process.
    if (width == 0 || height == 0) return;
    XResizeWindow(x_->display, x_->window, width, height);
    XFlush(x_->display);
    // Takes the new size at once; the ConfigureNotify that pump reads later overwrites it with the
    // size the server really gave.
    width_ = width;
    height_ = height;
}

// [SECTION] Events

namespace {

struct KeyRow {
    KeySym sym;
    int key;  // ImGuiKey_
};
// Searched from the top by imgui_key. Letters are listed in lower case only, to match the folding
// done there.
constexpr std::array KEYS{KeyRow{XK_Tab, ImGuiKey_Tab},
                          KeyRow{XK_ISO_Left_Tab, ImGuiKey_Tab},
                          KeyRow{XK_Left, ImGuiKey_LeftArrow},
                          KeyRow{XK_Right, ImGuiKey_RightArrow},
                          KeyRow{XK_Up, ImGuiKey_UpArrow},
                          KeyRow{XK_Down, ImGuiKey_DownArrow},
                          KeyRow{XK_Page_Up, ImGuiKey_PageUp},
                          KeyRow{XK_Page_Down, ImGuiKey_PageDown},
                          KeyRow{XK_Home, ImGuiKey_Home},
                          KeyRow{XK_End, ImGuiKey_End},
                          KeyRow{XK_Insert, ImGuiKey_Insert},
                          KeyRow{XK_Delete, ImGuiKey_Delete},
                          KeyRow{XK_BackSpace, ImGuiKey_Backspace},
                          KeyRow{XK_space, ImGuiKey_Space},
                          KeyRow{XK_Return, ImGuiKey_Enter},
                          KeyRow{XK_Escape, ImGuiKey_Escape},
                          KeyRow{XK_KP_Enter, ImGuiKey_KeyPadEnter},
                          KeyRow{XK_a, ImGuiKey_A},
                          KeyRow{XK_c, ImGuiKey_C},
                          KeyRow{XK_v, ImGuiKey_V},
                          KeyRow{XK_x, ImGuiKey_X},
                          KeyRow{XK_y, ImGuiKey_Y},
                          KeyRow{XK_z, ImGuiKey_Z}};

int imgui_key(KeySym sym) noexcept {
    // Folds capitals to lower case: XK_A (0x41) plus 0x20 is XK_a (0x61).
    if (sym >= XK_A && sym <= XK_Z) sym += XK_a - XK_A;
    for (const KeyRow& row : KEYS)
        if (row.sym == sym) return row.key;
    // No ImGui key. The event is still queued with this code, so its modifier flags get through.
    return -1;
}

// The character a key types: Latin-1 key symbols are their code points, and symbols from
// 0x1000000 carry a Unicode code point; 0 for keys that type nothing.
int typed_code_point(KeySym sym) noexcept {
    if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff)) return static_cast<int>(sym);
    // Strips the marker byte: 0x010020AC becomes 0x20AC, the euro sign.
    if ((sym & 0xff000000) == 0x01000000) return static_cast<int>(sym & 0x00ffffff);
    return 0;
}

InputEvent key_event(XKeyEvent& e, bool down) {
    InputEvent out;
    out.kind = InputEvent::Kind::Key;
    out.down = down;
    // Index 0 is the key's symbol without modifiers, so C and Shift+C both give XK_c and shortcuts
    // match either way.
    const KeySym raw = XLookupKeysym(&e, 0);
    out.code = imgui_key(raw);
    out.ctrl = (e.state & ControlMask) != 0;
    out.shift = (e.state & ShiftMask) != 0;
    out.alt = (e.state & Mod1Mask) != 0;
    out.super = (e.state & Mod4Mask) != 0;
    // The state is the one before this event: a modifier's own press or release changes it.
    if (raw == XK_Control_L || raw == XK_Control_R) out.ctrl = down;
    // Pressing Shift arrives with ShiftMask still clear and releasing it with the mask still set,
    // so the flag follows `down`. The other modifiers work the same way.
    if (raw == XK_Shift_L || raw == XK_Shift_R) out.shift = down;
    if (raw == XK_Alt_L || raw == XK_Alt_R) out.alt = down;
    if (raw == XK_Super_L || raw == XK_Super_R) out.super = down;
    return out;
}

}  // namespace

// Handles every waiting event without blocking. True means the window appeared, was exposed or was
// configured, so its contents need drawing again.
bool GlWindow::pump(InputQueue& queue, float pixels_per_point,
                    const std::function<bool(const void*)>& filter) {
    Display* d = x_->display;
    // At 2 pixels per point, pixel 300 becomes point 150. A scale of zero or less counts as 1.
    const float to_points = pixels_per_point > 0.0f ? 1.0f / pixels_per_point : 1.0f;
    bool expose = false;
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        // The filter sees events for every window on this connection, before the check below, and
        // can consume them by returning true.
        if (filter && filter(&e)) continue;
        if (e.xany.window != x_->window) continue;
        switch (e.type) {
            case MapNotify:
                mapped_ = true;
                expose = true;
                break;
            case UnmapNotify:
                mapped_ = false;
                break;
            case Expose:
                expose = true;
                break;
            case ConfigureNotify:
                // These are pixels and stay unscaled, unlike the pointer positions sent to the
                // queue.
                width_ = static_cast<std::uint32_t>(e.xconfigure.width);
                height_ = static_cast<std::uint32_t>(e.xconfigure.height);
                expose = true;
                break;
            case MotionNotify:
                queue.push({.kind = InputEvent::Kind::Move,
                            .x = static_cast<float>(e.xmotion.x) * to_points,
                            .y = static_cast<float>(e.xmotion.y) * to_points});
                break;
            case LeaveNotify:
                queue.push({.kind = InputEvent::Kind::Leave});
                break;
            case ButtonPress:
            case ButtonRelease: {
                const bool down = e.type == ButtonPress;
                const unsigned button = e.xbutton.button;
                // The position goes first, so a click or wheel step lands where the pointer is
                // even if no motion event came before it.
                queue.push({.kind = InputEvent::Kind::Move,
                            .x = static_cast<float>(e.xbutton.x) * to_points,
                            .y = static_cast<float>(e.xbutton.y) * to_points});
                if (button >= Button4 && button <= Button5 + 2) {
                    // Wheel notches arrive as press and release of buttons 4 to 7: count presses.
                    if (!down) break;
                    // Button 4 gives y = 1, button 5 y = -1, button 6 x = -1 and button 7 x = 1.
                    const float step = button == Button4 || button == Button5 + 2 ? 1.0f : -1.0f;
                    const bool horizontal = button > Button5;
                    queue.push({.kind = InputEvent::Kind::Wheel,
                                .x = horizontal ? step : 0.0f,
                                .y = horizontal ? 0.0f : step});
                    break;
                }
                // Maps X's order to ImGui's, where right is 1 and middle is 2: X button 3 looks up
                // index 2 and gives 1.
                constexpr std::array<int, 3> BUTTONS{0, 2, 1};  // X left, middle, right
                // Buttons beyond the wheel range, such as 8 and 9, end here; only their position
                // has been queued.
                if (button < Button1 || button > Button3) break;
                // Focus only a viewable window: the server answers any other with an error.
                if (down && mapped_) XSetInputFocus(d, x_->window, RevertToParent, CurrentTime);
                queue.push(
                    {.kind = InputEvent::Kind::Button, .code = BUTTONS[button - Button1], .down = down});
                break;
            }
            case KeyPress:
            case KeyRelease: {
                const bool down = e.type == KeyPress;
                const InputEvent key = key_event(e.xkey, down);
                if (down) {
                    KeySym typed = NoSymbol;
                    std::array<char, 16> latin1{};
                    // Unlike the lookup in key_event, this one applies Shift and the keyboard
                    // group: Shift+A types "A" (65) while the key stays ImGuiKey_A. Only the
                    // symbol is used, not the Latin-1 buffer.
                    XLookupString(&e.xkey, latin1.data(), static_cast<int>(latin1.size()), &typed, nullptr);
                    if (const int cp = typed_code_point(typed); cp != 0)
                        queue.push({.kind = InputEvent::Kind::Text, .code = cp});
                }
                // Follows the text of the same press. Releases queue the key alone, so a character
                // is typed once per press event.
                queue.push(key);
                break;
            }
            default:
                break;
        }
    }
    return expose;
}

}  // namespace platform
