#include "keld/editor/frame/add_section_menu.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <vector>

#include "../toolkit/ui_fixture.h"

namespace keld {
namespace {

TEST(AddSectionRow, NextCopyNumberOrAllUsed) {
    EXPECT_EQ(add_section_row_label(6, 0), "+ REVERB 2");
    EXPECT_EQ(add_section_row_label(5, 1), "+ DELAY 3");
    EXPECT_EQ(add_section_row_label(0, 3), "+ EQ 5");
    EXPECT_EQ(add_section_row_label(5, 4), "DELAY  (all 4 copies used)");
}

class AddSectionMenu : public test_editor::UiFixture, public ::testing::Test {};

TEST_F(AddSectionMenu, AClickOnARowWithACopyLeftChoosesItsSection) {
    // DELAY has all four copies, TONE one.
    const std::vector<SectionCopy> copies{{5, 0}, {5, 1}, {2, 0}, {5, 2}, {5, 3}};
    struct Case {
        std::uint8_t row;
        std::optional<std::uint8_t> want;
    };
    for (const Case c : std::array{Case{2, 2}, Case{5, std::nullopt}, Case{6, 6}}) {
        SCOPED_TRACE(int(c.row));
        std::optional<std::uint8_t> chosen;
        ImVec2 at{};
        const auto body = [&] {
            at = ImGui::GetCursorScreenPos();
            add_section_menu(ui_, 240, 230, copies, chosen);
        };
        frame(0, 0, false, body);
        click(at.x + 120, at.y + 34 + 26 * c.row + 11, body);
        EXPECT_EQ(chosen, c.want);
    }
}

}  // namespace
}  // namespace keld
