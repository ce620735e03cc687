// The factory section presets against their fixed sizes, group names and items, and every item
// against the parameter table: its section's own ids only, values in range, whole where the
// parameter is whole, names the lists can show.
#include "keld/presets/section_preset_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "keld/params/keld_params.h"
#include "keld/params/param_classifiers.h"
#include "keld/presets/params_init.h"

namespace keld {
namespace {

struct Section {
    std::string_view title, switch_id;
    std::size_t groups, items;
};

constexpr std::array<Section, 13> SECTIONS{{
    {"EQ", "eq_on", 20, 251},
    {"FX", "f_on", 22, 284},
    {"TUNE", "t_on", 22, 329},
    {"TONE", "e_on", 27, 288},
    {"RACK", "rk_on", 34, 1120},
    {"DELAY", "dly_on", 23, 313},
    {"REVERB", "rev_on", 32, 366},
    {"IMAGER", "i_on", 20, 217},
    {"CLEANUP", "c_on", 19, 212},
    {"HARMONY", "h_on", 28, 363},
    {"DOUBLER", "dbl_on", 23, 254},
    {"KELD ARP", "arp_on", 16, 215},
    {"DYNAMICS", "d_on", 30, 362},
}};

const std::map<std::string_view, std::vector<std::string_view>> GROUP_NAMES{
    {"EQ",
     {"DYNAMIC EQ",
      "PRO TOOLKIT",
      "FIXES",
      "SHAPES",
      "GENRES",
      "SURGICAL",
      "CATALOGUE \u00b7 EQ & FILTERING (1000 EFFECTS)",
      "ROCK, METAL & PUNK",
      "K-POP & K-TRAP",
      "GENRES A-Z",
      "POP POLISH",
      "WARM R&B CURVE",
      "TRAP BRIGHT",
      "RADIO FORWARD",
      "PHONE LINE BAND",
      "MUD REMOVER",
      "AIR LIFT",
      "NASAL HONK FIX",
      "HARSH TAMER",
      "DEEP VOCAL BODY"}},
    {"FX",
     {"BLENDED DISTORTION (A + B) & SYNCED MOTION",
      "PLACED LEFT / RIGHT / WIDE",
      "PRO TOOLKIT",
      "MOVEMENT",
      "DIRT",
      "GENRES",
      "CREATIVE",
      "CATALOGUE \u00b7 DISTORTION (1000 EFFECTS)",
      "CATALOGUE \u00b7 MODULATION (1000 EFFECTS)",
      "ROCK, METAL & PUNK",
      "K-POP & K-TRAP",
      "GENRES A-Z",
      "TUBE CRUNCH",
      "TAPE GRIT",
      "RAGE CLIPPER",
      "FUZZ BOX",
      "CRUSHED BITS",
      "AMP CAB VOCAL",
      "LUSH CHORUS",
      "80S ENSEMBLE",
      "PHASE SWEEP",
      "LO-FI RADIO"}},
    {"TUNE",
     {"OCTAVE LAYERS & CHARACTER",
      "PRO TOOLKIT",
      "NATURAL",
      "HARD",
      "VOICE CHARACTER",
      "GENRES",
      "SPECIAL FX",
      "CATALOGUE \u00b7 PITCH & TUNING (1000 EFFECTS)",
      "CATALOGUE \u00b7 FORMANT & CHARACTER VOICES (1000 EFFECTS)",
      "ROCK, METAL & PUNK",
      "K-POP & K-TRAP",
      "GENRES A-Z",
      "NATURAL POP TUNE",
      "HARD TUNE SNAP",
      "MELODIC GLIDE RAP",
      "R&B SMOOTH",
      "ROBOT LOCK",
      "CHOIR BOY LIFT",
      "DARK VILLAIN",
      "CHIPMUNK UP",
      "CLASSIC VIBRATO SINGER",
      "OCTAVE MONSTER"}},
    {"TONE",
     {"NEW \u00b7 DIODE",
      "NEW \u00b7 OVERDRIVE",
      "NEW \u00b7 FUZZ",
      "NEW \u00b7 TRIODE",
      "NEW \u00b7 HARD CLIP",
      "NEW \u00b7 DESK",
      "BLENDED SATURATION (A + B)",
      "PRO TOOLKIT",
      "CLEAN",
      "WARM",
      "GRIT",
      "GENRES",
      "VINTAGE & COLOR",
      "CATALOGUE \u00b7 SATURATION (1000 EFFECTS)",
      "ROCK, METAL & PUNK",
      "K-POP & K-TRAP",
      "GENRES A-Z",
      "WARM GLOW",
      "TAPE SILK",
      "TUBE EDGE",
      "TRANSISTOR GRIT",
      "CONSOLE WEIGHT",
      "EXCITER SPARKLE",
      "THICK & DARK TONE",
      "BRIGHT POP",
      "BLENDED WARMTH",
      "LO-MID CUT CLARITY"}},
    {"RACK",
     {"SIX-CONTROL CHAINS (v0.44)",
      "TRIPLET & 1/64 MOTION",
      "PLACED LEFT / RIGHT / WIDE",
      "MULTI-TOOL: DYNAMICS & MODULATION",
      "SIDECHAIN",
      "SIX-SLOT CHAINS",
      "RHYTHMIC",
      "SOUND DESIGN",
      "FILTERS",
      "PITCH & SPACE",
      "MULTI-EFFECT CHAINS",
      "GRIT & GLITCH",
      "GRANULAR TIMING",
      "ROCK CHAINS",
      "METAL CHAINS",
      "PUNK CHAINS",
      "K-POP CHAINS",
      "K-TRAP CHAINS",
      "TRAP CHAINS",
      "DRILL CHAINS",
      "R&B CHAINS",
      "POP CHAINS",
      "AFROBEATS CHAINS",
      "RAGE CHAINS",
      "LO-FI CHAINS",
      "GOSPEL CHAINS",
      "HYPERPOP CHAINS",
      "REGGAETON CHAINS",
      "INDIE CHAINS",
      "EDM CHAINS",
      "CINEMATIC CHAINS",
      "PHONK CHAINS",
      "NEO-SOUL CHAINS",
      "AD-LIB CHAINS"}},
    {"DELAY",
     {"TAP PATTERNS (v0.44) \u00b7 all six taps on the graph",
      "FREE TIME, TAP TONE & MOTION",
      "AUTO THROWS & BEAT-AWARE",
      "PLACED LEFT / RIGHT / WIDE",
      "PRO TOOLKIT",
      "SYNCED",
      "CLASSIC",
      "GENRES",
      "CREATIVE",
      "CATALOGUE \u00b7 DELAY & ECHO (1000 EFFECTS)",
      "ROCK, METAL & PUNK",
      "K-POP & K-TRAP",
      "GENRES A-Z",
      "SLAP BACK",
      "QUARTER ECHO",
      "DOTTED EIGHTH",
      "PING-PONG EIGHTHS",
      "TAPE ECHO MACHINE",
      "DUB SPACE",
      "THROW ECHO",
      "AUTO THROW WORDS",
      "MULTI-TAP RHYTHM",
      "PITCHED ECHO"}},
    {"REVERB",
     {"NEW \u00b7 AMBIENCE",
      "NEW \u00b7 ARENA",
      "NEW \u00b7 TILE ROOM",
      "NEW \u00b7 CAVE",
      "NEW \u00b7 BLOOM",
      "NEW \u00b7 VOCAL BOOTH",
      "NEW \u00b7 DARK PLATE",
      "LAYERED REVERBS (v0.44) \u00b7 B and C with their own cuts, width, ducking, shimmer, reverse",
      "FREEZE & PADS",
      "BEAT-AWARE & LAYERED",
      "PLACED LEFT / RIGHT / WIDE",
      "PRO TOOLKIT",
      "PLATES",
      "ROOMS",
      "BIG SPACES",
      "NATURE & VINTAGE",
      "LAYERED (MULTIPLE REVERBS)",
      "80s & SPECIAL",
      "CATALOGUE \u00b7 REVERB (1000 EFFECTS)",
      "ROCK, METAL & PUNK",
      "K-POP & K-TRAP",
      "GENRES A-Z",
      "LEAD VOCAL PLATE",
      "GRAND CONCERT HALL",
      "TIGHT ROOM",
      "WARM CHAMBER",
      "BIG CHURCH",
      "FOREST AIR SPACE",
      "SPRING TANK",
      "VINTAGE DIGITAL",
      "GATED 80S SNAP",
      "THREE-LAYER SPACE"}},
    {"IMAGER",
     {"CROSSOVERS & SYNCED AUTO-PAN",
      "PRO TOOLKIT",
      "WIDTH",
      "SPECIAL",
      "GENRES",
      "MOVEMENT",
      "TONE IN STEREO",
      "ROCK, METAL & PUNK",
      "K-POP & K-TRAP",
      "GENRES A-Z",
      "WIDE POP",
      "MONO-SAFE WIDE",
      "HAAS WIDTH",
      "AIR SIDES",
      "FOCUSED CENTER",
      "AUTO-PAN SLOW",
      "AUTO-PAN SYNCED",
      "BIG SPREAD",
      "NARROW LO-FI",
      "THREE-BAND SCULPT"}},
    {"CLEANUP",
     {"PRO TOOLKIT", "EVERYDAY", "PROBLEM ROOMS", "CREATIVE", "VOCAL TYPES", "SITUATIONS",
      "ROCK, METAL & PUNK", "K-POP & K-TRAP", "GENRES A-Z", "STUDIO CLEAN", "BEDROOM RESCUE", "PODCAST VOICE",
      "LIVE MIC TIDY", "BREATHY SINGER", "RAP BOOTH", "HUM KILLER", "CLICK & POP FIX", "AD-LIB GATE",
      "GENTLE LEVELER"}},
    {"HARMONY",
     {"VOICING LIBRARY (v0.40)",
      "ROOM SHAPES (v0.44) \u00b7 voices placed to fit each shape",
      "3D AROUND YOU (HEADPHONES)",
      "BACKING SINGERS & MIXED MODES",
      "7 VOICES",
      "PLACED LEFT / RIGHT / WIDE",
      "PRO TOOLKIT",
      "STACKS",
      "OCTAVES",
      "CHARACTER",
      "POP & R&B",
      "TRAP & RAP",
      "FULL CHOIRS",
      "SIX & SEVEN VOICE STACKS",
      "CATALOGUE \u00b7 HARMONY & STACKING (1000 EFFECTS)",
      "ROCK, METAL & PUNK",
      "K-POP & K-TRAP",
      "GENRES A-Z",
      "3RD UP",
      "3RD + 5TH",
      "OCTAVE PAIR",
      "FOUR-PART CHOIR",
      "LOW DOUBLES",
      "HIGH ANGELS",
      "FIXED 5THS POWER STACK",
      "FIVE VOICE STACK",
      "SIX VOICE WALL",
      "SEVEN VOICE CHOIR"}},
    {"DOUBLER",
     {"3D AROUND YOU (HEADPHONES)",
      "CHARACTER DOUBLES",
      "PLACED LEFT / RIGHT / WIDE",
      "PRO TOOLKIT",
      "DOUBLES",
      "SPECIAL",
      "GENRES",
      "PLACEMENT",
      "SPECIAL",
      "CATALOGUE \u00b7 DOUBLING (1000 EFFECTS)",
      "ROCK, METAL & PUNK",
      "K-POP & K-TRAP",
      "GENRES A-Z",
      "TIGHT PAIR",
      "WIDE QUAD",
      "ADT CLASSIC",
      "POP STACK",
      "RAP DOUBLES",
      "DETUNED WIDE",
      "OCTAVE UNDER",
      "OCTAVE OVER",
      "GHOST DOUBLES",
      "CHOIR THICKENER"}},
    {"KELD ARP",
     {"BAR FILLS (v0.44)", "VOICE CHORDS, WALKS, SHAPES & CHOP (v0.40)", "STYLES", "ROCK, METAL & PUNK",
      "K-POP & K-TRAP", "GENRES A-Z", "POP 16THS IN KEY", "TRANCE GATE", "R&B 7TH RIPPLE", "GOSPEL 9 CLIMB",
      "MINOR CHOP", "POWER OCTAVES", "DREAMY MAJ9", "SWING BOUNCE", "RANDOM SPARKLE", "ADAPTIVE LEAD"}},
    {"DYNAMICS",
     {"NEW \u00b7 GLUE",
      "NEW \u00b7 PEAK",
      "NEW \u00b7 FEEDBACK",
      "NEW \u00b7 DIODE",
      "NEW \u00b7 UPWARD",
      "NEW \u00b7 RIDER: PHRASE",
      "NEW \u00b7 RIDER: WORDS",
      "NEW \u00b7 RIDER: LOUDNESS",
      "NEW \u00b7 SMOOTH (RESONANCE TAMER)",
      "TWO-BAND DE-ESS & SERIAL DETAIL",
      "MODES, KNEE & OTT",
      "PRO TOOLKIT",
      "EVERYDAY",
      "HEAVY",
      "SPECIAL",
      "GENRES",
      "CHARACTER",
      "ROCK, METAL & PUNK",
      "K-POP & K-TRAP",
      "GENRES A-Z",
      "SMOOTH OPTO LEAD",
      "FET PUNCH",
      "VCA CONTROL",
      "VARI-MU LEAD GLUE",
      "CLEAN TRANSPARENT",
      "RAP UPFRONT",
      "SERIAL OPTO + FET",
      "MULTIBAND SMOOTH",
      "VOCAL RIDER",
      "BROADCAST LOUD"}},
};

const SectionPresetGroup* find_group(std::string_view title, std::string_view name) {
    for (const SectionPresetGroup& g : factory_section_presets(title))
        if (g.name == name) return &g;
    return nullptr;
}

using Pairs = std::vector<std::pair<std::string_view, double>>;

Pairs pairs_of(const SectionPresetItem& item) {
    Pairs out;
    for (const SectionPresetPair& p : item.pairs) out.emplace_back(p.id, p.value);
    return out;
}

TEST(SectionPresetTable, SizesAndGroupNamesInOrder) {
    std::size_t groups = 0, items = 0;
    for (const Section& s : SECTIONS) {
        SCOPED_TRACE(std::string(s.title));
        const auto table = factory_section_presets(s.title);
        std::vector<std::string_view> names;
        std::size_t count = 0;
        for (const SectionPresetGroup& g : table) {
            names.push_back(g.name);
            count += g.items.size();
            EXPECT_FALSE(g.items.empty()) << g.name;
        }
        EXPECT_EQ(table.size(), s.groups);
        EXPECT_EQ(count, s.items);
        EXPECT_EQ(names, GROUP_NAMES.at(s.title));
        groups += table.size();
        items += count;
    }
    EXPECT_EQ(groups, 316u);
    EXPECT_EQ(items, 4574u);
    for (const std::string_view other : {"", "OUTPUT", "eq", "EQ ", "KELD", "INPUT", "SPACE"})
        EXPECT_TRUE(factory_section_presets(other).empty()) << other;
}

TEST(SectionPresetTable, FixedItems) {
    const SectionPresetGroup* fixes = find_group("EQ", "FIXES");
    ASSERT_NE(fixes, nullptr);
    const auto empty = std::ranges::count_if(fixes->items, [](const auto& i) { return i.pairs.empty(); });
    EXPECT_EQ(empty, 1);
    std::map<std::string_view, Pairs> by_name;
    for (const SectionPresetItem& i : fixes->items) by_name[i.name] = pairs_of(i);
    EXPECT_EQ(by_name["Remove Mud"], (Pairs{{"g_4", -3.5}, {"f_4", 300}, {"q_4", 1.2}}));
    EXPECT_EQ(by_name["Less Boxy"], (Pairs{{"g_5", -3}, {"f_5", 550}, {"q_5", 1.4}}));

    EXPECT_EQ(find_group("EQ", "CATALOGUE \u00b7 EQ & FILTERING (1000 EFFECTS)")->items.size(), 30u);
    EXPECT_EQ(find_group("TUNE", "HARD TUNE SNAP")->items.size(), 11u);

    // The voicings: the three header values, then every voice on with interval, pan and level,
    // or off.
    struct Voice {
        double interval, pan, level;
    };
    const std::vector<std::pair<std::string_view, std::vector<Voice>>> voicings{
        {"Close Above (3rd + 5th)", {{2, -70, -10.7}, {4, 70, -11.4}}},
        {"Close Below (lead on top)", {{-3, -70, -11.1}, {-5, 70, -11.8}}},
        {"Thirds Both Ways", {{2, -70, -10.7}, {-2, 70, -10.7}}},
        {"Drop 2 (4-part)", {{-4, -70, -11.4}, {-6, 0, -12.1}, {-9, 70, -13.2}}},
        {"Drop 3 (4-part)", {{-2, -70, -10.7}, {-6, 0, -12.1}, {-11, 70, -13.2}}},
        {"Spread Open", {{2, -70, -10.7}, {-3, 0, -11.1}, {-7, 70, -12.4}}},
        {"Add9 Shimmer", {{1, -70, -10.3}, {4, 0, -11.4}, {-3, 70, -11.1}}},
        {"Sus Float", {{3, -70, -11.1}, {4, 0, -11.4}, {-3, 70, -11.1}}},
        {"Gospel 4-Part", {{2, -70, -10.7}, {-3, 0, -11.1}, {-7, 70, -12.4}}},
        {"R&B 9th Stack", {{1, -70, -10.3}, {2, -23, -10.7}, {-2, 23, -10.7}, {-4, 70, -11.4}}},
        {"Power 5ths", {{-3, -70, -11.1}, {-7, 70, -12.4}}},
        {"Octaves", {{-7, -70, -12.4}, {7, 70, -12.4}}},
    };
    const SectionPresetGroup* library = find_group("HARMONY", "VOICING LIBRARY (v0.40)");
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->items.size(), voicings.size());
    for (std::size_t k = 0; k < voicings.size(); ++k) {
        const auto& [name, voices] = voicings[k];
        std::vector<std::pair<std::string, double>> want{{"h_on", 1}, {"hmode", 1}, {"hmix", 32}};
        for (std::size_t n = 1; n <= 7; ++n) {
            const std::string suffix = "_" + std::to_string(n);
            want.emplace_back("hon" + suffix, n <= voices.size() ? 1 : 0);
            if (n > voices.size()) continue;
            want.emplace_back("hint" + suffix, voices[n - 1].interval);
            want.emplace_back("hpan" + suffix, voices[n - 1].pan);
            want.emplace_back("hlev" + suffix, voices[n - 1].level);
        }
        const SectionPresetItem& item = library->items[k];
        EXPECT_EQ(item.name, name);
        std::vector<std::pair<std::string, double>> have;
        for (const SectionPresetPair& p : item.pairs) have.emplace_back(std::string(p.id), p.value);
        EXPECT_EQ(have, want) << name;
    }
}

// Plain range and kind of every parameter of one instance, by id.
struct Param {
    double min, max;
    fw::ParamKind kind;
};
const std::map<std::string, Param>& params_by_id() {
    static const auto out = [] {
        const auto params = keld_params_default(true);
        std::map<std::string, Param> m;
        for (const auto& e : param_map(*params))
            m[e.id] = {e.param->normalized_to_plain(0.0f), e.param->normalized_to_plain(1.0f),
                       e.param->kind()};
        return m;
    }();
    return out;
}

TEST(SectionPresetTable, EveryItemKeepsTheRules) {
    const auto& params = params_by_id();
    for (const Section& s : SECTIONS) {
        std::set<std::string> names;
        for (const SectionPresetGroup& g : factory_section_presets(s.title))
            for (const SectionPresetItem& item : g.items) {
                const std::string where = std::string(s.title) + " / " + std::string(item.name);
                SCOPED_TRACE(where);
                // Printable ASCII, short, unique in the section ignoring case, never INIT.
                EXPECT_FALSE(item.name.empty());
                EXPECT_LE(item.name.size(), 36u);
                EXPECT_TRUE(std::ranges::all_of(item.name, [](char c) { return c >= 0x20 && c < 0x7f; }));
                EXPECT_NE(item.name, "INIT");
                std::string lower(item.name);
                for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                EXPECT_TRUE(names.insert(lower).second) << "name used twice";

                const bool voicing = g.name == "VOICING LIBRARY (v0.40)";
                if (item.pairs.empty()) {
                    EXPECT_EQ(g.name, "FIXES");
                    EXPECT_EQ(s.title, "EQ");
                }
                EXPECT_LE(item.pairs.size(), 24u);
                std::set<std::string_view> ids;
                for (const SectionPresetPair& p : item.pairs) {
                    SCOPED_TRACE(std::string(p.id));
                    EXPECT_TRUE(ids.insert(p.id).second) << "id twice";
                    EXPECT_EQ(param_section(p.id), s.title);
                    EXPECT_FALSE(is_global_param(p.id));
                    EXPECT_FALSE(p.id.ends_with("sec"));
                    EXPECT_NE(p.id, "eqmix");
                    if (!voicing) {
                        EXPECT_NE(p.id, s.switch_id);
                    }
                    const auto it = params.find(std::string(p.id));
                    ASSERT_NE(it, params.end()) << "not a parameter";
                    const Param& r = it->second;
                    EXPECT_TRUE(std::isfinite(p.value));
                    EXPECT_GE(p.value, std::min(r.min, r.max));
                    EXPECT_LE(p.value, std::max(r.min, r.max));
                    if (r.kind != fw::ParamKind::Float) {
                        EXPECT_EQ(p.value, std::trunc(p.value)) << "not whole";
                    }
                }
            }
    }
}

}  // namespace
}  // namespace keld
