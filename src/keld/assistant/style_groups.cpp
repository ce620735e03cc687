#include "keld/assistant/style_groups.h"

namespace keld {

namespace {

constexpr std::array<std::string_view, 12> GROUP_0{
    "HQ Rap Lead",           "Toronto Dark Melodic",   "Atlanta Street Melodic",  "Florida Soulful Melodic",
    "Chicago Clean Melodic", "Memphis Laid-Back Flow", "New Orleans Raspy Tune",  "Queens Sharp Rap Lead",
    "Bronx Loud Rap",        "Houston Female Rap",     "Atlanta Female Rap Lead", "Memphis Female Rap"};
constexpr std::array<std::string_view, 13> GROUP_1{
    "HQ Melodic Trap",         "Atlanta Trap Auto-Tune", "Houston Psychedelic Trap",
    "Atlanta Elastic Melodic", "Atlanta Silky Trap",     "Philly Fast-Tune Melodic",
    "Chicago Emo Freestyle",   "Compton Melodic",        "Florida Soul-Trap",
    "Bronx Melodic Drill",     "Emotional R&B-Rap",      "Houston Floaty Hooks",
    "Atlanta Trio Hook Voice"};
constexpr std::array<std::string_view, 6> GROUP_2{
    "Atlanta Rage Distortion", "Atlanta Rage Clip", "Portland Rage Layers",
    "Atlanta Dark Haze",       "Rage Stack",        "Philly Fast-Tune Melodic"};
constexpr std::array<std::string_view, 7> GROUP_3{
    "Bronx Soft-Spoken Drill", "St. Louis Raw Rap",       "Chicago Melodic Drill", "Baton Rouge Raw Melodic",
    "Chicago Clean Melodic",   "Florida Soulful Melodic", "Memphis Female Rap"};
constexpr std::array<std::string_view, 16> GROUP_4{
    "HQ R&B Lead",          "Toronto 80s R&B-Pop",   "Louisville Trapsoul",
    "Toronto Moody R&B",    "Silky Alt-R&B Air",     "Atlanta Laid-Back R&B",
    "Atlanta Smoky R&B",    "Virginia Polished R&B", "Atlanta Silky R&B Lead",
    "Sensual R&B Falsetto", "Intimate Dark R&B",     "Late-90s Silky R&B",
    "LA Breathy Alt-R&B",   "Bay Area Modern R&B",   "Organic Soul (No Tune)",
    "Toronto Melodic R&B"};
constexpr std::array<std::string_view, 11> GROUP_5{
    "HQ Pop Lead",      "Nashville-to-Pop Polish", "Airy Pop Stacks",        "London Disco-Pop",
    "Gen-Z Pop-Rock",   "Canadian Bright Pop",     "Raspy Rock-Pop",         "Dark Alt-Pop",
    "LA Pop-Rap Sheen", "Barbados Island Pop",     "Melodic Pop-Trap Polish"};
constexpr std::array<std::string_view, 6> GROUP_6{"HQ EDM Lead",  "London Disco-Pop", "80s Gated Pop",
                                                  "Stadium Hook", "Big Hook",         "LA Pop-Rap Sheen"};
constexpr std::array<std::string_view, 7> GROUP_7{"Whisper-Close Pop",
                                                  "Cinematic Vintage Pop",
                                                  "Cold Robotic Heartbreak",
                                                  "Toronto 80s R&B-Pop",
                                                  "Haunted",
                                                  "Dreamy",
                                                  "Underwater Dream"};
constexpr std::array<std::string_view, 6> GROUP_8{"London Soul Power",   "Diva Ballad",
                                                  "Houston Power Vocal", "Organic Soul (No Tune)",
                                                  "HQ Natural Singer",   "Gospel Stack"};
constexpr std::array<std::string_view, 5> GROUP_9{"Country Golden Glow", "Nashville-to-Pop Polish",
                                                  "Raspy Rock-Pop", "HQ Natural Singer", "Natural"};
constexpr std::array<std::string_view, 5> GROUP_10{"Puerto Rico Reggaeton Trap", "Lagos Afro-Soul",
                                                   "Barbados Island Pop", "Toronto Dark Melodic",
                                                   "Virginia Polished R&B"};
constexpr std::array<std::string_view, 12> GROUP_11{
    "Classic Rock Lead",     "Hard Rock Lead",        "Arena Rock Lead",         "Aussie Hard Rock Scream",
    "LA Sunset Strip Sneer", "70s British Rock Wail", "Boston Blues-Rock Rasp",  "Operatic Arena Rock",
    "Jersey Arena Anthem",   "Sheffield Arena Gloss", "Doubled Alt-Rock Scream", "60s London Swagger"};
constexpr std::array<std::string_view, 12> GROUP_12{
    "Heavy Metal Lead",     "Thrash Metal Lead",     "Death Metal Lead",     "Birmingham Doom",
    "Bay Area Thrash Bark", "NWOBHM Air-Raid Siren", "Theatrical Alt-Metal", "Iowa Masked Chaos",
    "Texas Groove Metal",   "Florida Death Growl",   "Modern Metal Anthem",  "80s Doubled Metal Lead"};
constexpr std::array<std::string_view, 10> GROUP_13{
    "Punk Rock Lead",          "Pop Punk Lead", "Hardcore Punk Lead", "SoCal Pop-Punk",
    "East Bay Pop-Punk",       "OC Punk Yelp",  "NYC 1-2-3-4 Punk",   "Skate-Punk Metal",
    "Nashville Pop-Punk Belt", "Theatrical Emo"};
constexpr std::array<std::string_view, 10> GROUP_14{
    "Alt Rock Lead",           "Seattle Grunge Lead",     "Seattle Grunge Scream",
    "Seattle Grunge Baritone", "Seattle Grunge Wail",     "Grunge Dark Harmonies",
    "2000s Hybrid Nu-Metal",   "Sacramento Dream Scream", "Oxford Art-Rock Falsetto",
    "Sheffield Indie Croon"};
constexpr std::array<std::string_view, 10> GROUP_15{
    "K-Pop Boy Group Lead", "K-Pop Girl Group Lead", "Seoul Boy-Group Gloss",  "Seoul Girl-Crush Pop",
    "Seoul Y2K Soft Pop",   "Seoul Sparkle Pop",     "Seoul Smooth Boy-Group", "Seoul Hyper-Gloss Pop",
    "Seoul Big Unison",     "Seoul Pop-R&B Tenor"};
constexpr std::array<std::string_view, 9> GROUP_16{
    "K-Trap Lead", "K-Hip-Hop Lead", "Seoul Noise-Pop Rap", "Seoul Hip-Hop Pop", "Seoul Anthem Rap",
    "Dark K-Trap", "Melodic K-Rap",  "Hard K-Trap",         "K-Hip-Hop Hooks"};

}  // namespace

const std::array<StyleGroup, STYLE_GROUP_COUNT> STYLE_GROUPS{{
    {"RAP", "upfront, punchy and clear.", GROUP_0},
    {"MELODIC TRAP", "tuned, dark and wide with echoes.", GROUP_1},
    {"RAGE", "distorted, hard-tuned and loud.", GROUP_2},
    {"DRILL", "dry, gritty and in your face.", GROUP_3},
    {"R&B", "smooth, silky and lush.", GROUP_4},
    {"POP", "bright, polished and forward.", GROUP_5},
    {"EDM / DANCE", "dense, bright and pumping.", GROUP_6},
    {"DARK / ALT", "moody, dark and atmospheric.", GROUP_7},
    {"SOUL / BALLAD", "big, natural and expressive.", GROUP_8},
    {"COUNTRY", "natural, warm and clear.", GROUP_9},
    {"AFRO / LATIN", "warm, rhythmic and bright.", GROUP_10},
    {"ROCK", "gritty, upfront and doubled.", GROUP_11},
    {"METAL", "heavy, doubled and aggressive.", GROUP_12},
    {"PUNK", "loud, bright and in your face.", GROUP_13},
    {"ALT / GRUNGE", "raw, doubled and roomy.", GROUP_14},
    {"K-POP", "glossy, tight and bright.", GROUP_15},
    {"K-TRAP", "hard-tuned, punchy and dark.", GROUP_16},
}};

const std::array<std::string_view, 28> HIGHER_VOICE_STYLES{
    "Queens Sharp Rap Lead",   "Bronx Loud Rap",     "Houston Female Rap",
    "Atlanta Female Rap Lead", "Memphis Female Rap", "Bronx Soft-Spoken Drill",
    "St. Louis Raw Rap",       "Silky Alt-R&B Air",  "Atlanta Laid-Back R&B",
    "Late-90s Silky R&B",      "LA Breathy Alt-R&B", "Bay Area Modern R&B",
    "Organic Soul (No Tune)",  "Lagos Afro-Soul",    "Nashville-to-Pop Polish",
    "Airy Pop Stacks",         "London Disco-Pop",   "Gen-Z Pop-Rock",
    "Raspy Rock-Pop",          "Dark Alt-Pop",       "LA Pop-Rap Sheen",
    "Barbados Island Pop",     "Whisper-Close Pop",  "Cinematic Vintage Pop",
    "London Soul Power",       "Diva Ballad",        "Houston Power Vocal",
    "Country Golden Glow"};

const std::array<std::string_view, 25> RAP_STYLES{
    "Toronto Dark Melodic",      "Atlanta Street Melodic",  "Florida Soulful Melodic",
    "Chicago Clean Melodic",     "Memphis Laid-Back Flow",  "New Orleans Raspy Tune",
    "Queens Sharp Rap Lead",     "Bronx Loud Rap",          "Houston Female Rap",
    "Atlanta Female Rap Lead",   "Memphis Female Rap",      "Bronx Soft-Spoken Drill",
    "St. Louis Raw Rap",         "Chicago Melodic Drill",   "Baton Rouge Raw Melodic",
    "Atlanta Rage Distortion",   "Atlanta Rage Clip",       "Atlanta Dark Haze",
    "Atlanta Silky Trap",        "Atlanta Elastic Melodic", "Atlanta Trap Auto-Tune",
    "Houston Psychedelic Trap",  "Atlanta Trio Hook Voice", "HQ Rap Lead",
    "Puerto Rico Reggaeton Trap"};

}  // namespace keld
