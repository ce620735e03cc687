/*
 * Pins the default modulation configuration, the step that pads a stored one, and the operations
 * that change or compare it. The tests share one pattern: start from a default, change one thing,
 * and check both what moved and what must stay. Filling edits its argument in place, so the tests
 * keep a copy from before the call to compare with. Storing and clearing work on a configuration
 * together with an atomic generation counter, which moves when the content does. The last tests
 * pin the step pattern and source tables that the numeric indices elsewhere in these tests point
 * into.
 */
#include "keld/records/mod_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "keld/records/mod_sources.h"

namespace keld {
namespace {

// Builds the expected levels from the preset table and the shared padding function, so a test
// states which preset a sequencer plays rather than its numbers. The index is not range checked
// and must be below the table's 11 entries.
std::vector<float> pattern_values(std::size_t index) {
    return step_values_padded(step_pattern_presets()[index].levels);
}

TEST(ModConfig, DefaultHasFourLfosTwoSequencersAndTheTableSettings) {
    const ModConfig c = mod_config_default();
    EXPECT_TRUE(c.routes.empty());
    ASSERT_EQ(c.lfo.size(), 4u);
    // These are positions in a division list, not note lengths, so reordering that list would
    // change what a stored configuration plays.
    const std::array<std::uint8_t, 4> divs{7, 10, 13, 2};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.lfo[i].div, divs[i]);
        EXPECT_EQ(c.lfo[i].shape, SHAPE_SINE);
        EXPECT_TRUE(c.lfo[i].sync);
        EXPECT_EQ(c.lfo[i].points.size(), 13u);
    }
    ASSERT_EQ(c.seq.size(), 2u);
    EXPECT_EQ(c.seq[0].vals, pattern_values(0));
    EXPECT_EQ(c.seq[0].div, 13);
    EXPECT_EQ(c.seq[1].vals, pattern_values(7));
    EXPECT_EQ(c.seq[1].div, 10);
    EXPECT_FLOAT_EQ(c.seq[1].glide, 0.25f);
    EXPECT_EQ(c.cc, 74);
    EXPECT_EQ(c.ccs, (std::vector<std::uint8_t>{71, 72, 73, 75, 76, 77, 78}));
    EXPECT_EQ(c.rand_div, 10);
    EXPECT_FLOAT_EQ(c.env_floor, -45.0f);
    EXPECT_FLOAT_EQ(c.beat_ceil, -8.0f);
    EXPECT_TRUE(c.off.empty());
}

TEST(ModConfig, SinePointsMakeOneCycle) {
    const auto p = sine_shape_points(0, 12);
    ASSERT_EQ(p.size(), 13u);
    EXPECT_FLOAT_EQ(p[0].y, 0.5f);
    EXPECT_FLOAT_EQ(p[3].y, 1.0f);
    // A tolerance is used here because EXPECT_FLOAT_EQ allows only a few representable steps,
    // which near zero is far tighter than the rounding of a computed sine. Twelve intervals put
    // the peak at point 3 and the trough at point 9, with y running from 0 to 1 around 0.5.
    EXPECT_NEAR(p[9].y, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p[12].x, 1.0f);
}

TEST(ModConfig, FillDefaultsPadsListsAndKeepsWhatIsThere) {
    ModConfig c = mod_config_default();
    c.lfo[0].hz = 7.5f;
    c.seq[1].vals.resize(12, 0.7f);  // a short stored sequencer
    c.ccs = {10};
    c.routes.push_back({.target = "rsize", .src = 3, .depth = 0.5f, .curve = {}});
    ModConfig before = c;

    mod_config_fill_defaults(c);

    ASSERT_EQ(c.lfo.size(), 16u);
    ASSERT_EQ(c.seq.size(), 8u);
    EXPECT_EQ(c.routes, before.routes);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(c.lfo[i], before.lfo[i]);
    EXPECT_EQ(c.seq[0], before.seq[0]);
    EXPECT_EQ(c.lfo[4].div, 4);   // LFO 5 at 1/2
    EXPECT_EQ(c.lfo[7].div, 0);   // LFO 8 at 4 Bars
    // The divisions of the added LFOs repeat with a period of eight: index 12 takes the value of
    // index 4.
    EXPECT_EQ(c.lfo[12].div, 4);  // LFO 13 repeats LFO 5
    EXPECT_EQ(c.lfo[15].points.size(), 13u);
    EXPECT_EQ(c.seq[2].vals, pattern_values(2));  // sequencer 3 plays "Trance"
    EXPECT_EQ(c.seq[7].vals, pattern_values(8));  // sequencer 8 plays "Ramp Down"
    EXPECT_EQ(c.seq[2].div, 13);

    // Padding a short sequencer keeps its 12 stored steps and adds 20 silent ones. It does not
    // continue with the levels of the preset that the slot would play by default.
    ASSERT_EQ(c.seq[1].vals.size(), 32u);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(c.seq[1].vals[i], before.seq[1].vals[i]);
    for (std::size_t i = 12; i < 32; ++i) EXPECT_EQ(c.seq[1].vals[i], 0.0f) << i;
    // The list is filled by position: the stored 10 holds slot 0, so the default 71 is not used
    // and filling goes on with the default for slot 1, 72.
    EXPECT_EQ(c.ccs, (std::vector<std::uint8_t>{10, 72, 73, 75, 76, 77, 78}));

    // Filling twice must equal filling once, so an already filled configuration can pass through
    // again without counting as a change.
    ModConfig again = c;
    mod_config_fill_defaults(again);
    EXPECT_EQ(again, c);
}

// The fill sizes of 16 LFOs, 8 sequencers and 32 steps are minimums, not caps. Longer lists must
// not lose their tail.
TEST(ModConfig, FillDefaultsLeavesLongListsWhole) {
    ModConfig c;
    c.lfo.resize(20);
    c.seq.resize(9);
    c.seq[0].vals.resize(40, 1.0f);
    mod_config_fill_defaults(c);
    EXPECT_EQ(c.lfo.size(), 20u);
    EXPECT_EQ(c.seq.size(), 9u);
    EXPECT_EQ(c.seq[0].vals.size(), 40u);
}

TEST(ModConfig, StoreBumpsGenerationOnlyOnChange) {
    ModConfig stored = mod_config_default();
    mod_config_fill_defaults(stored);
    std::atomic<std::uint32_t> gen{7};

    // The same object is passed as both the stored and the new configuration, so the call must
    // also cope with aliased arguments.
    store_mod_config(stored, stored, gen);
    EXPECT_EQ(gen.load(), 7u) << "an equal configuration must keep the generation";

    ModConfig moved = stored;
    // A single field deep inside one LFO's points is enough to count as a change.
    moved.lfo[9].points[4].bend = 0.1f;
    store_mod_config(stored, moved, gen);
    EXPECT_EQ(gen.load(), 8u);
    EXPECT_EQ(stored, moved);

    ModConfig with_nan = stored;
    with_nan.rand_hz = std::numeric_limits<float>::quiet_NaN();
    store_mod_config(stored, with_nan, gen);
    store_mod_config(stored, with_nan, gen);
    EXPECT_EQ(gen.load(), 10u) << "a NaN never compares equal, so every store counts";

    // Clearing replaces the NaN with the filled defaults, hence 16 LFOs and one more generation.
    // The second clear finds equal content and leaves the counter at 11.
    clear_mod_config(stored, gen);
    EXPECT_EQ(gen.load(), 11u);
    EXPECT_EQ(stored.lfo.size(), 16u);
    clear_mod_config(stored, gen);
    EXPECT_EQ(gen.load(), 11u);
}

TEST(ModConfig, GenerationWrapsAround) {
    ModConfig stored;
    std::atomic<std::uint32_t> gen{0xFFFFFFFFu};
    ModConfig next;
    next.cc = 1;
    store_mod_config(stored, next, gen);
    // The unsigned counter goes from its maximum to 0, so a later generation can be the smaller
    // number. Test generations for being different, not for being greater.
    EXPECT_EQ(gen.load(), 0u);
}

TEST(ModConfig, EqualityComparesEveryList) {
    const ModConfig base;
    struct Case {
        const char* what;
        // A plain function pointer suffices because the lambdas below capture nothing. They index
        // seq[1] and ccs[6] directly, which relies on the default configuration having two
        // sequencers and seven extra controllers.
        void (*edit)(ModConfig&);
    };
    const std::array cases{
        Case{"route curve point",
             [](ModConfig& c) {
                 c.routes.push_back({.target = "a", .curve = {{0, 0, 0}}});
             }},
        Case{"lfo count", [](ModConfig& c) { c.lfo.pop_back(); }},
        Case{"seq glide", [](ModConfig& c) { c.seq[1].glide = 0.3f; }},
        Case{"ccs byte", [](ModConfig& c) { c.ccs[6] = 1; }},
        Case{"off list", [](ModConfig& c) { c.off.push_back(4); }},
        Case{"rand_sync", [](ModConfig& c) { c.rand_sync = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModConfig changed = base;
        c.edit(changed);
        EXPECT_FALSE(mod_config_eq(base, changed));
    }
    EXPECT_TRUE(mod_config_eq(base, mod_config_default()));
}

TEST(ModConfig, AddRouteRefusesFullDuplicateAndUnknownSource) {
    ModConfig c;
    // A successful add returns the depth and source of the new route, with 0.25 as the starting
    // depth. A refusal returns nullopt and leaves the list as it was, which the size check below
    // confirms: three adds succeeded out of five.
    EXPECT_EQ(add_mod_route(c, "rsize", 4), (AddedRoute{0.25f, 4}));
    EXPECT_EQ(add_mod_route(c, "rsize", 4), std::nullopt) << "duplicate target and source";
    EXPECT_EQ(add_mod_route(c, "rsize", 5), (AddedRoute{0.25f, 5})) << "same target, other source";
    EXPECT_EQ(add_mod_route(c, "rmix", 53), std::nullopt) << "source above 52";
    EXPECT_EQ(add_mod_route(c, "rmix", 52), (AddedRoute{0.25f, 52}));
    ASSERT_EQ(c.routes.size(), 3u);
    EXPECT_EQ(c.routes[1], (ModRoute{.target = "rsize", .src = 5, .depth = 0.25f, .curve = {}}));

    while (c.routes.size() < 63) c.routes.push_back({.target = "p" + std::to_string(c.routes.size())});
    EXPECT_TRUE(add_mod_route(c, "last", 1).has_value()) << "the 64th route is allowed";
    EXPECT_EQ(add_mod_route(c, "one-more", 1), std::nullopt) << "the 65th is refused";
    EXPECT_EQ(c.routes.size(), 64u);
}

TEST(ModConfig, RouteClonesAndPointsLeftOf) {
    const std::vector<ModRoute> routes{
        {.target = "a", .src = 1}, {.target = "b", .src = 2}, {.target = "a", .src = 3}};
    const auto clones = route_clones_for_target(routes, "a");
    ASSERT_EQ(clones.size(), 2u);
    // Matches keep their order in the list, so the second clone of "a" is the third route.
    EXPECT_EQ(clones[1].src, 3);

    const std::vector<GPoint> pts{{0.0f, 0, 0}, {0.5f, 1, 0}, {0.49999f, 1, 0}, {0.8f, 0, 0}};
    const auto left = points_left_of(pts, 0.5f);
    ASSERT_EQ(left.size(), 1u) << "points within 0.00001 of the cut are dropped";
    EXPECT_EQ(left[0].x, 0.0f);
}

TEST(StepPatterns, TableLevels) {
    const auto& p = step_pattern_presets();
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(p[1].name, "Gate 1/16");
    for (std::size_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(p[1].levels[i], i % 2 == 0 ? 1.0f : 0.35f) << i;
    const std::array<float, 16> accents{1, 0.5f, 0.5f, 0.5f, 1, 0,    0.5f, 0.5f,
                                        1, 0,    0.5f, 0.5f, 1, 0.5f, 0.5f, 1};
    // Exact comparison works here because 1, 0.5 and 0 have exact float values, unlike 0.35 and
    // 1/15 in the neighbouring checks.
    EXPECT_EQ(p[6].levels, accents);
    // Sixteen steps have fifteen gaps between them, so a ramp that reaches both 0 and 1 moves by
    // 1/15 per step.
    EXPECT_FLOAT_EQ(p[7].levels[1], 1.0f / 15.0f);
    EXPECT_FLOAT_EQ(p[8].levels[0], 1.0f);
    EXPECT_FLOAT_EQ(p[8].levels[15], 0.0f);
    // A character outside the known set reads as a silent step instead of failing.
    EXPECT_EQ(step_text_values("xo.?"), (std::vector<float>{1.0f, 0.5f, 0.0f, 0.0f}));
}

TEST(ModSources, TableIdsAndPolarity) {
    EXPECT_EQ(MOD_SOURCES[24].name, "LFO 5");
    EXPECT_EQ(MOD_SOURCES[52].short_name, "Seq 8");
    EXPECT_EQ(MOD_SOURCES[38].name, "MIDI CC 8");
    EXPECT_TRUE(mod_source_is_bipolar(48));
    EXPECT_TRUE(mod_source_is_bipolar(SRC_PITCH_BEND));
    EXPECT_FALSE(mod_source_is_bipolar(SRC_VOCAL_ENVELOPE));
    // An id just past the last source answers false rather than reading beyond the table.
    EXPECT_FALSE(mod_source_is_bipolar(53));
    // The id lists and the source table are kept in step by hand-checked prefixes: an id that
    // slips into another family fails here with its number.
    for (auto id : LFO_SOURCE_IDS) EXPECT_TRUE(MOD_SOURCES[id].name.starts_with("LFO")) << int(id);
    for (auto id : SEQ_SOURCE_IDS) EXPECT_TRUE(MOD_SOURCES[id].name.starts_with("Step Seq")) << int(id);
    for (auto id : MACRO_SOURCE_IDS) EXPECT_TRUE(MOD_SOURCES[id].name.starts_with("Macro")) << int(id);
    for (auto id : CC_SOURCE_IDS) EXPECT_TRUE(MOD_SOURCES[id].name.starts_with("MIDI CC")) << int(id);
}

}  // namespace
}  // namespace keld
