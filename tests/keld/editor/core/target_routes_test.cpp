// Modulation as the editor shows and edits one control's routes: source colours and tags, the
// page a source opens, the routes of a parameter and their span, and the single edits the knob
// and its menu make, each moving the generation only when the stored routes changed.
#include "keld/editor/core/target_routes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/macro_linking.h"
#include "keld/editor/core/mod_source_view.h"
#include "keld/editor/core/page_flags.h"
#include "keld/records/mod_sources.h"

namespace keld::test_editor {
namespace {

TEST(RouteTag, RoundsHalvesAwayAndSignsByPolarity) {
    struct Case {
        std::uint8_t src;
        float depth;
        const char* want;
    };
    const std::array cases{
        Case{0, 0.004f, "LFO 1 \u00b10%"}, Case{0, -0.006f, "LFO 1 -/+1%"}, Case{0, 0.25f, "LFO 1 \u00b125%"},
        Case{0, -0.4f, "LFO 1 -/+40%"},    Case{4, 1.0f, "Env +100%"},      Case{4, -0.4f, "Env -40%"},
        Case{4, 0.0f, "Env +0%"},          Case{4, 0.005f, "Env +1%"},      Case{4, -0.005f, "Env -1%"},
        Case{60, 0.1f, "? +10%"},          Case{53, -0.2f, "? -20%"},       Case{8, -1.0f, "Rnd -/+100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(route_tag(c.src, c.depth), c.want);
    }
}

TEST(ModSourceColor, TableLightenedRowsMacrosAndUnknown) {
    const Theme theme = current_palette();
    const auto light = [](Rgba c) {
        // Moves a channel 35 % of the way to 255 and drops the fraction: 110 gives 110 + 50.75, so
        // 160. Rounding here would differ by one from the expected colours.
        const auto up = [](std::uint8_t v) { return static_cast<std::uint8_t>(v + (255 - v) * 0.35f); };
        return Rgba{up(c.r), up(c.g), up(c.b), 255};
    };
    EXPECT_EQ(mod_source_color(theme, 0), theme[ACCENT_1]);
    EXPECT_EQ(mod_source_color(theme, 41), light(theme[ACCENT_1])) << "LFO 9 is LFO 1 lightened";
    EXPECT_EQ(mod_source_color(theme, 44), (Rgba{255, 160, 186, 255})) << "LFO 12 from (255, 110, 150)";
    EXPECT_EQ(mod_source_color(theme, 45), light(Rgba{80, 220, 255, 255})) << "LFO 13 from LFO 5";
    EXPECT_EQ(mod_source_color(theme, 51), light(Rgba{255, 170, 110, 255})) << "Step Seq 7 from Step Seq 3";
    // A number without a source gets the same fallback colour as source 22, so the lookup has an
    // answer beyond the table too.
    EXPECT_EQ(mod_source_color(theme, 60), (Rgba{230, 225, 120, 255}));
    EXPECT_EQ(mod_source_color(theme, 22), (Rgba{230, 225, 120, 255}));
    for (std::size_t m = 0; m < MACRO_SOURCE_IDS.size(); ++m)
        EXPECT_EQ(mod_source_color(theme, MACRO_SOURCE_IDS[m]), macro_palette_color(theme, m)) << m;
}

TEST(ModPickerGroups, EverySourceOnceInTheTablesOrder) {
    // Counts by source id, so a source left out of the groups shows as 0 and one listed twice as
    // 2.
    std::array<int, MOD_SOURCE_COUNT> seen{};
    for (const auto group : mod_picker_groups())
        for (const std::uint8_t s : group) ++seen[s];
    for (std::size_t s = 0; s < MOD_SOURCE_COUNT; ++s) EXPECT_EQ(seen[s], 1) << s;
    // The picker's order is not that of the ids: LFO 5 has id 24 and still stands fifth in its
    // group.
    EXPECT_EQ(mod_picker_groups()[0][4], 24) << "LFO 5 follows LFO 4";
    EXPECT_EQ(mod_picker_groups()[2][0], SRC_RANDOM);
    EXPECT_EQ(mod_picker_groups()[6].back(), 38) << "MIDI CC 8 last";
}

// Gives the tests direct access to the stored routes and to the generation counter beside them.
// The counter is what the edits must move when they change the routes, so most tests compare it
// before and after a call.
class TargetRoutes : public EditorFixture, public ::testing::Test {
  protected:
    PersistedFields& fields() { return state_->params->fields; }
    std::uint32_t generation() const { return state_->shared->mod_generation.load(); }
    // Replaces the list directly and leaves mod_generation alone, so a test can set up routes and
    // then count only the steps made by the edit functions.
    void store(std::vector<ModRoute> routes) { fields().mod_cfg.write()->routes = std::move(routes); }
    // Returns a copy of the routes, so the result stays valid after the read access has ended and
    // later edits do not alter it.
    std::vector<ModRoute> stored() { return fields().mod_cfg.read()->routes; }
};

TEST_F(TargetRoutes, SourceSettingsOpenTheirPageAndSayWhich) {
    struct Case {
        std::uint8_t src;
        std::uint8_t page;  // 0..3, or 9 for MACROS
        const char* toast;
    };
    // The list mixes sources of all pages on purpose: state carries over from case to case, so the
    // first macro case finds MODULATION opened by the case before it.
    const std::array cases{
        Case{50, 3, "Step Seq 6 settings are open."}, Case{11, 9, "Macro 3 settings are open."},
        Case{29, 9, "Macro 6 settings are open."},    Case{24, 1, "LFO 5 settings are open."},
        Case{19, 1, "MIDI CC 1 settings are open."},  Case{40, 1, "Step Seq 4 settings are open."},
        Case{44, 2, "LFO 12 settings are open."},     Case{18, 0, "Pitch Bend settings are open."},
        Case{23, 0, "Arp Note settings are open."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        // Everything starts out contrary to the expected result: both other panels open, another
        // tab, and a page number that no case expects. A call that did nothing would therefore
        // fail.
        state_->settings_open = state_->mixer_open = true;
        state_->mod_source_page = 7;
        state_->modulation_view = MOD_TAB_PRESETS;
        open_mod_source_settings(*state_, c.src);
        EXPECT_FALSE(state_->settings_open || state_->mixer_open);
        EXPECT_EQ(state_->assist_log.back().text, c.toast);
        if (c.page == 9) {
            EXPECT_TRUE(state_->macros_open);
            // The previous case may have left MODULATION open, so opening MACROS has to close it.
            EXPECT_FALSE(state_->modulation_open);
            EXPECT_EQ(state_->mod_source_page, 7) << "MODULATION is left as it was";
        } else {
            EXPECT_TRUE(state_->modulation_open);
            EXPECT_EQ(state_->modulation_view, MOD_TAB_SOURCES);
            EXPECT_EQ(state_->mod_source_page, c.page);
        }
    }
}

TEST_F(TargetRoutes, QueriesAndEditsTouchOnlyTheTargetsRoutes) {
    // The id "rsizex" begins with "rsize" and is there to show that targets are compared whole.
    // The routes of "rsize" stand first and third, so an edit has to find them by target and
    // source, not by position.
    store({{"rsize", 0, 0.5f, {}}, {"rsizex", 4, 0.3f, {}}, {"rsize", 4, -0.2f, {}}, {"rev", 0, 0.1f, {}}});
    EXPECT_EQ(routes_for_target(*state_, "rsize"), (std::vector<TargetRoute>{{0, 0.5f}, {4, -0.2f}}));
    EXPECT_TRUE(routes_for_target(*state_, "out").empty());

    const std::uint32_t g0 = generation();
    remove_target_routes(*state_, "out");
    // Three calls without effect: a target with no routes, a depth that is already stored, and a
    // source that has no route to this target. The last one must not create a route.
    set_route_depth(*state_, "rsize", 4, -0.2f);
    set_route_depth(*state_, "rsize", 8, 0.9f);
    EXPECT_EQ(generation(), g0) << "edits that change nothing leave the generation";

    set_route_depth(*state_, "rsize", 4, 0.7f);
    EXPECT_EQ(generation(), g0 + 1);
    // The route is changed in place and keeps its position as the third in the list.
    EXPECT_EQ(stored()[2].depth, 0.7f);

    EXPECT_TRUE(toggle_target_source(*state_, "rsize", SRC_ONSET));
    EXPECT_EQ(generation(), g0 + 2);
    // A newly picked source is appended with a depth of 0.25 and no curve.
    EXPECT_EQ(stored().back(), (ModRoute{"rsize", SRC_ONSET, 0.25f, {}}));
    EXPECT_FALSE(toggle_target_source(*state_, "rsize", SRC_ONSET)) << "a second pick takes it off";
    EXPECT_EQ(generation(), g0 + 3);
    EXPECT_EQ(stored().size(), 4u);

    remove_target_routes(*state_, "rsize");
    EXPECT_EQ(generation(), g0 + 4);
    // Both routes go in one edit, so the generation moves by one, and the other routes keep their
    // order.
    EXPECT_EQ(stored(), (std::vector<ModRoute>{{"rsizex", 4, 0.3f, {}}, {"rev", 0, 0.1f, {}}}));
}

TEST_F(TargetRoutes, FullListAndBrokenLockRefuseQuietly) {
    std::vector<ModRoute> full;
    // Fills the list to its limit of 64; the remainder keeps the source ids in 0..52.
    for (int i = 0; i < 64; ++i) full.push_back({"rev", static_cast<std::uint8_t>(i % 53), 0.1f, {}});
    full[63].target = "dly";
    store(full);
    const std::uint32_t g0 = generation();
    EXPECT_FALSE(toggle_target_source(*state_, "rsize", 0)) << "64 routes already";
    EXPECT_FALSE(toggle_target_source(*state_, "rsize", 60)) << "no source 60";
    EXPECT_EQ(generation(), g0);

    store({{"rsize", 0, 0.5f, {}}});
    const std::uint32_t g1 = generation();
    // From here the stored routes cannot be read or written. Queries answer as if there were none,
    // and edits return without moving the generation, so nobody is told of a change that did not
    // happen.
    fields().mod_cfg.lock().mark_broken();
    EXPECT_TRUE(routes_for_target(*state_, "rsize").empty());
    EXPECT_FALSE(knob_routes_text(*state_, "rsize").has_value());
    EXPECT_FALSE(toggle_target_source(*state_, "rsize", 4));
    remove_target_routes(*state_, "rsize");
    set_route_depth(*state_, "rsize", 0, 0.9f);
    EXPECT_EQ(generation(), g1);
}

TEST_F(TargetRoutes, RangesFollowPolarityAndCurves) {
    struct Case {
        const char* name;
        ModRoute route;
        float lo, hi;
    };
    const std::vector<GPoint> zero{{0, 0, 0}, {1, 0, 0}};
    // This curve's output runs from 0.5 to 1 and does not reach the lower half.
    const std::vector<GPoint> upper_half{{0, 0.5f, 0}, {1, 1, 0}};
    // The range is ordered low to high whatever the sign of the depth. A curve is applied before
    // the depth: for a one-way source 0.5..1 times 0.8 gives 0.4..0.8. For a two-way source the
    // curve's 0.5 is the middle, so 0.5..1 stands for 0..1, and times 0.5 gives 0..0.5.
    const std::array cases{
        Case{"bipolar", {"x", 0, -0.5f, {}}, -0.5f, 0.5f},
        Case{"unipolar negative", {"x", 4, -0.3f, {}}, -0.3f, 0.0f},
        Case{"unipolar positive", {"x", 4, 0.4f, {}}, 0.0f, 0.4f},
        Case{"unknown source is unipolar", {"x", 70, 0.4f, {}}, 0.0f, 0.4f},
        Case{"curve to zero", {"x", 4, 0.8f, zero}, 0.0f, 0.0f},
        Case{"unipolar curve", {"x", 4, 0.8f, upper_half}, 0.4f, 0.8f},
        Case{"bipolar curve", {"x", 0, 0.5f, upper_half}, 0.0f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [lo, hi] = route_range(c.route);
        EXPECT_NEAR(lo, c.lo, 1e-6f);
        EXPECT_NEAR(hi, c.hi, 1e-6f);
    }
    const std::vector<GPoint> broken{{0, std::numeric_limits<float>::quiet_NaN(), 0}};
    const auto [lo, hi] = route_range({"x", 4, 0.5f, broken});
    // An inverted range is the sign that no point gave a usable number, so a caller has to compare
    // the two ends before using them.
    EXPECT_GT(lo, hi) << "no number at all";
}

TEST(DialRings, SpansFollowTheBaseAndSkipFlatRoutes) {
    using Span = std::optional<std::pair<float, float>>;
    const std::vector<GPoint> zero{{0, 0, 0}, {1, 0, 0}};
    struct Case {
        const char* name;
        float base;
        std::vector<TargetRoute> routes;
        std::vector<ModRoute> full;
        std::vector<Span> want;
    };
    // A span is the base plus the route's range, cut to 0..1: 0.9 with +-0.5 gives 0.4..1.0, and
    // 0.2 lowered by 0.3 gives 0..0.2. If nothing is left, as when lowering from 0, the ring is
    // empty. At most three rings are made, and an empty one keeps its place so that the others do
    // not change rings. Curves are found in the full route list, since the short form has only
    // source and depth.
    const std::vector<Case> cases{
        {"unipolar down from 0.2", 0.2f, {{4, -0.3f}}, {}, {Span{{0.0f, 0.2f}}}},
        {"unipolar down from 0", 0.0f, {{4, -0.3f}}, {}, {Span{}}},
        {"bipolar at 0.9", 0.9f, {{0, 0.5f}}, {}, {Span{{0.4f, 1.0f}}}},
        {"four routes, three rings",
         0.5f,
         {{0, 0.1f}, {4, 0.1f}, {8, 0.0f}, {1, 0.2f}},
         {},
         {Span{{0.4f, 0.6f}}, Span{{0.5f, 0.6f}}, Span{}}},
        {"a curve to 0", 0.5f, {{4, 0.8f}}, {{"x", 4, 0.8f, zero}}, {Span{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto spans = dial_ring_spans(c.base, c.routes, c.full);
        ASSERT_EQ(spans.size(), c.want.size());
        for (std::size_t k = 0; k < spans.size(); ++k) {
            // Has to stop the test on a mismatch, because both optionals are read below once the
            // span is known to exist.
            ASSERT_EQ(spans[k].has_value(), c.want[k].has_value()) << k;
            if (!spans[k]) continue;
            EXPECT_NEAR(spans[k]->first, c.want[k]->first, 1e-6f) << k;
            EXPECT_NEAR(spans[k]->second, c.want[k]->second, 1e-6f) << k;
        }
    }
}

TEST_F(TargetRoutes, TextHandleSourceAndTargetNames) {
    store({{"rsize", 0, 0.25f, {}}, {"rsize", 4, 0.4f, {{0, 0, 0}, {1, 1, 0}}}, {"nosuch", 8, 0.1f, {}}});
    // Routes are joined in stored order, and one that bends its source through a curve is marked
    // as such.
    EXPECT_EQ(knob_routes_text(*state_, "rsize"), "LFO 1 \u00b125%, Env +40% (curve)");
    EXPECT_FALSE(knob_routes_text(*state_, "rev").has_value());

    const auto routes = routes_for_target(*state_, "rsize");
    EXPECT_EQ(dial_source(*state_, "rsize", routes), 4) << "the last route without a choice";
    // A choice made on the dial wins over the last route for as long as that source still has a
    // route to the target.
    state_->dial_selected_source["rsize"] = 0;
    EXPECT_EQ(dial_source(*state_, "rsize", routes), 0);
    // Source 8 has a route here, but to another target, so it does not count for "rsize".
    state_->dial_selected_source["rsize"] = 8;
    EXPECT_EQ(dial_source(*state_, "rsize", routes), 4) << "a source that left is not honoured";
    EXPECT_FALSE(dial_source(*state_, "rev", {}).has_value());

    // One name is returned per route, in the same order, so two routes to "rsize" give two equal
    // entries and the unknown target is third.
    const auto names = routing_target_names(*state_, stored());
    ASSERT_EQ(names.size(), 3u);
    // A known target reads as its section title followed by the parameter's own name.
    EXPECT_EQ(names[0], "REVERB \u00b7 " + param("rsize").param->name());
    EXPECT_EQ(names[2], "OTHER \u00b7 nosuch") << "the raw id where no parameter has it";
}

}  // namespace
}  // namespace keld::test_editor
