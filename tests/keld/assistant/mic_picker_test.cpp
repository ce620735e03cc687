/*
 * Checks the microphone picker from typed text to the chosen setting and its descriptions. A query
 * is normalised, matched and ranked against the model table, and the hits become list rows next to
 * generic types and headings. Picking a row yields a MicChoice, which the text functions turn into
 * names, hover texts and specs. Two numberings meet here: rows and search hits count models from
 * 0, while MicChoice::db counts from 1 and uses 0 for no listed mic. That is why the tests keep
 * adding or subtracting one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include <fmt/format.h>

#include "keld/assistant/mic_list.h"
#include "keld/assistant/mic_search.h"
#include "keld/assistant/mic_texts.h"
#include "keld/stages/mic/mic_curves.h"

namespace keld {
namespace {

// Looks up the 1-based number of a model, so callers subtract 1 to get its row. A missing model is
// reported with EXPECT because ASSERT cannot be used in a function that returns a value; the
// result is then 0.
std::uint64_t db_of(std::string_view brand, std::string_view model) {
    const auto db = find_mic(brand, model);
    EXPECT_TRUE(db) << brand << " " << model;
    return db.value_or(0);
}

// Takes the 0-based row, as search_mics returns it, and serves to make failures readable.
std::string row_name(std::size_t index) {
    const MicModel& m = mic_models()[index];
    return fmt::format("{} {}", m.brand, m.model);
}

// Letters are lowered and stripped of their accents, digits stay, and spaces and punctuation
// vanish. The æ in "Kjær" is dropped, not spelled out, and bytes that are not valid UTF-8 vanish
// as well. A text can therefore end up empty.
TEST(MicSearch, NormalisingFoldsCaseAccentsAndPunctuation) {
    struct Case {
        const char* text;
        const char* want;
    };
    constexpr std::array cases{
        Case{"RØDE NT1-A", "rodent1a"},
        Case{"SM 58", "sm58"},
        Case{"sm-58", "sm58"},
        Case{"Brüel & Kjær", "bruelkjr"},
        Case{"Électro", "electro"},
        Case{"Ö ó Ø è ë", "oooee"},
        Case{"---", ""},
        Case{"  ", ""},
        Case{"\xff\xfe", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(normalize_mic_text(c.text), c.want);
    }
}

TEST(MicSearch, SpellingsOfOneModelRankAlikeWithTheModelFirst) {
    const std::size_t sm58 = db_of("Shure", "SM58") - 1;
    // No limit is given, so the comparisons below cover the complete result and its order, not
    // just the top hit.
    const auto want = search_mics("sm58", std::nullopt);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(want.front(), sm58);
    EXPECT_EQ(mic_search_rank("sm58", sm58), 0);
    for (const char* query : {"SM 58", "sm-58", " Sm58 "}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(search_mics(query, std::nullopt), want);
    }
    // The accented brand is found by its plain spelling.
    const auto rode = search_mics("rode nt1-a", 5);
    ASSERT_FALSE(rode.empty());
    EXPECT_EQ(row_name(rode.front()), "R\u00D8DE NT1-A");
}

// A lower rank is a better match, and none means the row is no hit. In "akg sm58" the model fits,
// but one token found in neither brand nor model is enough to rule the row out.
TEST(MicSearch, RanksAreOrderedAndStableWithinARank) {
    struct Case {
        const char* query;
        const char* brand;
        const char* model;
        std::optional<int> rank;
    };
    const std::array cases{
        Case{"shure sm58", "Shure", "SM58", 0},  // brand + model is the whole text
        Case{"sm5", "Shure", "SM58", 1},         // the model starts with it
        Case{"shure sm", "Shure", "SM58", 1},    // brand + model starts with it
        Case{"58 sm", "Shure", "SM58", 2},       // every token in the model, not in order
        Case{"shure 58", "Shure", "SM58", 3},    // a token only in the brand
        Case{"7b", "Shure", "SM7B", 2},         Case{"akg sm58", "Shure", "SM58", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(mic_search_rank(c.query, db_of(c.brand, c.model) - 1), c.rank);
    }
    // Two short tokens that match many rows with different ranks. The size check also makes the
    // slice of three further down valid.
    const auto hits = search_mics("c 1", std::nullopt);
    ASSERT_GT(hits.size(), 10u);
    std::set<int> ranks;
    for (std::size_t i = 1; i < hits.size(); ++i) {
        const int a = *mic_search_rank("c 1", hits[i - 1]), b = *mic_search_rank("c 1", hits[i]);
        ranks.insert(b);
        // The order is by rank, then by table row. The strict comparison also means that no model
        // is listed twice.
        EXPECT_TRUE(a < b || (a == b && hits[i - 1] < hits[i])) << row_name(hits[i]);
    }
    // Without at least two ranks among the hits, the loop would only have tested the table order.
    EXPECT_GT(ranks.size(), 1u);
    // A limit must cut the sorted result, so the best hits remain and not merely the first ones
    // found.
    EXPECT_EQ(search_mics("c 1", 3), std::vector(hits.begin(), hits.begin() + 3));
    // A query with nothing left after normalising matches no mic at all, rather than all of them.
    EXPECT_TRUE(search_mics("  -- ", std::nullopt).empty());
}

TEST(MicList, BlankSearchShowsEveryPopularPairThenTheGenericRows) {
    // The column constants also serve as the index into POPULAR_MICS, so the two columns have
    // their own popular list, headings and generic rows.
    for (std::uint8_t column : {MIC_SOURCE, MIC_TARGET}) {
        SCOPED_TRACE(column);
        const auto rows = mic_list_rows(column, "   ");
        const std::size_t generic = column == MIC_SOURCE ? MIC_TYPE_COUNT : MIC_TARGET_COUNT;
        // Heading at 0, popular mics at 1 to 12, second heading at 13, generic rows from 14 on.
        ASSERT_EQ(rows.size(), 1 + 12 + 1 + generic);
        EXPECT_EQ(rows[0].text, column == MIC_SOURCE ? "POPULAR MICS" : "POPULAR TARGETS");
        for (std::size_t i = 0; i < 12; ++i) {
            const MicPair& pair = POPULAR_MICS[column][i];
            // A mic row holds only its table row and no text; mic_row_texts supplies the words
            // later. db_of also reports a popular pair that is not in the model table.
            EXPECT_EQ(rows[1 + i],
                      (MicListRow{MicListRow::Kind::Mic, db_of(pair.brand, pair.model) - 1, {}}));
        }
        EXPECT_EQ(rows[13].text, column == MIC_SOURCE ? "NOT ON THE LIST? PICK A TYPE" : "GENERIC STYLES");
        for (std::size_t i = 0; i < generic; ++i)
            EXPECT_EQ(rows[14 + i], (MicListRow{MicListRow::Kind::Type, i, {}}));
    }
}

// Unlike spaces alone, which count as a blank search, a text of pure punctuation shows neither the
// popular mics nor a heading.
TEST(MicList, SearchRowsTypesHitsAndTheirHeadings) {
    const auto count = [](const std::vector<MicListRow>& rows, MicListRow::Kind kind) {
        return std::ranges::count(rows, kind, &MicListRow::kind);
    };
    // Nothing left after normalising: every generic row, no mic, no NO MATCH.
    for (std::uint8_t column : {MIC_SOURCE, MIC_TARGET}) {
        const auto rows = mic_list_rows(column, "---");
        EXPECT_EQ(count(rows, MicListRow::Kind::Type), column == MIC_SOURCE ? 8 : 10);
        EXPECT_EQ(rows.size(), column == MIC_SOURCE ? 8u : 10u);
    }
    // A generic name first, then the mics.
    const auto sm58 = mic_list_rows(MIC_SOURCE, "sm58");
    ASSERT_GE(sm58.size(), 2u);
    EXPECT_EQ(sm58[0], (MicListRow{MicListRow::Kind::Type, 3, {}}));  // "SM58-style dynamic"
    EXPECT_EQ(sm58[1], (MicListRow{MicListRow::Kind::Mic, db_of("Shure", "SM58") - 1, {}}));
    // More than 80 hits: 80 rows and the rest counted.
    const std::size_t total = search_mics("a", std::nullopt).size();
    ASSERT_GT(total, 80u);
    // The search total does not depend on the column. Rows are counted by kind because generic
    // names may match "a" as well. With 100 hits, for example, the last row would read "+20 more:
    // keep typing".
    const auto many = mic_list_rows(MIC_TARGET, "a");
    EXPECT_EQ(count(many, MicListRow::Kind::Mic), 80);
    EXPECT_EQ(many.back().text, fmt::format("+{} more: keep typing", total - 80));
    // The hint stands in a row of its own, so the list is not empty even without a hit.
    const auto none = mic_list_rows(MIC_SOURCE, "zzzzqx");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].text, "NO MATCH: try the model only (\"7b\", \"2020\"), or pick a type");
}

TEST(MicList, PicksKeepTheTypeAndSelectOneRow) {
    const MicChoice current{.type = 4, .db = 0, .sw = 0};
    const MicListRow sm58{MicListRow::Kind::Mic, db_of("Shure", "SM58") - 1, {}};
    // Picking a mic stores its row plus 1 and leaves the type at 4.
    const MicChoice picked = mic_row_pick(sm58, current);
    EXPECT_EQ(picked, (MicChoice{.type = 4, .db = sm58.index + 1, .sw = 0}));
    EXPECT_TRUE(mic_row_selected(sm58, picked));
    // While a listed mic is picked, no type row shows as selected, not even its kept type.
    for (std::size_t t = 0; t < MIC_TYPE_COUNT; ++t)
        EXPECT_FALSE(mic_row_selected({MicListRow::Kind::Type, t, {}}, picked));
    // The reverse is not symmetrical: picking a type clears the listed mic and its setting. If db
    // stayed set, the type row could not show as selected.
    EXPECT_EQ(mic_row_pick({MicListRow::Kind::Type, 6, {}}, picked), (MicChoice{.type = 6}));
    EXPECT_TRUE(mic_row_selected({MicListRow::Kind::Type, 4, {}}, current));
    // The second text tells the two kinds of row apart: the word "type" for a generic row, type
    // and patterns for a listed mic.
    EXPECT_EQ(mic_row_texts({MicListRow::Kind::Type, 3, {}}, MIC_SOURCE),
              (std::pair<std::string, std::string>{"SM58-style dynamic", "type"}));
    EXPECT_EQ(mic_row_texts({MicListRow::Kind::Mic, 0, {}}, MIC_SOURCE).second,
              "condenser \u00B7 multi-pattern");
}

TEST(MicSettings, StepsWrapAndTheHoverListsOrCountsThem) {
    struct Step {
        std::uint64_t current, count;
        int step;
        std::uint64_t want;
    };
    // Steps wrap at both ends: 3 + 1 of 4 gives 0, and 0 - 1 gives 3. The values are unsigned, so
    // a step back from 0 must not be left as a huge number.
    constexpr std::array steps{Step{3, 4, +1, 0}, Step{0, 4, -1, 3}, Step{1, 4, +1, 2}, Step{0, 2, -1, 1}};
    for (const auto& s : steps) EXPECT_EQ(step_setting(s.current, s.count, s.step), s.want);

    // Settings count from 0, so sw = 1 is the second label, and the marker in the hover text
    // stands before "cardioid".
    const MicChoice cm28{.db = 1, .sw = 1};  // four patterns
    ASSERT_EQ(mic_variant_count(1), 4u);
    EXPECT_EQ(setting_hover_text(cm28, MIC_SOURCE),
              "SETTING: this mic's switch settings and patterns, each with its own curve (the first is the "
              "default: cardioid / flat). Set it to how the mic was set when you recorded. Click to step "
              "through: omni \u00B7 \u25B6 cardioid \u00B7 wide cardioid \u00B7 hypercardioid.");
    // Nine blank variants are one more than the hover text lists. The marker must still land on
    // index 8, the last one, and a variant without a name reads "default".
    const std::array<MicVariant, 9> nine{};
    EXPECT_EQ(setting_labels(nine, 8).back(), "\u25B6 default");
    // A row with more than 8 settings, if the table has one, is counted, not listed.
    for (std::uint64_t db = 1; db <= MIC_MODEL_COUNT; ++db) {
        if (mic_variant_count(db) > 8) {
            EXPECT_TRUE(setting_hover_text({.db = db}, MIC_TARGET)
                            .ends_with(fmt::format(" all {} with \u25C0 \u25B6.", mic_variant_count(db))));
        }
    }
}

// Parameters arrive as floats and may be out of range. Negative values become 0, but a type or
// model past its table is kept in the choice, and only the name falls back.
TEST(MicTexts, ChoicesReadFromParametersAndNameThemselves) {
    const std::uint64_t cm28 = 1, sm58 = db_of("Shure", "SM58");
    struct Case {
        float type, model, setting;
        MicChoice want;
        const char* source_name;
    };
    // Model 4000 is kept, yet the name comes from type 2 and the setting is dropped. The CM28 has
    // settings 0 to 3, so 2 is kept and named in brackets, while 4 goes back to 0 and not to 3.
    // With no model picked, the setting is 0 as well.
    const std::array cases{
        Case{3, 0, 0, {3, 0, 0}, "SM58-style dynamic"},
        Case{-2, -1, -5, {0, 0, 0}, "Not sure / flat"},
        Case{12, 0, 2, {12, 0, 0}, "Lavalier / clip-on"},  // past the table: the last row
        Case{2, 4000, 1, {2, 4000, 0}, "Budget large condenser"},
        Case{0, float(cm28), 2, {0, cm28, 2}, "Advanced Audio CM28 (wide cardioid)"},
        Case{0, float(cm28), 4, {0, cm28, 0}, "Advanced Audio CM28"},
        Case{5, float(sm58), 0, {5, sm58, 0}, "Shure SM58"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source_name);
        const MicChoice got = mic_choice_from_values(c.type, c.model, c.setting);
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(source_choice_name(got), c.source_name);
    }
    EXPECT_EQ(target_choice_name({.type = 1}), "U87-style");
    // Targets fall back in the same way: 40 is past the table and gives the name of its last row.
    EXPECT_EQ(target_choice_name({.type = 40}), "Ribbon-style");
}

TEST(MicTexts, DescriptionsSayTheCurveIsTheFamilysWhileNoneIsMeasured) {
    // The texts below hold only while no curve is measured. Once one is, the test stops here, and
    // the expected wording has to be reconsidered.
    ASSERT_EQ(mic_measured_count(), 0u);
    const MicChoice sm58{.db = db_of("Shure", "SM58")};
    const MicModel& row = *listed_mic(sm58);
    // mic_class is a plain index into MIC_CLASSES, so the expected text follows the table and need
    // not be repeated here.
    const MicClassRow& cls = MIC_CLASSES[row.mic_class];
    EXPECT_EQ(
        mic_choice_description(sm58, MIC_SOURCE),
        fmt::format("Shure SM58: dynamic, {}. No published curve: modeled with the {} family curve ({}).",
                    row.polar, cls.name, cls.description));
    // No figure is known: the info text is the description alone, the SPECS line type and patterns.
    EXPECT_EQ(mic_info_text(sm58, MIC_TARGET), mic_choice_description(sm58, MIC_TARGET));
    EXPECT_EQ(mic_specs(sm58), fmt::format("dynamic \u00B7 {}", row.polar));
    // A generic type has no specs at all, which differs from a listed mic whose patterns are
    // unknown.
    EXPECT_EQ(mic_specs({.type = 2}), std::nullopt);
    // Patterns not known for certain are left out, not shown as an empty item.
    const std::uint64_t at2020 = db_of("Audio-Technica", "AT2020");
    // Makes sure the example still fits: if this model gained patterns, the checks below would no
    // longer test the empty case.
    ASSERT_TRUE(mic_models()[at2020 - 1].polar.empty());
    EXPECT_TRUE(mic_choice_description({.db = at2020}, MIC_SOURCE)
                    .starts_with("Audio-Technica AT2020: condenser. No published curve"));
    EXPECT_EQ(mic_specs({.db = at2020}), "condenser");
    EXPECT_EQ(mic_row_texts({MicListRow::Kind::Mic, at2020 - 1, {}}, MIC_SOURCE).second, "condenser");
    // The same type number means different things in the two columns, so the column decides which
    // table describes it.
    EXPECT_EQ(mic_choice_description({.type = 3}, MIC_SOURCE), MIC_TYPES[3].description);
    EXPECT_EQ(mic_choice_description({.type = 3}, MIC_TARGET), MIC_TARGETS[3].description);
    EXPECT_EQ(mic_modeler_subtitle().find("measured"), std::string::npos);
    EXPECT_EQ(mic_modeler_footer().find("MEASURED"), std::string::npos);
}

// Models refer to their family by position, so the order matters as much as the wording: moving or
// inserting a row would give models another family's name and description.
TEST(MicTexts, ClassTableHasTheTwentyNineFamilies) {
    struct Row {
        const char* name;
        const char* description;
    };
    constexpr std::array<Row, 29> want{{
        {"flat measurement mic", "Measurement-style: almost flat, nothing to take out or add"},
        {"large condenser",
         "Studio large condenser: a little low-end warmth up close and an open lift around 10 kHz"},
        {"tube condenser", "Tube large condenser: warm lows, a silky airy top and a touch of tube warmth"},
        {"bright budget condenser", "Affordable large condenser: a sharp, sibilant presence peak near 7 kHz"},
        {"small condenser",
         "Small-diaphragm (pencil) condenser: even and detailed, a light low end, a little top lift"},
        {"handheld condenser", "Stage condenser: thin-ish lows, a clear presence lift and some air"},
        {"USB condenser", "USB condenser: thin lows and a harsh bump around 5 kHz"},
        {"vocal dynamic", "Handheld vocal dynamic: a presence bump, rolled-off top, boomy up close"},
        {"supercardioid dynamic",
         "Tight stage dynamic: more presence bite, a rolled-off top, a big close-up low end"},
        {"instrument dynamic", "Instrument dynamic: mid-forward bite, thin lows, a dull top"},
        {"broadcast dynamic", "Broadcast / podcast dynamic: smooth, rich lows, a tamed top"},
        {"kick / bass mic", "Kick drum mic: big lows, scooped mids, a clicky 4 kHz"},
        {"ribbon", "Ribbon: dark, smooth and vintage, a full low end"},
        {"lavalier", "Clip-on mic: thin, with a bright, hissy top"},
        {"headset", "Pro headset mic: light lows, a forward 4 kHz, some air"},
        {"shotgun", "Shotgun / camera mic: thin lows, a forward presence, a bright top"},
        {"boundary mic", "Boundary / plate mic: light lows, a mid lift"},
        {"U87 signature", "The classic studio condenser: even and open, a gentle lift around 9 kHz"},
        {"C12 signature", "Vintage tube condenser: silky, airy top, a warm low end"},
        {"U47 signature", "Vintage tube: big, warm and round, a softer top"},
        {"U47 FET signature", "FET 47: full, punchy lows, a forward upper mid, a softer top"},
        {"251 signature", "Vintage tube: forward mids and a bright, open top"},
        {"TLM103 signature", "Modern condenser: clean with a clear presence lift"},
        {"C414 signature", "Bright, detailed condenser: open highs, a touch of presence"},
        {"SM7B signature", "Broadcast / rap dynamic: smooth, rich lows, a tamed top"},
        {"RE20 signature", "Radio dynamic: warm, even, a calm top"},
        {"SM58 signature", "The stage vocal dynamic: a presence bump, rolled-off top, boomy up close"},
        {"SM57 signature", "The instrument dynamic: mid-forward bite, thin lows, a dull top"},
        {"U67 signature", "Vintage tube: warm and smooth with a gentle open top"},
    }};
    // The row number in the trace shows where the table first departs from the list, which helps
    // when one shifted row makes all later ones fail.
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(MIC_CLASSES[i].name, want[i].name);
        EXPECT_EQ(MIC_CLASSES[i].description, want[i].description);
    }
}

TEST(MicList, SearchTextIsCappedOnACharacterBoundary) {
    // Makes 259 bytes in total. The first é takes bytes 256 and 257, so a cut at 256 would leave
    // half a character. It must go as a whole, which leaves the 255 plain letters.
    std::string text(255, 'a');
    text += "\u00E9\u00E9";  // two 2-byte characters across the cap
    cap_mic_search(text);
    EXPECT_EQ(text.size(), 255u);
    // The cap edits the string in place, so a text below the limit must come back unchanged.
    std::string short_text = "sm58";
    cap_mic_search(short_text);
    EXPECT_EQ(short_text, "sm58");
}

}  // namespace
}  // namespace keld
