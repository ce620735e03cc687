#include "keld/presets/section_preset_lists.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace keld {
namespace {

constexpr std::array<SectionPresetPair, 1> ONE{{{"g_4", -3.0}}};
constexpr std::array<SectionPresetItem, 3> FIXES{{{"b", ONE}, {"A", {}}, {"a", ONE}}};
constexpr std::array<SectionPresetItem, 2> CATALOGUE{{{"Zed", ONE}, {"Air", ONE}}};
constexpr std::array<SectionPresetItem, 2> GENRES{{{"Trap", ONE}, {"Pop", ONE}}};
constexpr std::array<SectionPresetItem, 2> GENRES_A_Z{{{"Drill", ONE}, {"Pop", ONE}}};
constexpr std::array<SectionPresetItem, 1> MULTI{{{"Glue", ONE}}};
constexpr std::array<SectionPresetGroup, 5> EQ_GROUPS{
    {{"FIXES", FIXES},
     {"CATALOGUE \u00b7 EQ & FILTERING (1000 EFFECTS)", CATALOGUE},
     {"GENRES", GENRES},
     {"MULTI-TOOL: DYNAMICS & MODULATION", MULTI},
     {"  GENRES A-Z", GENRES_A_Z}}};

std::vector<std::string> names(const std::vector<const SectionPresetItem*>& items) {
    std::vector<std::string> out;
    for (const SectionPresetItem* item : items) out.emplace_back(item->name);
    return out;
}

std::vector<std::string> names(const std::vector<SectionPresetEntry>& entries,
                               std::span<const SectionPreset> stored) {
    std::vector<std::string> out;
    for (const SectionPresetEntry& e : entries) out.emplace_back(section_entry_name(e, stored));
    return out;
}

TEST(SectionPresetLists, CategoryLabelsCutMergeAndSortGenres) {
    struct Case {
        std::string_view group, label;
    };
    constexpr std::array cases{Case{"CATALOGUE \u00b7 EQ & FILTERING (1000 EFFECTS)", "CATALOGUE"},
                               Case{"SIX-CONTROL CHAINS (v0.44)", "SIX-CONTROL CHAINS"},
                               Case{"MULTI-TOOL: DYNAMICS & MODULATION", "MULTI-TOOL"},
                               Case{"NEW \u00b7 RIDER: PHRASE", "NEW"},
                               Case{"GENRES", "GENRES A-Z"},
                               Case{" GENRES A-Z ", "GENRES A-Z"},
                               Case{"ROCK, METAL & PUNK", "ROCK, METAL & PUNK"},
                               Case{"(v0.40)", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        EXPECT_EQ(section_category_label(c.group), c.label);
    }

    const auto categories = section_preset_categories(EQ_GROUPS);
    ASSERT_EQ(categories.size(), 4u);
    EXPECT_EQ(categories[0].label, "FIXES");
    EXPECT_EQ(names(categories[0].items), (std::vector<std::string>{"A", "a", "b"}));
    EXPECT_EQ(categories[1].label, "CATALOGUE");
    EXPECT_EQ(categories[1].group_name, "CATALOGUE \u00b7 EQ & FILTERING (1000 EFFECTS)");
    // GENRES and GENRES A-Z merge where GENRES stands, "Pop" once, sorted again.
    EXPECT_EQ(categories[2].label, "GENRES A-Z");
    EXPECT_EQ(categories[2].group_name, "GENRES");
    EXPECT_EQ(names(categories[2].items), (std::vector<std::string>{"Drill", "Pop", "Trap"}));
    EXPECT_EQ(categories[3].label, "MULTI-TOOL");
}

TEST(SectionPresetLists, PickerListIsInitFactoryItemsThenTheSectionsUserEntries) {
    const std::vector<SectionPreset> stored{
        {"EQ", "mine 2", {}}, {"DELAY", "other", {}}, {"EQ", "Mine 1", {}}};
    const SectionPresetLists lists = section_preset_lists(EQ_GROUPS, stored, "EQ", 0);
    EXPECT_EQ(names(lists.list, stored),
              (std::vector<std::string>{"INIT", "A", "a", "b", "Air", "Zed", "Pop", "Trap", "Glue", "Drill",
                                        "Pop", "mine 2", "Mine 1"}));
    EXPECT_EQ(lists.factory_count, 10u);
    EXPECT_EQ(lists.user_count, 2u);
    EXPECT_EQ(section_entry_position(lists.list, stored, "Pop", true), 6u);
    EXPECT_EQ(section_entry_position(lists.list, stored, "Mine 1", true), std::nullopt);
    EXPECT_EQ(section_entry_position(lists.list, stored, "Mine 1", false), 12u);
    EXPECT_EQ(section_user_presets_sorted(stored, "EQ"), (std::vector<std::size_t>{2, 0}));
}

TEST(SectionPresetLists, TheDynamicsPageMovesItsGroupsFirst) {
    static constexpr std::array<SectionPresetItem, 1> ITEM{{{"x", {}}}};
    static constexpr std::array<SectionPresetGroup, 7> DYNAMICS{
        {{"NEW \u00b7 GLUE", ITEM},
         {"NEW \u00b7 RIDER: PHRASE", ITEM},
         {"NEW \u00b7 RIDER: WORDS", ITEM},
         {"NEW \u00b7 RIDER: LOUDNESS", ITEM},
         {"NEW \u00b7 SMOOTH (RESONANCE TAMER)", ITEM},
         {"MULTIBAND SMOOTH", ITEM},
         {"VOCAL RIDER", ITEM}}};
    const auto order = [&](std::string_view title, std::uint8_t page) {
        std::vector<std::string> out;
        for (const SectionPresetGroup& g : section_groups_in_list_order(DYNAMICS, title, page))
            out.emplace_back(g.name);
        return out;
    };
    EXPECT_EQ(order("DYNAMICS", 2),
              (std::vector<std::string>{"NEW \u00b7 RIDER: PHRASE", "NEW \u00b7 RIDER: WORDS",
                                        "NEW \u00b7 RIDER: LOUDNESS", "VOCAL RIDER", "NEW \u00b7 GLUE",
                                        "NEW \u00b7 SMOOTH (RESONANCE TAMER)", "MULTIBAND SMOOTH"}));
    EXPECT_EQ(order("DYNAMICS", 1).front(), "MULTIBAND SMOOTH");
    EXPECT_EQ(order("DYNAMICS", 3).front(), "NEW \u00b7 SMOOTH (RESONANCE TAMER)");
    EXPECT_EQ(order("DYNAMICS", 0).front(), "NEW \u00b7 GLUE");
    EXPECT_EQ(order("EQ", 2).front(), "NEW \u00b7 GLUE");  // only DYNAMICS has pages

    // The categories follow: the riders' "NEW" leads, then VOCAL RIDER.
    const SectionPresetLists lists = section_preset_lists(DYNAMICS, {}, "DYNAMICS", 2);
    EXPECT_EQ(lists.categories[0].group_name, "NEW \u00b7 RIDER: PHRASE");
    EXPECT_EQ(lists.categories[1].label, "VOCAL RIDER");
}

TEST(SectionPresetLists, BrowserEntriesFollowTabAndSearch) {
    const std::vector<SectionPreset> stored{{"EQ", "Warm mine", {}}, {"EQ", "bright", {}}};
    const auto categories = section_preset_categories(EQ_GROUPS);
    const std::vector<std::size_t> user{1, 0};
    struct Case {
        std::size_t tab;
        std::string_view search;
        std::vector<std::string> want;
    };
    const std::array cases{
        Case{0, "", {"bright", "Warm mine", "A", "a", "b", "Air", "Zed", "Drill", "Pop", "Trap", "Glue"}},
        Case{1, "", {"bright", "Warm mine"}},
        Case{3, "", {"Air", "Zed"}},
        Case{3, "  aI ", {"Air"}},  // a search covers every category, trimmed, any case
        Case{1, "a", {"Warm mine", "A", "a", "Air", "Trap"}},
        Case{3, "catalogue", {}},  // category names are not searched
        Case{1, "r", {"bright", "Warm mine", "Air", "Drill", "Trap"}},
        Case{0, "r", {"bright", "Warm mine", "Air", "Drill", "Trap"}},
        Case{3, "r", {"Air", "Drill", "Trap"}},  // the user's own only under ALL and MY PRESETS
        Case{0, "  WARM ", {"Warm mine"}},
        Case{0, "warm", {"Warm mine"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("tab {} search '{}'", c.tab, c.search));
        EXPECT_EQ(names(section_browser_entries(categories, user, stored, c.tab, c.search), stored), c.want);
    }
}

TEST(SectionPresetLists, AnEmptyGridSaysWhyOnItsTab) {
    struct Case {
        std::size_t tab;
        std::string_view search, text;
    };
    constexpr std::string_view SAVE_HINT = "Dial in a sound, name it above and press SAVE.";
    constexpr std::string_view NOTHING = "Nothing matches that search.";
    constexpr std::array cases{Case{1, "", SAVE_HINT},        Case{1, "  ", SAVE_HINT},
                               Case{1, "catalogue", NOTHING}, Case{0, "catalogue", NOTHING},
                               Case{3, "catalogue", NOTHING}, Case{0, "", NOTHING}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("tab {} search '{}'", c.tab, c.search));
        EXPECT_EQ(section_browser_empty_text(c.tab, c.search), c.text);
    }
}

TEST(SectionPresetLists, SaveNamesAreTrimmedOrTheFirstFreeDefault) {
    const std::vector<SectionPreset> stored{
        {"EQ", "My eq 3", {}}, {"EQ", "Mine", {}}, {"KELD ARP", "My keld arp 1", {}}};
    EXPECT_EQ(section_preset_save_name(stored, "EQ", "  Lead \t"), "Lead");
    EXPECT_EQ(section_preset_save_name(stored, "EQ", "   "), "My eq 4");  // 2 stored, "My eq 3" kept
    EXPECT_EQ(section_preset_save_name(stored, "KELD ARP", ""), "My keld arp 2");
    EXPECT_EQ(section_preset_save_name({}, "DELAY", ""), "My delay 1");
}

}  // namespace
}  // namespace keld
