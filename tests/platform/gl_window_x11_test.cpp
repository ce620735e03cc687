// The window shell on a real X server (run under Xvfb): a child window with a GL context,
// mapped before it draws, and X input turned into the queue's events.
#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/gl_window.h"
#include "platform/input_queue.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using platform::InputEvent;

class GlWindowX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr) << "needs an X server: run under run_xvfb.sh";
        parent_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 100, 0, 0, 0);
        XMapWindow(display_, parent_);
        XSync(display_, False);
    }
    void TearDown() override {
        XDestroyWindow(display_, parent_);
        XCloseDisplay(display_);
    }

    void send(XEvent e, Window target) {
        e.xany.display = display_;
        e.xany.window = target;
        XSendEvent(display_, target, False, 0, &e);
        XFlush(display_);
    }
    void key(Window target, KeySym sym, bool down) {
        XEvent e{};
        e.xkey.type = down ? KeyPress : KeyRelease;
        e.xkey.keycode = XKeysymToKeycode(display_, sym);
        e.xkey.same_screen = True;
        send(e, target);
    }
    Display* display_ = nullptr;
    Window parent_ = 0;
};

TEST_F(GlWindowX11, OpensMapsAndDrawsWithItsOwnContext) {
    auto window = platform::GlWindow::open(parent_, 200, 100);
    ASSERT_TRUE(window) << window.error();
    platform::InputQueue queue;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds{2};
    while (!(*window)->mapped() && std::chrono::steady_clock::now() < end) (*window)->pump(queue, 1.0f);
    EXPECT_TRUE((*window)->mapped());
    ASSERT_TRUE((*window)->make_current());
    (*window)->swap();
    (*window)->release();
}

TEST_F(GlWindowX11, ClicksAndKeysBecomeQueuedInput) {
    auto opened = platform::GlWindow::open(parent_, 200, 100);
    ASSERT_TRUE(opened) << opened.error();
    platform::GlWindow& window = **opened;
    const Window target = window.window();

    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.button = Button1;
    press.xbutton.x = 90;
    press.xbutton.y = 45;
    press.xbutton.same_screen = True;
    send(press, target);
    XEvent release = press;
    release.xbutton.type = ButtonRelease;
    send(release, target);
    key(target, XK_a, true);
    key(target, XK_a, false);
    key(target, XK_b, true);
    key(target, XK_Return, true);
    key(target, XK_Return, false);

    platform::InputQueue queue;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds{2};
    while (queue.size() < 9 && std::chrono::steady_clock::now() < end) {
        window.pump(queue, 0.9f);
        std::this_thread::sleep_for(std::chrono::milliseconds{2});
    }
    // One frame per change: press, release, then the keys; the text arrives with them.
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    platform::input_key_map_init(io);
    std::vector<bool> button;
    std::string text;
    int enters = 0;
    for (int frame = 0; frame < 20 && !queue.empty(); ++frame) {
        const bool was_enter = io.KeysDown[ImGuiKey_Enter];
        queue.apply(io);
        button.push_back(io.MouseDown[0]);
        for (const ImWchar c : io.InputQueueCharacters) text += static_cast<char>(c);
        io.InputQueueCharacters.resize(0);
        if (io.KeysDown[ImGuiKey_Enter] && !was_enter) ++enters;
        if (frame == 0) {
            EXPECT_NEAR(io.MousePos.x, 90 / 0.9f, 1e-3f) << "pixels to points";
            EXPECT_NEAR(io.MousePos.y, 45 / 0.9f, 1e-3f);
        }
    }
    ImGui::DestroyContext(context);
    ASSERT_GE(button.size(), 2u);
    EXPECT_TRUE(button[0]);
    EXPECT_FALSE(button[1]);
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(enters, 1);
}

TEST(GlWindow, AMissingParentFailsWithAReason) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) GTEST_SKIP() << "no X server";
    XCloseDisplay(display);
    auto window = platform::GlWindow::open(0x7ffffff0, 200, 100);
    ASSERT_FALSE(window);
    EXPECT_NE(window.error().find("parent"), std::string::npos) << window.error();
}

}  // namespace
