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
#include "keld/presets/section_preset_lists.h"

namespace keld {
namespace {

// Pins the factory preset table down with hand-written expectations and then checks its contents
// by rule. SECTIONS, GROUP_NAMES and CATEGORIES are keyed by the same thirteen section titles, and
// the tests walk SECTIONS, pass a title to factory_section_presets and compare what comes back
// with the matching row. One test checks sizes and group order, one checks a few items value by
// value, one checks how groups fold into popup categories, and the last runs over the whole table
// against the real parameters' ranges. The tests share only constant data and a lazily built
// parameter map, so they can run in any order.
struct Section {
    // title is the exact lookup key for factory_section_presets and for both maps below. switch_id
    // is the one parameter id of the section that its presets may not set, outside the voicing
    // library.
    std::string_view title, switch_id;
    // groups counts table groups before any folding into categories, so it can exceed the length
    // of the CATEGORIES row: EQ has 20 groups but 19 categories, because GENRES and GENRES A-Z
    // share one.
    std::size_t groups, items;
};

// Adding or removing one preset touches several numbers. One more EQ item means 252 here, one more
// in its CATEGORIES entry, and 4575 for the grand total in SizesAndGroupNamesInOrder. A new title
// also needs a row in both maps, since the tests read them with at(), which throws for an unknown
// key.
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

// The popup's categories of each section in table order: label and number of items.
const std::map<std::string_view, std::vector<std::pair<std::string_view, std::size_t>>> CATEGORIES{
    {"EQ",
     {{"DYNAMIC EQ", 12},
      {"PRO TOOLKIT", 12},
      {"FIXES", 12},
      {"SHAPES", 12},
      {"GENRES A-Z", 24},
      {"SURGICAL", 12},
      {"CATALOGUE", 30},
      {"ROCK, METAL & PUNK", 12},
      {"K-POP & K-TRAP", 12},
      {"POP POLISH", 12},
      {"WARM R&B CURVE", 12},
      {"TRAP BRIGHT", 12},
      {"RADIO FORWARD", 11},
      {"PHONE LINE BAND", 11},
      {"MUD REMOVER", 11},
      {"AIR LIFT", 11},
      {"NASAL HONK FIX", 11},
      {"HARSH TAMER", 11},
      {"DEEP VOCAL BODY", 11}}},
    {"FX",
     {{"BLENDED DISTORTION", 13},
      {"PLACED LEFT / RIGHT / WIDE", 13},
      {"PRO TOOLKIT", 13},
      {"MOVEMENT", 13},
      {"DIRT", 13},
      {"GENRES A-Z", 26},
      {"CREATIVE", 13},
      {"CATALOGUE", 26},
      {"ROCK, METAL & PUNK", 13},
      {"K-POP & K-TRAP", 13},
      {"TUBE CRUNCH", 13},
      {"TAPE GRIT", 13},
      {"RAGE CLIPPER", 13},
      {"FUZZ BOX", 13},
      {"CRUSHED BITS", 13},
      {"AMP CAB VOCAL", 13},
      {"LUSH CHORUS", 13},
      {"80S ENSEMBLE", 13},
      {"PHASE SWEEP", 12},
      {"LO-FI RADIO", 12}}},
    {"TUNE",
     {{"OCTAVE LAYERS & CHARACTER", 16},
      {"PRO TOOLKIT", 16},
      {"NATURAL", 16},
      {"HARD", 15},
      {"VOICE CHARACTER", 15},
      {"GENRES A-Z", 30},
      {"SPECIAL FX", 15},
      {"CATALOGUE", 30},
      {"ROCK, METAL & PUNK", 15},
      {"K-POP & K-TRAP", 15},
      {"NATURAL POP TUNE", 15},
      {"HARD TUNE SNAP", 11},
      {"MELODIC GLIDE RAP", 15},
      {"R&B SMOOTH", 15},
      {"ROBOT LOCK", 15},
      {"CHOIR BOY LIFT", 15},
      {"DARK VILLAIN", 15},
      {"CHIPMUNK UP", 15},
      {"CLASSIC VIBRATO SINGER", 15},
      {"OCTAVE MONSTER", 15}}},
    {"TONE",
     {{"NEW", 66},
      {"BLENDED SATURATION", 11},
      {"PRO TOOLKIT", 11},
      {"CLEAN", 11},
      {"WARM", 11},
      {"GRIT", 11},
      {"GENRES A-Z", 22},
      {"VINTAGE & COLOR", 11},
      {"CATALOGUE", 11},
      {"ROCK, METAL & PUNK", 11},
      {"K-POP & K-TRAP", 11},
      {"WARM GLOW", 11},
      {"TAPE SILK", 10},
      {"TUBE EDGE", 10},
      {"TRANSISTOR GRIT", 10},
      {"CONSOLE WEIGHT", 10},
      {"EXCITER SPARKLE", 10},
      {"THICK & DARK TONE", 10},
      {"BRIGHT POP", 10},
      {"BLENDED WARMTH", 10},
      {"LO-MID CUT CLARITY", 10}}},
    {"RACK",
     {{"SIX-CONTROL CHAINS", 33},
      {"TRIPLET & 1/64 MOTION", 33},
      {"PLACED LEFT / RIGHT / WIDE", 33},
      {"MULTI-TOOL", 33},
      {"SIDECHAIN", 33},
      {"SIX-SLOT CHAINS", 33},
      {"RHYTHMIC", 33},
      {"SOUND DESIGN", 33},
      {"FILTERS", 33},
      {"PITCH & SPACE", 33},
      {"MULTI-EFFECT CHAINS", 33},
      {"GRIT & GLITCH", 33},
      {"GRANULAR TIMING", 33},
      {"ROCK CHAINS", 33},
      {"METAL CHAINS", 33},
      {"PUNK CHAINS", 33},
      {"K-POP CHAINS", 33},
      {"K-TRAP CHAINS", 33},
      {"TRAP CHAINS", 33},
      {"DRILL CHAINS", 33},
      {"R&B CHAINS", 33},
      {"POP CHAINS", 33},
      {"AFROBEATS CHAINS", 33},
      {"RAGE CHAINS", 33},
      {"LO-FI CHAINS", 33},
      {"GOSPEL CHAINS", 33},
      {"HYPERPOP CHAINS", 33},
      {"REGGAETON CHAINS", 33},
      {"INDIE CHAINS", 33},
      {"EDM CHAINS", 33},
      {"CINEMATIC CHAINS", 33},
      {"PHONK CHAINS", 33},
      {"NEO-SOUL CHAINS", 32},
      {"AD-LIB CHAINS", 32}}},
    {"DELAY",
     {{"TAP PATTERNS", 14},
      {"FREE TIME, TAP TONE & MOTION", 14},
      {"AUTO THROWS & BEAT-AWARE", 14},
      {"PLACED LEFT / RIGHT / WIDE", 14},
      {"PRO TOOLKIT", 14},
      {"SYNCED", 14},
      {"CLASSIC", 14},
      {"GENRES A-Z", 28},
      {"CREATIVE", 14},
      {"CATALOGUE", 14},
      {"ROCK, METAL & PUNK", 14},
      {"K-POP & K-TRAP", 14},
      {"SLAP BACK", 14},
      {"QUARTER ECHO", 13},
      {"DOTTED EIGHTH", 13},
      {"PING-PONG EIGHTHS", 13},
      {"TAPE ECHO MACHINE", 13},
      {"DUB SPACE", 13},
      {"THROW ECHO", 13},
      {"AUTO THROW WORDS", 13},
      {"MULTI-TAP RHYTHM", 13},
      {"PITCHED ECHO", 13}}},
    {"REVERB",
     {{"NEW", 84},
      {"LAYERED REVERBS", 12},
      {"FREEZE & PADS", 12},
      {"BEAT-AWARE & LAYERED", 12},
      {"PLACED LEFT / RIGHT / WIDE", 12},
      {"PRO TOOLKIT", 12},
      {"PLATES", 12},
      {"ROOMS", 12},
      {"BIG SPACES", 11},
      {"NATURE & VINTAGE", 11},
      {"LAYERED", 11},
      {"80s & SPECIAL", 11},
      {"CATALOGUE", 11},
      {"ROCK, METAL & PUNK", 11},
      {"K-POP & K-TRAP", 11},
      {"GENRES A-Z", 11},
      {"LEAD VOCAL PLATE", 11},
      {"GRAND CONCERT HALL", 11},
      {"TIGHT ROOM", 11},
      {"WARM CHAMBER", 11},
      {"BIG CHURCH", 11},
      {"FOREST AIR SPACE", 11},
      {"SPRING TANK", 11},
      {"VINTAGE DIGITAL", 11},
      {"GATED 80S SNAP", 11},
      {"THREE-LAYER SPACE", 11}}},
    {"IMAGER",
     {{"CROSSOVERS & SYNCED AUTO-PAN", 11},
      {"PRO TOOLKIT", 11},
      {"WIDTH", 11},
      {"SPECIAL", 11},
      {"GENRES A-Z", 22},
      {"MOVEMENT", 11},
      {"TONE IN STEREO", 11},
      {"ROCK, METAL & PUNK", 11},
      {"K-POP & K-TRAP", 11},
      {"WIDE POP", 11},
      {"MONO-SAFE WIDE", 11},
      {"HAAS WIDTH", 11},
      {"AIR SIDES", 11},
      {"FOCUSED CENTER", 11},
      {"AUTO-PAN SLOW", 11},
      {"AUTO-PAN SYNCED", 11},
      {"BIG SPREAD", 10},
      {"NARROW LO-FI", 10},
      {"THREE-BAND SCULPT", 10}}},
    {"CLEANUP",
     {{"PRO TOOLKIT", 12},
      {"EVERYDAY", 12},
      {"PROBLEM ROOMS", 12},
      {"CREATIVE", 11},
      {"VOCAL TYPES", 11},
      {"SITUATIONS", 11},
      {"ROCK, METAL & PUNK", 11},
      {"K-POP & K-TRAP", 11},
      {"GENRES A-Z", 11},
      {"STUDIO CLEAN", 11},
      {"BEDROOM RESCUE", 11},
      {"PODCAST VOICE", 11},
      {"LIVE MIC TIDY", 11},
      {"BREATHY SINGER", 11},
      {"RAP BOOTH", 11},
      {"HUM KILLER", 11},
      {"CLICK & POP FIX", 11},
      {"AD-LIB GATE", 11},
      {"GENTLE LEVELER", 11}}},
    {"HARMONY",
     {{"VOICING LIBRARY", 12},
      {"ROOM SHAPES", 13},
      {"3D AROUND YOU", 13},
      {"BACKING SINGERS & MIXED MODES", 13},
      {"7 VOICES", 13},
      {"PLACED LEFT / RIGHT / WIDE", 13},
      {"PRO TOOLKIT", 13},
      {"STACKS", 13},
      {"OCTAVES", 13},
      {"CHARACTER", 13},
      {"POP & R&B", 13},
      {"TRAP & RAP", 13},
      {"FULL CHOIRS", 13},
      {"SIX & SEVEN VOICE STACKS", 13},
      {"CATALOGUE", 13},
      {"ROCK, METAL & PUNK", 13},
      {"K-POP & K-TRAP", 13},
      {"GENRES A-Z", 13},
      {"3RD UP", 13},
      {"3RD + 5TH", 13},
      {"OCTAVE PAIR", 13},
      {"FOUR-PART CHOIR", 13},
      {"LOW DOUBLES", 13},
      {"HIGH ANGELS", 13},
      {"FIXED 5THS POWER STACK", 13},
      {"FIVE VOICE STACK", 13},
      {"SIX VOICE WALL", 13},
      {"SEVEN VOICE CHOIR", 13}}},
    {"DOUBLER", {{"3D AROUND YOU", 12},      {"CHARACTER DOUBLES", 11}, {"PLACED LEFT / RIGHT / WIDE", 11},
                 {"PRO TOOLKIT", 11},        {"DOUBLES", 11},           {"SPECIAL", 22},
                 {"GENRES A-Z", 22},         {"PLACEMENT", 11},         {"CATALOGUE", 11},
                 {"ROCK, METAL & PUNK", 11}, {"K-POP & K-TRAP", 11},    {"TIGHT PAIR", 11},
                 {"WIDE QUAD", 11},          {"ADT CLASSIC", 11},       {"POP STACK", 11},
                 {"RAP DOUBLES", 11},        {"DETUNED WIDE", 11},      {"OCTAVE UNDER", 11},
                 {"OCTAVE OVER", 11},        {"GHOST DOUBLES", 11},     {"CHOIR THICKENER", 11}}},
    {"KELD ARP",
     {{"BAR FILLS", 13},
      {"VOICE CHORDS, WALKS, SHAPES & CHOP", 20},
      {"STYLES", 18},
      {"ROCK, METAL & PUNK", 13},
      {"K-POP & K-TRAP", 13},
      {"GENRES A-Z", 13},
      {"POP 16THS IN KEY", 13},
      {"TRANCE GATE", 13},
      {"R&B 7TH RIPPLE", 13},
      {"GOSPEL 9 CLIMB", 13},
      {"MINOR CHOP", 13},
      {"POWER OCTAVES", 12},
      {"DREAMY MAJ9", 12},
      {"SWING BOUNCE", 12},
      {"RANDOM SPARKLE", 12},
      {"ADAPTIVE LEAD", 12}}},
    {"DYNAMICS",
     {{"NEW", 110},
      {"TWO-BAND DE-ESS & SERIAL DETAIL", 12},
      {"MODES, KNEE & OTT", 12},
      {"PRO TOOLKIT", 12},
      {"EVERYDAY", 12},
      {"HEAVY", 12},
      {"SPECIAL", 12},
      {"GENRES A-Z", 24},
      {"CHARACTER", 12},
      {"ROCK, METAL & PUNK", 12},
      {"K-POP & K-TRAP", 12},
      {"SMOOTH OPTO LEAD", 12},
      {"FET PUNCH", 12},
      {"VCA CONTROL", 12},
      {"VARI-MU LEAD GLUE", 12},
      {"CLEAN TRANSPARENT", 12},
      {"RAP UPFRONT", 12},
      {"SERIAL OPTO + FET", 12},
      {"MULTIBAND SMOOTH", 12},
      {"VOCAL RIDER", 12},
      {"BROADCAST LOUD", 12}}},
};

// Linear search for the first group with exactly this name, or null when the title or the name is
// unknown. With a repeated name, such as SPECIAL in DOUBLER, only the earlier group can be reached
// this way.
const SectionPresetGroup* find_group(std::string_view title, std::string_view name) {
    // The address of g is handed to the caller, so factory_section_presets has to return a view of
    // storage that outlives this call. If it built and returned its own container, the pointer
    // would dangle as soon as the loop ended.
    for (const SectionPresetGroup& g : factory_section_presets(title))
        if (g.name == name) return &g;
    return nullptr;
}

using Pairs = std::vector<std::pair<std::string_view, double>>;

// Turns an item's pairs into plain id and value pairs, so that they can be compared with a literal
// list in one expectation. Table order is kept and becomes part of the comparison.
Pairs pairs_of(const SectionPresetItem& item) {
    Pairs out;
    for (const SectionPresetPair& p : item.pairs) out.emplace_back(p.id, p.value);
    return out;
}

// Counts are taken from the table itself and checked per section first, then as totals, so a
// failure names the section that moved.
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
            // An empty group would add nothing to count, so the item total alone could not reveal
            // it.
            EXPECT_FALSE(g.items.empty()) << g.name;
        }
        EXPECT_EQ(table.size(), s.groups);
        EXPECT_EQ(count, s.items);
        // Comparing whole vectors checks spelling, order and repeats at once. Swapping two groups
        // fails here even though both sizes still match.
        EXPECT_EQ(names, GROUP_NAMES.at(s.title));
        groups += table.size();
        items += count;
    }
    // These totals repeat the sums of the two SECTIONS columns as literals. Changing a row
    // therefore fails here until the total is changed too, which makes a change of table size a
    // deliberate one.
    EXPECT_EQ(groups, 316u);
    EXPECT_EQ(items, 4574u);
    // Title lookup must be exact, and a miss must give an empty result. The list tries the wrong
    // case (eq), a trailing space (EQ followed by a blank) and a mere prefix of a real title (KELD
    // against KELD ARP).
    for (const std::string_view other : {"", "OUTPUT", "eq", "EQ ", "KELD", "INPUT", "SPACE"})
        EXPECT_TRUE(factory_section_presets(other).empty()) << other;
}

// Spot checks on real values. The other tests look at counts, names and limits, so a wrong but
// in-range number would pass them and can only be caught here.
TEST(SectionPresetTable, FixedItems) {
    const SectionPresetGroup* fixes = find_group("EQ", "FIXES");
    ASSERT_NE(fixes, nullptr);
    // Exactly one item in FIXES has no pairs. EveryItemKeepsTheRules allows empty items nowhere
    // else, so together the two tests prove there is a single empty item in the whole table.
    const auto empty = std::ranges::count_if(fixes->items, [](const auto& i) { return i.pairs.empty(); });
    EXPECT_EQ(empty, 1);
    std::map<std::string_view, Pairs> by_name;
    // Keying by name makes the checks below independent of an item's position in the group. A
    // repeated name would overwrite the earlier entry, but unique names are enforced in
    // EveryItemKeepsTheRules.
    for (const SectionPresetItem& i : fixes->items) by_name[i.name] = pairs_of(i);
    // operator[] creates an empty list for a missing name, so a renamed preset shows up as a
    // failed comparison and not as a crash. Values are compared with exact equality: 1.2 must be
    // the double literal, since 1.2 rounded through float is a different number.
    EXPECT_EQ(by_name["Remove Mud"], (Pairs{{"g_4", -3.5}, {"f_4", 300}, {"q_4", 1.2}}));
    EXPECT_EQ(by_name["Less Boxy"], (Pairs{{"g_5", -3}, {"f_5", 550}, {"q_5", 1.4}}));

    // Both groups are alone in their popup category, so these sizes must agree with the 30 and the
    // 11 in CATEGORIES. That would not hold for the FX catalogue, where two groups are pooled into
    // 26.
    EXPECT_EQ(find_group("EQ", "CATALOGUE \u00b7 EQ & FILTERING (1000 EFFECTS)")->items.size(), 30u);
    EXPECT_EQ(find_group("TUNE", "HARD TUNE SNAP")->items.size(), 11u);

    // The voicings: the three header values, then every voice on with interval, pan and level,
    // or off.
    struct Voice {
        // interval counts scale steps from the lead, negative below it: a third is 2, a fifth 4,
        // an octave 7. In the rows below, level depends only on the distance, so 2 and -2 both get
        // -10.7, while 9 and 11 share -13.2. Pans spread evenly from -70 to 70: three voices sit
        // at -70, 0 and 70, and four at -70, -23, 23 and 70, with 23 rounded from 70 / 3.
        double interval, pan, level;
    };
    // Row k is matched with item k of the library, so this list must stay in table order. A map
    // would lose that order.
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
    // Fatal on purpose: the loop below indexes library->items with positions taken from voicings,
    // so a shorter library would be read past its end.
    ASSERT_EQ(library->items.size(), voicings.size());
    for (std::size_t k = 0; k < voicings.size(); ++k) {
        const auto& [name, voices] = voicings[k];
        // The parameter ids are assembled at run time, so the expected list owns its strings.
        // Views, as used in Pairs, would point at temporaries that are already destroyed. h_on is
        // the section's own switch, and voicings are the only presets allowed to set it.
        std::vector<std::pair<std::string, double>> want{{"h_on", 1}, {"hmode", 1}, {"hmix", 32}};
        // All seven voices are written, used or not. With v voices on, an item has 3 + 7 + 3v
        // pairs: two voices give 16 and four give 22. Five would need 25 and break the limit of 24
        // pairs checked in EveryItemKeepsTheRules.
        for (std::size_t n = 1; n <= 7; ++n) {
            const std::string suffix = "_" + std::to_string(n);
            want.emplace_back("hon" + suffix, n <= voices.size() ? 1 : 0);
            // An unused voice contributes just its off switch. Interval, pan and level must be
            // absent from the item, so extra pairs for a silent voice fail the comparison.
            if (n > voices.size()) continue;
            // Parameter suffixes start at 1 and the vector at 0, hence n - 1. The check above
            // guarantees that the index is in range.
            want.emplace_back("hint" + suffix, voices[n - 1].interval);
            want.emplace_back("hpan" + suffix, voices[n - 1].pan);
            want.emplace_back("hlev" + suffix, voices[n - 1].level);
        }
        const SectionPresetItem& item = library->items[k];
        EXPECT_EQ(item.name, name);
        std::vector<std::pair<std::string, double>> have;
        // Ids are copied to std::string so that both lists have the same type. The comparison
        // covers the order of the pairs too: the switch first, then interval, pan and level, voice
        // by voice.
        for (const SectionPresetPair& p : item.pairs) have.emplace_back(std::string(p.id), p.value);
        EXPECT_EQ(have, want) << name;
    }
}

// The expected rows show how groups fold. A label is the group name up to the first middle dot,
// colon or opening bracket, and groups with the same label are pooled at the place of the first.
// Six groups starting with NEW in TONE become one NEW entry with 66 items, and MULTI-TOOL:
// DYNAMICS & MODULATION becomes MULTI-TOOL. GENRES is a special case and joins GENRES A-Z.
TEST(SectionPresetTable, PopupCategories) {
    for (const Section& s : SECTIONS) {
        SCOPED_TRACE(std::string(s.title));
        std::vector<std::pair<std::string_view, std::size_t>> have;
        for (const SectionPresetCategory& c : section_preset_categories(factory_section_presets(s.title)))
            have.emplace_back(c.label, c.items.size());
        // Order is compared along with labels and counts, so a merged category must stand where
        // its first group stood: in EQ, GENRES A-Z comes fourth from the front groups onward,
        // right after SHAPES, and not at the later group's position.
        EXPECT_EQ(have, CATEGORIES.at(s.title));
    }
    // A category keeps the full name of its first group, for the tab's hover line.
    const auto eq = section_preset_categories(factory_section_presets("EQ"));
    // The search runs over the named variable eq, not over the call's result directly, because
    // std::ranges::find on a temporary container gives no usable iterator. The projection compares
    // label, so the shortened text is what must be searched for.
    const auto catalogue = std::ranges::find(eq, "CATALOGUE", &SectionPresetCategory::label);
    ASSERT_NE(catalogue, eq.end());
    EXPECT_EQ(catalogue->group_name, "CATALOGUE \u00b7 EQ & FILTERING (1000 EFFECTS)");
    const auto genres = std::ranges::find(eq, "GENRES A-Z", &SectionPresetCategory::label);
    ASSERT_NE(genres, eq.end());
    // GENRES precedes GENRES A-Z in the EQ table, so the category shows the later group's label
    // but keeps the earlier group's full name.
    EXPECT_EQ(genres->group_name, "GENRES");
}

// Plain range and kind of every parameter of one instance, by id.
struct Param {
    // These are the plain values at normalized 0 and 1, in that order and unsorted. A parameter
    // whose scale runs downwards has min above max, so users of this struct must sort the two
    // first.
    double min, max;
    fw::ParamKind kind;
};
// Builds the lookup once, on the first call, and returns a reference that stays valid for the rest
// of the program, so the rule test does not create a parameter set for each lookup.
const std::map<std::string, Param>& params_by_id() {
    static const auto out = [] {
        const auto params = keld_params_default(true);
        std::map<std::string, Param> m;
        // Only the two end values and the kind are copied out. The map therefore keeps no pointer
        // into params, which is destroyed when the lambda returns.
        for (const auto& e : param_map(*params))
            m[e.id] = {e.param->normalized_to_plain(0.0f), e.param->normalized_to_plain(1.0f),
                       e.param->kind()};
        return m;
    }();
    return out;
}

// Visits the whole table. Most checks are non-fatal, so one run reports many broken items, and the
// nested traces name the section, the item and the id behind a failure.
TEST(SectionPresetTable, EveryItemKeepsTheRules) {
    const auto& params = params_by_id();
    for (const Section& s : SECTIONS) {
        // Declared inside the section loop, so a name may be used again in another section but not
        // in another group of the same one.
        std::set<std::string> names;
        for (const SectionPresetGroup& g : factory_section_presets(s.title))
            for (const SectionPresetItem& item : g.items) {
                const std::string where = std::string(s.title) + " / " + std::string(item.name);
                SCOPED_TRACE(where);
                // Printable ASCII, short, unique in the section ignoring case, never INIT.
                EXPECT_FALSE(item.name.empty());
                // size() counts bytes, which equals characters here because the next check admits
                // only ASCII.
                EXPECT_LE(item.name.size(), 36u);
                // Works whether char is signed or not: a byte of a UTF-8 sequence is either
                // negative and below 0x20, or above 0x7f. The middle dot allowed in group names is
                // thus refused in item names.
                EXPECT_TRUE(std::ranges::all_of(item.name, [](char c) { return c >= 0x20 && c < 0x7f; }));
                EXPECT_NE(item.name, "INIT");
                std::string lower(item.name);
                // The cast to unsigned char is needed because std::tolower is undefined for
                // negative values other than EOF, and a non-ASCII name still gets this far after
                // failing the check above.
                for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                // insert reports false when the lowered name is already there, so two names that
                // differ only in case collide.
                EXPECT_TRUE(names.insert(lower).second) << "name used twice";

                // Recognised by the literal group name, which FixedItems and GROUP_NAMES also
                // contain. Renaming the group means changing all three, or its items will fail the
                // switch check below.
                const bool voicing = g.name == "VOICING LIBRARY (v0.40)";
                if (item.pairs.empty()) {
                    EXPECT_EQ(g.name, "FIXES");
                    EXPECT_EQ(s.title, "EQ");
                }
                EXPECT_LE(item.pairs.size(), 24u);
                std::set<std::string_view> ids;
                for (const SectionPresetPair& p : item.pairs) {
                    SCOPED_TRACE(std::string(p.id));
                    // A repeated id would give one parameter two values within a single preset,
                    // leaving the result to the order in which they are applied.
                    EXPECT_TRUE(ids.insert(p.id).second) << "id twice";
                    EXPECT_EQ(param_section(p.id), s.title);
                    EXPECT_FALSE(is_global_param(p.id));
                    // These bans come on top of section ownership and hold for voicings as well:
                    // no id ending in sec, and not eqmix, may appear in a preset.
                    EXPECT_FALSE(p.id.view().ends_with("sec"));
                    EXPECT_NE(p.id, "eqmix");
                    if (!voicing) {
                        // An ordinary preset must leave its section's on/off switch alone, so EQ
                        // items may not contain eq_on. Voicings are exempt because they set h_on
                        // to 1.
                        EXPECT_NE(p.id, s.switch_id);
                    }
                    const auto it = params.find(std::string(p.id));
                    // Fatal because the iterator is dereferenced next. It leaves the whole test,
                    // so items after the first unknown id are not checked in that run.
                    ASSERT_NE(it, params.end()) << "not a parameter";
                    const Param& r = it->second;
                    EXPECT_TRUE(std::isfinite(p.value));
                    // Taking the smaller and larger end makes the range check work for parameters
                    // that run downwards. Both ends are allowed values.
                    EXPECT_GE(p.value, std::min(r.min, r.max));
                    EXPECT_LE(p.value, std::max(r.min, r.max));
                    if (r.kind != fw::ParamKind::Float) {
                        // Truncating leaves a whole number unchanged, whatever its sign, so -3
                        // passes while 1.5 becomes 1 and fails. Any kind other than Float is held
                        // to this.
                        EXPECT_EQ(p.value, std::trunc(p.value)) << "not whole";
                    }
                }
            }
    }
}

}  // namespace
}  // namespace keld
