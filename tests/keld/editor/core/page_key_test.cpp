/*
 * Sets a page key in one frame and reads it in the next from inside another window, so the key
 * must belong to neither a frame nor a window.
 */
#include "keld/editor/core/page_key.h"

#include <gtest/gtest.h>

#include <array>

#include "ui_fixture.h"

namespace keld {
namespace {

class PageKey : public test_editor::UiFixture, public ::testing::Test {};

TEST_F(PageKey, KeptWholeAcrossFramesInAnyWindow) {
    // Two of the keys need more than 32 bits, so a shortened key would differ.
    for (const std::uint64_t key : std::array<std::uint64_t, 4>{7000217396, 17, 0xFFFFFFFF00000001, 0}) {
        SCOPED_TRACE(key);
        frame(0, 0, false, [&] { set_page_key(ui_, key); });
        std::uint64_t seen = 1;
        frame(0, 0, false, [&] {
            ImGui::Begin("another window");
            seen = current_page_key();
            ImGui::End();
        });
        EXPECT_EQ(seen, key);
    }
}

}  // namespace
}  // namespace keld
