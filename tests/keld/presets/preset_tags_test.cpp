#include "keld/presets/preset_tags.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <memory>

#include "keld/params/keld_params.h"
#include "keld/presets/preset_likeness.h"
#include "keld/presets/preset_page_rows.h"

namespace keld {
namespace {

class PresetTagsTest : public ::testing::Test {
  protected:
    std::shared_ptr<KeldParams> params_ = keld_params_new(KeldParamsInit{}, true);
    fw::ParamList list_ = param_map(*params_);
    ParamMap map_ = param_map_by_id(list_);
};

std::vector<std::string> tag_names(const PresetTagList& tags) {
    std::vector<std::string> names;
    for (const auto t : tags) names.emplace_back(PRESET_TAGS[t].name);
    return names;
}

TEST_F(PresetTagsTest, ValueRulesThenKeywords) {
    // Every section off: only the rules that need nothing switched on can fire.
    const std::map<std::string, float> quiet{{"t_on", 0},   {"f_on", 0},   {"e_on", 0}, {"dly_on", 0},
                                             {"rev_on", 0}, {"dbl_on", 0}, {"i_on", 0}, {"drive", 0},
                                             {"rev", 0},    {"dly", 0}};
    auto hard = quiet;
    hard.insert_or_assign("t_on", 1.0f);
    hard.insert_or_assign("speed", 100.0f);
    hard.insert_or_assign("amt", 100.0f);
    auto loud = quiet;
    for (const auto& [id, v] : std::map<std::string, float>{{"f_on", 1},
                                                            {"dist", 25},
                                                            {"lofi", 30},
                                                            {"e_on", 1},
                                                            {"air", 3},
                                                            {"rev_on", 1},
                                                            {"rev", 25},
                                                            {"dly_on", 1},
                                                            {"dly", 15},
                                                            {"dbl_on", 1},
                                                            {"dbl", 25}})
        loud.insert_or_assign(id, v);
    auto dark = quiet;
    dark.insert_or_assign("e_on", 1.0f);
    dark.insert_or_assign("tilt", -2.0f);
    struct Case {
        std::string_view name, description;
        const std::map<std::string, float>& values;
        std::vector<std::string> want;
    };
    const std::array cases{
        Case{"Plain", "", quiet, {"Natural"}},
        Case{"Robot", "", hard, {"Hard Tune"}},
        // A keyword adds its tag beside what the values say.
        Case{"Robot", "a soft take", hard, {"Hard Tune", "Natural"}},
        Case{"Vocal Stack", "", hard, {"Hard Tune", "Wide", "Harmony"}},
        Case{"Plain", "", loud, {"Bright", "Wide", "Gritty", "Delay", "Space", "Lo-Fi"}},
        Case{"Plain", "", dark, {"Natural", "Dark"}},
        Case{"Grunge", "K-R&B", quiet, {"Natural", "R&B", "Rock", "K-Pop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} / {}", c.name, c.description));
        EXPECT_EQ(tag_names(preset_tags(c.name, c.description, map_, stored_value_lookup(c.values))), c.want);
    }
}

TEST_F(PresetTagsTest, PlainValueFallsBackToDefaultThenZero) {
    const std::map<std::string, float> values{{"thr", -30.0f}};
    const auto source = stored_value_lookup(values);
    EXPECT_EQ(preset_param_plain(map_, source, "thr"), -30.0f);
    const fw::Param& mix = *map_.at("mix");
    EXPECT_EQ(preset_param_plain(map_, source, "mix"), mix.normalized_to_plain(mix.default_normalized()));
    EXPECT_EQ(preset_param_plain(map_, source, "no_such_id"), 0.0f);
}

TEST(PresetFilter, SearchThenChipFromCacheOrKeywords) {
    PresetTagCache cache;
    const TagChip off{}, bright{true, 3}, dark{true, 2};
    struct Case {
        std::string_view needle, name, description;
        TagChip chip;
        bool want;
    };
    // Empty cache: the chip judges by keyword.
    for (const Case& c : {Case{"air", "Repair Job", "", off, true}, Case{"air", "X", "a chair", off, true},
                          Case{"air ", "Repair", "", off, false}, Case{"air", "FRESH AIR", "", off, true},
                          Case{"\u00E9cl", "\u00C9CLAIR", "", off, true}, Case{"glow", "X", "Y", off, false},
                          Case{"", "X", "crisp top", bright, true}, Case{"", "X", "moody", bright, false},
                          Case{"x", "X", "moody", dark, true}}) {
        SCOPED_TRACE(fmt::format("'{}' {} / {}", c.needle, c.name, c.description));
        EXPECT_EQ(preset_passes_filter(c.needle, c.name, c.description, c.chip, cache), c.want);
    }
    // A cached name is judged by its cached tags, whatever its words.
    cache.tags["X"] = {2};
    EXPECT_FALSE(preset_passes_filter("", "X", "crisp top", bright, cache));
    EXPECT_TRUE(preset_passes_filter("", "X", "crisp top", dark, cache));
    EXPECT_TRUE(preset_passes_filter("", "Other", "crisp", bright, cache));
}

TEST_F(PresetTagsTest, CacheIsRebuiltWhenUserPresetsChangeAtEqualCounts) {
    PresetTagCache cache;
    const auto factory = factory_preset_list();
    std::vector<UserPreset> user{{"Hook Air", {}, USER_PRESET_VERSION, std::nullopt}};
    EXPECT_TRUE(preset_tag_cache_stale(cache, factory.size(), user.size(), 0));
    rebuild_preset_tag_cache(cache, factory, user, 0, map_);
    EXPECT_FALSE(preset_tag_cache_stale(cache, factory.size(), user.size(), 0));
    EXPECT_EQ(cache.tags.size(), factory.size() + 1);
    user[0].name = "Hook Dusty";  // renamed: same counts, a new change count
    EXPECT_TRUE(preset_tag_cache_stale(cache, factory.size(), user.size(), 1));
    rebuild_preset_tag_cache(cache, factory, user, 1, map_);
    EXPECT_FALSE(cache.tags.contains("Hook Air"));
    const auto& tags = cache.tags.at("Hook Dusty");
    EXPECT_NE(std::ranges::find(tags, 10u), tags.end());
    // A user preset named like a factory preset keeps its own tags; the counts then stay apart,
    // which must not make every frame rebuild.
    user.push_back({std::string(factory[5]->name), {}, USER_PRESET_VERSION, std::nullopt});
    rebuild_preset_tag_cache(cache, factory, user, 2, map_);
    EXPECT_EQ(cache.tags.at(std::string(factory[5]->name)),
              preset_tags(factory[5]->name, "", map_, user_preset_value_lookup(user.back())));
    EXPECT_FALSE(preset_tag_cache_stale(cache, factory.size(), user.size(), 2));
}

TEST(LikeRows, NearestFirstTiesInOrderTargetLeftOutAtMostSixteen) {
    std::vector<PresetCandidate> candidates;
    candidates.push_back({"T", "target", {0, 0}});
    for (int i = 0; i < 20; ++i)
        candidates.push_back({fmt::format("c{}", i), "", {static_cast<float>(20 - i) / 2, 0}});
    candidates.push_back({"T", "same name", {0, 0}});
    const auto rows = like_rows("T", candidates);
    ASSERT_EQ(rows.size(), LIKE_ROWS_MAX);
    EXPECT_EQ(rows.front().name, "c19");
    EXPECT_EQ(rows[15].name, "c4");
    for (const PresetRow& r : rows) EXPECT_NE(r.name, "T");
    EXPECT_TRUE(like_rows("missing", candidates).empty());
    // Equal distances keep candidate order; fewer candidates than sixteen give them all.
    const std::vector<PresetCandidate> ties{
        {"T", "", {0, 0}}, {"a", "", {0, 1}}, {"b", "", {-1, 0}}, {"c", "", {0, -1}}};
    EXPECT_EQ(like_rows("T", ties), (std::vector<PresetRow>{{"a", ""}, {"b", ""}, {"c", ""}}));
}

TEST_F(PresetTagsTest, FeaturesWeighNormalisedValuesWithDefaultsForOpenIds) {
    const std::map<std::string, float> values{{"rev", 100.0f}, {"speed", 0.0f}};
    const auto v = similarity_vector(map_, stored_value_lookup(values));
    const auto weight_of = [](std::string_view id) {
        return std::ranges::find(SIMILARITY_FEATURES, id, &SimilarityFeature::id)->weight;
    };
    const auto at = [&](std::string_view id) {
        return v[static_cast<std::size_t>(std::ranges::find(SIMILARITY_FEATURES, id, &SimilarityFeature::id) -
                                          SIMILARITY_FEATURES.begin())];
    };
    // "rev_on" is left open: its default, weighted 1.5.
    EXPECT_FLOAT_EQ(at("rev_on"), static_cast<float>(map_.at("rev_on")->default_normalized()) * 1.5f);
    EXPECT_FLOAT_EQ(weight_of("rev_on"), 1.5f);
    EXPECT_FLOAT_EQ(at("rev"), static_cast<float>(map_.at("rev")->plain_to_normalized(100.0)) * 1.5f);
    EXPECT_FLOAT_EQ(at("speed"), static_cast<float>(map_.at("speed")->plain_to_normalized(0.0)) * 1.5f);
    // An id that is no parameter contributes 0.
    ParamMap without = map_;
    without.erase("thr");
    EXPECT_EQ(similarity_vector(without, stored_value_lookup(values)).back(), 0.0f);
}

TEST_F(PresetTagsTest, LikeRowsOverTheBank) {
    const auto factory = factory_preset_list();
    const std::string shared(factory[7]->name);
    const std::vector<UserPreset> user{
        {shared, {{"t_on", 0.0f}, {"rev", 100.0f}}, USER_PRESET_VERSION, std::nullopt}};
    const auto candidates = like_candidates(factory, user, map_);
    ASSERT_EQ(candidates.size(), factory.size() - 1 + user.size());
    EXPECT_TRUE(like_rows("Init", candidates).empty());
    // The factory preset's vector is the target and both of that name are left out: the same rows
    // as without the user preset.
    const auto rows = like_rows(shared, candidates);
    ASSERT_EQ(rows.size(), LIKE_ROWS_MAX);
    for (const PresetRow& r : rows) EXPECT_NE(r.name, shared);
    EXPECT_EQ(rows, like_rows(shared, like_candidates(factory, {}, map_)));
}

// Tab rows of the PRESETS page.
TEST_F(PresetTagsTest, TabRowsWithSearchAndChip) {
    const auto factory = factory_preset_list();
    PresetTagCache cache;
    rebuild_preset_tag_cache(cache, factory, {}, 0, map_);
    const std::vector<std::string> no_favorites;
    const auto rows = [&](std::size_t tab, std::string_view needle, TagChip chip) {
        return preset_page_rows(tab, {needle, chip, cache}, factory, {}, no_favorites, nullptr);
    };
    // Nothing typed: "Init" leads each category, then that category alone.
    const auto hq = rows(0, "", {});
    ASSERT_GT(hq.size(), 1u);
    EXPECT_EQ(hq[0], (PresetRowView{"Init", INIT_ROW_DESCRIPTION}));
    for (std::size_t i = 1; i < hq.size(); ++i)
        EXPECT_EQ(find_factory_preset(hq[i].name)->category, "HQ") << hq[i].name;
    // Typed: every category tab lists the same rows from every category; "Init" only when it matches.
    const auto rock = rows(0, "rock", {});
    for (std::size_t tab = 1; tab < 9; ++tab) EXPECT_EQ(rows(tab, "rock", {}), rock) << tab;
    EXPECT_NE(rock.front().name, "Init");
    EXPECT_EQ(rows(5, "init", {}).front().name, "Init");
    EXPECT_EQ(rows(5, "clean starting", {}).front().name, "Init");
    // The chip on with nothing typed keeps "Init" first whatever its tags.
    const auto rock_chip = rows(3, "", {true, 11});
    EXPECT_EQ(rock_chip.front().name, "Init");
    EXPECT_EQ(rows(8, "", {true, 11}), rock_chip);
    for (std::size_t i = 1; i < rock_chip.size(); ++i) {
        const auto& tags = cache.tags.at(std::string(rock_chip[i].name));
        EXPECT_NE(std::ranges::find(tags, 11u), tags.end()) << rock_chip[i].name;
    }
}

TEST(PresetPageRows, FavoritesAndMoreLikeThis) {
    const auto factory = factory_preset_list();
    PresetTagCache cache;
    const std::string b(factory[3]->name), a(factory[40]->name);
    const std::vector<UserPreset> user{{"Mine", {}, USER_PRESET_VERSION, std::nullopt},
                                       {"Other", {}, USER_PRESET_VERSION, std::nullopt}};
    std::vector<std::string> favorites{"Mine", a};
    toggle_favorite(favorites, b);
    EXPECT_EQ(favorites, (std::vector<std::string>{"Mine", a, b}));
    const auto rows = preset_page_rows(FAVORITES_TAB, {"", {}, cache}, factory, user, favorites, nullptr);
    ASSERT_EQ(rows.size(), 3u);
    // Factory rows in list order, then user rows.
    EXPECT_EQ(rows[0].name, b);
    EXPECT_EQ(rows[1].name, a);
    EXPECT_EQ(rows[2], (PresetRowView{"Mine", USER_PRESET_DESCRIPTION}));
    // A favourite that names no preset is never listed.
    std::vector<std::string> with_ghost = favorites;
    with_ghost.insert(with_ghost.begin(), "Nobody's Preset");
    EXPECT_EQ(preset_page_rows(FAVORITES_TAB, {"", {}, cache}, factory, user, with_ghost, nullptr), rows);
    EXPECT_EQ(
        preset_page_rows(FAVORITES_TAB, {"user preset", {}, cache}, factory, user, favorites, nullptr).size(),
        1u);
    favorites.push_back("Mine");
    toggle_favorite(favorites, "Mine");
    EXPECT_EQ(favorites, (std::vector<std::string>{a, b}));
    // "More like this" rows replace any tab's and are filtered live.
    const std::vector<PresetRow> like{{"Loud Rock", "big"}, {"Soft", "quiet"}};
    EXPECT_EQ(preset_page_rows(2, {"rock", {}, cache}, factory, user, favorites, &like),
              (std::vector<PresetRowView>{{"Loud Rock", "big"}}));
    EXPECT_EQ(preset_empty_list_text(FAVORITES_TAB), "No favorites yet: click the star on any preset.");
    EXPECT_EQ(preset_empty_list_text(0), "Nothing matches that search.");
    EXPECT_EQ(preset_name_unedited("Air Pop**"), "Air Pop");
}

TEST(PresetPageRows, TheUserTabSearchesNamesOnly) {
    PresetTagCache cache;
    const std::vector<UserPreset> user{{"Mine", {}, USER_PRESET_VERSION, std::nullopt},
                                       {"Other mine", {}, USER_PRESET_VERSION, std::nullopt},
                                       {"Zed", {}, USER_PRESET_VERSION, std::nullopt}};
    const auto names = [&](std::string_view needle) {
        std::vector<std::string> out;
        for (const UserPreset& p : user)
            if (const auto r = user_preset_match(p, {needle, {}, cache})) {
                EXPECT_EQ(r->description, USER_PRESET_DESCRIPTION);
                out.emplace_back(r->name);
            }
        return out;
    };
    EXPECT_EQ(names(""), (std::vector<std::string>{"Mine", "Other mine", "Zed"}));
    EXPECT_EQ(names("mine"), (std::vector<std::string>{"Mine", "Other mine"}));
    EXPECT_TRUE(names("user").empty()) << "the description shown is not searched";
    EXPECT_TRUE(preset_page_rows(USER_TAB, {"", {}, cache}, {}, user, {}, nullptr).empty())
        << "the User tab draws its own rows";
}

}  // namespace
}  // namespace keld
