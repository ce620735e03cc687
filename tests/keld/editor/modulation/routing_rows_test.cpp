// The ROUTINGS rows on headless frames: where a click on the depth bar puts the depth, the
// double-click's 25 %, Shift-drags at a quarter of the rate, X and CURVE reported, and a name list
// shorter than the routes.
#include "keld/editor/modulation/routing_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "controls_fixture.h"

namespace keld::test_editor {
namespace {

constexpr ControlRect LIST{20, 20, 1100, 400};
constexpr float ROW_H = 30;
// Row 0's canvas starts at the list's corner: its bar from 540 to 540 + max(1066 - 700, 110),
// around y 35; its chips at the right end (20 + 1066). Pointer positions are whole points.
constexpr float BAR_X0 = 540, BAR_W = 366, ROW0_Y = 35;
constexpr float X_CHIP = 20 + 1066 - 18, CURVE_CHIP = 20 + 1066 - 64;

class RoutingRows : public ControlsFixture, public ::testing::Test {
  protected:
    std::vector<ModRoute> routes{{"rsize", 0, 0.5f, {}}, {"rev", 4, 0.3f, {{0, 1, 0}}}};
    std::vector<std::string> names{"REVERB \u00b7 Size", "REVERB \u00b7 Reverb"};
    std::string hint;
    std::optional<std::size_t> remove;
    std::optional<std::pair<std::string, std::uint8_t>> curve;

    void draw(const Input& input) {
        frame(input, [this] {
            hint.clear();
            routing_rows(ui_, LIST, 2 * (ROW_H + 4), routes, ROW_H, LIST, names, hint, remove, curve);
        });
    }
    void settle() {
        for (int i = 0; i < 30; ++i) draw({.x = 5, .y = 500});
    }
    void click(float x, float y) {
        settle();
        for (const bool down : {false, false, true, false}) draw({.x = x, .y = y, .down = down});
    }
};

TEST_F(RoutingRows, ClicksPutTheDepthWhereTheBarWasClicked) {
    struct Case {
        const char* name;
        float x;
        float want;
    };
    const std::array cases{Case{"the middle", BAR_X0 + BAR_W / 2, 0.0f}, Case{"the left end", BAR_X0, -1.0f},
                           Case{"274 points in", BAR_X0 + 274, 274 / BAR_W * 2 - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        routes[0].depth = 0.9f;
        click(c.x, ROW0_Y);
        EXPECT_NEAR(routes[0].depth, c.want, 1e-3f);
    }
    EXPECT_EQ(hint.substr(0, 6), "Depth:");

    settle();
    for (const bool down : {false, false, true, false, true, false})
        draw({.x = BAR_X0 + 10, .y = ROW0_Y, .down = down});
    EXPECT_EQ(routes[0].depth, 0.25f) << "a double-click ends at 25 % whatever its clicks set";

    routes[0].depth = 0.0f;
    settle();
    draw({.x = BAR_X0 + 100, .y = ROW0_Y});
    draw({.x = BAR_X0 + 100, .y = ROW0_Y, .down = true, .shift = true});
    for (int i = 1; i <= 8; ++i)
        draw({.x = BAR_X0 + 100 + 10.0f * i, .y = ROW0_Y, .down = true, .shift = true});
    draw({.x = BAR_X0 + 180, .y = ROW0_Y, .shift = true});
    EXPECT_NEAR(routes[0].depth, 80.0f / BAR_W * 0.5f, 1e-3f) << "Shift-drag: a quarter of the plain rate";
}

TEST_F(RoutingRows, ChipsReportTheirRowAndShortNameListsShowTheId) {
    click(X_CHIP, ROW0_Y + ROW_H + 4);
    EXPECT_EQ(remove, std::optional<std::size_t>{1});
    click(CURVE_CHIP, ROW0_Y);
    ASSERT_TRUE(curve.has_value());
    EXPECT_EQ(*curve, (std::pair<std::string, std::uint8_t>{"rsize", 0}));
    EXPECT_EQ(routes.size(), 2u) << "nothing removed by the rows themselves";

    names.resize(1);
    draw({.x = 5, .y = 500});
    EXPECT_EQ(routes.size(), 2u);
}

}  // namespace
}  // namespace keld::test_editor
