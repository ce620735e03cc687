/*
 * Calls the functions behind the section and copy menus directly, with no menu drawn, and checks
 * what they leave in the project's lists, the undo history, the log and the parameters. Tests fill
 * the lists through fields(), make a request and read the lists back, with next_frame() between
 * requests. Two numberings meet here: main sections go by tab index, where EQ is 1, while copies
 * go by section and slot, where EQ is section 0. Slot 1 of DELAY is titled DELAY 3 and its
 * parameters start with x3_, so title and prefix are both the slot plus 2.
 */
#include "keld/editor/frame/section_menu_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "../toolkit/editor_fixture.h"
#include "keld/params/param_classifiers.h"

namespace keld {
namespace {

class MenuRequests : public test_editor::EditorFixture, public ::testing::Test {
  protected:
    PersistedFields& fields() { return state_->params->fields; }
    // Returns the last n log lines, oldest first; min() caps n at the log's length, so the
    // unsigned subtraction can't wrap when the log is shorter.
    std::vector<std::string> log_tail(std::size_t n) const {
        std::vector<std::string> out;
        const auto& log = state_->assist_log;
        for (std::size_t i = log.size() - std::min(n, log.size()); i < log.size(); ++i)
            out.push_back(log[i].text);
        return out;
    }
    std::string newest_label() const {
        return state_->history.names.empty() ? "" : state_->history.names.back();
    }
    float norm(std::string_view id) const { return param(id).param->unmodulated_normalized(); }
    // Each request in a frame of its own, as the editor makes them.
    void next_frame() { ++state_->frame_count; }
};

// Picking a mode overwrites the threshold whatever it was: -12 becomes -30 for OnTheBeat, and
// HighNotes sets 64, a note number and not a level.
TEST(FollowModes, PickSetsTheLineAndLabelsShowNotes) {
    CopyOpt o;
    o.thresh = -12.0f;
    pick_follow_mode(o, FollowMode::OnTheBeat);
    EXPECT_EQ(o.follow, 5);
    EXPECT_EQ(o.thresh, -30.0f);
    o.thresh = -50.0f;
    pick_follow_mode(o, FollowMode::OnTheBeat);  // picked again: back to its line
    EXPECT_EQ(o.thresh, -30.0f);
    pick_follow_mode(o, FollowMode::HighNotes);
    EXPECT_EQ(o.thresh, 64.0f);

    struct Case {
        std::uint8_t follow;
        float thresh;
        const char* want;
    };
    // For follow 3 and 4 the threshold reads as a note: 61 = 5 x 12 + 1 is C# in octave 5 - 1 = 4,
    // 64.4 rounds to 64 (E4), and NaN falls back to note 0, C-1. The other two follow values show
    // dB.
    const std::array cases{
        Case{3, 61.0f, "line C#4"}, Case{4, 36.0f, "line C2"},  Case{3, 64.4f, "line E4"},
        Case{4, NAN, "line C-1"},   Case{1, -24.0f, "line dB"}, Case{9, -30.0f, "line dB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(follow_line_label(CopyOpt{.follow = c.follow, .thresh = c.thresh}), c.want);
    }
    EXPECT_EQ(follow_mode_row(9).text, "BETWEEN BEATS");
}

TEST_F(MenuRequests, OptionsStoredWithUndoLabelAndDefaultsLeaveNoEntry) {
    const CopyOpt parallel{.parallel = true, .follow = 1};
    store_section_options(*state_, 1, "EQ", CopyOpt{}, parallel);
    EXPECT_EQ(newest_label(), "EQ options: parallel, follows the voice");
    ASSERT_EQ(fields().section_opts.read()->size(), 1u);
    EXPECT_EQ(stored_section_options(*state_, 1), parallel);
    EXPECT_EQ(stored_section_options(*state_, 2), CopyOpt{});

    const std::size_t steps = state_->history.steps.size();
    next_frame();
    store_section_options(*state_, 1, "EQ", parallel, parallel);  // unchanged: nothing at all
    EXPECT_EQ(state_->history.steps.size(), steps);
    // Going back to the defaults erases the entry, so a section absent from the list and one with
    // default options read alike.
    store_section_options(*state_, 1, "EQ", parallel, CopyOpt{});
    EXPECT_TRUE(fields().section_opts.read()->empty());

    // Copies are keyed by section and slot; one copy's entry leaves the other's alone.
    next_frame();
    store_copy_options(*state_, {0, 1}, "EQ 3", CopyOpt{}, CopyOpt{.invert = true});
    next_frame();
    store_copy_options(*state_, {0, 2}, "EQ 4", CopyOpt{}, CopyOpt{.chan = 2});
    EXPECT_EQ(newest_label(), "EQ 4 options: sides only");
    next_frame();
    store_copy_options(*state_, {0, 1}, "EQ 3", CopyOpt{.invert = true}, CopyOpt{});
    // Only slot 2 is left: resetting slot 1 erased its own entry although both belong to section
    // 0.
    EXPECT_EQ(*fields().section_copies_opts.read(),
              (std::vector<SectionCopyOpt>{{0, 2, CopyOpt{.chan = 2}}}));

    // A broken lock reads as the default and is not written.
    fields().section_opts.lock().mark_broken();
    EXPECT_EQ(stored_section_options(*state_, 1), CopyOpt{});
    store_section_options(*state_, 1, "EQ", CopyOpt{}, parallel);
}

TEST_F(MenuRequests, RenameKeepsOnlyWhatDiffersFromTheDefaultTitle) {
    struct Case {
        const char* name;
        std::uint8_t colour;
        std::vector<SectionCopyName> want;
    };
    // The cases run in order on one copy, and later ones build on what earlier ones stored: Wide
    // gets colour 3 from the second case, and the blank name gets colour 4 from the fifth. DELAY 3
    // is the default title of slot 1, so it is stored as an empty name, and with colour 0 nothing
    // remains to store.
    const std::vector<Case> cases{
        {"  Air  ", KEEP_COPY_COLOUR, {{5, 1, "Air", 0}}},
        {"Air", 3, {{5, 1, "Air", 3}}},
        {"Wide", KEEP_COPY_COLOUR, {{5, 1, "Wide", 3}}},  // keeps the stored colour
        {"DELAY 3", 0, {}},                               // the default title, no colour
        {"DELAY 3", 4, {{5, 1, "", 4}}},                  // a colour for an unnamed copy
        {"   ", KEEP_COPY_COLOUR, {{5, 1, "", 4}}},       // blanks: unnamed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rename_copy(*state_, {5, 1}, {c.name, c.colour});
        EXPECT_EQ(*fields().section_copies_names.read(), c.want);
    }
}

// DELAY holds slots 0 and 2, so slot 1 is the lowest free one. Its leftovers, a switch at 0,
// x3_dlyfb at 0.9 and the name Slap, are there to show that adding clears them.
TEST_F(MenuRequests, AddTakesTheLowestFreeSlotResetsAndSwitchesItOn) {
    *fields().section_copies.write() = {{5, 0}, {0, 0}, {5, 2}};
    set("x3_dly_on", 0.0f);
    set("x3_dlyfb", 0.9f);
    *state_->params->section_copies.copies[1]->fields.section_names.write() = {{"DELAY", "Slap"},
                                                                               {"EQ", "Air"}};

    const auto added = add_section_copy(*state_, *setter_, 5);
    ASSERT_EQ(added, (CopyView{5, 1}));
    EXPECT_EQ(*fields().section_copies.read(), (std::vector<SectionCopy>{{5, 0}, {0, 0}, {5, 2}, {5, 1}}));
    EXPECT_EQ(norm("x3_dly_on"), 1.0f);
    EXPECT_EQ(norm("x3_dlyfb"), param("x3_dlyfb").param->default_normalized());
    // Only DELAY's name goes from the slot; EQ's stays, because one slot can hold copies of
    // several sections.
    EXPECT_EQ(*state_->params->section_copies.copies[1]->fields.section_names.read(),
              (std::vector<SectionName>{{"EQ", "Air"}}));
    EXPECT_EQ(
        log_tail(1)[0],
        "DELAY 3 added: a second delay at the end of your chain (before the output). Drag its tab left or "
        "right to move it; right-click it for Delete / Reset.");
    // The list entry, the parameter resets and the switch make one undo step together.
    EXPECT_EQ(state_->history.steps.size(), 1u);

    next_frame();
    EXPECT_EQ(add_section_copy(*state_, *setter_, 5), (CopyView{5, 3}));
    next_frame();
    EXPECT_EQ(add_section_copy(*state_, *setter_, 5), std::nullopt);  // all four in use
    EXPECT_EQ(fields().section_copies.read()->size(), 5u);
}

// An unreadable list could hide an existing copy in slot 0: nothing is reset or added.
TEST_F(MenuRequests, AddWithAnUnreadableListChangesNothingAndSaysSo) {
    set("x2_eq_on", 0.0f);
    fields().section_copies.lock().mark_broken();
    const std::size_t lines = state_->assist_log.size();
    EXPECT_EQ(add_section_copy(*state_, *setter_, 0), std::nullopt);
    // No gesture means that no parameter was touched, so the check on the list has to come before
    // the reset.
    EXPECT_TRUE(host_->gestures.empty());
    EXPECT_TRUE(state_->history.steps.empty());
    ASSERT_EQ(state_->assist_log.size(), lines + 1);
    EXPECT_EQ(state_->assist_log.back().text,
              "Couldn't add another EQ: the list of section copies can't be read.");
}

// Three different values of f_3 tell the sources apart: 0.25 in the copy being duplicated, 0.75 in
// the main section and 0.5 in the free slot, which must be overwritten.
TEST_F(MenuRequests, DuplicateOfACopyCarriesValuesAndOptionsAndShowsTheNewCopy) {
    *fields().section_copies.write() = {{0, 0}, {0, 1}};
    *fields().section_copies_opts.write() = {{0, 1, CopyOpt{.parallel = true, .trim_db = -3.0f}}};
    set("x3_eq_on", 0.0f);
    set("x3_f_3", 0.25f);
    set("f_3", 0.75f);
    set("x4_f_3", 0.5f);

    // {0, true, 1} asks for a duplicate of EQ's slot 1, not of the main section; the lowest free
    // slot is 2, so the values go from x3_ to x4_.
    duplicate_copy(*state_, *setter_, {0, true, 1});
    EXPECT_EQ(*fields().section_copies.read(), (std::vector<SectionCopy>{{0, 0}, {0, 1}, {0, 2}}));
    EXPECT_EQ(norm("x4_f_3"), 0.25f);
    // add_section_copy switches a new copy on, so the 0 here shows that the source's switch has
    // the last word.
    EXPECT_EQ(norm("x4_eq_on"), 0.0f) << "the source's switch travels too";
    EXPECT_EQ(stored_copy_options(*state_, {0, 2}), (CopyOpt{.parallel = true, .trim_db = -3.0f}));
    EXPECT_EQ(state_->copy_view, (CopyView{0, 2}));
    EXPECT_EQ(state_->selected_tab, 1);
    EXPECT_EQ(newest_label(), "Duplicated into EQ 4");
    EXPECT_EQ(log_tail(2),
              (std::vector<std::string>{
                  "EQ 4 added: a second eq at the end of your chain (before the output). Drag its tab "
                  "left or right to move it; right-click it for Delete / Reset.",
                  "EQ duplicated: EQ 4 has the same settings. Drag its tab to place it."}));

    // From the main section: its values, no options; then no slot is left.
    next_frame();
    duplicate_copy(*state_, *setter_, {0, false, 0});
    EXPECT_EQ(norm("x5_f_3"), 0.75f);
    EXPECT_EQ(stored_copy_options(*state_, {0, 3}), CopyOpt{});
    next_frame();
    const std::size_t steps = state_->history.steps.size();
    duplicate_copy(*state_, *setter_, {0, false, 0});
    // Five counts the main section and its four copies.
    EXPECT_EQ(log_tail(1)[0], "Every EQ copy is in use (5 at most).");
    EXPECT_EQ(state_->history.steps.size(), steps);
}

TEST_F(MenuRequests, DeleteRemovesTheCopysEntriesAndLeavesItsView) {
    *fields().section_copies.write() = {{6, 0}, {6, 1}};
    *fields().section_copies_at.write() = {{6, 1, 4}, {6, 0, 2}};
    *fields().section_copies_opts.write() = {{6, 1, CopyOpt{.invert = true}}};
    *fields().section_copies_names.write() = {{6, 1, "Hall", 2}, {6, 0, "Room", 0}};
    state_->copy_view = CopyView{6, 1};

    // The 1 is an index into section_copies, here {6, 1}, and not a slot. The label uses the
    // copy's own name, the log its default title.
    delete_copy(*state_, 1);
    EXPECT_EQ(newest_label(), "Deleted Hall");
    EXPECT_EQ(*fields().section_copies.read(), (std::vector<SectionCopy>{{6, 0}}));
    EXPECT_EQ(*fields().section_copies_at.read(), (std::vector<SectionCopyAt>{{6, 0, 2}}));
    EXPECT_TRUE(fields().section_copies_opts.read()->empty());
    EXPECT_EQ(*fields().section_copies_names.read(), (std::vector<SectionCopyName>{{6, 0, "Room", 0}}));
    EXPECT_EQ(state_->copy_view, std::nullopt);
    EXPECT_EQ(log_tail(1)[0], "REVERB 3 deleted.");

    next_frame();
    const std::size_t lines = state_->assist_log.size();
    // An index past the end is ignored, with no log line.
    delete_copy(*state_, 5);
    EXPECT_EQ(fields().section_copies.read()->size(), 1u);
    EXPECT_EQ(state_->assist_log.size(), lines);
}

TEST_F(MenuRequests, FreezeHoldsTheCopysValuesAndResetUnfreezesAndSwitchesOn) {
    *fields().section_copies.write() = {{6, 0}};
    set("x2_rev_on", 0.0f);
    set("x2_rsize", 0.3f);

    toggle_copy_freeze(*state_, {6, 0});
    {
        // The guard from read() lives in this block only, so it is released before the next toggle
        // writes the same list.
        const auto frozen = fields().copy_frozen.read();
        ASSERT_EQ(frozen->size(), 1u);
        const auto& [section, slot, values] = frozen->front();
        EXPECT_EQ(section, 6);
        EXPECT_EQ(slot, 0);
        EXPECT_NE(std::find(values.begin(), values.end(), ParamValue{"x2_rsize", 0.3f}), values.end());
        // substr(3) takes off x2_ so that the bare id can be classified. all_of also holds for an
        // empty list; the find above rules that out.
        EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](const ParamValue& v) {
            return v.id.starts_with("x2_") && param_section(v.id.substr(3)) == "REVERB";
        }));
    }
    EXPECT_EQ(log_tail(1)[0],
              "REVERB 2 frozen: nothing moves its knobs until you unfreeze it (right-click its tab).");
    toggle_copy_freeze(*state_, {6, 0});
    EXPECT_TRUE(fields().copy_frozen.read()->empty());
    EXPECT_EQ(log_tail(1)[0], "REVERB 2 unfrozen: its knobs move again.");
    EXPECT_TRUE(state_->history.steps.empty()) << "freezing is no undo step";

    // Frozen once more, so that the reset has something to lift.
    toggle_copy_freeze(*state_, {6, 0});
    reset_copy(*state_, *setter_, {6, 0});
    EXPECT_TRUE(fields().copy_frozen.read()->empty());
    EXPECT_EQ(norm("x2_rev_on"), 1.0f);
    EXPECT_EQ(norm("x2_rsize"), param("x2_rsize").param->default_normalized());
    EXPECT_EQ(newest_label(), "Reset REVERB 2");
}

TEST_F(MenuRequests, LockToggles) {
    toggle_chain_lock(*state_);
    EXPECT_TRUE(*fields().chain_locked.read());
    toggle_chain_lock(*state_);
    EXPECT_FALSE(*fields().chain_locked.read());
}

}  // namespace
}  // namespace keld
