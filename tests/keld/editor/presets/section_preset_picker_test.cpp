#include "keld/editor/presets/section_preset_picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "keld/editor/core/palette.h"
#include "keld/editor/presets/section_preset_browser.h"
#include "keld/presets/section_preset_table.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

// The EQ picker over (100, 20)-(296, 46): ◀ at x 100-122, the main button 126-270, ▶ 274-296.
// On the fixture's 1240 x 954 screen the popup is (240, 70)-(1000, 610): SAVE centred at
// (864, 87), INIT at (332, 118), the tabs from (250, 138) every 23, the grid's first cell
// (436, 138)-(612, 161) with its delete mark centred at (601, 149.5).
class SectionPicker : public UiFixture, public ::testing::Test {
  protected:
    static constexpr ControlRect RECT{100, 20, 296, 46};
    static constexpr float ROW_Y = 33;

    void draw(float x, float y, bool down) {
        frame(x, y, down, [this] {
            ++state_->frame_count;
            state_->hint.clear();
            section_preset_picker(ui_, *setter_, *state_, RECT, "EQ");
        });
    }
    void press(float x, float y) {
        draw(x, y, true);
        draw(x, y, false);
        for (int i = 0; i < 30; ++i) draw(-1, -1, false);  // the next press is no double click
    }
    std::vector<SectionName> names() const { return *state_->params->fields.section_names.read(); }
    static std::size_t list_length() {
        std::size_t n = 1;
        for (const SectionPresetGroup& g : factory_section_presets("EQ")) n += g.items.size();
        return n;
    }
    bool popup_open() {
        draw(332, 118, false);
        return state_->hint.starts_with("INIT: every EQ control");
    }
};

TEST(SectionBrowser, GridHeightIsOneRowPerThreeEntries) {
    struct Case {
        std::size_t entries;
        float height;
    };
    for (const Case c : {Case{0, 0}, Case{1, 27}, Case{3, 27}, Case{4, 54}, Case{10, 108}}) {
        SCOPED_TRACE(c.entries);
        EXPECT_EQ(section_grid_height(c.entries), c.height);
    }
}

TEST_F(SectionPicker, InitIsDrawnSelectedOnlyForTheExactName) {
    constexpr ControlRect AREA{100, 50, 860, 590};
    constexpr ControlRect INIT{AREA.x0 + 10, AREA.y0 + 36, AREA.x0 + 174, AREA.y0 + 60};
    // Vertices of INIT's selected outline (the accent colour, in INIT's rectangle).
    const auto outline_vertices = [&](std::string_view current) {
        std::size_t tab = 0;
        std::string search, name, hint;
        SectionBrowserIo io{tab, search, name, hint};
        const SectionBrowserView view{.title = "EQ", .current_name = current};
        frame(-1, -1, false, [&] { section_preset_browser(ui_, AREA, view, io); });
        const ImU32 accent = im_color(current_palette()[ACCENT_3]);
        int n = 0;
        const ImDrawData& data = *ImGui::GetDrawData();
        for (int l = 0; l < data.CmdListsCount; ++l)
            for (const ImDrawVert& v : data.CmdLists[l]->VtxBuffer)
                if (v.col == accent && v.pos.x > INIT.x0 - 1 && v.pos.x < INIT.x1 + 1 &&
                    v.pos.y > INIT.y0 - 1 && v.pos.y < INIT.y1 + 1)
                    ++n;
        return n;
    };
    EXPECT_GT(outline_vertices("INIT"), 0);
    for (const std::string_view other : {"Init", "init", "INIT ", ""}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(outline_vertices(other), 0);
    }
}

TEST_F(SectionPicker, ArrowsWithoutAPositionGoToInitOrTheLastEntry) {
    const std::size_t n = list_length();
    draw(285, ROW_Y, false);
    EXPECT_EQ(state_->hint, fmt::format("Next eq preset: \"INIT\" (1 of {})", n));
    draw(200, ROW_Y, false);
    EXPECT_EQ(state_->hint,
              "EQ presets: sounds for just this section, without changing the rest of your chain. "
              "Save your own here too.");
    press(285, ROW_Y);
    EXPECT_EQ(names(), (std::vector<SectionName>{{"EQ", "INIT"}}));
    draw(200, ROW_Y, false);
    EXPECT_EQ(state_->hint,
              "eq preset in use: \"INIT\". Click to pick another, or use the arrows to step through them.");
    // From INIT, ◀ wraps to the last entry: the user's own preset of the section.
    state_->section_presets.push_back({"EQ", "Mine", {{"g_4", 0.75f}}});
    ++state_->section_presets_changes;
    draw(111, ROW_Y, false);
    EXPECT_EQ(state_->hint, fmt::format("Previous eq preset: \"Mine\" ({} of {})", n + 1, n + 1));
    press(111, ROW_Y);
    EXPECT_EQ(names(), (std::vector<SectionName>{{"EQ", "Mine"}}));
    EXPECT_EQ(param("g_4").param->unmodulated_normalized(), 0.75f);
    EXPECT_EQ(state_->section_preset_positions.at("EQ"), n);
}

TEST_F(SectionPicker, ThePopupSavesAppliesAndDeletesUserPresets) {
    EXPECT_FALSE(popup_open());
    press(200, ROW_Y);
    EXPECT_TRUE(popup_open());

    state_->section_preset_name_text = "Mine";
    press(864, 87);  // SAVE
    ASSERT_EQ(state_->section_presets.size(), 1u);
    EXPECT_EQ(state_->section_presets[0].name, "Mine");
    EXPECT_TRUE(popup_open());  // a save keeps the popup open

    press(327, 148);  // MY PRESETS
    draw(500, 149, false);
    EXPECT_EQ(state_->hint, "Your eq preset \"Mine\"");
    press(500, 149);
    EXPECT_EQ(names(), (std::vector<SectionName>{{"EQ", "Mine"}}));
    EXPECT_FALSE(popup_open());  // an apply closes it

    press(200, ROW_Y);
    press(601, 149.5f);  // the delete mark
    EXPECT_TRUE(state_->section_presets.empty());
    EXPECT_TRUE(popup_open());
    press(1100, 700);  // a press outside closes it
    EXPECT_FALSE(popup_open());
}

}  // namespace
}  // namespace keld::test_editor
