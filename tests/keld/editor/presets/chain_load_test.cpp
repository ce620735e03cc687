/*
 * Loads chain presets into a live editor state and checks what reaches the section order, the copy
 * lists, the copies' parameters, the undo history and the assist log. Each test first puts the
 * state somewhere the load has to change or has to leave alone, so that an unchanged value means
 * something. The presets are built-ins found by name, one written by hand with bad entries, and
 * one captured from the state itself.
 */
#include "keld/editor/presets/chain_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "editor_fixture.h"
#include "keld/editor/core/param_change.h"
#include "keld/params/param_classifiers.h"
#include "keld/presets/builtin_chains.h"

namespace keld::test_editor {
namespace {

class ChainLoad : public EditorFixture, public ::testing::Test {
  protected:
    PersistedFields& fields() { return state_->params->fields; }
    // The name has to match in full, including a "PRO: " prefix.
    static ChainPreset builtin(std::string_view name) {
        const auto all = builtin_chains();
        const auto it = std::ranges::find(all, name, &ChainPreset::name);
        EXPECT_NE(it, all.end()) << name;
        return *it;
    }
    float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    float default_plain(std::string_view id) const { return param(id).param->default_plain(); }
    void load(const ChainPreset& chain) { apply_chain_preset(*state_, *setter_, chain); }
    // A REVERB parameter of copy 2 that the plate chains do not set.
    std::string untouched_reverb_id() const {
        // The id loses its "x2_" before the section lookup, because sections are known by the
        // plain parameter id.
        for (const EditorParam& e : state_->param_list.entries)
            if (e.id.starts_with("x2_") && param_section(e.id.substr(3)) == "REVERB" &&
                e.ref.param->kind() == fw::ParamKind::Float && e.id != "x2_rev" && e.id != "x2_rsize" &&
                e.id != "x2_rpre" && e.id != "x2_rdamp")
                return e.id;
        ADD_FAILURE() << "no reverb copy parameter";
        return {};
    }
};

TEST_F(ChainLoad, AnOrderOnlyChainChangesTheOrderAlone) {
    // Loading another order first gives "Standard" something to put back.
    load(builtin("Comp Before EQ"));
    *fields().section_copies.write() = {{2, 0}};
    *fields().section_copies_at.write() = {{2, 0, 4}};
    set("x2_drive", 0.7f);
    *fields().chain_locked.write() = true;  // the lock stops drags, not loads

    load(builtin("Standard"));
    EXPECT_EQ(current_chain_order(*state_), DEFAULT_ORDER);
    // Copies and their values stay as they were, since this chain carries an order and nothing
    // else.
    EXPECT_EQ(*fields().section_copies.read(), (std::vector<SectionCopy>{{2, 0}}));
    EXPECT_FLOAT_EQ(param("x2_drive").param->unmodulated_normalized(), 0.7f);
    EXPECT_EQ(state_->history.names.back(), "Chain: Standard");
    EXPECT_EQ(state_->assist_log.back().text, "Chain \"Standard\" loaded.");
}

TEST_F(ChainLoad, AProChainReplacesTheCopySetAndStartsItsCopiesFromDefaults) {
    *fields().section_copies.write() = {{2, 0}, {6, 0}};
    *fields().section_copies_names.write() = {{2, 0, "Old", 1}};
    // The view points at copy {2, 0}, which the next chain does not have, so the load must drop
    // it.
    state_->copy_view = CopyView{2, 0};
    const std::string other = untouched_reverb_id();
    set(other, 0.9f);
    // If 0.9 happened to be the default, the comparison after the load would prove nothing.
    ASSERT_NE(plain(other), default_plain(other));

    load(builtin("PRO: Plate + Hall"));
    EXPECT_EQ(*fields().section_copies.read(), (std::vector<SectionCopy>{{6, 0}}));
    EXPECT_EQ(*fields().section_copies_at.read(), (std::vector<SectionCopyAt>{{6, 0, 8}}));
    EXPECT_TRUE(fields().section_copies_names.read()->empty());
    EXPECT_FALSE(state_->copy_view);  // the TONE copy it showed is gone
    EXPECT_EQ(plain("x2_rev_on"), 1.0f);
    EXPECT_FLOAT_EQ(plain("x2_rsize"), 18.0f);
    EXPECT_EQ(plain(other), default_plain(other));
    // The undo step drops the "PRO: " prefix, while the log line keeps the full name.
    EXPECT_EQ(state_->history.names.back(), "Chain: Plate + Hall");
    EXPECT_EQ(state_->assist_log.back().text, "Chain \"PRO: Plate + Hall\" loaded.");
}

TEST_F(ChainLoad, BalladPolishFillsTwoEqCopiesAndSlotZeroOfTheOthers) {
    load(builtin("PRO: Ballad Polish"));
    // Slots count separately for each kind, and slot 0 maps to the "x2_" ids, slot 1 to "x3_". So
    // {0, 0} and {0, 1} are the two EQ copies, while {1, 0} and {6, 0} also use "x2_".
    EXPECT_EQ(*fields().section_copies.read(), (std::vector<SectionCopy>{{1, 0}, {0, 0}, {0, 1}, {6, 0}}));
    EXPECT_EQ(plain("x2_eq_on"), 1.0f);
    EXPECT_FLOAT_EQ(plain("x2_f_2"), 200.0f);
    EXPECT_EQ(plain("x3_eq_on"), 1.0f);
    EXPECT_FLOAT_EQ(plain("x3_f_11"), 10000.0f);
    EXPECT_FLOAT_EQ(plain("x2_ratio"), 1.8f);
    EXPECT_FLOAT_EQ(plain("x2_rev"), 10.0f);
}

TEST_F(ChainLoad, StoredOrdersAndValuesAreTakenAsFarAsTheyMakeSense) {
    ChainPreset old;
    old.name = "Old Save";
    // These are the numbers 0 to 12 without 11, so the load has to insert the absent section to
    // arrive at the default order.
    old.order = {0, 1, 2, 3, 12, 4, 5, 6, 7, 8, 9, 10};  // from before the keld arp
    old.tabs = {{6, 0}, {6, 4}};
    // Ids here carry no copy prefix; kind and slot choose the copy. The good value comes last, so
    // it only arrives if the bad ones before it are skipped and do not end the load.
    old.vals = {{6, 0, "rsize", std::numeric_limits<float>::quiet_NaN()},
                {6, 0, "no_such_id", 3.0f},
                {6, 4, "rsize", 40.0f},
                {6, 0, "rpre", 20.0f}};
    load(old);
    EXPECT_EQ(current_chain_order(*state_), DEFAULT_ORDER);  // keld arp after tone
    EXPECT_EQ(fields().section_copies.read()->size(), 2u);   // slot 4 kept in the list
    // Neither the NaN nor the 40 meant for slot 4 may end up in slot 0.
    EXPECT_EQ(plain("x2_rsize"), default_plain("x2_rsize"));
    EXPECT_FLOAT_EQ(plain("x2_rpre"), 20.0f);
    EXPECT_EQ(state_->assist_log.back().text, "Chain \"Old Save\" loaded.");
}

TEST_F(ChainLoad, ACapturedChainLoadsBackToTheSameCopies) {
    load(builtin("PRO: Radio Ready"));
    set("x2_thr", 0.2f);
    // The threshold was moved just before, so the capture has to read the live state and not
    // repeat the built-in's values.
    const ChainPreset captured = capture_current_chain(*state_, "Mine");
    EXPECT_EQ(captured.name, "Mine");
    EXPECT_FALSE(captured.order_only);
    EXPECT_EQ(captured.tabs, builtin("PRO: Radio Ready").tabs);
    EXPECT_EQ(captured.opts, builtin("PRO: Radio Ready").opts);
    // Every value belongs to its kind's section, and no copy parameter of another section.
    for (const ChainValue& v : captured.vals)
        EXPECT_EQ(param_section(v.id), COPY_KINDS[v.kind].title) << v.id;
    const float thr = plain("x2_thr");

    // "Standard" changes the order alone, so the copies and the threshold are disturbed by hand
    // below; otherwise the second load could do nothing and still pass.
    load(builtin("Standard"));
    *fields().section_copies.write() = {};
    set("x2_thr", 0.9f);
    load(captured);
    EXPECT_EQ(*fields().section_copies.read(), captured.tabs);
    EXPECT_FLOAT_EQ(plain("x2_thr"), thr);
    // Capturing again must give the same values, which shows that the round trip loses none of
    // them.
    EXPECT_EQ(capture_current_chain(*state_, "Mine").vals, captured.vals);
}

}  // namespace
}  // namespace keld::test_editor
