// The editor object on a real X server (run under Xvfb): the scale it opens at from the root
// window's Xft.dpi and work area, the host scale it takes only while closed, the open flag,
// and the gui extension of zt_keld.clap as a host meets it.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "frame_fixture.h"
#include "framework/editor_shell.h"
#include "host/plugin_host.h"
#include "keld/editor/frame/keld_editor.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"

// Last: Xlib's macros (None, Bool) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace keld::test_frame {
namespace {

class KeldEditorX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr) << "needs an X server: run under run_xvfb.sh";
        clear_screen_properties();
    }
    void TearDown() override {
        clear_screen_properties();
        for (const Window w : windows_) XDestroyWindow(display_, w);
        XCloseDisplay(display_);
    }

    void set_screen_properties(std::string_view resources, long work_area_height) {
        const Window root = DefaultRootWindow(display_);
        XChangeProperty(display_, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()),
                        static_cast<int>(resources.size()));
        const std::array<long, 4> area{0, 0, 1920, work_area_height};
        XChangeProperty(display_, root, XInternAtom(display_, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(area.data()), 4);
        XSync(display_, False);
    }
    void clear_screen_properties() {
        const Window root = DefaultRootWindow(display_);
        XDeleteProperty(display_, root, XA_RESOURCE_MANAGER);
        XDeleteProperty(display_, root, XInternAtom(display_, "_NET_WORKAREA", False));
        XSync(display_, False);
    }
    Window parent(std::uint32_t w, std::uint32_t h) {
        const Window win = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, w, h, 0, 0, 0);
        XMapWindow(display_, win);
        XSync(display_, False);
        windows_.push_back(win);
        return win;
    }
    // An editor as the plug-in makes it: size 1240 x 954, user scale 0.9.
    std::unique_ptr<fw::EditorShell> make_editor() {
        auto params = keld_params_default(false);
        window_ = params->fields.editor_state.state();
        window_state_set_size(*window_, {1240, 954});
        window_state_set_scale(*window_, 0.9f);
        auto editor = keld_editor_new(host_, std::move(params),
                                      shared_state_new(take_recorder_new(), build_pitch_histories()));
        return std::unique_ptr<fw::EditorShell>(static_cast<fw::EditorShell*>(editor.release()));
    }

    Display* display_ = nullptr;
    std::vector<Window> windows_;
    test::NullEditorHost host_;
    std::shared_ptr<EditorWindowState> window_;
};

TEST_F(KeldEditorX11, OpensAtTheScaleThatFitsTheScreen) {
    {
        auto editor = make_editor();  // no Xft.dpi, no work area: 96 DPI, user scale 0.9
        EXPECT_EQ(editor->width(), 1116u);
        EXPECT_EQ(editor->height(), 859u);
        ASSERT_TRUE(editor->open(parent(1116, 859)));
        EXPECT_NEAR(editor->window()->pixels_per_point(), 0.9f, 1e-6f);
        EXPECT_TRUE(window_state_is_open(*window_));
        for (int i = 0; i < 5; ++i) editor->on_timer();
        editor->close();
        EXPECT_FALSE(window_state_is_open(*window_));
    }
    set_screen_properties("Xft.antialias:\t1\nXft.dpi:\t144\n", 1040);
    auto editor = make_editor();
    // wanted 0.9 x 1.5 = 1.35; fit (1040 - 90 x 1.5) / 954 = 0.9486
    const float fit = (1040.0f - 135.0f) / 954.0f;
    EXPECT_EQ(editor->height(), static_cast<std::uint32_t>(std::lround(954 * fit)));
    ASSERT_TRUE(editor->open(parent(editor->width(), editor->height())));
    EXPECT_NEAR(editor->window()->pixels_per_point(), 0.9486f, 1e-4f);
}

TEST_F(KeldEditorX11, TheHostScaleIsTakenOnlyWhileClosed) {
    auto editor = make_editor();
    EXPECT_TRUE(editor->set_scale(2.0));
    EXPECT_FALSE(editor->set_scale(0.0));
    EXPECT_FALSE(editor->set_scale(NAN));
    // Host scale 2 is the system scale: the window is 1240 x 0.9 x 2 pixels, and so is the size
    // the host hears (X11 sizes are physical pixels).
    EXPECT_EQ(editor->width(), 2232u);
    EXPECT_EQ(editor->height(), 1717u);
    ASSERT_TRUE(editor->open(parent(2232, 1717)));
    EXPECT_NEAR(editor->window()->pixels_per_point(), 1.8f, 1e-6f);
    EXPECT_FALSE(editor->set_scale(1.0)) << "refused while open";
    editor->close();
    EXPECT_TRUE(editor->set_scale(1.0));
}

TEST_F(KeldEditorX11, AnOpenThatFailsTellsTheHostAndLeavesTheEditorClosed) {
    auto editor = make_editor();
    EXPECT_FALSE(editor->open(0x7fffffff)) << "no such parent window";
    EXPECT_EQ(editor->window(), nullptr);
    EXPECT_FALSE(window_state_is_open(*window_));
    ASSERT_TRUE(editor->open(parent(1116, 859))) << "and a later open works";
}

TEST_F(KeldEditorX11, ThePluginOffersAnEmbeddedX11EditorOnly) {
    auto host = testhost::PluginHost::load(ZT_KELD_CLAP);
    ASSERT_TRUE(host) << host.error();
    const clap::clap_plugin* p = &(*host)->plugin();
    const auto* gui = static_cast<const clap::clap_plugin_gui*>(p->get_extension(p, clap::EXT_GUI));
    ASSERT_NE(gui, nullptr);
    EXPECT_FALSE(gui->create(p, clap::WINDOW_API_WAYLAND, false));
    EXPECT_FALSE(gui->create(p, clap::WINDOW_API_X11, true));
    ASSERT_TRUE(gui->create(p, clap::WINDOW_API_X11, false));
    EXPECT_FALSE(gui->can_resize(p));
    clap::clap_gui_resize_hints hints{};
    EXPECT_FALSE(gui->get_resize_hints(p, &hints));
    std::uint32_t w = 800, h = 600;
    EXPECT_FALSE(gui->adjust_size(p, &w, &h));
    EXPECT_FALSE(gui->set_size(p, 800, 600));
    ASSERT_TRUE(gui->get_size(p, &w, &h));
    clap::clap_window window{};
    window.api = clap::WINDOW_API_X11;
    window.x11 = parent(w, h);
    ASSERT_TRUE(gui->set_parent(p, &window));
    EXPECT_EQ((*host)->watched_fds().size(), 2u) << "the X connection and the frame timer";
    EXPECT_FALSE(gui->set_scale(p, 1.5)) << "refused while open";
    gui->destroy(p);
    EXPECT_TRUE((*host)->watched_fds().empty());
    EXPECT_TRUE((*host)->misbehaviour().empty());
}

}  // namespace
}  // namespace keld::test_frame
