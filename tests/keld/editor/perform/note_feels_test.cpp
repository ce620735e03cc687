#include "keld/editor/perform/note_feels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace keld {
namespace {

const NoteFeel& feel(std::string_view name) {
    const auto feels = note_feels();
    const auto it = std::ranges::find(feels, name, &NoteFeel::name);
    EXPECT_NE(it, feels.end()) << name;
    return *it;
}

// A grid from on flags, with every HOLD and SLIDE flag set.
std::vector<ArpStep> flagged(std::initializer_list<bool> on) {
    std::vector<ArpStep> grid;
    for (bool o : on) grid.push_back({.on = o, .tie = true, .glide = true});
    return grid;
}

std::vector<bool> glides(const std::vector<ArpStep>& grid) {
    std::vector<bool> out;
    for (const ArpStep& s : grid) out.push_back(s.glide);
    return out;
}

TEST(NoteFeelFlags, SlidesFollowTheOnSteps) {
    struct Case {
        const char* feel;
        std::vector<bool> want_glide;
        bool holds_kept;
    };
    // On steps 1, 2, 4, 5 without SLIDE; steps 3 and 6 off with SLIDE (kept); HOLD everywhere.
    const std::vector<Case> cases{
        {"Soft Slide", {false, true, true, false, true, true}, true},
        {"Smooth Slide", {true, true, true, true, true, true}, true},
        {"Plucked", {false, false, true, false, false, true}, false},
        {"Long Hold", {false, false, true, false, false, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feel);
        std::vector<ArpStep> grid = flagged({true, true, false, true, true, false});
        for (ArpStep& s : grid)
            if (s.on) s.glide = false;
        const NoteFeel& f = feel(c.feel);
        apply_feel_flags(grid, f.slides, f.clear_holds);
        EXPECT_EQ(glides(grid), c.want_glide);
        EXPECT_EQ(std::ranges::all_of(grid, &ArpStep::tie), c.holds_kept);
        EXPECT_EQ(std::ranges::none_of(grid, &ArpStep::tie), !c.holds_kept);
    }
}

TEST(NoteFeelPages, GridPlacesGivePages) {
    struct Case {
        std::size_t columns, rows, per_page, pages;
    };
    for (const Case& c :
         {Case{8, 3, 24, 1}, Case{5, 3, 15, 1}, Case{2, 1, 2, 8}, Case{7, 1, 7, 3}, Case{0, 0, 1, 15}}) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
        const FeelPages p = note_feel_pages(c.columns, c.rows);
        EXPECT_EQ(p.per_page, c.per_page);
        EXPECT_EQ(p.pages, c.pages);
    }
}

class NoteFeels : public test_editor::EditorFixture, public ::testing::Test {};

TEST_F(NoteFeels, PluckedSetsSixParametersAndClearsHoldsBeyondTheStepCount) {
    set("arpsn", param("arpsn").param->plain_to_normalized(4.0f));
    *state_->params->fields.arp_grid.write() = flagged({true, false, true, true, true, true, true, true});
    const std::size_t steps_before = state_->history.steps.size();
    const NoteFeel& plucked = feel("Plucked");
    apply_note_feel(*setter_, *state_, plucked);

    const std::array<float, 6> want{100, 1, 1, 90, 0, 30};
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_FLOAT_EQ(param(NOTE_FEEL_PARAMS[i]).param->unmodulated_plain(), want[i])
            << NOTE_FEEL_PARAMS[i];
    EXPECT_EQ(host_->gestures.size(), 18u);
    const auto grid = *state_->params->fields.arp_grid.read();
    EXPECT_TRUE(std::ranges::none_of(grid, &ArpStep::tie));
    EXPECT_EQ(glides(grid), (std::vector<bool>{false, true, false, false, false, false, false, false}));
    EXPECT_EQ(state_->history.steps.size(), steps_before + 1);
    EXPECT_EQ(state_->assist_log.back().text,
              "KELD ARP note feel: \"Plucked\" (Every note hits and dies away fast).");
}

}  // namespace
}  // namespace keld
