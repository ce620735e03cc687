/*
 * Checks the editor window's shared state: clamped scale, saved and restored size, and reads that
 * run alongside a writer. EditorWindowStateField wraps such a state for load and save, and only
 * the size passes through its text, so scale and the open flag have to survive a load unchanged.
 * The last test runs a writer thread against a reader to check that width and height change
 * together.
 */
#include "keld/records/editor_window_state.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <string_view>
#include <thread>

namespace keld {
namespace {

TEST(EditorWindowState, ScaleIsClampedOnEveryStore) {
    struct Case {
        float set, want;
    };
    // The range runs from 0.5 to 2. Infinity clamps to the upper end, but NaN has no order to
    // clamp by and gives 1.0, the same value a new state starts with.
    constexpr std::array cases{Case{0.3f, 0.5f},  Case{3.0f, 2.0f}, Case{0.9f, 0.9f},
                               Case{-1.0f, 0.5f}, Case{NAN, 1.0f},  Case{INFINITY, 2.0f}};
    const auto state = window_state_from_size(1240, 954);
    EXPECT_EQ(window_state_scale(*state), 1.0f);
    EXPECT_FALSE(window_state_is_open(*state));
    // One state serves all cases, so each store also has to replace what the previous case left
    // behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        window_state_set_scale(*state, c.set);
        EXPECT_EQ(window_state_scale(*state), c.want);
    }
}

TEST(EditorWindowState, ReaderTakesObjectAndArrayFormsAndRestoresOnlyTheSize) {
    struct Case {
        std::string_view text;
        WindowSize want;
    };
    // Only size counts: unknown members are skipped, even when they repeat a name at the top level
    // or deeper down. Sizes may cover the full u32 range, including 0.
    constexpr std::array cases{
        Case{R"({"size":[1240,954],"scale":2})", {1240, 954}},
        Case{"[[800,600]]", {800, 600}},
        Case{R"({"scale":1,"scale":2,"size":[800,600]})", {800, 600}},
        Case{R"({"x":{"a":1,"a":2},"size":[0,4294967295]})", {0, 4294967295u}},
        Case{" {\"size\" : [ 7 , 9 ] }\r\n\t", {7, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EditorWindowStateField field("editor-state", window_state_from_size(1, 1));
        // 0.7 and open differ from a new state's 1.0 and closed, so a load that reset either of
        // them would be noticed.
        window_state_set_scale(*field.state(), 0.7f);
        window_state_set_open(*field.state(), true);
        ASSERT_TRUE(field.load(c.text).has_value());
        EXPECT_EQ(window_state_size(*field.state()), c.want);
        EXPECT_EQ(window_state_scale(*field.state()), 0.7f);
        EXPECT_TRUE(window_state_is_open(*field.state()));
    }
}

// The size is required, may appear once, and its name is case-sensitive. Both numbers must be
// plain non-negative integers, so 800.0, 8e2 and even -0 are refused. The array form takes exactly
// one element, the size pair.
TEST(EditorWindowState, RefusedTextsLeaveTheSize) {
    constexpr std::array<std::string_view, 17> texts{
        "{}",
        R"({"size":[1240]})",
        R"({"size":[800,600],"size":[800,600]})",
        R"({"Size":[800,600]})",
        R"({"size":[800,600,1]})",
        R"({"size":[800.0,600]})",
        R"({"size":[8e2,600]})",
        R"({"size":[-1,600]})",
        R"({"size":[800,-0]})",
        R"({"size":[4294967296,600]})",
        "[]",
        "[[800,600],1]",
        "null",
        "12",
        R"("size")",
        R"({"size":[800,600]} x)",
        R"({"size":[800,600])",
    };
    for (const auto text : texts) {
        SCOPED_TRACE(text);
        // The starting size differs from the 800 by 600 used in the texts, so a load that stored
        // the size before failing would show.
        EditorWindowStateField field("editor-state", window_state_from_size(1240, 954));
        const auto loaded = field.load(text);
        ASSERT_FALSE(loaded.has_value());
        EXPECT_TRUE(loaded.error().starts_with("editor-state: ")) << loaded.error();
        EXPECT_EQ(window_state_size(*field.state()), (WindowSize{1240, 954}));
    }
}

TEST(EditorWindowState, SavedTextReadsBack) {
    EditorWindowStateField field("editor-state", window_state_from_size(1240, 954));
    EXPECT_EQ(field.save(), R"({"size":[1240,954]})");
    window_state_set_size(*field.state(), {4294967295u, 0});
    const auto text = field.save();
    ASSERT_TRUE(text);
    EXPECT_EQ(window_state_read(*text), (WindowSize{4294967295u, 0}));
}

// The window shell stores sizes while the audio thread and the state save read them: a reader
// must never see the width of one store with the height of another.
TEST(EditorWindowState, ReadersSeeWholePairs) {
    // The invariant is that width equals height, and it already holds for the initial pair, so a
    // mismatch seen by the reader can only come from two different stores.
    const auto state = window_state_from_size(0, 0);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // Relaxed order is enough because the flag merely ends the loop and publishes no data. If
        // the counter wraps, both halves still get the same value.
        for (std::uint32_t i = 1; !stop.load(std::memory_order_relaxed); ++i)
            window_state_set_size(*state, {i, i});
    });
    std::size_t torn = 0;
    for (int i = 0; i < 200000; ++i) {
        const WindowSize size = window_state_size(*state);
        torn += size.width != size.height;
    }
    // The flag has to be set before the join, since the writer's loop has no other exit.
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0u);
}

}  // namespace
}  // namespace keld
