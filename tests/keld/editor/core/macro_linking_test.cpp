// Macros on the editor side: colours, captions, padding, the FROM / TO of a new target and
// linking a grabbed knob to the macro that is linking.
#include "keld/editor/core/macro_linking.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor_fixture.h"
#include "keld/editor/core/editor_state.h"

namespace keld::test_editor {
namespace {

TEST(MacroColors, ThemeAccentsThenFixedColoursAndTheLastBeyond) {
    const Theme theme = current_palette();
    EXPECT_EQ(macro_palette_color(theme, 0), theme[ACCENT_1]);
    EXPECT_EQ(macro_palette_color(theme, 1), theme[HIGHLIGHT]);
    EXPECT_EQ(macro_palette_color(theme, 2), theme[ACCENT_2]);
    EXPECT_EQ(macro_palette_color(theme, 3), (Rgba{255, 110, 150, 255}));
    EXPECT_EQ(macro_palette_color(theme, 7), (Rgba{255, 205, 90, 255}));
    // An index past the table takes its last colour, the one at index 7.
    EXPECT_EQ(macro_palette_color(theme, 40), macro_palette_color(theme, 7));
}

TEST(MacroCaptions, StoredNamesThenDefaultsAndCountsByName) {
    std::vector<MacroDef> list{{"SPACE", {{"rev", 8, 45}, {"dly", 0, 30}}}, {"", {}}};
    EXPECT_EQ(macro_caption(&list, 0), "SPACE");
    EXPECT_EQ(macro_caption(&list, 1), "") << "an empty name stays empty";
    // Past the end of the list the default name is built from the index plus one.
    EXPECT_EQ(macro_caption(&list, 5), "MACRO 6");
    EXPECT_EQ(macro_caption(nullptr, 0), "MACRO 1") << "an unreadable list";
    // The count looks the macro up by name, so an unknown name and an unreadable list both give 0.
    EXPECT_EQ(macro_target_count(&list, "SPACE"), 2u);
    EXPECT_EQ(macro_target_count(&list, "GRIT"), 0u);
    EXPECT_EQ(macro_target_count(nullptr, "SPACE"), 0u);

    // Grows the list from two entries to five. Padding then appends indices 5 to 7 with their
    // default names and no targets.
    list.resize(5, MacroDef{"X", {}});
    pad_macro_list(list);
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list[5].name, "MACRO 6");
    EXPECT_EQ(list[7].name, "MACRO 8");
    EXPECT_TRUE(list[7].targets.empty());
}

// Starts with two stored macros and linking on for the second, GRIT, which has no targets yet.
class MacroLinking : public EditorFixture, public ::testing::Test {
  protected:
    MacroLinking() {
        *fields().macros.write() = {{"SPACE", {{"rev", 8, 45}}}, {"GRIT", {}}};
        state_->linking_macro = 1;
    }
    PersistedFields& fields() { return state_->params->fields; }
    // Returns a copy, so a test keeps no access to the field open while the code under test writes
    // it.
    std::vector<MacroDef> stored() { return *fields().macros.read(); }
};

TEST_F(MacroLinking, NewTargetRangesSpanThreeTenthsUpOrDown) {
    const fw::Param& p = *param("rsize").param;
    struct Case {
        float v, to_at;
    };
    // The values are normalized. A target goes up by 0.3 where that fits: 0.7 reaches exactly 1.0.
    // From 0.8 it would reach 1.1, so the range goes down to 0.5 instead.
    for (const Case c : {Case{0.8f, 0.5f}, Case{0.7f, 1.0f}, Case{0.0f, 0.3f}}) {
        SCOPED_TRACE(c.v);
        const auto [from, to] = macro_link_range(p, c.v);
        EXPECT_FLOAT_EQ(from, p.normalized_to_plain(c.v));
        EXPECT_FLOAT_EQ(to, p.normalized_to_plain(c.to_at));
    }
}

TEST_F(MacroLinking, AGrabbedKnobJoinsOnceWithAToastAndReopensThePage) {
    set("drive", 0.8f);
    // Taken before the first click, so one count covers the toasts of both clicks.
    const std::size_t lines = state_->assist_log.size();
    macro_assign_click(*state_, param("drive"));
    const fw::Param& drive = *param("drive").param;
    ASSERT_EQ(stored()[1].targets.size(), 1u);
    EXPECT_EQ(stored()[1].targets[0].id, "drive");
    // The stored range is in the knob's own unit: FROM is where the knob stands, 0.8, and TO is
    // 0.3 below it.
    EXPECT_FLOAT_EQ(stored()[1].targets[0].from, drive.normalized_to_plain(0.8f));
    EXPECT_FLOAT_EQ(stored()[1].targets[0].to, drive.normalized_to_plain(0.5f));
    EXPECT_EQ(state_->assist_log.back().text, "GRIT now moves " + drive.name() + ".");
    EXPECT_FALSE(state_->linking_macro);
    EXPECT_TRUE(state_->macros_open);

    // Again: nothing added, no toast, linking still ends.
    state_->linking_macro = 1;
    state_->macros_open = false;
    macro_assign_click(*state_, param("drive"));
    EXPECT_EQ(stored()[1].targets.size(), 1u);
    // The extra line is the toast of the first click; the second found drive already among the
    // targets.
    EXPECT_EQ(state_->assist_log.size(), lines + 1);
    EXPECT_FALSE(state_->linking_macro);
    EXPECT_TRUE(state_->macros_open);
}

TEST_F(MacroLinking, MacroKnobsAMissingEntryAndIdleLinkingChangeNothing) {
    // The generation moves when the field is written, so an equal number at the end also rules out
    // a write that left the list unchanged.
    const std::uint64_t generation = fields().macros.generation();
    macro_assign_click(*state_, param("mac3"));
    EXPECT_EQ(state_->linking_macro, 1) << "a macro knob leaves linking on";
    EXPECT_FALSE(state_->macros_open);

    // The index points past the list. The click adds nothing, but it still ends linking and opens
    // the page as a successful one does.
    state_->linking_macro = 5;  // the stored list has two entries
    macro_assign_click(*state_, param("drive"));
    EXPECT_FALSE(state_->linking_macro);
    EXPECT_TRUE(state_->macros_open);

    state_->macros_open = false;
    // Linking has already ended, so this is an ordinary grab of the knob and the page stays
    // closed.
    macro_assign_click(*state_, param("drive"));  // nothing links
    EXPECT_FALSE(state_->macros_open);
    EXPECT_EQ(fields().macros.generation(), generation) << "nothing written";
}

}  // namespace
}  // namespace keld::test_editor
