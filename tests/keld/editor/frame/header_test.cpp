// The header's arithmetic: the preset box's category label, the marquee's timing, where UNDO and
// REDO go, and the control row's layout in narrow and wide windows.
#include "keld/editor/frame/header.h"

#include <gtest/gtest.h>

#include <array>

#include "keld/editor/frame/header_layout.h"

namespace keld {
namespace {

TEST(PresetCategoryLabel, FactoryNamesShowTheirCategoryOthersUser) {
    struct Case {
        const char* name;
        const char* want;
    };
    constexpr std::array cases{
        Case{"Airy Pop Stacks", "SIGNATURE STYLES"},
        Case{"Airy Pop Stacks**", "SIGNATURE STYLES"},  // unsaved changes keep the category
        Case{"airy pop stacks", "SIGNATURE STYLES"},
        Case{"Anneliese Kingsmere Style", "SIGNATURE STYLES"},  // a former name
        Case{"My Own Sound", "USER"},
        Case{"", "USER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(preset_category_label(c.name), c.want);
    }
}

TEST(Marquee, RestsTwoSecondsThenScrollsOneGapPerCycle) {
    constexpr float WIDTH = 172.0f;  // gap 220, cycle 10 + 2 s
    struct Case {
        double t;
        float want;
    };
    constexpr std::array cases{Case{0.0, 0.0f},      Case{1.99, 0.0f}, Case{2.5, 11.0f}, Case{7.0, 110.0f},
                               Case{11.99, 219.78f}, Case{12.0, 0.0f}, Case{13.9, 0.0f}, Case{14.5, 11.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(marquee_offset(WIDTH, c.t), c.want, 1e-3f);
    }
}

TEST(UndoRedoTargets, NothingAtTheOldestStepOrAtTheLiveState) {
    UndoHistory h;
    EXPECT_FALSE(undo_target(h)) << "empty history";
    EXPECT_FALSE(redo_target(h));
    h.steps.resize(3);
    EXPECT_EQ(undo_target(h), 2u) << "the live state counts as the step after the newest";
    EXPECT_FALSE(redo_target(h)) << "at the live state";
    h.browsing = true;
    h.position = 1;
    EXPECT_EQ(undo_target(h), 0u);
    EXPECT_EQ(redo_target(h), 2u);
    h.position = 0;
    EXPECT_FALSE(undo_target(h)) << "at the oldest step";
    EXPECT_EQ(redo_target(h), 1u);
}

TEST(HeaderLayout, MidiMapNeedsMoreThanFortyPoints) {
    // The space runs from the A/B block's right edge + 8 to the gear's left edge - 8:
    // x1 / 2 - 546 for a window at x0 = 0.
    struct Case {
        float width;
        bool shown;
    };
    constexpr std::array cases{Case{1172, false}, Case{1174, true}, Case{1240, true}, Case{900, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const HeaderLayout h = header_layout({0, 0, c.width, 954});
        EXPECT_EQ(h.midi_map_shown, c.shown);
        if (c.shown) {
            EXPECT_FLOAT_EQ(h.midi_map.x0, h.ab_block.x1 + 8);
            EXPECT_FLOAT_EQ(h.midi_map.x1, h.gear.x0 - 8);
        }
    }
    const HeaderLayout h = header_layout({0, 0, 1240, 954});
    EXPECT_EQ(h.bypass, (ControlRect{1130, 25, 1214, 63}));
    EXPECT_EQ(h.gear, (ControlRect{938, 25, 980, 63}));
    EXPECT_EQ(h.name_click, (ControlRect{410, 25, 630, 63}));
}

}  // namespace
}  // namespace keld
