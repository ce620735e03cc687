// The shared pieces of the modulation pages: the ON / OFF switch of a source card and the depth
// bar's fill.
#include "keld/editor/toolkit/mod_widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "controls_fixture.h"
#include "keld/records/mod_config.h"

namespace keld::test_editor {
namespace {

constexpr Rgba FILL{12, 34, 200, 255};

class ModWidgets : public ControlsFixture, public ::testing::Test {};

TEST_F(ModWidgets, SourceSwitchTurnsTheWholeCardOffAndOn) {
    // A card whose chip lies at (180 .. 220, 108 .. 126).
    const ControlRect card{100, 100, 300, 200};
    // The card owns sources 0 and 24. Source 24 starts in the off list, so only source 0 still
    // runs, while 7 belongs to no source of this card and has to come through both clicks
    // untouched.
    const std::array<std::uint8_t, 2> sources{0, 24};
    ModConfig config;
    config.off = {24, 7};
    const auto body = [&] { mod_source_switch(ui_, *state_, card, sources, config, FILL); };
    const auto click = [&] {
        // A click takes three frames: the pointer arrives, the button goes down, the button comes
        // up.
        for (const bool down : {false, true, false}) frame({.x = 200, .y = 117, .down = down}, body);
    };
    click();
    EXPECT_EQ(config.off, (std::vector<std::uint8_t>{24, 7, 0}))
        << "ON while one source runs: all go off, once";
    click();
    EXPECT_EQ(config.off, (std::vector<std::uint8_t>{7})) << "OFF: all come back";
    EXPECT_NE(state_->hint.find("Switch this source on or off."), std::string::npos);
}

TEST_F(ModWidgets, DepthBarFillsFromTheMiddleOrTheLeft) {
    struct Case {
        const char* name;
        float value;
        bool centred;
        float x0, x1;  // the fill, or x0 > x1 for none
    };
    // The bar spans x 100 to 300 with its middle at 200. Centred, -0.5 covers half of the left
    // half, 150 to 200, and 3.0 is held at the right end. From the left, 0.25 of 200 points ends
    // at 150, while 0.002 is 0.4 points and draws nothing.
    const std::array cases{
        Case{"centred negative", -0.5f, true, 150, 200}, Case{"centred, past +1", 3.0f, true, 200, 300},
        Case{"from the left", 0.25f, false, 100, 150}, Case{"negative from the left", -0.5f, false, 1, 0},
        Case{"under half a point", 0.002f, false, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame({.x = 600, .y = 600}, [&] {
            mod_depth_bar(ui_, {100, 10, 300, 20}, c.value, c.centred, FILL);
        });
        // The bounds start crossed, so a bar without a vertex in the fill colour leaves lo above
        // hi, which is what the empty cases check.
        float lo = 1e9f, hi = -1e9f;
        for (const ImDrawVert& v : ImGui::GetDrawData()->CmdLists[0]->VtxBuffer) {
            if (v.col != im_color(FILL)) continue;
            lo = std::min(lo, v.pos.x);
            hi = std::max(hi, v.pos.x);
        }
        if (c.x0 > c.x1) {
            EXPECT_GT(lo, hi) << "nothing filled";
        } else {
            EXPECT_NEAR(lo, c.x0, 1.0f);
            EXPECT_NEAR(hi, c.x1, 1.0f);
        }
    }
}

}  // namespace
}  // namespace keld::test_editor
