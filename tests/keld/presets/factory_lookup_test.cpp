// Display order, lookup by name and the pan/width section titles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "keld/params/param_classifiers.h"
#include "keld/presets/factory_preset.h"
#include "keld/state/preset_rename.h"
#include "platform/text.h"

namespace keld {
namespace {

// The result is signed so that -1 can stand for a name that is not in the list. The match is
// exact, unlike find_factory_preset.
std::ptrdiff_t list_index(std::string_view name) {
    const auto list = factory_preset_list();
    const auto it = std::ranges::find(list, name, &FactoryPreset::name);
    return it == list.end() ? -1 : it - list.begin();
}

TEST(FactoryPresetList, InitThenCategoriesAlphabetically) {
    const auto list = factory_preset_list();
    ASSERT_EQ(list.size(), 690u);
    EXPECT_EQ(list.front()->name, "Init");
    EXPECT_EQ(list[1]->name, "Afrobeats Lead");
    EXPECT_EQ(list.back()->name, "Two-Band De-Ess (S + SH)");
    // Lower-casing puts "R&B" among the r's.
    EXPECT_LT(list_index("Punk Rock Lead"), list_index("R&B Lead"));
    // The "&" sorts before the letter "a", which puts R&B Lead ahead of Rage Lead.
    EXPECT_LT(list_index("R&B Lead"), list_index("Rage Lead"));
    EXPECT_TRUE(std::ranges::is_sorted(list, [](auto* a, auto* b) { return factory_preset_less(*a, *b); }));
    // Starts at 2 so that Init is left out of the pairs: it stands first although its category,
    // Utility, has the last rank.
    for (std::size_t i = 2; i < list.size(); ++i)
        EXPECT_LE(category_rank(list[i - 1]->category), category_rank(list[i]->category)) << list[i]->name;
}

TEST(FactoryPresetList, BuiltOnceForEveryThread) {
    const FactoryPreset* const* seen[4]{};
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, and the slots are read after the joins, so no lock is
    // needed.
    for (auto& s : seen) threads.emplace_back([&s] { s = factory_preset_list().data(); });
    for (auto& t : threads) t.join();
    for (auto* s : seen) EXPECT_EQ(s, factory_preset_list().data());
}

TEST(FactoryPresetOrder, InitFirstThenRankThenFoldedName) {
    // Records made by hand test the comparison without depending on what the bank holds.
    const FactoryPreset init{"Init", "Utility", "", {}}, a{"alpha", "HQ", "", {}}, b{"Beta", "HQ", "", {}},
        ab{"alp", "HQ", "", {}}, odd{"Zed", "Other", "", {}}, mood{"Aaa", "Moods", "", {}};
    EXPECT_TRUE(factory_preset_less(init, a));
    EXPECT_FALSE(factory_preset_less(a, init));
    EXPECT_TRUE(factory_preset_less(a, b));    // case folded: "alpha" < "beta"
    EXPECT_TRUE(factory_preset_less(ab, a));   // a prefix first
    EXPECT_TRUE(factory_preset_less(odd, a));  // unknown category ranks -1
    // Rank comes before name: "Aaa" would win by name, but Moods ranks after HQ.
    EXPECT_TRUE(factory_preset_less(b, mood));
    // Sorting needs a strict order, in which a record is not less than itself.
    EXPECT_FALSE(factory_preset_less(a, a));
    EXPECT_EQ(category_rank("Utility"), 8);
    EXPECT_EQ(category_rank("utility"), -1);
}

TEST(FindFactoryPreset, ExactNameIgnoringAsciiCaseOnly) {
    for (const char* name : {"Init", "init", "INIT"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(find_factory_preset(name), nullptr);
        EXPECT_EQ(find_factory_preset(name)->name, "Init");
    }
    EXPECT_EQ(find_factory_preset("r&b lead")->name, "R&B Lead");
    const std::string huge(1 << 20, 'a');
    // The explicit length 5 keeps the zero byte inside the name, where a plain C string would end
    // after "I".
    for (const std::string_view name :
         {std::string_view("Init "), std::string_view(""), std::string_view("Ini"),
          std::string_view("\xff\xfe\x80"), std::string_view("I\0nit", 5), std::string_view(huge)}) {
        // Cut to 16 characters so that a failure does not print the name of a million bytes.
        SCOPED_TRACE(name.substr(0, 16));
        EXPECT_EQ(find_factory_preset(name), nullptr);
    }
    for (const PresetRename& row : PRESET_RENAMES) {
        SCOPED_TRACE(std::string(row.legacy_name));
        const FactoryPreset* p = find_factory_preset(platform::ascii_lower(row.legacy_name));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->name, row.current_name);
        std::string upper(row.legacy_name);
        // Changes only a to z, matching the ASCII-only folding of the lookup and not depending on
        // the locale.
        std::ranges::transform(upper, upper.begin(),
                               [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
        EXPECT_EQ(find_factory_preset(upper), p);
    }
}

TEST(SectionTitle, FourCharacterPanAndWidthIdsOnly) {
    struct Case {
        std::string_view id;
        std::optional<std::string_view> title;
    };
    // An id is "pn" or "wd" followed by a two-letter section code, so "pnrv" gives REVERB. The
    // cases without a title cover an unknown code, a wrong length, a wrong prefix and upper case.
    constexpr std::array cases{
        Case{"pnrv", "REVERB"}, Case{"wdar", "KELD ARP"}, Case{"pncl", "CLEANUP"},
        Case{"wdim", "IMAGER"}, Case{"pnzz", {}},         Case{"pn", {}},
        Case{"pneqx", {}},      Case{"xxrv", {}},         Case{"PNRV", {}},
        Case{"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id));
        // Compares two optionals, so a missing title equals only another missing title, not an
        // empty one.
        EXPECT_EQ(section_title(c.id), c.title);
    }
}

}  // namespace
}  // namespace keld
