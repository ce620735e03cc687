// Which of the instance's parameters modulation may move.
#include <gtest/gtest.h>

#include <algorithm>

#include "keld/modulation/mod_routes.h"
#include "keld/plugin/keld_plugin.h"
#include "keld/presets/params_init.h"
#include "platform/thread.h"

namespace keld {
namespace {

TEST(ModTargets, ModulationTargetsExcludeExactly29Ids) {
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

}  // namespace
}  // namespace keld
