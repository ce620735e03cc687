#include "keld/modulation/mod_routes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

#include "keld/modulation/mod_engine.h"
#include "keld/modulation/shape_library.h"
#include "support/alloc_counter.h"

namespace keld {
namespace {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// A parameter list with the kinds the rebuild tells apart, and its id map.
class RouteFixture : public ::testing::Test {
  protected:
    RouteFixture() : config("mod-cfg", ModConfig{}, nullptr, nullptr) {}

    void add_float(const std::string& id) {
        owned.push_back(std::make_unique<fw::FloatParam>(fw::FloatSpec{.name = id, .default_value = 0.5f}));
        add(id);
    }
    void add_int(const std::string& id) {
        owned.push_back(std::make_unique<fw::IntParam>(fw::IntSpec{.name = id, .range = {0, 4}}));
        add(id);
    }
    void add_bool(const std::string& id) {
        owned.push_back(std::make_unique<fw::BoolParam>(fw::BoolSpec{.name = id}));
        add(id);
    }
    void add(const std::string& id) {
        index.emplace(id, params.size());
        params.push_back({id, owned.back().get(), ""});
    }
    fw::Param& param(std::string_view id) { return *params[index.find(id)->second].param; }

    void set_routes(std::vector<ModRoute> routes) {
        auto writer = config.write();
        writer->routes = std::move(routes);
    }
    bool rebuild() {
        const auto lookup = [this](std::string_view id) noexcept -> std::optional<std::size_t> {
            const auto it = index.find(id);
            return it == index.end() ? std::nullopt : std::optional<std::size_t>(it->second);
        };
        return rebuild_mod_routes(config, params, lookup, table);
    }
    void apply(const std::array<float, MOD_SOURCE_COUNT>& values, std::span<const std::uint8_t> held = {}) {
        const auto reader = config.try_read();
        ASSERT_TRUE(reader);
        apply_mod_offsets(table, *reader, values, params, held);
    }

    std::vector<std::unique_ptr<fw::Param>> owned;
    fw::ParamList params;
    std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> index;
    fw::Persisted<ModConfig> config;
    ModRouteTable table;
};

std::array<float, MOD_SOURCE_COUNT> all_sources(float v) {
    std::array<float, MOD_SOURCE_COUNT> values{};
    values.fill(v);
    return values;
}

TEST_F(RouteFixture, OnlyTheFirst64RoutesAct) {
    std::vector<ModRoute> routes;
    for (int i = 0; i < 70; ++i) {
        add_float("p" + std::to_string(i));
        routes.push_back({.target = "p" + std::to_string(i), .src = SRC_MOD_WHEEL, .depth = 0.5f});
    }
    set_routes(routes);
    ASSERT_TRUE(rebuild());
    EXPECT_EQ(table.route_count, 64u);
    EXPECT_EQ(table.param_count, 64u);
    apply(all_sources(0.5f));
    EXPECT_FLOAT_EQ(param("p63").modulation_offset(), 0.25f);
    for (int i = 64; i < 70; ++i) EXPECT_EQ(param("p" + std::to_string(i)).modulation_offset(), 0.0f) << i;
}

TEST_F(RouteFixture, RebuildSkipsRoutesItMayNotApply) {
    add_float("rsize");
    add_bool("byp");
    add_bool("hlock_1");
    add_bool("dblon");
    add_float("mac1");
    add_int("macsel");
    add_int("steps");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    set_routes({
        {.target = "byp", .src = 1},                  // the bypass switch
        {.target = "hlock_1", .src = 1},              // a voice lock
        {.target = "nosuch", .src = 1},               // unknown id
        {.target = "rsize", .src = 53},               // unknown source
        {.target = "rsize", .src = 1, .depth = nan},  // non-finite depth
        {.target = "rsize", .src = 2, .depth = inf},
        {.target = "macsel", .src = 1},                // "mac" id that is not a float
        {.target = "mac1", .src = 1},                  // nor a float macro
        {.target = "dblon", .src = 1},                 // an ordinary switch
        {.target = "steps", .src = 1, .depth = 3.0f},  // depth limited to 1
        {.target = "rsize", .src = 3, .depth = -0.5f},
    });
    ASSERT_TRUE(rebuild());
    ASSERT_EQ(table.route_count, 3u);
    EXPECT_EQ(params[table.routes[0].param].id, "dblon");
    EXPECT_EQ(table.routes[0].route, 8u);
    EXPECT_EQ(params[table.routes[1].param].id, "steps");
    EXPECT_FLOAT_EQ(table.routes[1].depth, 1.0f);
    EXPECT_EQ(params[table.routes[2].param].id, "rsize");
    EXPECT_EQ(table.routes[2].src, 3);
    EXPECT_EQ(mod_sources_in_use(table)[1], true);
    EXPECT_EQ(mod_sources_in_use(table)[2], false);
}

TEST_F(RouteFixture, ModulationTargetIds) {
    struct Case {
        const char* id;
        bool want;
    };
    constexpr std::array cases{Case{"byp", false},      Case{"midikey", false},     Case{"bypx", true},
                               Case{"hlock", false},    Case{"unlocked", false},    Case{"hLock", true},
                               Case{"dblon", true},     Case{"pe_on", false},       Case{"pe_onx", true},
                               Case{"mac1", false},     Case{"macanything", false}, Case{"xmac", true},
                               Case{"rnoisemac", true}, Case{"maclock", false}};
    for (const auto& c : cases) EXPECT_EQ(is_mod_target_param(c.id), c.want) << c.id;
}

TEST_F(RouteFixture, RemovingTheLastRouteOfAParameterZeroesItsOffset) {
    add_float("rsize");
    add_float("rmix");
    set_routes({{.target = "rsize", .src = 4, .depth = 0.5f},
                {.target = "rmix", .src = 4, .depth = 0.5f},
                {.target = "rsize", .src = 5, .depth = 0.25f}});
    ASSERT_TRUE(rebuild());
    EXPECT_EQ(table.param_count, 2u) << "each modulated parameter once";
    apply(all_sources(0.8f));
    EXPECT_FLOAT_EQ(param("rsize").modulation_offset(), 0.8f * 0.5f + 0.8f * 0.25f);
    EXPECT_FLOAT_EQ(param("rmix").modulation_offset(), 0.4f);

    set_routes({{.target = "rsize", .src = 4, .depth = 0.5f}});
    ASSERT_TRUE(rebuild());
    EXPECT_EQ(param("rmix").modulation_offset(), 0.0f);
    EXPECT_FLOAT_EQ(param("rsize").modulation_offset(), 0.6f) << "kept until the next chunk";
}

TEST_F(RouteFixture, BusyOrBrokenConfigurationKeepsTheTable) {
    add_float("rsize");
    set_routes({{.target = "rsize", .src = 4}});
    ASSERT_TRUE(rebuild());
    set_routes({});
    {
        auto writer = config.try_write();
        ASSERT_TRUE(writer);
        EXPECT_FALSE(rebuild()) << "a writer holds the configuration";
        EXPECT_EQ(table.route_count, 1u);
    }
    EXPECT_TRUE(rebuild());
    EXPECT_EQ(table.route_count, 0u);

    config.lock().mark_broken();
    EXPECT_FALSE(rebuild());
}

TEST_F(RouteFixture, CurvesHeldParametersAndStaleRoutes) {
    add_float("a");
    add_float("b");
    add_float("c");
    const auto inverted = curve_presets()[1].points;
    set_routes({{.target = "a", .src = SRC_VOCAL_ENVELOPE, .depth = 1.0f, .curve = inverted},
                {.target = "b", .src = 0 /* LFO 1, bipolar */, .depth = 0.5f, .curve = inverted},
                {.target = "c", .src = SRC_ONSET, .depth = 1.0f}});
    ASSERT_TRUE(rebuild());
    auto values = all_sources(0.25f);
    apply(values);
    EXPECT_FLOAT_EQ(param("a").modulation_offset(), 0.75f);
    EXPECT_FLOAT_EQ(param("b").modulation_offset(), -0.125f);

    std::vector<std::uint8_t> held(params.size(), 0);
    held[index.find("c")->second] = 1;
    apply(values, held);
    EXPECT_EQ(param("c").modulation_offset(), 0.0f) << "a frozen parameter is not moved";

    // the editor changed route 0's source; until the next rebuild it plays without curve
    {
        auto writer = config.write();
        writer->routes[0].src = SRC_BEAT_FOLLOWER;
        writer->routes.pop_back();
    }
    apply(values);
    EXPECT_FLOAT_EQ(param("a").modulation_offset(), 0.25f);
    EXPECT_FLOAT_EQ(param("c").modulation_offset(), 0.25f) << "route beyond the list: no curve";
}

TEST_F(RouteFixture, ChunkWith64RoutesAllocatesNothing) {
    ModConfig cfg;
    mod_config_fill_defaults(cfg);
    for (int i = 0; i < 64; ++i) {
        add_float("p" + std::to_string(i));
        cfg.lfo[i % 16].retrig = true;
        cfg.routes.push_back({.target = "p" + std::to_string(i),
                              .src = static_cast<std::uint8_t>(i % MOD_SOURCE_COUNT),
                              .depth = 0.3f,
                              .curve = curve_presets()[static_cast<std::size_t>(i) % 11].points});
    }
    cfg.off = {4, 60};
    { *config.write() = cfg; }
    std::vector<float> left(64, 0.1f), right(64, -0.2f);
    ModEngineState state;
    const ModInput input{.playing = true,
                         .position = 3.0,
                         .vocal_left = left,
                         .vocal_right = right,
                         .has_sidechain = true,
                         .side_left = left,
                         .side_right = {},
                         .tempo = 128.0f,
                         .sung_note = 60.0f,
                         .voiced = true};

    test::AllocationCounter counter;
    ASSERT_TRUE(rebuild());
    for (int chunk = 0; chunk < 8; ++chunk) {
        const auto reader = config.try_read();
        ASSERT_TRUE(reader);
        eval_mod_sources(state, *reader, input, 64, mod_sources_in_use(table));
        apply_mod_offsets(table, *reader, state.values, params, {});
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(table.route_count, 64u);
}

}  // namespace
}  // namespace keld
