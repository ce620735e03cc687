/*
 * Checks the built-in modulation presets, the lookup by name, and the modulation that some factory
 * sound presets bring along. The list keeps INIT as the bare default, while the lookup returns a
 * filled configuration, so expectations for the lookup are built with filled_default(). The last
 * fixture walks both preset sets and compares the ids they use with a real parameter table.
 */
#include "keld/presets/classic_mod_presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "keld/modulation/mod_routes.h"
#include "keld/params/keld_params.h"
#include "keld/presets/factory_preset.h"
#include "keld/records/mod_sources.h"
#include "support/temp_user_folders.h"

namespace keld {
namespace {

const std::vector<GPoint> INVERTED{{0, 1, 0}, {1, 0, 0}};
const std::vector<GPoint> ONE_WAY{{0, 0.5f, 0}, {1, 1, 0}};

// This is what the lookup gives for INIT and also for a name it does not know, so a caller cannot
// tell the two apart from the result.
ModConfig filled_default() {
    ModConfig config = mod_config_default();
    mod_config_fill_defaults(config);
    return config;
}

TEST(ClassicModPresets, InitFirstThenSortedByLowerCasedName) {
    const auto& list = classic_mod_presets();
    ASSERT_EQ(list.size(), 317u);
    EXPECT_EQ(list[0].name, "INIT");
    EXPECT_EQ(list[0].cfg, mod_config_default());  // not filled
    EXPECT_TRUE(list[0].category.empty());
    // Gives the position in the list; a name that is not there gives the list's size.
    const auto at = [&](std::string_view name) {
        return std::ranges::find(list, name, &ModPreset::name) - list.begin();
    };
    EXPECT_LT(at("Beat-Pumped Space"), at("Bright High Notes"));
    EXPECT_EQ(std::ranges::count(list, std::string("CLASSICS"), &ModPreset::category), 12);
    // Starts at the second entry because INIT is pinned to the front and would break the
    // alphabetical order.
    EXPECT_TRUE(
        std::ranges::is_sorted(list.begin() + 1, list.end(), [](const ModPreset& a, const ModPreset& b) {
            std::string la = a.name, lb = b.name;
            // The cast to unsigned char is needed: std::tolower is undefined for a negative char
            // other than EOF.
            for (char& c : la) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (char& c : lb) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return la < lb;
        }));
    // Built once and shared: every thread sees the same list.
    const std::vector<ModPreset>* seen = nullptr;
    // The join makes the thread's write to seen visible before it is read. Comparing addresses,
    // not contents, shows that the threads share one object.
    std::thread([&] { seen = &classic_mod_presets(); }).join();
    EXPECT_EQ(seen, &list);
}

TEST(ClassicModPresets, ByNameIsExactAndFilled) {
    const ModConfig gate = classic_mod_preset_by_name("Trance Gate 1/16");
    // Only the pattern's own 16 steps are compared. Filling pads the rest, which is why the next
    // check finds SEQ_MAX_STEPS values.
    EXPECT_EQ(std::vector<float>(gate.seq[0].vals.begin(), gate.seq[0].vals.begin() + 16),
              (std::vector<float>{1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1}));
    EXPECT_EQ(gate.seq[0].vals.size(), SEQ_MAX_STEPS);
    EXPECT_EQ(gate.seq[0].glide, 0.08f);
    EXPECT_EQ(gate.seq[0].div, 13);
    ASSERT_EQ(gate.routes.size(), 1u);
    EXPECT_EQ(gate.routes[0],
              (ModRoute{.target = "out", .src = SEQ_SOURCE_IDS[0], .depth = -0.5f, .curve = INVERTED}));
    EXPECT_EQ(gate.lfo.size(), LFO_COUNT);
    // Lower case alone is enough to miss, and a miss gives the filled default instead of an error.
    EXPECT_EQ(classic_mod_preset_by_name("trance gate 1/16"), filled_default());
    EXPECT_EQ(classic_mod_preset_by_name("INIT"), filled_default());
}

TEST(ClassicModPresets, FactorySoundPresetsBringTheirModulation) {
    EXPECT_FALSE(factory_preset_modulation("Init"));
    // The match is exact here too, although find_factory_preset ignores ASCII case. Pass the name
    // from the preset record, not one typed by the user.
    EXPECT_FALSE(factory_preset_modulation("beat pump rap"));
    EXPECT_EQ(factory_preset_modulation("Beat Pump Rap"), classic_mod_preset_by_name("Beat-Pumped Space"));
    EXPECT_EQ(factory_preset_modulation("Trance Gate Hook"), classic_mod_preset_by_name("Trance Gate 1/16"));

    const auto tape = factory_preset_modulation("Tape Wobble Dream");
    ASSERT_TRUE(tape);
    // Takes a copy of the routes. The at() calls below throw if there are fewer than two, where
    // plain indexing would read past the end.
    const auto wobble = classic_mod_preset_by_name("Lo-Fi Wobble").routes;
    ASSERT_EQ(tape->routes.size(), 3u);
    EXPECT_EQ(tape->routes[0], wobble.at(0));
    EXPECT_EQ(tape->routes[1], wobble.at(1));
    // The third route is the preset's own addition to the two taken from Lo-Fi Wobble. It runs
    // from LFO index 4, whose settings are checked next.
    EXPECT_EQ(tape->routes[2],
              (ModRoute{.target = "cho", .src = LFO_SOURCE_IDS[4], .depth = 0.15f, .curve = ONE_WAY}));
    EXPECT_EQ(tape->lfo[4].div, 1);
    EXPECT_EQ(tape->lfo[4].hz, 0.25f);
    EXPECT_EQ(tape->rand_smooth, 1.0f);

    const auto sweep = factory_preset_modulation("Ad-lib Sweep");
    ASSERT_TRUE(sweep);
    ASSERT_EQ(sweep->routes.size(), 2u);
    EXPECT_EQ(sweep->routes[0], (ModRoute{.target = "hpf", .src = 0, .depth = 0.18f, .curve = {}}));
    EXPECT_EQ(sweep->routes[1], (ModRoute{.target = "dly", .src = SRC_ONSET, .depth = 0.3f, .curve = {}}));
    EXPECT_EQ(sweep->onset_decay, 400.0f);
    EXPECT_EQ(sweep->lfo[0].shape, SHAPE_TRIANGLE);
}

// Every name the data uses is a real parameter of the right kind: a route moves a float or integer
// parameter the route table accepts, a need is a switch, and every source exists.
class ModPresetData : public ::testing::Test {
  protected:
    // One parameter object serves the whole suite, and it is released at teardown instead of at
    // program exit.
    static void SetUpTestSuite() { params_ = keld_params_new(KeldParamsInit{}, true); }
    static void TearDownTestSuite() { params_.reset(); }
    static fw::ParamKind kind_of(std::string_view id) {
        const auto map = param_map(*params_);
        const auto it = std::ranges::find(map, id, &fw::ParamEntry::id);
        // EXPECT_NE records the failure but does not return, so the next line must not dereference
        // the end. The Bool it returns instead also fails the route check in check().
        EXPECT_NE(it, map.end()) << id;
        return it == map.end() ? fw::ParamKind::Bool : it->param->kind();
    }
    static void check(const std::string& owner, const ModConfig& cfg, std::span<const std::string> needs) {
        SCOPED_TRACE(owner);
        for (const ModRoute& r : cfg.routes) {
            SCOPED_TRACE(r.target);
            EXPECT_TRUE(is_mod_target_param(r.target));
            EXPECT_NE(kind_of(r.target), fw::ParamKind::Bool);
            // Sources are counted from zero, so MOD_SOURCE_COUNT itself is already out of range.
            EXPECT_LT(r.src, MOD_SOURCE_COUNT);
        }
        for (const std::string& id : needs) EXPECT_EQ(kind_of(id), fw::ParamKind::Bool) << id;
    }
    static inline std::shared_ptr<KeldParams> params_;
    test::TempUserFolders folders_{"keld_mod_preset_data_test"};
};

TEST_F(ModPresetData, NamesRealParametersOfTheRightKind) {
    for (const ModPreset& p : classic_mod_presets()) check(p.name, p.cfg, p.needs);
    std::size_t modulated = 0;
    for (const FactoryPreset* preset : factory_preset_list()) {
        const auto cfg = factory_preset_modulation(preset->name);
        if (!cfg) continue;
        ++modulated;
        EXPECT_EQ(preset->category, "Modulation") << preset->name;
        check(std::string(preset->name), *cfg, {});
    }
    // Keeps the loop from passing on nothing. The bank has 12 presets in the Modulation category,
    // so each of them must bring a modulation.
    EXPECT_EQ(modulated, 12u);
}

}  // namespace
}  // namespace keld
