// The frame loop on a headless ImGui context: repaint pacing, the font set's rebuilds, the
// failure guard, the theme and the style.
#include "keld/editor/frame/editor_frame.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "frame_fixture.h"
#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/frame/editor_style.h"
#include "keld/presets/params_init.h"

namespace keld::test_frame {
namespace {

using std::chrono::milliseconds;

class EditorFrame : public FrameFixture, public ::testing::Test {};

TEST_F(EditorFrame, RepaintDelayFollowsActivity) {
    struct Case {
        const char* what;
        double idle_s;
        bool eco = false, input = false, playing = false;
        float level = 0.0f;
        double key_detect_ahead_s = -1.0;  // the capture's end relative to now
        int want_ms = 0;
    };
    const std::array cases{
        Case{.what = "just active", .idle_s = 0.5, .want_ms = 16},
        Case{.what = "eco", .idle_s = 0.5, .eco = true, .want_ms = 33},
        Case{.what = "1.6 s idle", .idle_s = 1.6, .want_ms = 100},
        Case{.what = "9.9 s idle", .idle_s = 9.9, .want_ms = 100},
        Case{.what = "10.5 s idle", .idle_s = 10.5, .want_ms = 250},
        Case{.what = "input", .idle_s = 20, .input = true, .want_ms = 16},
        Case{.what = "eco input", .idle_s = 20, .eco = true, .input = true, .want_ms = 33},
        Case{.what = "transport plays", .idle_s = 20, .playing = true, .want_ms = 16},
        Case{.what = "level above 0.0001", .idle_s = 20, .level = 0.001f, .want_ms = 16},
        Case{.what = "level at 0.00005", .idle_s = 20, .level = 0.00005f, .want_ms = 250},
        Case{.what = "level NaN", .idle_s = 20, .level = NAN, .want_ms = 250},
        Case{.what = "key detection runs", .idle_s = 20, .key_detect_ahead_s = 1.0, .want_ms = 16},
        Case{.what = "key detection ended", .idle_s = 5, .key_detect_ahead_s = -0.5, .want_ms = 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorState& s = *state_;
        s.last_activity =
            EditorState::Clock::now() -
            std::chrono::duration_cast<EditorState::Clock::duration>(std::chrono::duration<double>(c.idle_s));
        s.ui_eco = c.eco;
        s.shared->transport_playing.store(c.playing ? 1 : 0);
        s.shared->activity_levels[1].store(c.level);
        s.key_detect_until = ImGui::GetTime() + c.key_detect_ahead_s;
        EXPECT_EQ(repaint_delay(s, c.input), milliseconds{c.want_ms});
    }
    // Activity restarts the clock: the next idle frame is at the full rate again.
    state_->last_activity -= std::chrono::seconds{30};
    state_->shared->activity_levels[1].store(0.5f);
    (void)repaint_delay(*state_, false);
    state_->shared->activity_levels[1].store(0.0f);
    EXPECT_EQ(repaint_delay(*state_, false), milliseconds{16});
}

TEST_F(EditorFrame, TheFontSetIsRebuiltOnlyWhenTheTextSizeChanges) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    EditorFonts fonts = editor_fonts_build(atlas, 1.0f, 0.9f);
    state_->applied_font_scale = 1.0f;

    state_->font_scale = 1.0005f;
    EXPECT_FALSE(editor_fonts_refresh(*state_, atlas, fonts));
    state_->font_scale = 1.1f;
    EXPECT_TRUE(editor_fonts_refresh(*state_, atlas, fonts));
    EXPECT_FALSE(editor_fonts_refresh(*state_, atlas, fonts));
    // Rasterised at size x text size x pixels per point, drawn at size x text size points.
    const ImFont& font = *fonts.sans[DEFAULT_FONT_INDEX];
    EXPECT_NEAR(font.FontSize, 13.0f * 1.1f * 0.9f, 1e-3f);
    EXPECT_NEAR(font.FontSize * font.Scale, 13.0f * 1.1f, 1e-3f);
    // The middle dot, em dash, ellipsis, triangles and star are in the set.
    for (const ImWchar c : {0x00B7, 0x2014, 0x2026, 0x25C0, 0x25B6, 0x2605})
        EXPECT_NE(font.FindGlyphNoFallback(c), nullptr) << std::hex << c;
    EXPECT_EQ(editor_font(fonts, 26.0f).font, fonts.sans.back());
    EXPECT_EQ(editor_font(fonts, 9.5f, true).font, fonts.mono[3]);
    EXPECT_NEAR(editor_font(fonts, 9.5f).scale, 9.5f / 9.0f, 1e-6f);
}

void failing_page(const Ui&, HostSetter&, EditorState& state) {
    ImGui::Begin("##central");
    ImGui::BeginChild("page");
    ImGui::PushID("deep");
    state.selected_tab = 9;
    state.copy_view = CopyView{.section = 1, .slot = 2};
    state.drawing_copy = 2;
    state.copy_prefix = "x4_";
    state.copy_frozen = true;
    state.dynamics_page = 2;
    state.params = keld_params_default(false);  // a copy's set while it is drawn
    throw std::runtime_error("page failed");
}

TEST_F(EditorFrame, AFailingPageIsClosedAndTheNextFrameDraws) {
    const auto instance = state_->params;
    frame([&] { (void)guarded_editor_update(ui_, *setter_, *state_, false, &failing_page); });
    EXPECT_EQ(state_->selected_tab, TUNE_TAB);
    EXPECT_FALSE(state_->copy_view);
    EXPECT_FALSE(state_->drawing_copy);
    EXPECT_TRUE(state_->copy_prefix.empty());
    EXPECT_FALSE(state_->copy_frozen);
    EXPECT_EQ(state_->dynamics_page, 0);
    EXPECT_EQ(state_->params, instance);
    EXPECT_NE(state_->hint.find(std::string(SUPPORT_EMAIL)), std::string::npos) << state_->hint;
    EXPECT_TRUE(state_->hint.starts_with("That page hit a problem")) << state_->hint;

    // The next frame draws, and the message outlives the hint line's reset at its start.
    const std::uint64_t frames = state_->shared->editor_frame_count.load();
    frame([&] { (void)guarded_editor_update(ui_, *setter_, *state_, false); });
    EXPECT_GT(ImGui::GetDrawData()->CmdListsCount, 0);
    EXPECT_EQ(state_->shared->editor_frame_count.load(), frames + 1);
    EXPECT_TRUE(state_->hint.starts_with("That page hit a problem"));
}

// Every slot of a light theme, none of them a colour of the dark built-in theme.
Theme light_theme() {
    Theme t = builtin_themes()[0];
    for (std::size_t i = 0; i < THEME_SLOT_COUNT; ++i)
        t.colors[i] = Rgba{static_cast<std::uint8_t>(200 + i), 241, static_cast<std::uint8_t>(230 - i), 255};
    return t;
}

TEST_F(EditorFrame, ALightCustomThemeThenADarkBuiltInOneLeavesNothingOfTheFirst) {
    const Theme light = light_theme();
    CustomTheme custom{.name = "Paper", .slots = {}};
    for (const Rgba& c : light.colors) custom.slots.push_back({c.r, c.g, c.b});
    {
        auto theme = state_->params->fields.theme.write();
        *theme = CUSTOM_THEME_INDEX;
        *state_->params->fields.theme_custom.write() = custom;
    }
    // Opening the window styles it in the instance's theme, custom or not.
    state_->shared->solo_mask.store(6);
    editor_build(*setter_, *state_);
    EXPECT_EQ(state_->shared->solo_mask.load(), 0u);
    frame([&] { editor_frame(ui_, *setter_, *state_); });
    const auto as_vec = [](Rgba c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); };
    const ImGuiStyle& style = ImGui::GetStyle();
    const auto same = [](ImVec4 a, ImVec4 b) {
        return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
    };
    EXPECT_TRUE(same(style.Colors[ImGuiCol_Text], as_vec(light[TEXT])));
    EXPECT_TRUE(same(style.Colors[ImGuiCol_FrameBg], as_vec(light[SCREENS])));

    *state_->params->fields.theme.write() = 2;
    frame([&] { editor_frame(ui_, *setter_, *state_); });
    EXPECT_EQ(current_theme_index(), 2u);
    for (int i = 0; i < ImGuiCol_COUNT; ++i)
        for (const Rgba& c : light.colors)
            EXPECT_FALSE(same(style.Colors[i], as_vec(c))) << ImGui::GetStyleColorName(i);
    EXPECT_EQ(style.ItemSpacing.x, EDITOR_ITEM_SPACING);
    EXPECT_EQ(style.ItemSpacing.y, EDITOR_ITEM_SPACING);
    EXPECT_EQ(EDITOR_ITEM_SPACING, 6.0f);
}

TEST_F(EditorFrame, ThemeValuesAboveTwelveAndBrokenLocksStillDraw) {
    *state_->params->fields.theme.write() = 40;
    frame([&] { (void)guarded_editor_update(ui_, *setter_, *state_, false); });
    EXPECT_EQ(current_palette(), builtin_themes()[12]);

    *state_->params->fields.theme.write() = CUSTOM_THEME_INDEX;
    state_->params->fields.theme_custom.write()->reset();
    frame([&] { (void)guarded_editor_update(ui_, *setter_, *state_, false); });
    EXPECT_EQ(current_palette(), builtin_themes()[0]) << "custom chosen, none stored";

    *state_->params->fields.theme.write() = 5;
    state_->params->fields.theme.lock().mark_broken();
    frame([&] { (void)guarded_editor_update(ui_, *setter_, *state_, false); });
    EXPECT_EQ(current_palette(), builtin_themes()[0]);
    EXPECT_TRUE(state_->hint.empty()) << "a broken theme lock is not a failing page";
    EXPECT_GT(ImGui::GetDrawData()->CmdListsCount, 0);
}

}  // namespace
}  // namespace keld::test_frame
