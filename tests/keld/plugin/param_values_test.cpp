// Value lists, modulation targets over the whole parameter set, and record comparisons.
#include "keld/plugin/param_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "keld/modulation/mod_routes.h"
#include "keld/params/param_classifiers.h"
#include "keld/plugin/keld_plugin.h"
#include "keld/presets/params_init.h"
#include "platform/thread.h"

namespace keld {
namespace {

TEST(ParamValues, ModulationTargetsExcludeExactly29Ids) {
    // The instance's own parameters, without the section copies' (all of which are targets).
    const auto params = platform::run_on_thread_or_here("params", PARAMS_THREAD_STACK,
                                                        [] { return keld_params_default(true); });
    const fw::ParamList list = param_map(*params);
    ASSERT_EQ(list.size(), MAIN_PARAM_COUNT);
    std::vector<std::string> excluded;
    for (const auto& e : list)
        if (!is_mod_target_param(e.id)) excluded.push_back(e.id);
    EXPECT_EQ(excluded.size(), 29u) << testing::PrintToString(excluded);
    for (const char* id : {"byp", "lmatch", "track", "mac1", "mac8", "midikey", "tmpown", "hqexp", "rnoise",
                           "rroom", "rfast", "pe_on"})
        EXPECT_NE(std::ranges::find(excluded, id), excluded.end()) << id;
}

TEST(ParamValues, SnapshotLeavesOutBypassPerformanceAndMatchAndKeepsOrder) {
    const auto plugin = keld_plugin_default();
    const fw::ParamList list = plugin->param_list();
    const ParamSnapshot values = snapshot_param_values(list);
    std::size_t next = 0;
    for (const auto& e : list) {
        if (e.id == "byp" || is_performance_param(e.id) || is_match_param(e.id)) continue;
        ASSERT_LT(next, values.size());
        EXPECT_EQ(values[next].id, e.id);
        EXPECT_EQ(values[next].value, e.param->unmodulated_normalized());
        ++next;
    }
    EXPECT_EQ(next, values.size());
    EXPECT_LT(values.size(), list.size());
}

TEST(ParamValues, MacroListsCompareFieldByFieldAndNaNNeverEquals) {
    const std::vector<MacroDef> a{{.name = "A", .targets = {{"rev", 0, 10}}}};
    struct Case {
        const char* what;
        std::vector<MacroDef> b;
        bool equal;
    };
    const std::array cases{
        Case{"same", a, true},
        Case{"name", {{.name = "B", .targets = {{"rev", 0, 10}}}}, false},
        Case{"target id", {{.name = "A", .targets = {{"dly", 0, 10}}}}, false},
        Case{"to", {{.name = "A", .targets = {{"rev", 0, 11}}}}, false},
        Case{"length", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(macro_defs_eq(a, c.b), c.equal);
    }
    const std::vector<MacroDef> with_nan{{.name = "A", .targets = {{"rev", NAN, 10}}}};
    EXPECT_FALSE(macro_defs_eq(with_nan, with_nan)) << "a NaN equals nothing, itself included";
}

TEST(ParamValues, UndoExtrasCompareModulationThenEveryLayoutList) {
    UndoExtra base;
    base.mod_cfg.routes.push_back({.target = "rev", .src = 1, .depth = 0.5f});
    base.section_copies = {{2, 1}};
    base.section_copies_opts = {{2, 1, CopyOpt{}}};
    base.section_copies_names = {{2, 1, "Wide", 0}};
    base.section_opts = {{3, CopyOpt{}}};
    struct Case {
        const char* what;
        void (*change)(UndoExtra&);
    };
    const std::array cases{
        Case{"route depth", [](UndoExtra& x) { x.mod_cfg.routes[0].depth = 0.25f; }},
        Case{"copies",
             [](UndoExtra& x) {
                 x.section_copies.push_back({4, 1});
             }},
        Case{"position",
             [](UndoExtra& x) {
                 x.section_copies_at = {{2, 1, 5}};
             }},
        Case{"copy option NaN", [](UndoExtra& x) { std::get<2>(x.section_copies_opts[0]).level = NAN; }},
        Case{"name", [](UndoExtra& x) { std::get<2>(x.section_copies_names[0]) = "Wider"; }},
        Case{"section option", [](UndoExtra& x) { std::get<1>(x.section_opts[0]).invert = true; }},
    };
    EXPECT_TRUE(undo_extra_eq(base, UndoExtra(base)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UndoExtra other = base;
        c.change(other);
        EXPECT_FALSE(undo_extra_eq(base, other));
    }
    UndoExtra nan = base;
    std::get<1>(nan.section_opts[0]).trim_db = NAN;
    EXPECT_FALSE(undo_extra_eq(nan, nan)) << "a NaN equals nothing, itself included";
}

TEST(ParamValues, ChainSideCloneIsADeepCopy) {
    ChainSide side{.vals = {{"rev", 0.5f}}, .order = {1, 2}, .names = {{1, 1, "A", 0}}};
    ChainSide copy = chain_snapshot_clone(side);
    EXPECT_EQ(copy, side);
    side.vals[0].value = 0.9f;
    std::get<2>(side.names[0]) = "B";
    EXPECT_EQ(copy.vals[0].value, 0.5f);
    EXPECT_EQ(std::get<2>(copy.names[0]), "A");
}

}  // namespace
}  // namespace keld
