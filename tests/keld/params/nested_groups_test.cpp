/*
 * Checks parameters that repeat per element, such as rack slots, harmony voices, EQ bands and
 * taps, against literal expected numbers and texts. The row tables describe one element and are
 * tallied by kind, while the builders take a zero-based index and return one element whose
 * defaults, names and texts are then read. An EQ band is also turned into its map and compared
 * with both its members and its rows. Texts read through text_at pass through the normalized value
 * first, so the range mapping takes part in those checks.
 */
#include "keld/params/nested_groups.h"
#include "param_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include <fmt/format.h>

namespace keld {
namespace {

// Value text of a plain value as the host shows it, unit included.
using test_params::text_at;

// Takes the default through the normalized scale and back, so a range that cannot represent its
// own default shows up here and not in default_value().
float default_plain(const fw::Param& p) {
    return p.normalized_to_plain(p.default_normalized());
}

// rows describes a single element, and count says how often that element is repeated.
struct Group {
    const char* word;
    std::span<const NestedRow> rows;
    std::size_t count;
};

TEST(NestedGroups, CountsAndKindsOverAllElements) {
    const std::array groups{Group{"rack", rack_slot_rows(), RACK_SLOT_COUNT},
                            Group{"harmony", harm_voice_rows(), HARM_VOICE_COUNT},
                            Group{"match", match_gain_rows(), MATCH_BAND_COUNT},
                            Group{"doubler", dbl_voice_rows(), DBL_VOICE_COUNT},
                            Group{"tap", tap_rows(), TAP_COUNT},
                            Group{"eq", eq_band_rows(), EQ_BAND_COUNT},
                            Group{"note", note_rows(), NOTE_COUNT}};
    std::size_t floats = 0, ints = 0, bools = 0;
    for (const auto& g : groups)
        for (const auto& row : g.rows) {
            // A row stands for one parameter per element, so it adds the element count, not 1. A
            // kind that is neither Float nor Int lands in the bool tally.
            const std::size_t n = g.count;
            (row.kind == fw::ParamKind::Float ? floats : row.kind == fw::ParamKind::Int ? ints : bools) += n;
        }
    EXPECT_EQ(floats + ints + bools, NESTED_PARAM_COUNT);
    // The three tallies add up to 339. They are pinned one by one because a row that changes kind
    // leaves the sum as it was.
    EXPECT_EQ(floats, 222u);
    EXPECT_EQ(ints, 48u);
    EXPECT_EQ(bools, 69u);
}

TEST(NestedGroups, ElementMapsFollowDeclarationOrderWithEmptyGroups) {
    // The index is zero-based and the name counts from one, so index 2 gives "EQ 3 Gain" at the
    // end of this test.
    auto band = eq_band_new(2);
    const auto map = param_map_eq_band(band);
    // Stops the test on a size mismatch, since the loop uses one index for both the map and the
    // rows.
    ASSERT_EQ(map.size(), eq_band_rows().size());
    const std::array<const fw::Param*, 8> members{&band.on, &band.t,   &band.f,    &band.g,
                                                  &band.q,  &band.dyn, &band.dthr, &band.drng};
    for (std::size_t k = 0; k < map.size(); ++k) {
        EXPECT_EQ(map[k].id, eq_band_rows()[k].id);
        // Compares addresses, not values: the entry has to point at this very band's member, so
        // the band must outlive the map. The members array is written in the order the map must
        // keep.
        EXPECT_EQ(map[k].param, members[k]);
        EXPECT_EQ(map[k].param->kind(), eq_band_rows()[k].kind);
        EXPECT_TRUE(map[k].group.empty());
    }
    EXPECT_EQ(band.g.name(), "EQ 3 Gain");
}

TEST(NestedGroups, NestEntriesNumbersIdsAndGroups) {
    // One parameter serves both entries because the test looks at ids and groups, not at what the
    // pointers lead to.
    fw::BoolParam p(fw::BoolSpec{.name = "x"});
    const fw::ParamList element{{"rkk", &p, {}}, {"rkf", &p, "Inner"}};
    fw::ParamList out;
    // The number is used as given, with no one added: "rkk" becomes "rkk_12". An entry without a
    // group gets "Rack Slot 12", and one with a group has it appended after a slash.
    nest_entries(out, element, "Rack Slot", 12);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].id, "rkk_12");
    EXPECT_EQ(out[0].group, "Rack Slot 12");
    EXPECT_EQ(out[1].id, "rkf_12");
    EXPECT_EQ(out[1].group, "Rack Slot 12/Inner");
}

TEST(NestedGroups, EqBandDefaultsFollowTheirType) {
    struct Case {
        std::size_t band;  // 1-based
        bool on;
        int type;
        float hz, q;
        const char* type_text;
    };
    // Q goes with the type in these rows: 0.707 for the cut and the shelves, 1.0 for the bells.
    // Band 1 is the one listed as off.
    constexpr std::array cases{Case{1, false, 3, 40, 0.707f, "Low Cut"},
                               Case{2, true, 1, 90, 0.707f, "Low Shelf"}, Case{3, true, 0, 160, 1.0f, "Bell"},
                               Case{11, true, 0, 7000, 1.0f, "Bell"},
                               Case{12, true, 2, 12000, 0.707f, "High Shelf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("band {}", c.band));
        // The table counts bands from 1 and the builder from 0. The field is unsigned, so a row
        // with band 0 would wrap to a huge index.
        const auto b = eq_band_new(c.band - 1);
        EXPECT_EQ(b.on.default_value(), c.on);
        EXPECT_EQ(b.t.default_value(), c.type);
        EXPECT_EQ(b.t.value_text(c.type), c.type_text);
        EXPECT_FLOAT_EQ(b.f.default_value(), c.hz);
        EXPECT_FLOAT_EQ(b.q.default_value(), c.q);
        EXPECT_FLOAT_EQ(b.g.default_value(), 0.0f);
        EXPECT_FLOAT_EQ(b.dthr.default_value(), -30.0f);
        EXPECT_FLOAT_EQ(b.drng.default_value(), -6.0f);
        EXPECT_FLOAT_EQ(default_plain(b.f), c.hz);
    }
    EXPECT_EQ(eq_band_new(0).f.name(), "EQ 1 Freq");
    // From the kilohertz range on, this text keeps two decimals, unlike the tap cutoff below,
    // which shows 7000 as "7.0k Hz".
    EXPECT_EQ(eq_band_new(6).f.value_text(1000), "1.00k Hz");
    EXPECT_EQ(eq_band_new(0).f.value_text(40), "40 Hz");
}

TEST(NestedGroups, VoicesAndTapsCarryTheirColumn) {
    // Expected defaults by voice index. The interval and pan lists are read with the same index,
    // so they must stay equally long.
    constexpr std::array<int, 7> intervals{2, 4, -3, 7, -7, 6, 9};
    constexpr std::array<float, 7> harm_pans{-60, 60, -30, 30, -90, 90, 0};
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        const auto v = harm_voice_new(i);
        EXPECT_FALSE(v.hon.default_value()) << i;
        EXPECT_EQ(v.hint.default_value(), intervals[i]);
        EXPECT_FLOAT_EQ(v.hpan.default_value(), harm_pans[i]);
        EXPECT_EQ(v.hon.name(), fmt::format("Harmony {} On", i + 1));
    }
    EXPECT_FLOAT_EQ(harm_voice_new(6).hdel.default_value(), 24.0f);
    // The level text switches to "-inf" at -40 instead of printing the number.
    EXPECT_EQ(text_at(harm_voice_new(0).hlev, -40), "-inf dB");

    constexpr std::array<bool, 4> dbl_on{true, true, false, false};
    constexpr std::array<float, 4> front_back{17, 25, 81, 81};
    for (std::size_t i = 0; i < dbl_on.size(); ++i) {
        const auto v = dbl_voice_new(i);
        EXPECT_EQ(v.von.default_value(), dbl_on[i]) << i;
        EXPECT_FLOAT_EQ(v.vfb.default_value(), front_back[i]) << i;
    }
    EXPECT_EQ(text_at(dbl_voice_new(0).vrate, 0.3f), "0.30 Hz");
    EXPECT_EQ(text_at(dbl_voice_new(0).voct, -2), "-2 Oct");

    constexpr std::array<bool, 6> tap_on{true, true, true, true, false, false};
    constexpr std::array<float, 6> tap_level{60, 52, 44, 36, 28, 20};
    for (std::size_t i = 0; i < tap_on.size(); ++i) {
        const auto t = tap_new(i);
        EXPECT_EQ(t.pon.default_value(), tap_on[i]) << i;
        EXPECT_FLOAT_EQ(t.plev.default_value(), tap_level[i]) << i;
        // Default times grow by 2 per tap, from 2 for the first to 12 for the sixth. The value 2
        // is displayed as "1/8".
        EXPECT_FLOAT_EQ(t.ptime.default_value(), 2.0f * static_cast<float>(i + 1)) << i;
    }
    EXPECT_EQ(text_at(tap_new(0).ptime, 2), "1/8");
    EXPECT_EQ(text_at(tap_new(0).pcut, 7000), "7.0k Hz");
}

TEST(NestedGroups, TextsAndReadersOfSingleElements) {
    const auto slot = rack_slot_new(0);
    EXPECT_EQ(slot.rkg.name(), "Rack 1 Delay");
    // Values slightly above zero share the AUTO text with zero itself. Typing the word, in lower
    // case here, has to lead back to 0.
    EXPECT_EQ(text_at(slot.rkg, 0.4f), "AUTO");
    EXPECT_EQ(text_at(slot.rkg, 0.0f), "AUTO");
    const auto typed = slot.rkg.text_to_normalized("auto");
    ASSERT_TRUE(typed.has_value());
    EXPECT_FLOAT_EQ(slot.rkg.normalized_to_plain(*typed), 0.0f);
    EXPECT_EQ(slot.rkf.name(), "Rack 1 F");
    EXPECT_EQ(text_at(slot.rka, 0.5f), "50%");
    EXPECT_EQ(text_at(slot.rkk, 32), "Vinyl & Tape Age");

    // The index counts semitones up from C, so 0 is C, 9 is A and 11 is B.
    const auto note = note_new(9);
    EXPECT_EQ(note.n.name(), "Note A");
    EXPECT_EQ(note.n.value_text(note.n.default_value()), "Snap");
    EXPECT_EQ(note_new(0).n.name(), "Note C");
    EXPECT_EQ(note_new(11).n.name(), "Note B");

    // The text starts with the label of the band, which depends on the index, and zero carries a
    // plus sign.
    EXPECT_EQ(text_at(match_gain_new(0).mtg, 0), "100: +0.0 dB");
    EXPECT_EQ(text_at(match_gain_new(6).mtg, -3.5f), "1.6k: -3.5 dB");
}

}  // namespace
}  // namespace keld
