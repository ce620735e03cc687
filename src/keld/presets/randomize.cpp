/*
 * Holds the genre tables and the arithmetic for two random actions: nudging current values, and
 * mixing a new chain from two presets. For a new chain, genre_draw turns one state word into two
 * preset indexes, a flip per section and a word for further draws. genre_section_of gives the
 * position of a parameter's flip, and jittered_value offsets the values of ids that is_jitter_id
 * accepts. The draws depend on their arguments alone, so equal states and counts give equal
 * results.
 */
#include "keld/presets/randomize.h"

#include <algorithm>

#include "keld/params/param_classifiers.h"

namespace keld {

// [SECTION] Genres

namespace {

// The presets of each genre, mostly Signature Styles and HQ; a preset may serve several genres.
constexpr std::array<std::string_view, 12> RAP{
    "HQ Rap Lead",           "Toronto Dark Melodic",   "Atlanta Street Melodic",  "Florida Soulful Melodic",
    "Chicago Clean Melodic", "Memphis Laid-Back Flow", "New Orleans Raspy Tune",  "Queens Sharp Rap Lead",
    "Bronx Loud Rap",        "Houston Female Rap",     "Atlanta Female Rap Lead", "Memphis Female Rap"};
constexpr std::array<std::string_view, 13> MELODIC_TRAP{
    "HQ Melodic Trap",         "Atlanta Trap Auto-Tune", "Houston Psychedelic Trap",
    "Atlanta Elastic Melodic", "Atlanta Silky Trap",     "Philly Fast-Tune Melodic",
    "Chicago Emo Freestyle",   "Compton Melodic",        "Florida Soul-Trap",
    "Bronx Melodic Drill",     "Emotional R&B-Rap",      "Houston Floaty Hooks",
    "Atlanta Trio Hook Voice"};
constexpr std::array<std::string_view, 6> RAGE{
    "Atlanta Rage Distortion", "Atlanta Rage Clip", "Portland Rage Layers",
    "Atlanta Dark Haze",       "Rage Stack",        "Philly Fast-Tune Melodic"};
constexpr std::array<std::string_view, 7> DRILL{
    "Bronx Soft-Spoken Drill", "St. Louis Raw Rap",       "Chicago Melodic Drill", "Baton Rouge Raw Melodic",
    "Chicago Clean Melodic",   "Florida Soulful Melodic", "Memphis Female Rap"};
constexpr std::array<std::string_view, 16> R_B{
    "HQ R&B Lead",          "Toronto 80s R&B-Pop",   "Louisville Trapsoul",
    "Toronto Moody R&B",    "Silky Alt-R&B Air",     "Atlanta Laid-Back R&B",
    "Atlanta Smoky R&B",    "Virginia Polished R&B", "Atlanta Silky R&B Lead",
    "Sensual R&B Falsetto", "Intimate Dark R&B",     "Late-90s Silky R&B",
    "LA Breathy Alt-R&B",   "Bay Area Modern R&B",   "Organic Soul (No Tune)",
    "Toronto Melodic R&B"};
constexpr std::array<std::string_view, 11> POP{
    "HQ Pop Lead",      "Nashville-to-Pop Polish", "Airy Pop Stacks",        "London Disco-Pop",
    "Gen-Z Pop-Rock",   "Canadian Bright Pop",     "Raspy Rock-Pop",         "Dark Alt-Pop",
    "LA Pop-Rap Sheen", "Barbados Island Pop",     "Melodic Pop-Trap Polish"};
constexpr std::array<std::string_view, 6> EDM_DANCE{"HQ EDM Lead",  "London Disco-Pop", "80s Gated Pop",
                                                    "Stadium Hook", "Big Hook",         "LA Pop-Rap Sheen"};
constexpr std::array<std::string_view, 7> DARK_ALT{"Whisper-Close Pop",
                                                   "Cinematic Vintage Pop",
                                                   "Cold Robotic Heartbreak",
                                                   "Toronto 80s R&B-Pop",
                                                   "Haunted",
                                                   "Dreamy",
                                                   "Underwater Dream"};
constexpr std::array<std::string_view, 6> SOUL_BALLAD{"London Soul Power",   "Diva Ballad",
                                                      "Houston Power Vocal", "Organic Soul (No Tune)",
                                                      "HQ Natural Singer",   "Gospel Stack"};
constexpr std::array<std::string_view, 5> COUNTRY{"Country Golden Glow", "Nashville-to-Pop Polish",
                                                  "Raspy Rock-Pop", "HQ Natural Singer", "Natural"};
constexpr std::array<std::string_view, 5> AFRO_LATIN{"Puerto Rico Reggaeton Trap", "Lagos Afro-Soul",
                                                     "Barbados Island Pop", "Toronto Dark Melodic",
                                                     "Virginia Polished R&B"};
constexpr std::array<std::string_view, 12> ROCK{
    "Classic Rock Lead",     "Hard Rock Lead",        "Arena Rock Lead",         "Aussie Hard Rock Scream",
    "LA Sunset Strip Sneer", "70s British Rock Wail", "Boston Blues-Rock Rasp",  "Operatic Arena Rock",
    "Jersey Arena Anthem",   "Sheffield Arena Gloss", "Doubled Alt-Rock Scream", "60s London Swagger"};
constexpr std::array<std::string_view, 12> METAL{
    "Heavy Metal Lead",     "Thrash Metal Lead",     "Death Metal Lead",     "Birmingham Doom",
    "Bay Area Thrash Bark", "NWOBHM Air-Raid Siren", "Theatrical Alt-Metal", "Iowa Masked Chaos",
    "Texas Groove Metal",   "Florida Death Growl",   "Modern Metal Anthem",  "80s Doubled Metal Lead"};
constexpr std::array<std::string_view, 10> PUNK{
    "Punk Rock Lead",          "Pop Punk Lead", "Hardcore Punk Lead", "SoCal Pop-Punk",
    "East Bay Pop-Punk",       "OC Punk Yelp",  "NYC 1-2-3-4 Punk",   "Skate-Punk Metal",
    "Nashville Pop-Punk Belt", "Theatrical Emo"};
constexpr std::array<std::string_view, 10> ALT_GRUNGE{
    "Alt Rock Lead",           "Seattle Grunge Lead",     "Seattle Grunge Scream",
    "Seattle Grunge Baritone", "Seattle Grunge Wail",     "Grunge Dark Harmonies",
    "2000s Hybrid Nu-Metal",   "Sacramento Dream Scream", "Oxford Art-Rock Falsetto",
    "Sheffield Indie Croon"};
constexpr std::array<std::string_view, 10> K_POP{
    "K-Pop Boy Group Lead", "K-Pop Girl Group Lead", "Seoul Boy-Group Gloss",  "Seoul Girl-Crush Pop",
    "Seoul Y2K Soft Pop",   "Seoul Sparkle Pop",     "Seoul Smooth Boy-Group", "Seoul Hyper-Gloss Pop",
    "Seoul Big Unison",     "Seoul Pop-R&B Tenor"};
constexpr std::array<std::string_view, 9> K_TRAP{
    "K-Trap Lead", "K-Hip-Hop Lead", "Seoul Noise-Pop Rap", "Seoul Hip-Hop Pop", "Seoul Anthem Rap",
    "Dark K-Trap", "Melodic K-Rap",  "Hard K-Trap",         "K-Hip-Hop Hooks"};

}  // namespace

// Each recipe's span views one of the arrays above, which have static storage, so it never
// dangles. The sizes here and above are written out by hand: one entry too many fails to compile,
// but one too few leaves an empty entry at the end, so change the size together with the entries.
const std::array<GenreRecipe, GENRE_COUNT> GENRE_RECIPES{{
    {"RAP", RAP, "upfront, punchy and clear."},
    {"MELODIC TRAP", MELODIC_TRAP, "tuned, dark and wide with echoes."},
    {"RAGE", RAGE, "distorted, hard-tuned and loud."},
    {"DRILL", DRILL, "dry, gritty and in your face."},
    {"R&B", R_B, "smooth, silky and lush."},
    {"POP", POP, "bright, polished and forward."},
    {"EDM / DANCE", EDM_DANCE, "dense, bright and pumping."},
    {"DARK / ALT", DARK_ALT, "moody, dark and atmospheric."},
    {"SOUL / BALLAD", SOUL_BALLAD, "big, natural and expressive."},
    {"COUNTRY", COUNTRY, "natural, warm and clear."},
    {"AFRO / LATIN", AFRO_LATIN, "warm, rhythmic and bright."},
    {"ROCK", ROCK, "gritty, upfront and doubled."},
    {"METAL", METAL, "heavy, doubled and aggressive."},
    {"PUNK", PUNK, "loud, bright and in your face."},
    {"ALT / GRUNGE", ALT_GRUNGE, "raw, doubled and roomy."},
    {"K-POP", K_POP, "glossy, tight and bright."},
    {"K-TRAP", K_TRAP, "hard-tuned, punchy and dark."},
}};

std::string genre_title(std::string_view word) {
    std::string title(word);
    // Compares against the ASCII range by hand, so the result doesn't depend on the locale and
    // bytes of multi-byte characters pass through unchanged.
    for (std::size_t i = 1; i < title.size(); ++i)
        if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
    return title;
}

std::string random_chain_name(std::string_view genre) {
    std::string name = "Random ";
    std::size_t start = 0;
    while (true) {
        // Splits at single spaces: "SOUL / BALLAD" gives "SOUL", "/" and "BALLAD". For the last
        // word find returns npos, which substr takes as "to the end". An empty genre makes one
        // pass with an empty word and yields "Random *".
        const std::size_t end = genre.find(' ', start);
        const std::string_view word = genre.substr(start, end == std::string_view::npos ? end : end - start);
        // "R&b" and "Edm" would read as typos in a preset name.
        if (word == "/" || word == "R&B" || word == "EDM")
            name += word;
        else
            name += genre_title(word);
        // Leaving before the space is added keeps a stray blank from standing in front of the
        // star.
        if (end == std::string_view::npos) break;
        name += ' ';
        start = end + 1;
    }
    name += '*';
    return name;
}

// [SECTION] Nudge

namespace {

// Both ranges are full widths, since the draw is centred by subtracting 0.5 before it is scaled.
constexpr double NUDGE_RANGE = 0.3;    // ±0.15
constexpr double JITTER_RANGE = 0.12;  // ±0.06

// Shifts v by a share of the range and keeps the result in 0..1. With v = 0.5, u = 0.9 and a range
// of 0.3 the shift is 0.4 * 0.3 = 0.12, giving 0.62; from v = 0.95 the sum would be 1.07 and is
// cut to 1. Values near an end therefore land exactly on it fairly often.
float offset_clamped(float v, double u, double range) noexcept {
    return static_cast<float>(std::clamp(static_cast<double>(v) + (u - 0.5) * range, 0.0, 1.0));
}

}  // namespace

// Only the last four decimal digits of the draw count: one ending in 7500 gives u = 0.75 and a
// shift of +0.075.
float nudged_value(float current, std::uint64_t draw) noexcept {
    return offset_clamped(current, random_u4(draw), NUDGE_RANGE);
}

// [SECTION] New chain for a genre

bool is_jitter_id(std::string_view id) noexcept {
    // Compares whole ids, so an id that merely begins like a listed one gets no offset.
    return std::ranges::find(JITTER_IDS, id) != JITTER_IDS.end();
}

// Uses the last six decimal digits: a draw ending in 250000 gives u = 0.25 and a shift of -0.03.
float jittered_value(float source, std::uint64_t draw) noexcept {
    return offset_clamped(source, random_u6(draw), JITTER_RANGE);
}

// The order of draws is part of the result: first A, then B, then one flip per section in
// GENRE_SECTIONS order. Adding, dropping or swapping a draw changes what a given state produces.
// The state comes in by value, so the caller has to advance its own copy or it will get the same
// draw again.
GenreDraw genre_draw(std::uint64_t state, std::size_t count) noexcept {
    GenreDraw d;
    // Scales u to an index: u = 0.75 with 12 presets gives 9. The cap keeps the index below count
    // even if the product rounds up. A count of 0 would wrap the cap and return index 0, which an
    // empty list doesn't have.
    const auto pick = [count](std::uint64_t x) {
        return std::min(static_cast<std::size_t>(random_u6(x) * static_cast<double>(count)), count - 1);
    };
    // The step leaves an odd number, and xorshift never turns a non-zero word into zero, so the
    // whole sequence of draws stays clear of zero, where it would stick.
    const std::uint64_t r1 = random_draw(random_lcg_step(state));
    const std::uint64_t r2 = random_draw(r1);
    d.a = pick(r1);
    const std::size_t t = pick(r2);
    // If both picks hit the same preset, B moves on to the next one and wraps at the end: with 5
    // presets and both at 4, B becomes 0. A single preset serves as both sources.
    d.b = count > 1 && t == d.a ? (d.a + 1) % count : t;
    std::uint64_t x = r2;
    for (bool& flip : d.from_b) {
        x = random_draw(x);
        flip = random_u6(x) < 0.5;
    }
    // This word has already decided the last section's flip, so step it with random_draw before
    // taking a number from it; otherwise the first parameter's number would be tied to that flip.
    d.word = x;
    return d;
}

// The result indexes GenreDraw::from_b directly, because that array has the size and order of
// GENRE_SECTIONS. Reordering the sections therefore also changes which flip each one gets.
std::optional<std::size_t> genre_section_of(std::string_view id) noexcept {
    const auto it = std::ranges::find(GENRE_SECTIONS, param_section(id));
    if (it == GENRE_SECTIONS.end() || is_global_param(id)) return std::nullopt;
    // The length test matters: a longer id that only starts with "pn" or "wd" is an ordinary
    // parameter and stays in.
    if (id.size() == 4 && (id.starts_with("pn") || id.starts_with("wd"))) return std::nullopt;
    return static_cast<std::size_t>(it - GENRE_SECTIONS.begin());
}

}  // namespace keld
