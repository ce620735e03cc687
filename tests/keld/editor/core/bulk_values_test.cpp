/*
 * Tests for writing many parameter values in one go and for placing harmony voices on a stage from
 * a list of values. The list tests set live parameters through the fixture, pass a value list to
 * the function under test and look at the host's gestures, the live values or the result. Expected
 * places come from stage_voice_position, so the tests check which shape, rank and side are chosen,
 * not the geometry itself. Lists may hold locked, unknown or repeated ids, and the tests pin down
 * what becomes of those.
 */
#include "keld/editor/core/bulk_values.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "keld/stages/space/voice_placement.h"

namespace keld {
namespace {

using test_editor::Gesture;

class BulkValues : public test_editor::EditorFixture, public ::testing::Test {
  protected:
    float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    // Converts from the parameter's own unit first, since set() takes a normalized value.
    void set_plain(std::string_view id, float value) {
        const ParamRef p = param(id);
        set(id, static_cast<float>(p.param->plain_to_normalized(value)));
    }
    // Keeps the Set gestures alone, in order, so a parameter counts as touched only if a value was
    // sent for it.
    std::vector<std::uint32_t> set_indices() const {
        std::vector<std::uint32_t> out;
        for (const auto& g : host_->gestures)
            if (g.kind == Gesture::Set) out.push_back(g.index);
        return out;
    }
};

// Two of the six pairs get through: eqmix, clamped from 1.7 to 1, and emix, clamped from -0.5 to
// 0. The scene ids, dmix in the locked DYNAMICS section and the unknown id are dropped without a
// gesture.
TEST_F(BulkValues, QueueClampsAndSkipsSceneGlobalAndLockedIds) {
    *state_->params->fields.locks.write() = {"DYNAMICS"};
    set("eqmix", 0.2f);
    const float scene_before = param("scene").param->unmodulated_normalized();
    const float dyn_before = param("dmix").param->unmodulated_normalized();
    // Opened first, so that the queued edits are there for take() below.
    state_->edit_log.open();
    const std::array<ParamValue, 6> values{{{"eqmix", 1.7f},
                                            {"scene", 0.9f},
                                            {"scn_on", 1.0f},
                                            {"dmix", 0.1f},
                                            {"no_such_id", 0.5f},
                                            {"emix", -0.5f}}};
    queue_param_values(*state_, *setter_, values);

    const ParamRef eqmix = param("eqmix"), emix = param("emix");
    // Comparing the whole list also proves the order, Begin, Set, End for one parameter after the
    // other, and that nothing else was sent.
    EXPECT_EQ(host_->gestures, (std::vector<Gesture>{{Gesture::Begin, eqmix.index, 0.0f},
                                                     {Gesture::Set, eqmix.index, 1.0f},
                                                     {Gesture::End, eqmix.index, 0.0f},
                                                     {Gesture::Begin, emix.index, 0.0f},
                                                     {Gesture::Set, emix.index, 0.0f},
                                                     {Gesture::End, emix.index, 0.0f}}));
    EXPECT_FLOAT_EQ(param("scene").param->unmodulated_normalized(), scene_before);
    EXPECT_FLOAT_EQ(param("dmix").param->unmodulated_normalized(), dyn_before);
    const auto logged = state_->edit_log.take();
    // Stops the test on a wrong size, as the next lines index the list.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].param, eqmix);
    EXPECT_FLOAT_EQ(logged[0].value, 1.0f);
}

TEST_F(BulkValues, NoSwitchedOnVoiceChangesNothing) {
    // With all seven voices off there is nothing to place, so even the room value in the list
    // sends no gesture.
    for (int n = 1; n <= 7; ++n) set("hon_" + std::to_string(n), 0.0f);
    const std::array<ParamValue, 2> values{{{"hroom", 2.0f}, {"hon_3", 0.0f}}};
    apply_harmony_values(*setter_, *state_, values, true);
    EXPECT_TRUE(host_->gestures.empty());
}

TEST_F(BulkValues, VoicesPlacedByPanRankAndSide) {
    // Voices 2 and 5 on (5 panned left of 2), the others off; voice 7 on but locked.
    for (int n = 1; n <= 7; ++n) set("hon_" + std::to_string(n), 0.0f);
    set("hon_7", 1.0f);
    set("hlock_7", 1.0f);
    // The third argument stays 2 in all cases, also where the list places voice 5 itself, because
    // that voice still takes up a rank.
    const auto position = [](std::uint64_t shape, std::uint64_t rank, float pan, std::int32_t side) {
        return stage_voice_position(shape, rank, 2, pan, side);
    };
    struct Case {
        const char* name;
        std::vector<ParamValue> values;
        // Voice 2's expected place: rank, side; and whether voice 5 is placed.
        std::uint64_t shape, rank2;
        std::int32_t side2;
        // Whether the call writes the pan as well: expected for shape 2, not for shape 4.
        bool voice5_placed, pans_rewritten;
    };
    // Pan -60 puts voice 5 at rank 0 and pan 40 puts voice 2 at rank 1. Voice 2's interval of 7 is
    // what the cases turn into a side step or not.
    const std::vector<ParamValue> base{{"hon_2", 1},    {"hon_5", 1},  {"hpan_2", 40},
                                       {"hpan_5", -60}, {"hint_2", 7}, {"hint_5", -3}};
    // Works on a copy, so each case starts from the same base list.
    auto with = [&](std::vector<ParamValue> extra) {
        auto v = base;
        v.insert(v.end(), extra.begin(), extra.end());
        return v;
    };
    // hroom becomes the shape with its fraction cut off, 2.9 giving 2. In the last case hsm_2 is 0
    // and hmode is 1, and the interval 7 counts as a side step just as it does with hsm_2 at 1.
    const std::array cases{
        Case{"interval +7 in mode 1 is a side step", with({{"hroom", 4}, {"hsm_2", 1}}), 4, 1, 1, true,
             false},
        Case{"interval +7 in mode 2 is not", with({{"hroom", 4}, {"hsm_2", 2}}), 4, 1, 0, true, false},
        Case{"voice 5 placed by the list keeps its rank", with({{"hroom", 2}, {"hsm_2", 2}, {"hz_5", 50}}), 2,
             1, 0, false, true},
        Case{"mode in scale: limit 7", with({{"hroom", 2.9f}, {"hsm_2", 0}, {"hmode", 1}}), 2, 1, 1, true,
             true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These start values differ from the expected ones, so a write shows. The list's pan of 40
        // is used to work out the place, but with shape 4 the parameter itself must stay at 11.
        set_plain("hpan_2", 11.0f);
        set_plain("hpan_5", -11.0f);
        set_plain("hback_2", 1.0f);
        // Drops the gestures of the case before, or voice 5 would seem touched in the case where
        // it must not be.
        host_->gestures.clear();
        apply_harmony_values(*setter_, *state_, c.values, true);

        // Pan 40 is passed as 0.4, and the place comes back in the same scale, hence the factor
        // 100. Rounding to a whole number shifts a value by at most 0.5, so 0.51 leaves a little
        // room.
        const StagePosition want2 = position(c.shape, c.rank2, 0.4f, c.side2);
        EXPECT_NEAR(plain("hfb_2"), want2.y * 100.0f, 0.51f);  // stepped to whole numbers
        EXPECT_NEAR(plain("hz_2"), want2.z * 100.0f, 0.51f);
        EXPECT_EQ(plain("hback_2"), 0.0f);
        EXPECT_NEAR(plain("hpan_2"), c.pans_rewritten ? want2.x * 100.0f : 11.0f, 0.51f);
        const auto sets = set_indices();
        const bool touched5 = std::find(sets.begin(), sets.end(), param("hfb_5").index) != sets.end();
        EXPECT_EQ(touched5, c.voice5_placed);
        // Voice 7 is on but locked, so nothing may be sent for it.
        EXPECT_EQ(std::find(sets.begin(), sets.end(), param("hfb_7").index), sets.end());
    }
    // The rank matters: were voice 2 ranked first, its place would differ.
    EXPECT_NE(position(2, 0, 0.4f, 0).y * 100.0f + position(2, 0, 0.4f, 0).x,
              position(2, 1, 0.4f, 0).y * 100.0f + position(2, 1, 0.4f, 0).x);
}

TEST_F(BulkValues, PanOrderTakesTheLastListPairThenTheParameter) {
    set_plain("hpan_1", 30.0f);
    set_plain("hpan_2", -20.0f);
    struct Case {
        const char* name;
        std::vector<ParamValue> values;
        bool use_current, want_1_before_2;
    };
    // The live pans are 30 and -20. A repeated id counts with its last value, so -90 < -20 holds,
    // where the first value, 90, would give false. In the last case the list's 50 is compared with
    // the live 30.
    const std::array cases{
        Case{"current values", {}, true, false},
        Case{"defaults",
             {},
             false,
             param("hpan_1").param->default_plain() < param("hpan_2").param->default_plain()},
        Case{"last pair counts", {{"hpan_1", 90}, {"hpan_1", -90}}, true, true},
        Case{"list against current", {{"hpan_2", 50}}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Voices count from 0 here: 0 is hpan_1 and 1 is hpan_2.
        EXPECT_EQ(harmony_pan_less(c.values, *state_, c.use_current, 0, 1), c.want_1_before_2);
    }
}

TEST_F(BulkValues, FrozenCopyByIndexAndSlot) {
    EXPECT_FALSE(is_copy_frozen(*state_, 5, 1));
    // An entry matches on both numbers in their order, so neither the swapped pair nor the same 5
    // with another second number counts as frozen.
    state_->params->fields.copy_frozen.write()->push_back({5, 1, ParamSnapshot{}});
    EXPECT_TRUE(is_copy_frozen(*state_, 5, 1));
    EXPECT_FALSE(is_copy_frozen(*state_, 1, 5));
    EXPECT_FALSE(is_copy_frozen(*state_, 5, 0));
}

}  // namespace
}  // namespace keld
