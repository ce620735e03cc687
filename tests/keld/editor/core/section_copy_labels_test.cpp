/*
 * Covers how a section copy is named, described and moved. The display name comes from the stored
 * records or, failing that, from the section title and copy number; the summary lists how one set
 * of copy options differs from another; the remap turns a parameter of one set into the id and
 * value for another set. Sets are told apart by an id prefix such as "x2_", the main set having
 * none.
 */
#include "keld/editor/core/section_copy_labels.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "editor_fixture.h"
#include "keld/params/param_classifiers.h"

namespace keld {
namespace {

class CopyLabels : public test_editor::EditorFixture, public ::testing::Test {};

TEST_F(CopyLabels, StoredNameUnlessBlankAndColourOneToEight) {
    *state_->params->fields.section_copies_names.write() = {
        {5, 1, "  ", 2},      // blank name: the title, colour kept
        {3, 0, " Lead ", 9},  // colour beyond the table: none
        {0, 2, "Air", 8},
    };
    struct Case {
        std::uint8_t section, slot;
        std::string name;
        bool coloured;
        CopyColour colour;
    };
    // The main section is number 1, so slot 0 is copy 2 and slot 1 of DELAY reads "DELAY 3". A
    // stored name keeps its spaces, and a section past the last one takes the last title, REVERB.
    const std::array cases{
        Case{5, 1, "DELAY 3", true, {255, 90, 170, 255}},
        Case{3, 0, " Lead ", false, {}},
        Case{0, 2, "Air", true, {255, 80, 80, 255}},
        Case{6, 3, "REVERB 5", false, {}},
        Case{9, 0, "REVERB 2", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CopyDisplayName got = copy_display_name(*state_, c.section, c.slot);
        EXPECT_EQ(got.name, c.name);
        EXPECT_EQ(got.coloured, c.coloured);
        // Without a colour the colour field carries no promise, so it is not compared.
        if (c.coloured) {
            EXPECT_EQ(got.colour, c.colour);
        }
    }
}

TEST(CopyOptionsSummary, DifferencesInOrder) {
    const CopyOpt ref{};
    struct Case {
        const char* want;
        CopyOpt changed;
    };
    // The parts come in a fixed order, not that of the struct: the threshold is set early but
    // named last. A trim change of 0.005 dB is too small to be listed and leaves only the general
    // word, the same as no difference. Channel 9 is past the choices and reads as the last one.
    const std::array cases{
        Case{"changed", CopyOpt{}},
        Case{"changed", CopyOpt{.trim_db = 0.005f}},
        Case{"parallel, right only", CopyOpt{.parallel = true, .chan = 9}},
        Case{"follows the voice, level match on, phase flipped, trim -3.0 dB, threshold",
             CopyOpt{.follow = 2, .thresh = -30.0f, .auto_match = true, .trim_db = -3.0f, .invert = true}},
        Case{"mid only, level +1.5 dB", CopyOpt{.level = 1.5f, .chan = 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(copy_options_summary(ref, c.changed), c.want);
    }
    // The text describes the second set as seen from the first, so options that were switched off
    // are named too.
    EXPECT_EQ(copy_options_summary(CopyOpt{.parallel = true, .follow = 1}, CopyOpt{}),
              "in series, follow off");
}

TEST_F(CopyLabels, RemapCarriesOneSectionsValuesBetweenSets) {
    set("eqmix", 0.25f);
    set("x2_eqmix", 0.75f);
    // The position is used without a check, so the ids passed in must exist in the parameter list.
    const auto remap = [&](std::string_view from, std::uint8_t section, std::string_view to,
                           std::string_view id) {
        return copy_param_remap(from, section, to,
                                state_->param_list.entries[*state_->param_list.position(id)]);
    };
    struct Case {
        std::string_view from, to, id;
        std::uint8_t section;
        std::optional<std::string> want_id;
    };
    const std::array cases{
        Case{"", "x3_", "eqmix", 0, "x3_eqmix"},
        Case{"x2_", "", "x2_eqmix", 0, "eqmix"},
        Case{"", "x3_", "x2_eqmix", 0, std::nullopt},  // a copy's id is no main-set id
        Case{"x3_", "", "x2_eqmix", 0, std::nullopt},
        Case{"", "x3_", "eqmix", 1, std::nullopt},  // not a DYNAMICS parameter
        Case{"", "x3_", "eqmix", 7, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " from '" + std::string(c.from) + "'");
        const auto got = remap(c.from, c.section, c.to, c.id);
        // Both sides must agree on having a result before either optional is read.
        ASSERT_EQ(got.has_value(), c.want_id.has_value());
        if (got) {
            EXPECT_EQ(got->id, *c.want_id);
        }
    }
    // The value is the copy's own 0.75, not the 0.25 of the main set.
    EXPECT_FLOAT_EQ(remap("x2_", 0, "", "x2_eqmix")->value, 0.75f);

    // Every EQ parameter of copy 2 lands on a parameter of copy 4.
    std::size_t carried = 0;
    for (const auto& entry : state_->param_list.entries)
        if (const auto got = copy_param_remap("x2_", 0, "x4_", entry)) {
            EXPECT_TRUE(state_->param_list.position(got->id).has_value()) << got->id;
            ++carried;
        }
    // Guards the loop above, which would also pass if nothing were carried.
    EXPECT_GT(carried, 10u);
}

}  // namespace
}  // namespace keld
