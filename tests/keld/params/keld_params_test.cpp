#include "keld/params/keld_params.h"

#include <gtest/gtest.h>

#include "support/temp_user_folders.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <string>

#include "keld/params/param_classifiers.h"
#include "platform/thread.h"

namespace keld {
namespace {

// The user's folders pointed at an empty folder for the whole program, so that no user file of
// the machine running the tests reaches the defaults.
class EmptyUserFolder : public ::testing::Environment {
  public:
    void SetUp() override { folders_.emplace("keld_params_map_test"); }
    void TearDown() override { folders_.reset(); }

  private:
    std::optional<test::TempUserFolders> folders_;
};

[[maybe_unused]] const auto* const ENVIRONMENT = ::testing::AddGlobalTestEnvironment(new EmptyUserFolder);

std::size_t position_of(const fw::ParamList& map, std::string_view id) {
    const auto it = std::ranges::find(map, id, &fw::ParamEntry::id);
    return static_cast<std::size_t>(it - map.begin());
}

// Building a set with copies is the slow part: one for the suite.
class ParamMap : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        full_ = keld_params_new(KeldParamsInit{}, false);
        bare_ = keld_params_new(KeldParamsInit{}, true);
    }
    static void TearDownTestSuite() {
        full_.reset();
        bare_.reset();
    }
    static inline std::shared_ptr<KeldParams> full_;
    static inline std::shared_ptr<KeldParams> bare_;
};

TEST_F(ParamMap, WithoutCopiesHolds731ParametersInHostOrder) {
    const auto map = param_map(*bare_);
    ASSERT_EQ(map.size(), MAIN_PARAM_COUNT);
    EXPECT_TRUE(check_param_list(map).has_value()) << check_param_list(map).error();
    EXPECT_TRUE(bare_->section_copies.copies.empty());
    EXPECT_TRUE(bare_->section_copies.entries.empty());

    std::size_t floats = 0, ints = 0, bools = 0, top = 0;
    for (const auto& e : map) {
        EXPECT_FALSE(e.group.starts_with("Section Copies")) << e.id;
        top += e.group.empty();
        const auto kind = e.param->kind();
        (kind == fw::ParamKind::Float ? floats : kind == fw::ParamKind::Int ? ints : bools) += 1;
    }
    EXPECT_EQ(top, TOP_LEVEL_PARAM_COUNT);
    EXPECT_EQ(floats, 251u + 222u);
    EXPECT_EQ(ints, 57u + 48u);
    EXPECT_EQ(bools, 84u + 69u);

    constexpr std::array<std::string_view, 5> first{"in", "out", "outpan", "mix", "byp"};
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(map[i].id, first[i]);
    EXPECT_EQ(map.back().id, "xhigh");
    // Right after "rkg_6" without copies comes "pncl".
    EXPECT_EQ(map[position_of(map, "rkg_6") + 1].id, "pncl");
}

TEST_F(ParamMap, NestedGroupsStandAfterTheirAnchors) {
    const auto map = param_map(*full_);
    struct Neighbour {
        std::string_view before, after, group;
    };
    constexpr std::array cases{
        Neighbour{"rkmix", "rkk_1", "Rack Slot 1"},
        Neighbour{"rkg_6", "x2_eqmix", "Section Copies/Copy 2 EQ/"},
        Neighbour{"x5_rpre", "pncl", ""},
        Neighbour{"hhum", "hon_1", "Harmony Voice 1"},
        Neighbour{"hz_7", "mt_on", ""},
        Neighbour{"mtamt", "mtg_1", "Match EQ 1"},
        Neighbour{"mtg_12", "pk_on", ""},
        Neighbour{"dblhcr", "von_1", "Doubler Voice 1"},
        Neighbour{"vlock_4", "tapmix", ""},
        Neighbour{"tapmd", "pon_1", "Delay Tap 1"},
        Neighbour{"pcut_6", "c_on", ""},
        Neighbour{"eq_on", "on_1", "EQ Band 1"},
        Neighbour{"drng_12", "d_on", ""},
        Neighbour{"octup", "n_1", "Note 1"},
        Neighbour{"n_12", "e_on", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        const auto at = position_of(map, c.before);
        ASSERT_LT(at + 1, map.size());
        EXPECT_EQ(map[at + 1].id, c.after);
        EXPECT_EQ(map[at + 1].group, c.group);
    }
    EXPECT_EQ(map.back().id, "xhigh");
    // Element-major, 1-based suffixes without leading zeros.
    EXPECT_EQ(map[position_of(map, "rkk_1") + 10].id, "rkk_2");
    EXPECT_EQ(map[position_of(map, "g_12")].group, "EQ Band 12");
    EXPECT_EQ(map[position_of(map, "g_12")].param, &full_->eq_bands[11].g);
}

TEST_F(ParamMap, SectionCopiesAddFourTimes362) {
    const auto map = param_map(*full_);
    ASSERT_EQ(map.size(), INSTANCE_PARAM_COUNT);
    EXPECT_EQ(map.size(), 2179u);
    EXPECT_TRUE(check_param_list(map).has_value()) << check_param_list(map).error();
    std::map<std::string, std::size_t> per_prefix;
    for (const auto& e : map)
        if (e.id.size() > 3 && e.id[0] == 'x' && e.id[2] == '_') {
            ++per_prefix[e.id.substr(0, 3)];
            EXPECT_TRUE(e.group.starts_with("Section Copies/Copy ")) << e.id;
        }
    EXPECT_EQ(per_prefix,
              (std::map<std::string, std::size_t>{{"x2_", 362}, {"x3_", 362}, {"x4_", 362}, {"x5_", 362}}));

    struct Copied {
        std::string_view id, name, group;
    };
    constexpr std::array copied{
        Copied{"x2_eq_on", "[2] EQ On", "Section Copies/Copy 2 EQ/"},
        Copied{"x4_thr", "[4] Threshold", "Section Copies/Copy 4 DYNAMICS/"},
        Copied{"x2_g_3", "[2] EQ 3 Gain", "Section Copies/Copy 2 EQ/EQ Band 3"},
        Copied{"x3_dly", "[3] Delay", "Section Copies/Copy 3 DELAY/"},
        Copied{"x3_rkk_6", "[3] Rack 6 Effect", "Section Copies/Copy 3 RACK/Rack Slot 6"},
        Copied{"x5_g_12", "[5] EQ 12 Gain", "Section Copies/Copy 5 EQ/EQ Band 12"},
        Copied{"x5_rpre", "[5] Pre-Delay", "Section Copies/Copy 5 REVERB/"},
    };
    for (const auto& c : copied) {
        SCOPED_TRACE(c.id);
        const auto at = position_of(map, c.id);
        ASSERT_LT(at, map.size());
        EXPECT_EQ(map[at].param->name(), c.name);
        EXPECT_EQ(map[at].group, c.group);
    }
    for (std::string_view absent : {"x2_hon_1", "x2_mtg_1", "x2_n_1", "x2_vlock_1", "x2_in", "x6_g_1"})
        EXPECT_EQ(position_of(map, absent), map.size()) << absent;
    for (std::string_view present : {"x2_rkk_1", "x2_on_1", "x2_pon_1"})
        EXPECT_LT(position_of(map, present), map.size()) << present;

    // A copy's value lives in the copy's own set, and the main set keeps its own name.
    EXPECT_EQ(map[position_of(map, "x2_g_3")].param, &full_->section_copies.copies[0]->eq_bands[2].g);
    EXPECT_EQ(map[position_of(map, "g_3")].param->name(), "EQ 3 Gain");
}

TEST_F(ParamMap, ClassifierCountsOverTheMainIds) {
    std::size_t global = 0, performance = 0, match = 0, remover_bus = 0, pan_width = 0;
    std::map<std::string_view, std::size_t> sections;
    for (const auto& e : param_map(*bare_)) {
        global += is_global_param(e.id);
        performance += is_performance_param(e.id);
        match += is_match_param(e.id);
        remover_bus += is_remover_or_bus_param(e.id);
        pan_width += is_pan_width_param(e.id);
        ++sections[param_section(e.id)];
    }
    EXPECT_EQ(global, 100u);
    EXPECT_EQ(performance, 40u);
    EXPECT_EQ(match, 30u);
    EXPECT_EQ(remover_bus, 13u);
    EXPECT_EQ(pan_width, 24u);
    // The exposed sections of a copy: 101 + 57 + 15 + 26 + 64 + 54 + 45.
    EXPECT_EQ(sections["EQ"], 101u);
    EXPECT_EQ(sections["DYNAMICS"], 57u);
    EXPECT_EQ(sections["TONE"], 15u);
    EXPECT_EQ(sections["FX"], 26u);
    EXPECT_EQ(sections["RACK"], 64u);
    EXPECT_EQ(sections["DELAY"], 54u);
    EXPECT_EQ(sections["REVERB"], 45u);
}

TEST_F(ParamMap, MapIsANewListOnEveryCall) {
    const auto a = param_map(*bare_);
    const auto b = param_map(*bare_);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].id, b[i].id);
        EXPECT_EQ(a[i].param, b[i].param);
    }
}

// The set is built from tables, not by deep recursion: a stack far below the plug-in's 64 MiB
// start-up thread holds the whole build, copies included.
TEST(KeldParamsDefault, BuildsOnASmallStack) {
    constexpr std::size_t SMALL_STACK_BYTES = 512 * 1024;
    std::shared_ptr<KeldParams> built;
    auto thread = platform::NamedThread::start("params-test", SMALL_STACK_BYTES,
                                               [&] { built = keld_params_new(KeldParamsInit{}, false); });
    ASSERT_TRUE(thread.has_value());
    thread->join();
    ASSERT_TRUE(built);
    EXPECT_EQ(param_map(*built).size(), INSTANCE_PARAM_COUNT);
}

}  // namespace
}  // namespace keld
