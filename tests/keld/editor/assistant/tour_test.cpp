// The guided tour without drawing: the step tables, the tab or page each step opens, the
// spotlight's fallbacks, what buttons and keys do, the card's size and place, the chapter row and
// the tour-at-start file.
#include "keld/editor/assistant/tour.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "keld/editor/assistant/tour_card_layout.h"
#include "keld/editor/assistant/tour_files.h"
#include "keld/editor/core/control_registry.h"
#include "keld/presets/user_settings.h"
#include "platform/atomic_file.h"

namespace keld::test_editor {
namespace {

// Values of selected_tab. They do not follow the order of the tour: step 26 opens tab 1 and step
// 27 opens tab 0.
constexpr std::uint8_t EQ = 1, CLEANUP = 0, TONE = 5;

class Tour : public EditorFixture, public ::testing::Test {
  protected:
    // The control rectangles live outside the fixture, so they are cleared on both sides of a
    // test. A rectangle left behind by another test would otherwise be picked as a spotlight.
    void SetUp() override { clear_control_rects(); }
    void TearDown() override { clear_control_rects(); }

    // One frame of the tour: the step's tab action, then the card's and the keys' outcome.
    void frame(const TourCardActions& card = {}, const TourKeys& keys = {}) {
        // The tab action runs for the step the frame begins with. When the outcome then moves to
        // another step, that step's action waits for the next frame, so some tests run one more.
        apply_tour_tab_action(*state_);
        apply_tour_outcome(*state_, card, keys);
    }
    // Sets the step directly, past the card and the keys, and runs one frame without input so that
    // the step's tab action takes place.
    void go_to(std::uint8_t step) {
        state_->tour = step;
        frame();
    }
    void start_full() {
        start_tour(*state_);
        frame({.choice = TourChoice::Full});
    }
    [[nodiscard]] static std::optional<std::string> tour_done() {
        const auto text = platform::read_file(user_data_dir() / "tour_done");
        return text ? std::optional<std::string>(*text) : std::nullopt;
    }
};

TEST_F(Tour, TablesHaveTheirStepsChaptersAndTabActions) {
    // These stop the test on a wrong size, because the code below uses fixed step numbers up to
    // 47.
    ASSERT_EQ(quick_tour_steps().size(), 10u);
    ASSERT_EQ(full_tour_steps().size(), 49u);
    for (const TourStep& s : quick_tour_steps()) EXPECT_EQ(s.tab_action, TOUR_TAB_KEEP) << s.title;

    const std::vector<std::string_view> want_chapters{
        "WELCOME",  "TOP BAR", "INPUT",   "SCREEN",     "SCENES", "THE CHAIN", "CLEANUP", "EQ",
        "DYNAMICS", "TUNE",    "HARMONY", "PITCH EDIT", "TONE",   "KELD ARP",  "FX",      "RACK",
        "DOUBLER",  "DELAY",   "REVERB",  "IMAGER",     "OUTPUT", "SETTINGS",  "DONE"};
    std::vector<std::string_view> chapters;
    std::array<std::uint8_t, FULL_TOUR_LENGTH> actions{};
    for (std::size_t i = 0; i < FULL_TOUR_LENGTH; ++i) {
        const TourStep& s = full_tour_steps()[i];
        // Adds a chapter when it differs from the one before, so steps in a row count once. A
        // chapter split into two places would appear twice and fail the comparison.
        if (chapters.empty() || chapters.back() != s.chapter) chapters.push_back(s.chapter);
        actions[i] = s.tab_action;
        EXPECT_FALSE(s.text.empty()) << i;
    }
    EXPECT_EQ(chapters, want_chapters);
    std::array<std::uint8_t, FULL_TOUR_LENGTH> want_actions{};
    want_actions.fill(TOUR_TAB_KEEP);
    // Tabs opened by steps 26 to 41, in order. Entry 7, for example, makes step 33 open tab 13.
    // Steps outside this run keep the tab, except 46 and 47, which open the settings.
    constexpr std::array<std::uint8_t, 16> SECTION_STEPS{1, 0, 1, 2, 2, 3, 4, 13, 5, 12, 6, 7, 8, 9, 10, 11};
    for (std::size_t k = 0; k < SECTION_STEPS.size(); ++k) want_actions[26 + k] = SECTION_STEPS[k];
    want_actions[46] = want_actions[47] = TOUR_OPEN_SETTINGS;
    EXPECT_EQ(actions, want_actions);
}

TEST_F(Tour, TheWelcomeStepIgnoresArrowsAndEnterAndEscapeEndsAnyStep) {
    start_tour(*state_);
    frame({}, {.next = true});
    frame({}, {.back = true});
    EXPECT_EQ(state_->tour, 0);

    struct Case {
        bool full;
        std::uint8_t step;
    };
    for (const Case c : {Case{false, 0}, Case{false, 5}, Case{true, 0}, Case{true, 30}, Case{true, 48}}) {
        SCOPED_TRACE(testing::Message() << (c.full ? "full " : "quick ") << int(c.step));
        // Removed for each case, since a file left by the case before would make the check below
        // pass without anything being written.
        std::filesystem::remove(user_data_dir() / "tour_done");
        state_->tour = c.step;
        state_->tour_full = c.full;
        frame({}, {.close = true});
        EXPECT_FALSE(state_->tour);
        EXPECT_EQ(tour_done(), "1");
    }
}

TEST_F(Tour, ChoosingATourGoesToItsFirstRealStep) {
    // Step 0 is the welcome in both tours, so a choice lands on step 1.
    start_full();
    EXPECT_TRUE(state_->tour_full);
    EXPECT_EQ(state_->tour, 1);
    EXPECT_EQ(full_tour_steps()[1].title, "TRACKING");

    // The full tour's own welcome offers the quick tour too.
    frame({.jump = 0});
    EXPECT_EQ(state_->tour, 0);
    frame({.choice = TourChoice::Quick});
    EXPECT_FALSE(state_->tour_full);
    EXPECT_EQ(state_->tour, 1);

    // Keys move once past the welcome; BACK stops at 0; NEXT on the last step ends the tour.
    frame({}, {.next = true});
    EXPECT_EQ(state_->tour, 2);
    // Three times back from step 2 gives 1, 0 and again 0: the last one must not wrap around or
    // end the tour.
    frame({}, {.back = true});
    frame({}, {.back = true});
    frame({}, {.back = true});
    EXPECT_EQ(state_->tour, 0);
    // Step 9 is the last of the ten quick steps, and the quick tour is still the chosen one here.
    go_to(9);
    frame({.next = true});
    EXPECT_FALSE(state_->tour);
    EXPECT_EQ(tour_done(), "1");
}

TEST_F(Tour, AJumpAndNextInOneFrameGoToTheJump) {
    start_full();
    // Had the next also been applied, the tour would stand on 23.
    frame({.jump = 22, .next = true});
    EXPECT_EQ(state_->tour, 22);
    frame({.jump = 8});
    EXPECT_EQ(state_->tour, 8);
}

TEST_F(Tour, SectionStepsOpenTheirTabsAndTheEndBringsBackTheTabBefore) {
    // TONE is the tab the tour has to bring back at the end, whatever its steps or the user open
    // in between.
    state_->selected_tab = TONE;
    state_->copy_view = CopyView{.section = 0, .slot = 1};
    start_full();
    go_to(25);
    EXPECT_EQ(state_->selected_tab, TONE);
    go_to(26);
    EXPECT_EQ(state_->selected_tab, EQ);
    EXPECT_FALSE(state_->copy_view);
    go_to(27);
    EXPECT_EQ(state_->selected_tab, CLEANUP);
    go_to(25);
    EXPECT_EQ(state_->selected_tab, CLEANUP) << "a step without a tab leaves the tab open";
    // The action runs once per step: a tab the user picks on the same step stays.
    state_->selected_tab = 9;
    frame();
    EXPECT_EQ(state_->selected_tab, 9);
    // The saved tab wins over tab 9, which the user picked during the tour. The saved value is
    // then reset, so a later tour does not return to an old tab.
    frame({.close = true});
    EXPECT_EQ(state_->selected_tab, TONE);
    EXPECT_EQ(state_->tab_before_tour, NO_TAB_SAVED);
}

TEST_F(Tour, TheSettingsStepsOpenTheSettingsPageAndLeavingThemClosesIt) {
    struct Case {
        std::string_view what;
        std::uint8_t from;
        TourCardActions leave;
    };
    const std::array cases{
        Case{"BACK from 46", 46, {.back = true}},
        Case{"NEXT from 47", 47, {.next = true}},
        Case{"SKIP on 46", 46, {.close = true}},
        Case{"SKIP on 47", 47, {.close = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_full();
        go_to(45);
        EXPECT_FALSE(state_->settings_open);
        go_to(46);
        // For the cases that leave from 47 this passes from one settings step to the other, and
        // the page must stay open in between.
        go_to(c.from);
        EXPECT_TRUE(state_->settings_open);
        frame(c.leave);
        frame();  // the new step's tab action
        EXPECT_FALSE(state_->settings_open);
        EXPECT_FALSE(state_->tour_opened_settings);
    }
    // SETTINGS opened by the user stays open when the tour passes.
    start_full();
    state_->settings_open = true;
    // Step 45 would close a page the tour had opened. Here the user opened it,
    // tour_opened_settings is false from the last case, and so the page is left alone.
    go_to(45);
    EXPECT_TRUE(state_->settings_open);
}

TEST_F(Tour, TheSpotlightFallsBackWhenItsControlsAreNotOnScreen) {
    TourAreas areas;
    areas.top_bar = {14, 14, 1226, 74};
    areas.section_body = {144, 326, 1032, 920};
    areas.input_column = {14, 86, 132, 920};
    const auto& full = full_tour_steps();
    // No control is registered yet, so each step shows its fallback: a whole area, a band of the
    // input column, or nothing at all for the welcome.
    EXPECT_EQ(tour_spotlight(full[9], areas), areas.section_body) << "no MIC on screen";
    EXPECT_EQ(tour_spotlight(full[3], areas), areas.top_bar) << "no A or B on screen";
    EXPECT_EQ(tour_spotlight(full[10], areas), (ControlRect{14, 272, 132, 536})) << "the macros band";
    EXPECT_FALSE(tour_spotlight(full[0], areas));

    register_control_rect("A", {600, 200, 620, 220});  // elsewhere: not in the top bar
    register_control_rect("MIC MODELER", {20, 120, 126, 144});
    register_control_rect("A", {880, 25, 960, 63});
    register_control_rect("B", {966, 13, 1040, 63});  // on the top bar's edge, within 2 points
    EXPECT_EQ(tour_spotlight(full[9], areas), (ControlRect{20, 120, 126, 144}));
    // The spotlight is the box around both controls: left and right from 880 to 1040, top from B's
    // 13. It is not cut to the bar, whose top is 14, and the A registered outside the bar does not
    // widen it.
    EXPECT_EQ(tour_spotlight(full[3], areas), (ControlRect{880, 13, 1040, 63}));
}

TEST(TourCard, SizeFollowsTheStepAndTheTour) {
    struct Case {
        bool first, full;
        TourCardSize want;
    };
    // The welcome card has one size for both tours. On later steps the full tour's card is 26
    // points taller than the quick one for the same first argument.
    for (const Case c : {Case{true, false, {430, 188}}, Case{true, true, {430, 188}},
                         Case{false, false, {380, 130}}, Case{false, true, {380, 156}}}) {
        const TourCardSize s = tour_card_size(30, c.first, c.full);
        EXPECT_EQ(s.w, c.want.w) << c.first << c.full;
        EXPECT_EQ(s.h, c.want.h) << c.first << c.full;
    }
}

TEST(TourCard, StandsNextToTheSpotlightWhereItFits) {
    const ControlRect screen{0, 0, 1240, 954};
    const TourCardSize size{380, 200};
    struct Case {
        std::string_view what;
        std::optional<ControlRect> spot;
        ControlRect want;
    };
    // The card keeps 14 points from the spotlight and is centred on it. Below a spotlight ending
    // at 200 it starts at 214, and with a centre of 500 it spans 310 to 690. Above one starting at
    // 800 it starts at 800 - 14 - 200 = 586. Where no side has room, it is centred on the screen:
    // (1240 - 380) / 2 = 430.
    const std::array cases{
        Case{"no spotlight: centred", std::nullopt, {430, 377, 810, 577}},
        Case{"below, centred on it", ControlRect{400, 100, 600, 200}, {310, 214, 690, 414}},
        Case{"below, kept 10 from the left", ControlRect{14, 14, 60, 74}, {10, 88, 390, 288}},
        Case{"above a spotlight at the bottom", ControlRect{144, 800, 1032, 920}, {398, 586, 778, 786}},
        Case{"right of a full-height column", ControlRect{14, 86, 132, 920}, {146, 403, 526, 603}},
        Case{"left of a full-height column at the right",
             ControlRect{1044, 86, 1226, 920},
             {650, 403, 1030, 603}},
        Case{"centred over a screen-sized spotlight", screen, {430, 377, 810, 577}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tour_card_rect(screen, c.spot, size), c.want);
    }
}

TEST(TourCard, ChapterRowNamesThePreviousAndNextChapter) {
    struct Case {
        std::size_t step;
        std::optional<TourChapter> previous;
        TourChapter current;
        std::optional<TourChapter> next;
    };
    // Each chapter carries the number of its first step. From step 7, in the middle of TOP BAR,
    // the previous chapter is still WELCOME at 0 and not the start of TOP BAR itself. The last
    // step has no next chapter.
    const std::array cases{
        Case{1, TourChapter{"WELCOME", 0}, {"TOP BAR", 1}, TourChapter{"INPUT", 8}},
        Case{7, TourChapter{"WELCOME", 0}, {"TOP BAR", 1}, TourChapter{"INPUT", 8}},
        Case{30, TourChapter{"EQ", 28}, {"DYNAMICS", 29}, TourChapter{"TUNE", 31}},
        Case{47, TourChapter{"OUTPUT", 42}, {"SETTINGS", 46}, TourChapter{"DONE", 48}},
        Case{48, TourChapter{"SETTINGS", 46}, {"DONE", 48}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const TourChapterRow row = tour_chapter_row(full_tour_steps(), c.step);
        EXPECT_EQ(row.previous, c.previous);
        EXPECT_EQ(row.current, c.current);
        EXPECT_EQ(row.next, c.next);
    }
}

TEST_F(Tour, TourAtStartIsOffOnlyWhenTheFileSaysOff) {
    const auto file = user_data_dir() / "tour_at_start.txt";
    std::filesystem::remove(file);
    EXPECT_TRUE(tour_at_start_enabled()) << "missing";
    struct Case {
        std::string text;
        bool want;
    };
    // Spaces, tabs and line ends around the word are ignored, but its case is not. The last text
    // is 83 characters long and counts as on, although trimming it would leave off.
    const std::array cases{
        Case{"off", false},       Case{"off\n", false}, Case{" off ", false},
        Case{"\toff\r\n", false}, Case{"OFF", true},    Case{"no", true},
        Case{"on", true},         Case{"", true},       Case{"off" + std::string(80, ' '), true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::write_file_atomic(file, c.text));
        EXPECT_EQ(tour_at_start_enabled(), c.want) << '"' << c.text << '"';
    }
    std::filesystem::remove(file);
    // A directory in the file's place makes the read fail, and a failed read counts as on, like a
    // missing file. It has to be removed again before the setting can be written there.
    std::filesystem::create_directories(file);  // unreadable as a file
    EXPECT_TRUE(tour_at_start_enabled());
    std::filesystem::remove(file);

    set_tour_at_start(false);
    // The word is written without a line end, so the text is compared exactly.
    EXPECT_EQ(*platform::read_file(file), "off");
    EXPECT_FALSE(tour_at_start_enabled());
    set_tour_at_start(true);
    EXPECT_EQ(*platform::read_file(file), "on");
}

}  // namespace
}  // namespace keld::test_editor
