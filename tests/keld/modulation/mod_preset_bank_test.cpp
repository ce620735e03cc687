/*
 * Builds the factory preset bank and checks its order, names, routes and the settings behind them.
 * factory_mod_presets gets a list of names already taken and returns the presets category by
 * category, so the tests reach a preset either by its index or through by_name. The expected
 * routes pin down how a template, a target and a source combine, and how some categories adjust
 * the result afterwards. The last two tests call the building blocks directly: step patterns,
 * route curves and the switches a target needs.
 */
#include "keld/modulation/mod_preset_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "keld/modulation/shape_library.h"
#include "keld/records/mod_sources.h"

namespace keld {
namespace {

// Runs from the middle height 0.5 up to 1, so a source that swings both ways pushes its target in
// one direction only.
const std::vector<GPoint> ONE_WAY{{0, 0.5f, 0}, {1, 1, 0}};
// Swaps low and high: a source at 0 gives 1, a source at 1 gives 0.
const std::vector<GPoint> INVERTED{{0, 1, 0}, {1, 0, 0}};

// Returns a reference into the bank, so the bank must be a variable that outlives the result, not
// a temporary.
const ModPreset& by_name(const std::vector<ModPreset>& bank, std::string_view name) {
    const auto it = std::ranges::find(bank, name, &ModPreset::name);
    EXPECT_NE(it, bank.end()) << name;
    return *it;
}

// Copies the names in bank order, which lets callers pass a temporary bank.
std::vector<std::string> category_names(const std::vector<ModPreset>& bank, std::string_view category) {
    std::vector<std::string> names;
    for (const ModPreset& p : bank)
        if (p.category == category) names.push_back(p.name);
    return names;
}

// Passed to the generator as names it must not use again. "Breathing Reverb" is one that a
// template would otherwise produce.
const std::vector<std::string> CLASSIC_NAMES{"INIT",
                                             "Breathing Reverb",
                                             "Word Throw Echo",
                                             "Beat-Pumped Space",
                                             "Trance Gate 1/16",
                                             "Rising Build (4 Bars)",
                                             "Bright High Notes",
                                             "Grit When Loud",
                                             "Lo-Fi Wobble",
                                             "Wide on the Hook",
                                             "Mod Wheel Space",
                                             "Drifting Chorus",
                                             "Stutter Ends"};

TEST(ModPresetBank, HoldsEveryCategoryWithDistinctNamesInBuildOrder) {
    const auto bank = factory_mod_presets(CLASSIC_NAMES);
    // 304 is 11 categories of 25 plus 29 for GENRE MOTION.
    ASSERT_EQ(bank.size(), 304u);
    std::set<std::string> names;
    for (const ModPreset& p : bank) names.insert(p.name);
    EXPECT_EQ(names.size(), 304u);
    std::map<std::string, std::size_t> sizes;
    for (const ModPreset& p : bank) ++sizes[p.category];
    for (std::string_view category : FACTORY_MOD_CATEGORIES) {
        SCOPED_TRACE(category);
        const std::size_t want = category == "GENRE MOTION" ? 29 : 25;
        EXPECT_EQ(sizes[std::string(category)], want);
    }
    // Categories follow each other whole, in the browser's order.
    std::vector<std::string> order;
    // Records a category whenever it changes, so one that was split in two would show up twice and
    // fail the comparison.
    for (const ModPreset& p : bank)
        if (order.empty() || order.back() != p.category) order.push_back(p.category);
    EXPECT_EQ(order, std::vector<std::string>(FACTORY_MOD_CATEGORIES.begin(), FACTORY_MOD_CATEGORIES.end()));
    EXPECT_EQ(factory_mod_presets(CLASSIC_NAMES), bank);  // deterministic
}

TEST(ModPresetBank, LfoSweepsOpenAndCloseAsThePassesSay) {
    const auto bank = factory_mod_presets(CLASSIC_NAMES);
    const auto sweeps = category_names(bank, "LFO SWEEPS");
    ASSERT_EQ(sweeps.size(), 25u);
    EXPECT_EQ(sweeps[0], "Sine Sway Air");
    EXPECT_EQ(sweeps[1], "Triangle Drift Tilt");
    EXPECT_EQ(sweeps[2], "Saw Climb Drive");
    EXPECT_EQ(sweeps[13], "Sample & Hold Air");  // 13 targets: the 14th template wraps to "air"
    EXPECT_EQ(sweeps[24], "Exp Snap Warmth");
    struct Case {
        std::size_t index;
        std::uint8_t src;
    };
    // Sweeps and bank share indices here because LFO SWEEPS is the first category. A source id is
    // not an LFO number: id 24 belongs to LFO 5.
    for (const Case c : {Case{0, 0}, Case{1, 2}, Case{2, 24}}) {
        SCOPED_TRACE(sweeps[c.index]);
        EXPECT_EQ(bank[c.index].cfg.routes.at(0).src, c.src);
    }

    const ModPreset& sway = bank[0];
    EXPECT_EQ(sway.desc, "The air (top end): LFO 1 sways it in a smooth sine, one bar per cycle.");
    ASSERT_EQ(sway.cfg.routes.size(), 1u);
    // One source, one target. The source is bipolar, so the route carries the one-way curve and
    // the air is only ever raised from its set value.
    EXPECT_EQ(sway.cfg.routes[0], (ModRoute{.target = "air", .src = 0, .depth = 0.14f, .curve = ONE_WAY}));
    EXPECT_EQ(sway.needs, std::vector<std::string>{"e_on"});
    const LfoDef& lfo = sway.cfg.lfo[0];
    EXPECT_EQ(lfo.shape, SHAPE_SINE);
    EXPECT_TRUE(lfo.sync);
    EXPECT_EQ(lfo.div, 2);
    EXPECT_EQ(lfo.hz, 1.0f);
    EXPECT_EQ(lfo.phase, 0.0f);
    EXPECT_EQ(lfo.points, lfo_shape_points(SHAPE_SINE));
    EXPECT_FALSE(lfo.retrig);
    // A preset stores full LFO and sequencer lists, including the rows its routes do not use.
    EXPECT_EQ(sway.cfg.lfo.size(), LFO_COUNT);
    EXPECT_EQ(sway.cfg.seq.size(), SEQ_COUNT);
}

TEST(ModPresetBank, PairModeMovesTwoTargetsFromOneSlot) {
    const auto bank = factory_mod_presets(CLASSIC_NAMES);
    // Four categories of 25 come first, so index 100 is the first preset of the fifth.
    const ModPreset& build = bank[100];
    EXPECT_EQ(build.name, "4-Bar Build Thin-Out + Width");
    EXPECT_EQ(build.category, "BUILDS & DROPS");
    ASSERT_EQ(build.cfg.routes.size(), 2u);
    // Both routes read the same LFO, but each target brings its own depth, 0.14 for the low cut
    // and 0.18 for the width, and its own entry in needs.
    EXPECT_EQ(build.cfg.routes[0], (ModRoute{.target = "hpf", .src = 24, .depth = 0.14f, .curve = ONE_WAY}));
    EXPECT_EQ(build.cfg.routes[1], (ModRoute{.target = "wmid", .src = 24, .depth = 0.18f, .curve = ONE_WAY}));
    EXPECT_EQ(build.needs, (std::vector<std::string>{"c_on", "i_on"}));
    EXPECT_EQ(build.desc,
              "The low cut and the stereo width: LFO 5 builds them over 4 bars, then resets for the drop.");
    EXPECT_EQ(build.cfg.lfo[4].shape, SHAPE_EXP_RISE);
    // Division 0 is the 4-bar cycle that the description promises, as 2 is one bar in the sweep
    // above.
    EXPECT_EQ(build.cfg.lfo[4].div, 0);
}

TEST(ModPresetBank, TakenNamesAreSkippedAndTheCategoryStillFills) {
    // With the name taken, the template and target pair behind "Breathing Reverb" is dropped.
    // "Pulsing Room" moves up from second to first, and one further pair is built at the end to
    // keep the count at 25.
    const auto with = category_names(factory_mod_presets(CLASSIC_NAMES), "SPACE & ECHO");
    const auto without = category_names(factory_mod_presets({}), "SPACE & ECHO");
    ASSERT_EQ(with.size(), 25u);
    ASSERT_EQ(without.size(), 25u);
    EXPECT_EQ(with.front(), "Pulsing Room");
    EXPECT_EQ(without.front(), "Breathing Reverb");
    EXPECT_EQ(std::ranges::find(with, "Breathing Reverb"), with.end());
    // Without the skip the category stops one pair earlier.
    EXPECT_EQ(std::vector<std::string>(without.begin() + 1, without.end()),
              std::vector<std::string>(with.begin(), with.end() - 1));
}

TEST(ModPresetBank, PostStepsShapeTheirCategories) {
    const auto bank = factory_mod_presets(CLASSIC_NAMES);
    struct Case {
        std::string_view preset;
        std::string_view target;
        std::uint8_t src;
        float depth;
        std::vector<GPoint> curve;
    };
    // A negative depth lowers the target as the source rises, which is how the ducking presets
    // work. The gate combines a negative depth with INVERTED: a closed step (0) becomes 1 and
    // takes the full -0.55, while an open step (1) becomes 0 and leaves the level alone.
    const std::vector<Case> cases{
        {"Trance Gate Level", "out", SEQ_SOURCE_IDS[0], -0.55f, INVERTED},
        {"Sing-Ducked Reverb", "rev", SRC_VOCAL_ENVELOPE, -0.22f, {}},
        {"Loud-Opened Echo", "dly", SRC_VOCAL_ENVELOPE, 0.25f, curve_presets()[5].points},
        {"Quarter Pump Level", "out", LFO_SOURCE_IDS[0], -0.18f, ONE_WAY},
        {"Kick-Punched Level", "out", SRC_BEAT_FOLLOWER, 0.25f, {}},
        {"Kick-Ducked Reverb", "rev", SRC_BEAT_FOLLOWER, -0.22f, {}},
        {"Mod Wheel Reverb", "rev", SRC_MOD_WHEEL, 0.22f, {}},
    };
    // Ties index 5 to its curve by name, so a reordered preset list fails here and not just as a
    // puzzling curve mismatch above.
    ASSERT_EQ(curve_presets()[5].name, "Only Loud");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        const ModPreset& p = by_name(bank, c.preset);
        ASSERT_EQ(p.cfg.routes.size(), 1u);
        EXPECT_EQ(p.cfg.routes[0].target, c.target);
        EXPECT_EQ(p.cfg.routes[0].src, c.src);
        EXPECT_FLOAT_EQ(p.cfg.routes[0].depth, c.depth);
        EXPECT_EQ(p.cfg.routes[0].curve, c.curve);
    }
    EXPECT_EQ(by_name(bank, "Sing-Ducked Reverb").cfg.env_release, 260.0f);
    const ModPreset& pan = by_name(bank, "Auto-Pan Position");
    // Panning should swing to both sides of the centre, so this bipolar source goes without the
    // one-way curve that other routes get.
    EXPECT_TRUE(mod_source_is_bipolar(pan.cfg.routes.at(0).src));
    EXPECT_TRUE(pan.cfg.routes[0].curve.empty());

    // Arp chops play from rows 5-8: a pattern that fell on row 1 stays there and is copied to row 5.
    for (const ModPreset& p : bank) {
        if (p.category != "ARP & CHOPS") continue;
        SCOPED_TRACE(p.name);
        for (const ModRoute& r : p.cfg.routes) {
            // Searches the ids of rows 1-4; getting the end of that stretch back means the route
            // uses none of them.
            EXPECT_EQ(std::ranges::find(SEQ_SOURCE_IDS.begin(), SEQ_SOURCE_IDS.begin() + 4, r.src),
                      SEQ_SOURCE_IDS.begin() + 4);
            // The arp sources work only with the arp on, so the preset has to ask for it. For any
            // other source the description must name the row in use, which catches a route moved
            // to a new row with its text left behind.
            if (r.src == SRC_ARP_GATE || r.src == SRC_ARP_NOTE) {
                EXPECT_NE(std::ranges::find(p.needs, "arp_on"), p.needs.end());
            } else {
                EXPECT_NE(p.desc.find(fmt::format(": {} ", MOD_SOURCES[r.src].name)), std::string::npos);
            }
        }
    }
    const ModPreset& chop = by_name(bank, "Triplet Chop Echo");
    EXPECT_EQ(chop.cfg.routes.at(0).src, SEQ_SOURCE_IDS[4]);
    // The pattern is copied, not moved: row 1 keeps it, and row 5, which the route reads, holds
    // the same.
    EXPECT_EQ(chop.cfg.seq[0], chop.cfg.seq[4]);
    EXPECT_EQ(chop.cfg.seq[4].steps, 6);
    EXPECT_EQ(chop.desc, "The echo: Step Seq 5 chops it in 8th triplets.");
    // PERFORMANCE MIDI: 20 templates, the first five twice.
    const auto perf = category_names(bank, "PERFORMANCE MIDI");
    // Twenty templates fill 25 places, so index 20 starts again with the first template, now on
    // another target.
    EXPECT_EQ(perf[20], "Mod Wheel Echo");
    // The trailing space belongs to the match: it keeps "CC 1 " from also counting a name that
    // begins with "CC 10".
    for (std::string_view tmpl : {"Mod Wheel ", "Aftertouch ", "Velocity ", "Pitch Bend ", "CC 1 "})
        EXPECT_EQ(std::ranges::count_if(perf, [&](const std::string& n) { return n.starts_with(tmpl); }), 2)
            << tmpl;
    EXPECT_EQ(std::ranges::count_if(perf, [](const std::string& n) { return n.starts_with("Macro 8 "); }), 1);
}

TEST(ModPresetBank, LayeredMotionSharesItsSources) {
    const auto bank = factory_mod_presets(CLASSIC_NAMES);
    // Serves as the yardstick: the other presets of the category must hold the same LFOs from row
    // 9 on and the same sequencers from row 5 on.
    const ModPreset& living = by_name(bank, "Living Room");
    for (const ModPreset& p : bank) {
        if (p.category != "LAYERED MOTION") continue;
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.cfg.rand_smooth, 0.6f);
        EXPECT_TRUE(std::equal(p.cfg.lfo.begin() + 8, p.cfg.lfo.end(), living.cfg.lfo.begin() + 8));
        // "Heartbeat" puts a pattern of its own in row 5 (index 4), so its comparison starts one
        // row later.
        EXPECT_TRUE(std::equal(p.cfg.seq.begin() + (p.name == "Heartbeat" ? 5 : 4), p.cfg.seq.end(),
                               living.cfg.seq.begin() + (p.name == "Heartbeat" ? 5 : 4)));
    }
    EXPECT_EQ(living.cfg.lfo[9].phase, 0.125f);
    EXPECT_EQ(living.cfg.lfo[15].shape, SHAPE_SINE);
    EXPECT_EQ(living.cfg.lfo[15].div, 0);
    EXPECT_EQ(by_name(bank, "Heartbeat").cfg.seq[4].glide, 0.05f);
    EXPECT_EQ(by_name(bank, "Everything Moves").cfg.routes.size(), 12u);
}

TEST(ModPresetBank, GenreMotionFollowsTheRule) {
    const auto bank = factory_mod_presets(CLASSIC_NAMES);
    const ModPreset& trap = by_name(bank, "Trap Motion");
    ASSERT_EQ(trap.cfg.routes.size(), 3u);
    // The first two routes share LFO 1 and carry the genre's movement. The third lets the voice
    // push the reverb down by up to 0.15 while it sings.
    EXPECT_EQ(trap.cfg.routes[0], (ModRoute{.target = "dly", .src = 0, .depth = 0.25f, .curve = ONE_WAY}));
    EXPECT_EQ(trap.cfg.routes[1], (ModRoute{.target = "air", .src = 0, .depth = 0.14f, .curve = ONE_WAY}));
    EXPECT_EQ(trap.cfg.routes[2],
              (ModRoute{.target = "rev", .src = SRC_VOCAL_ENVELOPE, .depth = -0.15f, .curve = {}}));
    EXPECT_EQ(trap.cfg.lfo[0].shape, SHAPE_SAMPLE_HOLD);
    EXPECT_EQ(trap.cfg.lfo[0].div, 13);
    // The pattern is stored even though none of the three routes reads a sequencer. The list is
    // cut to 16 values for the comparison because it is longer than the pattern.
    EXPECT_EQ(std::vector<float>(trap.cfg.seq[0].vals.begin(), trap.cfg.seq[0].vals.begin() + 16),
              (std::vector<float>{1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1}));
    // Needs are gathered in route order without repeats: the echo brings s_on and dly_on, the air
    // e_on, and the reverb adds just rev_on because s_on is already there.
    EXPECT_EQ(trap.needs, (std::vector<std::string>{"s_on", "dly_on", "e_on", "rev_on"}));
    EXPECT_EQ(trap.desc, "Trap: hi-hat-fast echo and pumping air, on LFO 1 (Sample & Hold).");

    const ModPreset& kpop = by_name(bank, "K-Pop Motion");
    EXPECT_EQ(kpop.cfg.routes.at(0).src, 0);
    EXPECT_EQ(kpop.cfg.routes.size(), 3u);
    EXPECT_EQ(kpop.cfg.routes[2].target, "rev");

    const ModPreset& dancehall = by_name(bank, "Dancehall Motion");
    // The exception to the three-route rule, which is why the loop below leaves it out: it has two
    // routes, the first on LFO 16, and a pattern in row 8.
    ASSERT_EQ(dancehall.cfg.routes.size(), 2u);
    EXPECT_EQ(dancehall.cfg.routes[0].src, LFO_SOURCE_IDS[15]);
    EXPECT_EQ(dancehall.cfg.routes[1].target, "haas");
    EXPECT_EQ(dancehall.cfg.seq[7].vals[0], 1.0f);
    EXPECT_EQ(dancehall.cfg.seq[7].vals[1], 0.0f);
    EXPECT_EQ(dancehall.cfg.seq[7].vals[2], 1.0f);
    for (const ModPreset& p : bank) {
        if (p.category == "GENRE MOTION" && p.name != "Dancehall Motion") {
            EXPECT_EQ(p.cfg.routes.size(), 3u) << p.name;
        }
    }
}

TEST(ModPresetBank, StepPatternsReadTheirOwnAlphabet) {
    struct Case {
        char c;
        float want;
    };
    // x, o and - stand for 1, 0.5 and 0.25, and a digit for itself over 9, so 3 is 0.333. Other
    // characters give 0, and case matters: X is silent although x is full.
    for (const Case c : {Case{'x', 1.0f}, Case{'o', 0.5f}, Case{'-', 0.25f}, Case{'9', 1.0f},
                         Case{'3', 3.0f / 9.0f}, Case{'.', 0.0f}, Case{'X', 0.0f}}) {
        SCOPED_TRACE(c.c);
        EXPECT_FLOAT_EQ(pattern_step_values(c.c), c.want);
    }
    ModConfig config = mod_config_default();
    mod_config_fill_defaults(config);
    // The step count comes from the length of the text, here 3. The value list still has
    // SEQ_MAX_STEPS entries, with 0 after the last character.
    set_step_pattern(config, 3, "x-o", 11, 0.2f);
    EXPECT_EQ(config.seq[3].steps, 3);
    EXPECT_EQ(config.seq[3].div, 11);
    EXPECT_EQ(config.seq[3].glide, 0.2f);
    ASSERT_EQ(config.seq[3].vals.size(), SEQ_MAX_STEPS);
    EXPECT_EQ(config.seq[3].vals[1], 0.25f);
    EXPECT_EQ(config.seq[3].vals[3], 0.0f);
    // An empty pattern becomes one step, so there is never a step count of 0.
    set_step_pattern(config, 2, "", 13, 0.0f);
    EXPECT_EQ(config.seq[2].steps, 1);
    // Longer text than the sequencer can hold is cut off at SEQ_MAX_STEPS.
    set_step_pattern(config, 1, std::string(40, 'x'), 13, 0.0f);
    EXPECT_EQ(config.seq[1].steps, SEQ_MAX_STEPS);
    EXPECT_EQ(config.seq[1].vals.size(), SEQ_MAX_STEPS);
    // A row past the list is refused whole.
    const ModConfig before = config;
    set_step_pattern(config, SEQ_COUNT, "xxxx", 13, 0.0f);
    // Compares the whole config, so a partial write or a list grown by one row would show as well.
    // SEQ_COUNT is the first index past the last row.
    EXPECT_EQ(config, before);
}

TEST(ModPresetBank, RoutesCurveOnlyBipolarSources) {
    // LFO, random and pitch bend swing below zero and get the one-way curve. The onset runs from 0
    // to 1 and needs none.
    EXPECT_EQ(make_mod_route("air", 0, 0.1f).curve, ONE_WAY);
    EXPECT_EQ(make_mod_route("air", SRC_RANDOM, 0.1f).curve, ONE_WAY);
    EXPECT_EQ(make_mod_route("air", SRC_PITCH_BEND, 0.1f).curve, ONE_WAY);
    EXPECT_TRUE(make_mod_route("air", SRC_ONSET, 0.1f).curve.empty());
    EXPECT_TRUE(make_mod_route("air", 60, 0.1f).curve.empty());
    const auto targets = mod_preset_targets();
    // Returns the target by value, so the result does not depend on the targets list.
    const auto find = [&](std::string_view id) { return *std::ranges::find(targets, id, &ModTarget::id); };
    // The second target is passed by pointer and is optional. Its needs follow those of the first,
    // and a switch both share, s_on, is listed once.
    EXPECT_EQ(collect_target_needs(find("rev"), &targets[12]),
              (std::vector<std::string>{"s_on", "rev_on", "dly_on"}));
    EXPECT_TRUE(collect_target_needs(find("outpan")).empty());
}

}  // namespace
}  // namespace keld
