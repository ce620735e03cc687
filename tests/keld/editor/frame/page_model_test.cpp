/*
 * Checks which editor page wins when several open flags are set at once, and how the modulation
 * page is opened. The tests write flags or a pending graph request straight into the editor state,
 * call the page functions without drawing a frame, and compare the page returned by resolve_pages
 * with the flags it leaves set. That call both answers and edits: losing pages have their flags
 * cleared, and closing MATCH also ends its live analysis.
 */
#include "keld/editor/frame/page_model.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "../toolkit/editor_fixture.h"

namespace keld {
namespace {

class Pages : public test_editor::EditorFixture, public ::testing::Test {};

TEST_F(Pages, ConflictRulesPickOnePage) {
    using enum Page;
    struct Case {
        const char* name;
        std::vector<Page> open;
        std::optional<Page> shown;
        std::vector<Page> still_open;
    };
    // The order inside open has no effect, since each entry only sets a flag; what counts is the
    // order of the Page values. Two plain pages both stay open with one shown, while MODULATION
    // with PERFORM clears both flags and gives no page at all.
    const std::array cases{
        Case{"nothing: full view", {}, std::nullopt, {}},
        Case{"ASSIST + PERFORM shows PERFORM", {Assist, Perform}, Perform, {Perform}},
        Case{"MODULATION + PERFORM: full view", {Modulation, Perform}, std::nullopt, {}},
        Case{"MODULATION + ASSIST: ASSIST", {Modulation, Assist}, Assist, {Assist}},
        Case{"MATCH closes for MIXER", {Match, Mixer}, Mixer, {Mixer}},
        Case{"ASSIST gives way to MATCH", {Assist, Match}, Match, {Match}},
        Case{"two plain pages: the first in order", {History, Presets}, Presets, {Presets, History}},
        Case{"MODULATION alone", {Modulation}, Modulation, {Modulation}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The state lives across the whole loop, so flags left by the case before must be cleared
        // first.
        for (auto flag : PAGE_FLAGS) state_.get()->*flag = false;
        // PAGE_FLAGS is indexed by the enumerator's value, so its entries must keep the order of
        // Page.
        for (Page p : c.open) state_.get()->*PAGE_FLAGS[static_cast<std::size_t>(p)] = true;
        EXPECT_EQ(resolve_pages(*state_), c.shown);
        for (std::size_t i = 0; i < PAGE_COUNT; ++i) {
            // Every page is checked, not just the listed ones, so a flag set by mistake fails too.
            const bool want = std::find(c.still_open.begin(), c.still_open.end(), static_cast<Page>(i)) !=
                              c.still_open.end();
            EXPECT_EQ(state_.get()->*PAGE_FLAGS[i], want) << "page " << i;
        }
    }
}

TEST_F(Pages, MatchClosedByAnotherPageStopsTheLiveAnalysis) {
    state_->match_open = true;
    state_->live_analysis = 1;
    state_->history_open = true;
    EXPECT_EQ(resolve_pages(*state_), Page::History);
    EXPECT_EQ(state_->live_analysis, 0);
}

TEST(PageKeys, PagesAndSections) {
    EXPECT_EQ(page_key(Page::CustomColors), 1000020u);
    EXPECT_EQ(page_key(Page::Macros), 7000038u);
    EXPECT_EQ(page_key(Page::Modulation), 9000044u);
    EXPECT_EQ(page_key(Page::Match), 11000050u);
    // Section keys go past 4294967295, so they need a type wider than 32 bits.
    EXPECT_EQ(section_page_key(3, std::nullopt), 7000023776u);
    EXPECT_EQ(section_page_key(1, CopyView{0, 1}), 7000217396u);
}

TEST_F(Pages, ModulationOpensAloneOnTheGraphEditor) {
    state_->modulation_target = RouteGraph{"eqmix", 4};
    state_->graph_selected_point = 5;
    state_->perform_open = state_->settings_open = state_->custom_colors_open = true;
    open_modulation_page(*state_, RouteGraph{"eqmix", 4});
    EXPECT_EQ(resolve_pages(*state_), Page::Modulation);
    EXPECT_FALSE(state_->perform_open || state_->settings_open || state_->custom_colors_open);
    EXPECT_EQ(state_->modulation_view, 3);
    // The page was opened on the target it already had, so the selected point survives.
    EXPECT_EQ(state_->graph_selected_point, std::optional<std::size_t>{5});

    struct Case {
        const char* name;
        GraphSelection target;
    };
    // Each case is compared with the target the one before left behind, so their order matters:
    // SeqGraph{0} follows LfoGraph{0} to show that an equal number in another kind of graph still
    // counts as a new target.
    const std::array cases{Case{"other source", RouteGraph{"eqmix", 5}},
                           Case{"other target", RouteGraph{"emix", 4}}, Case{"an LFO", LfoGraph{0}},
                           Case{"a sequencer of the same number", SeqGraph{0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state_->graph_selected_point = 5;
        open_modulation_page(*state_, c.target);
        EXPECT_FALSE(state_->graph_selected_point.has_value());
        EXPECT_EQ(state_->modulation_target, c.target);
    }
}

TEST_F(Pages, ARequestOpensModulationWhenServed) {
    state_->mixer_open = true;
    // With no request pending this must leave the mixer alone.
    serve_modulation_request(*state_);
    EXPECT_EQ(resolve_pages(*state_), Page::Mixer);

    state_->pending_graph_request = SeqGraph{3};
    serve_modulation_request(*state_);
    // Serving uses the request up; otherwise the page would be opened again on the next call.
    EXPECT_FALSE(state_->pending_graph_request.has_value());
    EXPECT_EQ(resolve_pages(*state_), Page::Modulation);
    EXPECT_EQ(state_->modulation_view, 3);
    EXPECT_EQ(state_->modulation_target, GraphSelection{SeqGraph{3}});
}

}  // namespace
}  // namespace keld
