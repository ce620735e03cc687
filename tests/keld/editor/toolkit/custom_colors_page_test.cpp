#include <gtest/gtest.h>

#include <cmath>

#include "keld/editor/core/theme_files.h"
#include "keld/editor/toolkit/color_wheel.h"
#include "keld/editor/toolkit/custom_colors_page.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

using namespace std::chrono_literals;

// The page over (10, 10)-(1210, 700): wheel centre (444, 232), radius 160; BRIGHT bar from x 628;
// swatch cells 34 points from (284, 474); saved rows from y 184 every 34 points.
constexpr ControlRect PAGE{10, 10, 1210, 700};
constexpr float WHEEL_X = 444, WHEEL_Y = 232, WHEEL_R = 160;

TEST(ColorWheel, MeshAndLayout) {
    const ColorToolsLayout l = color_tools_layout({PAGE.x0, PAGE.y0, PAGE.x1, PAGE.y1});
    EXPECT_FLOAT_EQ(l.cx, WHEEL_X);
    EXPECT_FLOAT_EQ(l.cy, WHEEL_Y);
    EXPECT_FLOAT_EQ(l.radius, WHEEL_R);
    EXPECT_FLOAT_EQ(l.cell, 34.0f);

    ColorWheelMesh mesh;
    color_wheel_mesh(mesh, 100, 100, 50, 0.0f);
    ASSERT_EQ(mesh.vertices.size(), 1368u);
    ASSERT_EQ(mesh.indices.size(), 2592u * 3);
    EXPECT_FLOAT_EQ(mesh.vertices[0].x, 100);            // ring 0 is the centre
    const MeshVertex& up = mesh.vertices[18 * 72 + 18];  // outer ring, a quarter turn: straight up
    EXPECT_NEAR(up.x, 100, 1e-3);
    EXPECT_NEAR(up.y, 50, 1e-3);
    // A black colour still shows its disc at value 0.06.
    EXPECT_NEAR(color_to_hsv({up.color.r, up.color.g, up.color.b}).v, 0.06f, 0.01f);
    for (const std::uint16_t i : mesh.indices) ASSERT_LT(i, 1368u);

    // Too small a page: no wheel, no swatches, never negative shapes.
    const ColorToolsLayout small = color_tools_layout({0, 0, 560, 200});
    EXPECT_FALSE(small.has_wheel());
    EXPECT_FALSE(small.has_swatches());
    EXPECT_GE(small.below_wheel(), small.cy);
}

TEST(ColorWheel, PressesPickHueSaturationAndValue) {
    const Hsv black{0.5f, 0.0f, 0.0f};
    const Hsv right = wheel_pick(black, 80, 0, 160);
    EXPECT_FLOAT_EQ(right.h, 0.0f);
    EXPECT_FLOAT_EQ(right.s, 0.5f);
    EXPECT_FLOAT_EQ(right.v, 0.8f);                               // a black colour becomes visible
    const Hsv corner = wheel_pick({0, 0, 0.5f}, 150, -150, 160);  // up-right, outside the disc
    EXPECT_FLOAT_EQ(corner.h, 0.125f);
    EXPECT_FLOAT_EQ(corner.s, 1.0f);
    EXPECT_FLOAT_EQ(corner.v, 0.5f);
    EXPECT_FLOAT_EQ(wheel_pick({}, 0, 10, 160).h, 0.75f);  // straight down
    EXPECT_FLOAT_EQ(value_bar_pick(72, 232, 160), 1.0f);
    EXPECT_FLOAT_EQ(value_bar_pick(232, 232, 160), 0.5f);
    EXPECT_FLOAT_EQ(value_bar_pick(900, 232, 160), 0.0f);
}

class CustomColorsPage : public UiFixture, public ::testing::Test {
  protected:
    ~CustomColorsPage() override { set_current_theme_index(0); }
    void page(float x, float y, bool down) {
        frame(x, y, down, [&] { custom_colors_panel(ui_, *state_, PAGE, now_); });
    }
    void click_page(float x, float y) {
        page(x, y, true);
        page(x, y, false);
    }
    bool applied() { return *state_->params->fields.theme.read() == CUSTOM_THEME_INDEX; }
    CustomColorsEdit& edit() { return *state_->custom_colors; }
    std::chrono::system_clock::time_point now_{std::chrono::system_clock::time_point{} + 5s};
};

TEST_F(CustomColorsPage, TileOpensThePageFromTheCurrentPalette) {
    const ControlRect tile{20, 20, 300, 90};
    const auto draw_tile = [&] { custom_theme_tile(ui_, *state_, tile, false); };
    EXPECT_GT(frame(100, 50, false, draw_tile), 0);
    EXPECT_NE(state_->hint.find("Make your own look"), std::string::npos);
    click(100, 50, draw_tile);
    EXPECT_TRUE(state_->custom_colors_open);
    ASSERT_TRUE(state_->custom_colors.has_value());
    EXPECT_EQ(edit().slots[ACCENT_1], (Rgb{current_palette()[ACCENT_1].r, current_palette()[ACCENT_1].g,
                                           current_palette()[ACCENT_1].b}));
    EXPECT_FALSE(applied());
}

TEST_F(CustomColorsPage, ModeRowsNameAndDoneApplyNothing) {
    page(0, 0, false);
    click_page(350, 34);  // ADVANCED
    EXPECT_FALSE(edit().simple);
    EXPECT_EQ(edit().selected, 13u);
    const float pitch = std::min((PAGE.y1 - PAGE.y0 - 80) / 19, 30.0f);
    click_page(130, 68 + 7 * pitch + 5);  // row 7, "Knob"
    EXPECT_EQ(edit().selected, 7u);
    click_page(1080, 102);  // the name field
    ImGui::GetIO().AddInputCharactersUTF8("Dusk");
    page(1080, 102, false);
    EXPECT_EQ(edit().name, "Dusk");
    EXPECT_FALSE(applied());

    click_page(255, 34);  // SIMPLE: re-derived and applied under the typed name
    EXPECT_TRUE(edit().simple);
    EXPECT_EQ(edit().selected, 5u);
    EXPECT_TRUE(applied());
    EXPECT_EQ(state_->params->fields.theme_custom.read()->value().name, "Dusk");
    EXPECT_EQ(load_theme_index_setting(), CUSTOM_THEME_INDEX);

    *state_->params->fields.theme.write() = 0;
    click_page(1150, 34);  // DONE
    EXPECT_FALSE(state_->custom_colors_open);
    EXPECT_TRUE(state_->custom_colors.has_value());
    EXPECT_FALSE(applied());
}

TEST_F(CustomColorsPage, SwatchWheelAndBarChangeTheActiveColourAndApply) {
    page(0, 0, false);
    click_page(333, 510);  // swatch 10
    EXPECT_EQ(active_color(edit()), SWATCH_PALETTE[10]);
    EXPECT_TRUE(applied());
    page(0, 0, false);
    EXPECT_EQ(edit().hex_text, "#3CA0FF");

    active_color(edit()) = {0, 0, 0};
    click_page(WHEEL_X + WHEEL_R - 1, WHEEL_Y);  // the right edge: hue 0, full saturation
    const Hsv picked = color_to_hsv(active_color(edit()));
    EXPECT_NEAR(picked.v, 0.8f, 0.01f);
    EXPECT_GT(picked.s, 0.95f);
    EXPECT_NEAR(picked.h, 0.0f, 0.01f);

    click_page(639, WHEEL_Y + WHEEL_R / 2);  // a quarter up the BRIGHT bar
    EXPECT_NEAR(color_to_hsv(active_color(edit())).v, 0.25f, 0.01f);
}

TEST_F(CustomColorsPage, ACodeFinishedInTheFrameOfAWheelPressIsKept) {
    page(0, 0, false);
    active_color(edit()) = {0, 0, 0};
    edit().hex_text = "#";
    edit().hex_shown = {0, 0, 0};
    constexpr float HEX_X = 409, HEX_Y = 439;  // the code field under the wheel
    click_page(HEX_X, HEX_Y);
    ImGui::GetIO().AddInputCharactersUTF8("3CA0F");
    page(HEX_X, HEX_Y, false);
    EXPECT_EQ(active_color(edit()), (Rgb{0, 0, 0}));
    // The last digit and a press on the wheel's right edge (hue 0, full saturation) in one frame:
    // the pick keeps the code's brightness (#3CA0FF is at value 1), not black's.
    ImGui::GetIO().AddInputCharactersUTF8("F");
    click_page(WHEEL_X + WHEEL_R - 1, WHEEL_Y);
    const Hsv picked = color_to_hsv(active_color(edit()));
    EXPECT_NEAR(picked.v, 1.0f, 0.01f);
    EXPECT_NEAR(picked.h, 0.0f, 0.01f);
}

TEST_F(CustomColorsPage, StartFromListPicksAThemeAndAPressOutsideClosesIt) {
    std::size_t teal = 0;
    while (builtin_themes()[teal].name != "Ocean Teal") ++teal;
    page(0, 0, false);
    click_page(500, 34);
    page(0, 0, false);  // the list exists from this frame on
    const float row_y = 52 + 8 + 28.0f * static_cast<float>(teal) + 12;
    click_page(521, row_y);
    EXPECT_EQ(edit().start_from, teal);
    EXPECT_EQ(state_->assist_log.back().text, "Theme editor: starting from Ocean Teal.");
    EXPECT_TRUE(applied());
    EXPECT_EQ(edit().base[0],
              (Rgb{builtin_themes()[teal][BACKGROUND_BOTTOM].r, builtin_themes()[teal][BACKGROUND_BOTTOM].g,
                   builtin_themes()[teal][BACKGROUND_BOTTOM].b}));

    click_page(500, 34);  // open again, then press on the page outside it
    page(0, 0, false);
    click_page(130, 600);
    const std::size_t lines = state_->assist_log.size();
    click_page(521, 52 + 8 + 12);  // where row 0 was: the page's own element now
    EXPECT_EQ(edit().start_from, teal);
    EXPECT_EQ(state_->assist_log.size(), lines);
}

TEST_F(CustomColorsPage, RandomSeedsFromTheClock) {
    page(0, 0, false);
    click_page(255, 34);
    click_page(660, 34);
    EXPECT_EQ(edit().base, random_base_colors(5'000'000'000ULL));
    EXPECT_TRUE(edit().simple);
    EXPECT_TRUE(applied());
}

TEST_F(CustomColorsPage, SavedRowsLoadDeleteAndStopAtThePageBottom) {
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(save_custom_theme(
            CustomTheme{fmt::format("Look {}", i), {{1, 2, static_cast<std::uint8_t>(i)}}}));
    state_->custom_colors = custom_colors_from_palette();
    ASSERT_EQ(edit().saved.size(), 20u);

    page(0, 0, false);
    click_page(1080, 184 + 34 * 2 + 15);  // row 2
    EXPECT_FALSE(edit().simple);
    EXPECT_EQ(edit().name, "Look 2");
    EXPECT_EQ(edit().slots[0], (Rgb{1, 2, 2}));
    EXPECT_TRUE(applied());

    *state_->params->fields.theme.write() = 0;
    click_page(1172, 184 + 15);  // row 0's "x"
    EXPECT_EQ(edit().saved.size(), 19u);
    EXPECT_EQ(edit().saved[0].name, "Look 1");
    EXPECT_EQ(load_custom_themes().size(), 19u);
    EXPECT_FALSE(applied());  // deleting applies nothing
    EXPECT_EQ(edit().name, "Look 2");

    click_page(1080, 184 + 34 * 14 + 15);  // row 14 lies below the last drawn row
    EXPECT_EQ(edit().name, "Look 2");

    edit().name.clear();
    click_page(1080, 136);  // SAVE THEME
    EXPECT_EQ(edit().name, "My Theme 20");
    EXPECT_EQ(edit().saved.back().name, "My Theme 20");
    EXPECT_EQ(state_->assist_log.back().text,
              "Saved theme \"My Theme 20\". Find it any time under Settings > Custom Colors.");
    EXPECT_TRUE(applied());
}

}  // namespace
}  // namespace keld::test_editor
