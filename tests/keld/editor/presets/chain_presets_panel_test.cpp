/*
 * Drives the lock, the popup button and everything inside the popup with simulated mouse frames,
 * then checks the editor state, the files written and the gestures sent to the host. Positions are
 * worked out from the layout by hand, so a change to the popup's sizes has to be repeated in the
 * constants here. Most tests open the popup first, since its controls only exist while it is open.
 * Save and export go through the real user folders of the fixture, and the tests read the files
 * back.
 */
#include "keld/editor/presets/chain_presets_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>

#include <fmt/format.h>

#include "controls_fixture.h"
#include "framework/unicode.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/presets/chain_preset_actions.h"
#include "keld/params/param_classifiers.h"
#include "keld/presets/chain_preset_file.h"
#include "keld/presets/preset_pack.h"
#include "keld/presets/user_files.h"

namespace keld::test_editor {
namespace {

// The buttons at the end of a tab bar; the popup then spans x 428..828, y 140..700.
constexpr ControlRect LOCK{764, 100, 792, 136}, BUTTON{800, 100, 828, 136};
constexpr float POPUP_X = 428, POPUP_Y = 140, POPUP_BOTTOM = 700;
constexpr float ROW_X = POPUP_X + 100;
constexpr float BOTTOM_Y = POPUP_BOTTOM - 20;  // the name box and its buttons
// Each sum is the popup's right edge, less the distance to the button's left side, plus half its
// width. This gives 604 for export, 689 for reset and 781 for save.
constexpr float EXPORT_X = POPUP_X + 400 - 256 + 32, RESET_X = POPUP_X + 400 - 186 + 47,
                SAVE_X = POPUP_X + 400 - 86 + 39;
constexpr float MORPH_Y = POPUP_Y + 45;  // the CHAIN MORPH row's middle
// Both are button middles, 512 and 732; each button is 56 wide.
constexpr float STORE_A_X = POPUP_X + 8 + 48 + 28, STORE_B_X = POPUP_X + 392 - 116 + 28;
constexpr float CLEAR_X = POPUP_X + 392 - 28;
constexpr float BAR_X0 = POPUP_X + 8 + 104 + 8, BAR_X1 = POPUP_X + 392 - 116 - 8;  // 548 .. 696

class ChainPresetsPanel : public ControlsFixture, public ::testing::Test {
  protected:
    PersistedFields& fields() { return state_->params->fields; }
    // One call is one whole frame; without an input the mouse has no position over the panel set
    // by the test.
    void draw(const Input& input = {}) {
        frame(input, [&] { chain_presets_panel(ui_, *setter_, *state_, LOCK, BUTTON); });
    }
    void click(float x, float y) {
        draw({.x = x, .y = y});
        draw({.x = x, .y = y, .down = true});
        draw({.x = x, .y = y});
    }
    // Hovering shows from the second frame at a place.
    void hover(float x, float y) {
        draw({.x = x, .y = y});
        draw({.x = x, .y = y});
    }
    void open() {
        click(BUTTON.cx(), BUTTON.cy());
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(state_->chain_presets_open);
    }
    // The middle of list row `i` (built-ins first, then the heading and the user's chains).
    static float row_y(std::size_t i) { return POPUP_Y + 66 + 25.0f * static_cast<float>(i) + 11; }
    // The same after scroll_to_end(): the list shows 454 of its 749 points.
    static float user_row_y(std::size_t i) {
        // With 28 built-ins the content is 28 * 25 + 24 + 25 = 749 high, and the end of the scroll
        // moves it up by 749 - 454 = 295. User row 0 is then at 917 + 24 - 295 = 646. The total is
        // only right for a list with no or one user chain.
        return row_y(28) + 24 + 25.0f * static_cast<float>(i) - (749 - 454);
    }
    void scroll_to_end() {
        // Thirty notches are meant to overshoot; the list stops at its end. The mouse has to be
        // over the list for the wheel to reach it.
        for (int i = 0; i < 3; ++i) draw({.x = ROW_X, .y = 400, .wheel_notches = -10});
    }
    float chmorph() const { return param("chmorph").param->unmodulated_plain(); }
    std::string last_line() const { return state_->assist_log.back().text; }
};

TEST_F(ChainPresetsPanel, TheLockFlipsWithoutAnUndoStepAndTheButtonOpensAndClosesThePopup) {
    hover(LOCK.cx(), LOCK.cy());
    EXPECT_EQ(state_->hint, CHAIN_UNLOCKED_HINT);
    click(LOCK.cx(), LOCK.cy());
    EXPECT_TRUE(*fields().chain_locked.read());
    // The lock is written to the persisted fields, yet it must not show up as something to undo.
    EXPECT_EQ(undo_steps(), 0u);
    hover(LOCK.cx(), LOCK.cy());
    EXPECT_EQ(state_->hint, CHAIN_LOCKED_HINT);

    hover(BUTTON.cx(), BUTTON.cy());
    EXPECT_EQ(state_->hint, CHAIN_PRESETS_HINT);
    open();
    click(ROW_X, POPUP_Y + 8);  // inside, beside the title: stays open
    EXPECT_TRUE(state_->chain_presets_open);
    // The button lies above the popup, so this press is also one outside it. It must close the
    // popup once and not open it again.
    click(BUTTON.cx(), BUTTON.cy());
    EXPECT_FALSE(state_->chain_presets_open);
    open();
    click(100, 600);  // outside
    EXPECT_FALSE(state_->chain_presets_open);

    // The dot: the order is not the standard one.
    ChainOrder order = DEFAULT_ORDER;
    // Any order other than the default will do; swapping two neighbours is the smallest change.
    std::swap(order[1], order[2]);
    set_chain_order(*state_, order);
    hover(BUTTON.cx(), BUTTON.cy());
    EXPECT_EQ(state_->hint, CHAIN_PRESETS_DOT_HINT);
}

TEST_F(ChainPresetsPanel, ARowLoadsItsChainAndClosesThePopupAlsoWhileTheOrderIsLocked) {
    *fields().chain_locked.write() = true;
    open();
    // Row 1 is at 140 + 66 + 25 + 11 = 242 and holds "Comp Before EQ".
    hover(ROW_X, row_y(1));
    EXPECT_EQ(state_->hint,
              "Dynamics first, then the EQ shapes the controlled vocal (a classic analog-console order)");
    click(ROW_X, row_y(1));
    EXPECT_FALSE(state_->chain_presets_open);
    EXPECT_EQ(current_chain_order(*state_)[1], section::DYNAMICS);
    EXPECT_EQ(last_line(), "Chain \"Comp Before EQ\" loaded.");
}

TEST_F(ChainPresetsPanel, SaveNeedsANameAndDeleteAsksNothing) {
    open();
    // Spaces alone count as no name, so nothing is written.
    state_->chain_name_text = "   ";
    click(SAVE_X, BOTTOM_Y);
    EXPECT_TRUE(load_chain_presets().empty());

    *fields().section_copies.write() = {{6, 0}};
    state_->chain_name_text = "  My Space ";
    click(SAVE_X, BOTTOM_Y);
    const std::vector<ChainPreset> saved = load_chain_presets();
    ASSERT_EQ(saved.size(), 1u);
    // The name is trimmed at both ends before it is stored; the space inside stays.
    EXPECT_EQ(saved[0].name, "My Space");
    EXPECT_EQ(saved[0].tabs, (std::vector<SectionCopy>{{6, 0}}));
    EXPECT_EQ(last_line(), "Chain \"My Space\" saved.");
    EXPECT_TRUE(state_->chain_name_text.empty());

    // Counted after the save message, so that any line added by the delete would show.
    const std::size_t lines = state_->assist_log.size();
    scroll_to_end();
    // The "X" has its middle 14 points before the end of the 370 wide row, at x 788.
    click(POPUP_X + 4 + 370 - 14, user_row_y(0));  // its "X"
    EXPECT_TRUE(load_chain_presets().empty());
    EXPECT_EQ(state_->assist_log.size(), lines);
    EXPECT_TRUE(state_->chain_presets_open);
}

TEST_F(ChainPresetsPanel, AFailedSaveKeepsTheNameAndSaysWhy) {
    open();
    // The user folder's place taken by a file: nothing can be written inside it.
    std::filesystem::create_directories(folders_.home());
    // HOME now leads to a folder whose ".config" is a plain file, so no folder can be made below
    // it.
    folders_.set("HOME", folders_.root() / "blocked");
    std::filesystem::create_directories(folders_.root() / "blocked");
    std::ofstream(folders_.root() / "blocked" / ".config") << "not a folder";
    state_->chain_name_text = "Mine";
    click(SAVE_X, BOTTOM_Y);
    EXPECT_TRUE(last_line().starts_with("Chain \"Mine\" was not saved: ")) << last_line();
    EXPECT_NE(last_line().find("chain_presets.json"), std::string::npos) << last_line();
    // A successful save empties the box; after a failure the typed name is still there for another
    // try.
    EXPECT_EQ(state_->chain_name_text, "Mine");
}

TEST_F(ChainPresetsPanel, ExportWritesTheChainItsSoundAndBothSidesIntoThePacksFolder) {
    open();
    hover(EXPORT_X, BOTTOM_Y);
    EXPECT_EQ(state_->hint, CHAIN_EXPORT_HINT);
    *fields().section_copies.write() = {{6, 0}};
    set("rev", 0.3f);
    click(EXPORT_X, BOTTOM_Y);  // an empty box: "My Chain"
    const auto pack = read_pack_file(packs_dir() / "My Chain.ztkeld");
    ASSERT_TRUE(pack) << pack.error();
    EXPECT_EQ(last_line(), fmt::format("Exported the chain \"My Chain\" to {}",
                                       (packs_dir() / "My Chain.ztkeld").string()));
    ASSERT_EQ(pack->chains.size(), 1u);
    EXPECT_EQ(pack->chains[0].name, "My Chain");
    EXPECT_EQ(pack->chains[0].tabs, (std::vector<SectionCopy>{{6, 0}}));
    ASSERT_EQ(pack->presets.size(), 1u);
    EXPECT_EQ(pack->presets[0].name, "My Chain (sound)");
    const auto& sound = pack->presets[0].values;
    // The pack stores plain values, whereas set() takes a normalized one, so the comparison goes
    // through the parameter.
    EXPECT_FLOAT_EQ(sound.at("rev"), param("rev").param->unmodulated_plain());
    // The sound part holds neither global nor performance parameters, so a pack does not carry
    // those settings along.
    for (const auto& [id, value] : sound) EXPECT_FALSE(is_global_param(id) || is_performance_param(id)) << id;
    EXPECT_FALSE(sound.contains("chmorph"));
    EXPECT_FALSE(pack->morph) << "one side stored is no morph";

    // With both sides stored the pack carries them; a name that looks like a path stays a file
    // name inside the packs folder.
    click(STORE_A_X, MORPH_Y);
    click(STORE_B_X, MORPH_Y);
    struct Case {
        std::string_view typed, file;
    };
    // The name is trimmed, then each slash becomes a dash for the file name: "  ../x " gives
    // "../x" and then "..-x".
    for (const Case c : {Case{"  ../x ", "..-x.ztkeld"}, Case{"a/b", "a-b.ztkeld"}}) {
        SCOPED_TRACE(c.typed);
        state_->chain_name_text = std::string(c.typed);
        click(EXPORT_X, BOTTOM_Y);
        const auto named = read_pack_file(packs_dir() / c.file);
        ASSERT_TRUE(named) << named.error() << " / " << last_line();
        // Only the file name is altered; the chain inside keeps its slash.
        EXPECT_EQ(named->chains[0].name, fw::trim_white_space(c.typed));
        ASSERT_TRUE(named->morph);
        EXPECT_TRUE(named->morph->a && named->morph->b);
        EXPECT_EQ(state_->chain_name_text, c.typed) << "the box keeps its text";
    }
    // With its slash left in, "../x" would have been written here, one level above the packs
    // folder.
    EXPECT_FALSE(std::filesystem::exists(packs_dir().parent_path() / "x.ztkeld"));
}

TEST_F(ChainPresetsPanel, AFailedExportSaysWhy) {
    open();
    // A file where the packs folder's parent should be.
    std::filesystem::remove_all(packs_dir().parent_path());
    // The stream below creates a file but no folders, so the folder that holds it must exist
    // first.
    std::filesystem::create_directories(packs_dir().parent_path().parent_path());
    std::ofstream(packs_dir().parent_path()) << "not a folder";
    click(EXPORT_X, BOTTOM_Y);
    EXPECT_TRUE(last_line().starts_with("Couldn't write the file (")) << last_line();
    EXPECT_TRUE(last_line().ends_with(").")) << last_line();
}

TEST_F(ChainPresetsPanel, ResetOrderIsInertOnTheStandardOrder) {
    open();
    click(RESET_X, BOTTOM_Y);
    // A reset that changes nothing must not leave an empty undo step.
    EXPECT_EQ(undo_steps(), 0u);
    ChainOrder order = DEFAULT_ORDER;
    std::swap(order[1], order[2]);
    set_chain_order(*state_, order);
    click(RESET_X, BOTTOM_Y);
    EXPECT_EQ(current_chain_order(*state_), DEFAULT_ORDER);
    // The direct write and the click together account for one step.
    EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(ChainPresetsPanel, StoringSidesSaysWhatIsNextAndMovesTheMorphToThatEnd) {
    open();
    // Earlier gestures would break the exact comparison below.
    host_->gestures.clear();
    click(STORE_B_X, MORPH_Y);
    EXPECT_EQ(last_line(), "Chain B stored. Now build the other chain and store it too.");
    EXPECT_EQ(chmorph(), 1.0f);
    const std::uint32_t at = param("chmorph").index;
    // A store sends one complete gesture, so the host sees the jump to 1 as a finished edit. Begin
    // and End carry the value 0.
    EXPECT_EQ(host_->gestures,
              (std::vector<Gesture>{{Gesture::Begin, at, 0}, {Gesture::Set, at, 1}, {Gesture::End, at, 0}}));
    const ChainMorph b_only = *fields().chain_morph.read();
    // Has to be an ASSERT, because the side is dereferenced further down.
    ASSERT_TRUE(b_only.b);
    EXPECT_FALSE(b_only.a);
    EXPECT_EQ(b_only.gen, 1u);
    // A stored side leaves out the morph's own parameter.
    EXPECT_TRUE(std::ranges::none_of(b_only.b->vals, [](const ParamValue& v) { return v.id == "chmorph"; }));

    click(STORE_A_X, MORPH_Y);
    EXPECT_EQ(last_line(), "Chain A stored. Turn MORPH to blend A into B.");
    EXPECT_EQ(chmorph(), 0.0f);
    // The number rises with every change to the sides: 1 and 2 for the two stores, then 3 for the
    // clear.
    EXPECT_EQ(fields().chain_morph.read()->gen, 2u);

    const std::size_t lines = state_->assist_log.size();
    host_->gestures.clear();
    click(CLEAR_X, MORPH_Y);
    EXPECT_FALSE(fields().chain_morph.read()->a);
    EXPECT_FALSE(fields().chain_morph.read()->b);
    EXPECT_EQ(fields().chain_morph.read()->gen, 3u);
    // Clearing empties both sides but leaves the morph parameter where it is, and it adds no
    // message.
    EXPECT_TRUE(host_->gestures.empty());
    EXPECT_EQ(state_->assist_log.size(), lines);
}

TEST_F(ChainPresetsPanel, TheBarIsOneGesturePerPressAndInertWithoutBothSides) {
    open();
    const std::uint32_t at = param("chmorph").index;
    // Three quarters along the bar: 548 + 0.75 * 148 = 659.
    const float x = BAR_X0 + 0.75f * (BAR_X1 - BAR_X0);
    host_->gestures.clear();
    click(x, MORPH_Y);
    EXPECT_TRUE(host_->gestures.empty()) << "no sides: nothing moves";

    click(STORE_A_X, MORPH_Y);
    click(STORE_B_X, MORPH_Y);
    host_->gestures.clear();
    draw({.x = x, .y = MORPH_Y});
    draw({.x = x, .y = MORPH_Y, .down = true});
    draw({.x = x + 10, .y = MORPH_Y, .down = true});
    // This point, x 736, is over the button that stores B. The drag still belongs to the bar,
    // because the press began there.
    draw({.x = BAR_X1 + 40, .y = MORPH_Y, .down = true});  // past the end: limited to 1
    draw({.x = BAR_X1 + 40, .y = MORPH_Y});
    // Begin, at least two values and End; the check also guards the index used below.
    ASSERT_GE(host_->gestures.size(), 4u);
    EXPECT_EQ(host_->gestures.front(), (Gesture{Gesture::Begin, at, 0}));
    // The press itself already sets the value, before any movement.
    EXPECT_NEAR(host_->gestures[1].value, 0.75f, 1e-3);
    EXPECT_EQ(host_->gestures.back(), (Gesture{Gesture::End, at, 0}));
    EXPECT_EQ(std::ranges::count(host_->gestures, Gesture::Begin, &Gesture::kind), 1);
    EXPECT_EQ(chmorph(), 1.0f);

    // A double-click, well after the last press: halfway, as one complete gesture of its own.
    for (int i = 0; i < 30; ++i) draw({.x = x, .y = MORPH_Y});
    // Press, release, then a second press that is held for one more frame. The held frame must not
    // drag the value from one half back to the mouse at 0.75.
    for (const bool down : {true, false, true, true, false}) draw({.x = x, .y = MORPH_Y, .down = down});
    EXPECT_EQ(chmorph(), 0.5f);
    EXPECT_EQ(host_->gestures.back(), (Gesture{Gesture::End, at, 0}));
    EXPECT_EQ(chain_morph_bar_text(true, chmorph()), "A 50%  \u00b7  B 50%");
}

TEST(ChainMorphBarText, SharesAreWholeAndHalvesGoToEven) {
    struct Case {
        bool both;
        float morph;
        std::string_view text;
    };
    // Each share is rounded by itself. At 0.125, A is 87.5 and goes to 88 while B is 12.5 and goes
    // to 12; at 0.375, 62.5 goes to 62 and 37.5 to 38. Rounding halves up would make the two add
    // up to 101.
    const std::array cases{
        Case{true, 0.0f, "A 100%  \u00b7  B 0%"},    Case{true, 0.125f, "A 88%  \u00b7  B 12%"},
        Case{true, 0.375f, "A 62%  \u00b7  B 38%"},  Case{true, 0.333f, "A 67%  \u00b7  B 33%"},
        Case{false, 0.5f, "store A and B to morph"},
    };
    for (const Case& c : cases) EXPECT_EQ(chain_morph_bar_text(c.both, c.morph), c.text) << c.morph;
}

}  // namespace
}  // namespace keld::test_editor
