#include "keld/editor/frame/copy_view_swap.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "../toolkit/editor_fixture.h"
#include "keld/editor/core/param_change.h"

namespace keld {
namespace {

class CopySwap : public test_editor::EditorFixture, public ::testing::Test {};

TEST_F(CopySwap, ACopyIsDrawnOnlyOnItsOwnTab) {
    struct Case {
        const char* name;
        std::uint8_t tab;
        CopyView view;
        bool drawn;
    };
    const std::array cases{
        Case{"TONE copy on TONE", 5, {2, 1}, true},
        Case{"TONE copy on FX", 6, {2, 1}, false},
        Case{"EQ copy slot 3 on EQ", 1, {0, 3}, true},
        Case{"slot 4 has no set", 1, {0, 4}, false},
        Case{"section past REVERB counts as REVERB", 10, {9, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state_->selected_tab = c.tab;
        state_->copy_view = c.view;
        EXPECT_EQ(copy_to_draw(*state_).has_value(), c.drawn);
        EXPECT_EQ(state_->copy_view, c.view);  // a stale view is left as it is
    }
}

TEST_F(CopySwap, TheGuardPutsTheInstanceSetBackEvenWhenThePanelThrows) {
    const auto own = state_->params;
    state_->params->fields.copy_frozen.write()->push_back({3, 2, ParamSnapshot{}});
    try {
        const CopyViewSwap swap(*state_, CopyView{3, 2});
        EXPECT_NE(state_->params, own);
        EXPECT_EQ(state_->copy_prefix, "x4_");
        EXPECT_EQ(state_->drawing_copy, 2);
        EXPECT_TRUE(state_->copy_frozen);
        // Controls find the copy's parameter under the plain id.
        EXPECT_EQ(find_param(*state_, "fmix")->index, state_->param_list.find("x4_fmix")->index);
        throw std::runtime_error("panel failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(state_->params, own);
    EXPECT_EQ(state_->copy_prefix, "");
    EXPECT_FALSE(state_->drawing_copy.has_value());
    EXPECT_FALSE(state_->copy_frozen);
}

}  // namespace
}  // namespace keld
