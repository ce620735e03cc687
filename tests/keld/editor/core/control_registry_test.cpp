// The named control rectangles of a frame: the cap, the name matching, the region test and the
// union of several names.
#include "keld/editor/core/control_registry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/alloc_counter.h"

namespace keld {
namespace {

// One registration written as a value, so a test can lay out a frame's controls as a table in
// drawing order.
struct Named {
    std::string_view name;
    ControlRect rect;
};

// The registry is reached through free functions and outlives a test object, so it is cleared on
// both sides of a test; otherwise entries of one test would be found by the next.
class ControlRegistry : public ::testing::Test {
  protected:
    void SetUp() override { clear_control_rects(); }
    void TearDown() override { clear_control_rects(); }
    // Registers in the order given. That order is part of the input, because a lookup takes the
    // first entry that qualifies.
    static void add(std::span<const Named> entries) {
        for (const Named& e : entries) register_control_rect(e.name, e.rect);
    }
};

// Left, top, right, bottom. The left edge at 1044 is what separates the two DRIVE entries below.
constexpr ControlRect OUTPUT_COLUMN{1044, 86, 1226, 920};

TEST_F(ControlRegistry, FindsTheFirstQualifyingEntryOfEachName) {
    // Both captions start with MIX and the page bar's is registered first, so without a region it
    // wins. Its right edge, 660, lies left of the column's 1044, which lets the region pick the
    // knob instead.
    constexpr ControlRect PAGE_BAR_MIXER{600, 250, 660, 270}, MIX_KNOB{1100, 300, 1180, 400};
    const std::array entries{
        Named{"BYPASS", {1130, 25, 1214, 63}},
        Named{"B", {950, 25, 970, 63}},
        Named{"MIXER", PAGE_BAR_MIXER},
        Named{"MIX", MIX_KNOB},
        Named{"TOUR AT START: ON", {10, 10, 160, 32}},
        Named{"MIC MODELER", {20, 500, 120, 520}},
        Named{"DRIVE", {1040, 700, 1100, 760}},  // sticks out of the column by 4 points
        Named{"DRIVE", {1050, 700, 1110, 760}},
        Named{"L", {1060, 600, 1080, 620}},
    };
    add(entries);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string_view what;
        std::vector<std::string_view> names;
        // An empty region searches the whole list; an empty want means that no name was found.
        std::optional<ControlRect> region, want;
    };
    const std::array cases{
        Case{"a short name is compared whole", {"B"}, std::nullopt, ControlRect{950, 25, 970, 63}},
        Case{"two letters match no longer caption", {"BY"}, std::nullopt, std::nullopt},
        Case{"no region: the first prefix match", {"MIX"}, std::nullopt, PAGE_BAR_MIXER},
        Case{"the region skips the page bar's MIXER", {"MIX"}, OUTPUT_COLUMN, MIX_KNOB},
        Case{"a prefix of three or more", {"TOUR AT START"}, std::nullopt, ControlRect{10, 10, 160, 32}},
        Case{"prefix, not substring", {"MODELER"}, std::nullopt, std::nullopt},
        Case{"case-sensitive", {"mic"}, std::nullopt, std::nullopt},
        Case{"an entry sticking out is skipped", {"DRIVE"}, OUTPUT_COLUMN, ControlRect{1050, 700, 1110, 760}},
        Case{"borders count as inside", {"MIX"}, MIX_KNOB, MIX_KNOB},
        Case{"a NaN region holds nothing", {"MIX"}, ControlRect{nan, 0, 2000, 2000}, std::nullopt},
        Case{"names not found add nothing",
             {"UNDO", "L", "REDO"},
             std::nullopt,
             ControlRect{1060, 600, 1080, 620}},
        Case{"the union of several", {"B", "L"}, std::nullopt, ControlRect{950, 25, 1080, 620}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With several names the answer is the union of one entry per name: B at 950, 25 to 970,
        // 63 and L at 1060, 600 to 1080, 620 give 950, 25 to 1080, 620.
        EXPECT_EQ(find_control_rect(c.names, c.region), c.want);
    }
}

TEST_F(ControlRegistry, CountsCharactersNotBytes) {
    // "◀ A" is three characters (five bytes), so it matches as a prefix; "◀" alone is one.
    add(std::array{Named{"\u25c0 ALL", {0, 0, 10, 10}}, Named{"\u25c0", {20, 0, 30, 10}}});
    const std::array<std::string_view, 1> prefix{"\u25c0 A"}, single{"\u25c0"};
    EXPECT_EQ(find_control_rect(prefix, std::nullopt), (ControlRect{0, 0, 10, 10}));
    // Counted in bytes the lone triangle would be three long and match as a prefix of the first
    // entry, giving 0 to 10 instead of 20 to 30.
    EXPECT_EQ(find_control_rect(single, std::nullopt), (ControlRect{20, 0, 30, 10}));
}

TEST_F(ControlRegistry, UndoAndRedoGiveTheRectangleHoldingBoth) {
    // The 6 points between 1052 and 1058 belong to neither button but do belong to the union.
    add(std::array{Named{"UNDO", {988, 25, 1052, 63}}, Named{"REDO", {1058, 25, 1122, 63}}});
    const std::array<std::string_view, 2> names{"UNDO", "REDO"};
    EXPECT_EQ(find_control_rect(names, std::nullopt), (ControlRect{988, 25, 1122, 63}));
}

TEST_F(ControlRegistry, SkipsEmptyNamesAndRectanglesAndKeepsTheFirst600) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    register_control_rect("", {0, 0, 10, 10});
    // Top and bottom are both 5, so the rectangle has no height and is refused.
    register_control_rect("FLAT", {0, 5, 10, 5});
    register_control_rect("NAN", {0, 0, nan, 10});
    EXPECT_TRUE(control_rects().empty());

    for (std::size_t i = 0; i < CONTROL_RECT_CAPACITY; ++i) register_control_rect("KNOB", {0, 0, 10, 10});
    register_control_rect("LATE", {0, 0, 10, 10});
    EXPECT_EQ(control_rects().size(), CONTROL_RECT_CAPACITY);
    // The count includes LATE, which the full list dropped, but not the three refused entries
    // above, as nothing cleared the registry in between.
    EXPECT_EQ(control_rects_offered(), CONTROL_RECT_CAPACITY + 1);
    const std::array<std::string_view, 1> late{"LATE"};
    EXPECT_FALSE(find_control_rect(late, std::nullopt));

    // Clearing resets the offered count along with the list.
    clear_control_rects();
    const std::array<std::string_view, 1> knob{"KNOB"};
    EXPECT_FALSE(find_control_rect(knob, std::nullopt));
    EXPECT_EQ(control_rects_offered(), 0u);
}

TEST_F(ControlRegistry, ARegistrationAllocatesNothingOnceTheListHasGrown) {
    const auto fill = [] {
        for (std::size_t i = 0; i < CONTROL_RECT_CAPACITY; ++i)
            register_control_rect("TOUR AT START: OFF, A LONG CAPTION", {0, 0, 10, 10});
    };
    // The first fill lets the storage grow to its full size. The clear after it has to keep that
    // storage, or the second fill would allocate again.
    fill();
    clear_control_rects();
    // Constructed after the clear, so it counts the second fill alone. The caption has 34
    // characters, more than the common string implementations hold inline, so a fresh string per
    // entry would show up here.
    const test::AllocationCounter counter;
    fill();
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
}  // namespace keld
