/*
 * Compares the Hook, Bridge and Ad-Lib groups of each scene recipe with a pattern listed here by
 * preset name. The pattern table is turned into a map from name to three strings; each recipe's
 * groups are then named, joined with "+" and compared with its entry. A group counts as shared
 * when it is the same memory as one of the recipe_groups constants, not when its content is equal.
 * Groups that aren't shared also have their change ids checked against a fixed set, so a new id in
 * one of them needs an entry there.
 */
#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "keld/assistant/scene_recipes_table.h"

namespace keld {
namespace {

// The Hook / Bridge / Ad-Lib group pattern of every recipe row: shared groups by letter, "own"
// for a group one row uses alone.
struct PatternRow {
    // Compared with recipe.types[0], [1] and [2] in this order. Names are joined in the order the
    // recipe lists its groups, so "M+L+D" and "M+D+L" are different patterns.
    std::string_view hook, bridge, adlib;
    // Must equal the recipe names byte for byte, since they become the keys of the lookup.
    std::vector<std::string_view> presets;
};

// Apart from D, K and L, each letter keeps to one column: A, E, H, M, P and S to the hook, B, F,
// J, N, Q and T to the bridge, C, G, I, O, R and U to the ad-lib. D, K and L are added to hooks,
// and to the bridge in two rows. "E+D+own" stands for the shared groups E and D followed by one
// that isn't shared, and "own+own" for two that aren't. A recipe whose groups change has to move
// to the row with its new pattern.
const std::vector<PatternRow> PATTERNS{
    {"M", "N", "O", {"Aussie Hard Rock Scream",  "70s British Rock Wail",
                     "60s London Swagger",       "Southern Rock Warmth",
                     "Texas Boogie Growl",       "60s Psych Blues",
                     "LA Baritone Croon",        "Spacious 70s Prog",
                     "Canadian Prog Tenor",      "80s Rock Belt",
                     "60s Raw Blues Rasp",       "Gravel-Throat Rock'n'Roll",
                     "Seattle Grunge Scream",    "Seattle Grunge Baritone",
                     "Seattle Grunge Wail",      "Doubled Alt-Rock Scream",
                     "LA Funk-Rock Rap-Sing",    "Chicago 90s Alt Sneer",
                     "Oxford Art-Rock Falsetto", "Sheffield Indie Croon",
                     "Ohio Sing-Rap Alt",        "Detroit Garage Raw",
                     "Desert Rock Falsetto",     "Post-Grunge Baritone",
                     "Canadian Radio Rock",      "Italian Glam Revival"}},
    {"S", "T", "U", {"80s Doubled Metal Lead", "Birmingham Doom",        "NWOBHM Air-Raid Siren",
                     "British Metal Scream",   "Bay Area Thrash Bark",   "LA Thrash Snarl",
                     "Fast Thrash Shout",      "Texas Groove Metal",     "Epic Metal Tenor",
                     "Iowa Masked Chaos",      "Bakersfield Nu-Metal",   "Sacramento Dream Scream",
                     "90s Rap-Rock Fury",      "Chicago Staccato Metal", "Doubled Radio Rock",
                     "Dark Prog Spaces",       "French Prog Death Roar", "Virginia Groove Scream",
                     "Florida Death Growl",    "Old-School Death Rasp",  "Viking Death Growl",
                     "Swedish Melodic Death",  "Norwegian Black Metal",  "Nu-Metal to Arena Rock"}},
    {"P",
     "Q",
     "R",
     {"Rock'n'Roll Sneer", "SoCal Pop-Punk", "East Bay Pop-Punk", "Skate-Punk Metal", "OC Punk Yelp",
      "NYC 1-2-3-4 Punk", "London '77 Punk", "Punk Dub Shout", "Melodic Hardcore Anthem", "Pop-Punk Princess",
      "Modern Punk Chaos", "2020s Pop-Punk Revival", "Glossy Pop-Punk", "Clean Pop-Punk"}},
    {"M+L+D",
     "N",
     "O",
     {"LA Sunset Strip Sneer", "Boston Blues-Rock Rasp", "Jersey Arena Anthem", "Bay Area AOR Tenor",
      "NYC Shout-Along Rock", "Seattle Rock Belt", "Grunge Dark Harmonies"}},
    {"E",
     "F",
     "G",
     {"Seoul Y2K Soft Pop", "Seoul Hyper-Gloss Pop", "Seoul Punchy Girl-Group", "Seoul Bold Girl-Group",
      "K-R&B Silk", "Alt K-R&B Falsetto", "Smooth K-R&B"}},
    {"A",
     "B",
     "C",
     {"Seoul Noise-Pop Rap", "Seoul Hip-Hop Pop", "Seoul Anthem Rap", "Dark K-Trap", "Melodic K-Rap",
      "Hard K-Trap", "K-Hip-Hop Hooks"}},
    {"E+D",
     "F",
     "G",
     {"Seoul Boy-Group Gloss", "Seoul Girl-Crush Pop", "Seoul Sparkle Pop", "Seoul Big Unison",
      "Seoul Pop-R&B Tenor"}},
    {"M+L+K",
     "N",
     "O",
     {"Operatic Arena Rock", "Pasadena Party Rock", "Sheffield Arena Gloss", "80s LA Glam Metal"}},
    {"P+D",
     "T",
     "U",
     {"UK Metalcore to Rock", "Nashville Pop-Punk Belt", "Chicago Soul-Punk", "Theatrical Emo"}},
    {"S+D", "T", "U", {"2000s Hybrid Nu-Metal", "Modern Metal Anthem", "Post-Grunge Metal"}},
    {"M+D", "N", "O", {"Modern Arena Rock", "Vegas Synth-Rock", "Stadium Pop-Rock"}},
    {"S+L+D", "T", "U", {"Theatrical Alt-Metal"}},
    {"P", "T", "U", {"Welsh Metalcore"}},
    {"S+K", "T", "U", {"Gothic Metal Soprano"}},
    {"S+L+K", "T", "U", {"Occult Theatrical Rock"}},
    {"M+K", "N", "O", {"UK Falsetto Drama"}},
    {"P+L+K", "Q", "R", {"Melodic Hardcore Harmonies"}},
    {"E+K", "F", "G", {"Seoul Smooth Boy-Group"}},
    {"H+own",
     "J",
     "I+own",
     {"Queens 2000s Sing-Rap", "Memphis Crunk to Trap", "Memphis Female Rap", "Atlanta Female Rap Lead",
      "Bronx Loud Rap", "Houston Female Rap", "Bronx Soft-Spoken Drill"}},
    {"A+own",
     "own",
     "C+own",
     {"Baton Rouge Raw Melodic", "Memphis Laid-Back Flow", "Atlanta Trio Punch", "Atlanta Trio Smooth Flow",
      "New Orleans Raspy Tune", "Puerto Rico Reggaeton Trap"}},
    {"A+own",
     "B+own",
     "C+own",
     {"Houston Psychedelic Trap", "Houston Floaty Hooks", "Atlanta Street Melodic",
      "Philly Fast-Tune Melodic", "Florida Soul-Trap"}},
    {"E+own",
     "F+own",
     "G+own",
     {"Late-90s Silky R&B", "Airy Pop Stacks", "Houston Power Vocal", "Raspy Rock-Pop", "Dark Alt-Pop"}},
    {"own",
     "own",
     "C+own",
     {"Classic Robot Tune", "Cold Robotic Heartbreak", "Emotional R&B-Rap", "Chicago Clean Melodic"}},
    {"own+own",
     "own+own",
     "own+own",
     {"Atlanta Rage Distortion", "Atlanta Rage Clip", "Portland Rage Layers", "Atlanta Dark Haze"}},
    {"A",
     "own",
     "C+own",
     {"Chicago Melodic Drill", "NY Bouncy Hard-Tune", "Florida Soulful Melodic", "Bronx Melodic Hooks"}},
    {"A+own", "B", "C+own", {"Atlanta Trap Auto-Tune", "Atlanta Elastic Melodic", "Atlanta Silky Trap"}},
    {"E+D", "F+own", "G+own", {"Louisville Trapsoul", "Atlanta Smoky R&B", "Country Golden Glow"}},
    {"E+D+own", "F+own", "G+own", {"Toronto Moody R&B", "Intimate Dark R&B", "LA Breathy Alt-R&B"}},
    {"E+D", "F", "G+own", {"Toronto Melodic R&B", "Canadian Bright Pop", "Atlanta Laid-Back R&B"}},
    {"E+D+own", "F", "G+own", {"Lagos Afro-Soul", "Barbados Island Pop", "London Disco-Pop"}},
    {"A+D", "B", "C+own", {"Chicago Emo Freestyle", "Melodic Pop-Trap Polish"}},
    {"H", "own", "I+own", {"Atlanta Animated Rap", "90s Memphis Raw"}},
    {"H", "J", "I+own", {"Atlanta Deep Drawl", "St. Louis Raw Rap"}},
    {"H+own", "own", "I+own", {"Miami Boss Voice", "Virginia Producer Ad-Libs"}},
    {"H+D+own", "own", "I+own", {"Pittsburgh Laid-Back Melodic", "Queens Sharp Rap Lead"}},
    {"E+own", "own", "G+own", {"Virginia Falsetto", "Memphis Falsetto Pop"}},
    {"E+K+own", "F+own", "G+own", {"Toronto 80s R&B-Pop", "Silky Alt-R&B Air"}},
    {"E+K", "F+own", "G+own", {"Virginia Polished R&B", "Atlanta Silky R&B Lead"}},
    {"own", "own", "own", {"Toronto Dark Melodic"}},
    {"A", "B", "C+own", {"Compton Melodic"}},
    {"A+D", "own", "C+own", {"Bronx Melodic Drill"}},
    {"A+D+own", "own", "C+own", {"Atlanta Trio Hook Voice"}},
    {"E+K", "F", "G+own", {"Sensual R&B Falsetto"}},
    {"E+D+own", "F", "I+own", {"LA Pop-Rap Sheen"}},
    {"E+own", "F", "G+own", {"Bay Area Modern R&B"}},
    {"L+D+own", "F", "G+own", {"Organic Soul (No Tune)"}},
    {"E+D+own", "own", "G+own", {"Nashville-to-Pop Polish"}},
    {"K+own", "F+own", "own", {"Whisper-Close Pop"}},
    {"E+D+own", "K+own", "G+own", {"Gen-Z Pop-Rock"}},
    {"L+D+own", "own", "own", {"London Soul Power"}},
    {"L+D+own", "own", "G+own", {"Cinematic Vintage Pop"}},
    {"L+K+own", "L+D+own", "G+own", {"Diva Ballad"}},
};

// What a row's own groups may change.
const std::set<std::string_view> OWN_GROUP_IDS{
    "dbl",     "rev",  "dly",    "dlydiv",   "dlyfb",    "cho",     "pha",    "rsize", "rpre",
    "hpf",     "air",  "athrow", "ratio",    "thr",      "wmid",    "whigh",  "hmix",  "drive",
    "dist",    "lofi", "exc",    "athrowev", "athrowlv", "dlyduck", "speed",  "rdamp", "vgain_3",
    "vgain_4", "pp",   "amt",    "pres",     "hlev_1",   "hlev_2",  "dlytone"};

// The letter of a shared group, or "own".
std::string group_name(ChangeGroup group) {
    using namespace recipe_groups;
    // One entry for each letter from A to U makes 21. A group constant left out of this list would
    // be named "own", and its ids would then be checked against OWN_GROUP_IDS as well.
    const std::array<std::pair<char, ChangeGroup>, 21> shared{
        {{'A', GROUP_A}, {'B', GROUP_B}, {'C', GROUP_C}, {'D', GROUP_D}, {'E', GROUP_E}, {'F', GROUP_F},
         {'G', GROUP_G}, {'H', GROUP_H}, {'I', GROUP_I}, {'J', GROUP_J}, {'K', GROUP_K}, {'L', GROUP_L},
         {'M', GROUP_M}, {'N', GROUP_N}, {'O', GROUP_O}, {'P', GROUP_P}, {'Q', GROUP_Q}, {'R', GROUP_R},
         {'S', GROUP_S}, {'T', GROUP_T}, {'U', GROUP_U}}};
    // Compares address and length, not content: a recipe must refer to the shared constant itself
    // to get its letter, and a separate copy of the same changes gives "own". The length is needed
    // too, since a shorter view may start at the same address.
    for (const auto& [letter, g] : shared)
        if (g.data() == group.data() && g.size() == group.size()) return std::string(1, letter);
    // Says only that none of the shared groups matched, not that a single row uses this one.
    return "own";
}

// Builds the expected map first, then walks the recipes. A wrong pattern or id is reported and the
// walk goes on, while a wrong preset count or an unknown name ends the test.
TEST(SceneRecipePatterns, EveryRowHasItsGroupPatternAndOwnGroupsStayInTheirIds) {
    std::map<std::string_view, std::array<std::string_view, 3>> want;
    for (const PatternRow& row : PATTERNS)
        for (const std::string_view name : row.presets) want[name] = {row.hook, row.bridge, row.adlib};
    // A preset listed twice above would overwrite its first entry and leave the map one short, so
    // the count catches that as well as a missing preset.
    ASSERT_EQ(want.size(), SCENE_RECIPE_COUNT);

    for (const SceneRecipe& recipe : signature_scene_recipes()) {
        SCOPED_TRACE(std::string(recipe.name));
        const auto it = want.find(recipe.name);
        // Has to stop here on a miss, because it->second below can't be read from end().
        ASSERT_NE(it, want.end());
        for (std::size_t type = 0; type < 3; ++type) {
            std::vector<std::string> names;
            for (const ChangeGroup group : recipe.types[type]) {
                // The first empty group ends the list, so the used slots have to come first; a
                // group after a gap would be neither named nor checked.
                if (group.empty()) break;
                names.push_back(group_name(group));
                // Shared groups skip the id check, so this test doesn't notice when the ids inside
                // them change.
                if (names.back() != "own") continue;
                for (const RecipeChange& c : group) EXPECT_TRUE(OWN_GROUP_IDS.contains(c.id)) << c.id;
            }
            // A type whose first slot is empty joins to an empty string, which no pattern above
            // allows. Types are reported from 1, so "type 1" is the hook.
            EXPECT_EQ(fmt::format("{}", fmt::join(names, "+")), it->second[type]) << "type " << type + 1;
        }
    }
}

}  // namespace
}  // namespace keld
