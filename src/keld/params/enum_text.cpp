/*
 * Turns the integer value of a choice parameter into the text shown for it. Each function pairs
 * one constant table with clamped_name, which limits the value to the table and returns a copy of
 * the entry. A name's position in its table is its parameter value, so reordering or inserting
 * names changes what existing numbers mean. Names for tempo divisions and keys come from the
 * shared record tables, the others are written out here. Nothing is changed at run time, and the
 * functions can be called in any order.
 */
#include "keld/params/enum_text.h"

#include <algorithm>
#include <array>

#include "keld/records/note_names.h"
#include "keld/records/tempo_divisions.h"

namespace keld {

namespace {

using Names = std::span<const std::string_view>;

// Takes the names out of a division table at compile time. The size N comes from the table and the
// order is kept, so index i means the same division in both and a new entry there shows up here
// unasked.
template <std::size_t N>
constexpr std::array<std::string_view, N> division_names(const std::array<DivisionEntry, N>& entries) {
    std::array<std::string_view, N> names{};
    for (std::size_t i = 0; i < N; ++i) names[i] = entries[i].name;
    return names;
}

// to_array counts the names itself, so adding one at the end also raises the highest value
// clamped_name accepts.
constexpr std::array ROOM_SHAPES = std::to_array<std::string_view>(
    {"Off", "Open Space", "Circle", "Square", "Rectangle", "Triangle", "Star"});
constexpr std::array MOTION_PATHS =
    std::to_array<std::string_view>({"Still", "Orbit", "Orbit Back", "Sweep L-R", "Front-Back", "Rise & Fall",
                                     "Figure 8", "Spiral", "Drift"});
// The three division lists are separate tables, so an index has meaning only with the list it was
// made for.
constexpr std::array MOTION_SPEED_NAMES = division_names(MOTION_SPEEDS);
constexpr std::array BAR_DIVISION_NAMES = division_names(BAR_DIVISIONS);
constexpr std::array DELAY_DIVISION_NAMES = division_names(DELAY_DIVISIONS);
// "AUTO" is 0 and "OFF" is 1, so here 0 does not mean off.
constexpr std::array OVERSAMPLING = std::to_array<std::string_view>({"AUTO", "OFF", "2x", "4x"});
constexpr std::array LATENCY_MODES = std::to_array<std::string_view>({"Studio", "Live", "Ultra-Low"});
constexpr std::array CHANNEL_MODES = std::to_array<std::string_view>({"STEREO", "MONO", "L", "R", "M", "S"});
constexpr std::array HUM = std::to_array<std::string_view>({"Off", "50 Hz", "60 Hz"});
constexpr std::array SLOPES = std::to_array<std::string_view>({"6 dB", "12 dB", "24 dB", "48 dB"});
constexpr std::array EQ_TYPES =
    std::to_array<std::string_view>({"Bell", "Low Shelf", "High Shelf", "Low Cut", "High Cut", "Notch"});
constexpr std::array COMP_TYPES = std::to_array<std::string_view>(
    {"VCA", "FET", "Opto", "Clean", "Vari-Mu", "Glue", "Peak", "Feedback", "Diode", "Upward"});
// "Off" sits at 5, in the middle, so code that tests for off can't compare with 0 or with the last
// index.
constexpr std::array SATURATION_TYPES =
    std::to_array<std::string_view>({"Warm", "Tape", "Tube", "Transistor", "Console", "Off", "Diode",
                                     "Overdrive", "Fuzz", "Triode", "Hard Clip", "Desk"});
// "Off" is last here, at 11, unlike in SATURATION_TYPES. The two lists also share names at
// different positions: "Tube" is 0 here and 2 there, so their values can't be exchanged.
constexpr std::array DRIVE_TYPES =
    std::to_array<std::string_view>({"Tube", "Tape", "Hard Clip", "Fuzz", "Crush", "Overdrive", "Wavefold",
                                     "Rectifier", "Diode", "Amp / Cab", "Bitcrush", "Off"});
// Sixteen names, values 0..15. Related entries are not neighbours: "Plate" is 0 and "Dark Plate"
// is 15.
constexpr std::array REVERB_TYPES = std::to_array<std::string_view>(
    {"Plate", "Hall", "Room", "Chamber", "Church", "Forest", "Spring", "Vintage Digital", "Gated 80s",
     "Ambience", "Arena", "Tile Room", "Cave", "Bloom", "Vocal Booth", "Dark Plate"});
constexpr std::array RIDER_MODES =
    std::to_array<std::string_view>({"Off", "Auto / Write", "Read", "Phrase", "Words", "Loudness"});
constexpr std::array SMOOTH_CUT = std::to_array<std::string_view>({"SMOOTH", "CUT"});
// A copy of the shared pitch class names, so the key text follows the spelling used there.
constexpr std::array KEYS = PITCH_CLASS_NAMES;
// "Custom" is 10, with further scales after it at 11..31. Code that looks for the custom scale
// must not take it to be the last entry.
constexpr std::array SCALES = std::to_array<std::string_view>(
    {"Chromatic",   "Major",       "Minor",       "Harm. Minor", "Pent. Major", "Pent. Minor", "Blues",
     "Dorian",      "Phrygian",    "Mixolydian",  "Custom",      "Lydian",      "Locrian",     "Mel. Minor",
     "Harm. Major", "Phryg. Dom.", "Hung. Minor", "Dbl. Harm.",  "Whole Tone",  "Dim. H-W",    "Dim. W-H",
     "Blues Major", "Hirajoshi",   "In-Sen",      "Egyptian",    "Kumoi",       "Bebop Dom.",  "Neap. Minor",
     "Lydian Dom.", "Altered",     "Prometheus",  "Persian"});
constexpr std::array SCALE_MODES = std::to_array<std::string_view>({"Global", "In Scale", "Fixed"});
// The only table whose values don't start at 0: octave_text adds 2 to reach the index, so "0" must
// stay third.
constexpr std::array OCTAVES = std::to_array<std::string_view>({"-2 Oct", "-1 Oct", "0", "+1 Oct", "+2 Oct"});
// "Off" is 1 and "Bypass" is 2, two separate choices; neither is the zero value.
constexpr std::array SNAP_MODES = std::to_array<std::string_view>({"Snap", "Off", "Bypass"});
constexpr std::array HARMONY_SOURCES =
    std::to_array<std::string_view>({"MIDI", "Chord", "Follow Voice", "Voice Chords"});
// The "In Key" chords are not together: they are 0, 1 and 14. A test for them needs all three
// numbers, not a range.
constexpr std::array CHORD_TYPES = std::to_array<std::string_view>(
    {"In Key",      "In Key 7th",   "Major", "Minor", "7th",      "Maj7",     "Min7",       "Sus2",
     "Sus4",        "Power",        "Dim",   "Aug",   "Add9",     "Octaves",  "In Key 9th", "Drop 2 Maj7",
     "Drop 2 Min7", "Spread Triad", "Min9",  "Maj9",  "Gospel 9", "R&B Min11"});
constexpr std::array ARP_PATTERNS =
    std::to_array<std::string_view>({"Up", "Down", "Up-Down", "Down-Up", "Random", "As Played", "Converge",
                                     "Diverge", "Chord", "Sine", "Runs", "Shuffle", "Wanderer", "Adaptive"});
constexpr std::array PROGRESSIONS =
    std::to_array<std::string_view>({"On Your Note", "Pop I-V-vi-IV", "Minor i-VI-III-VII",
                                     "R&B ii-V-I-vi 7ths", "Gospel 9ths", "Trap i-iv-v"});
constexpr std::array NATURAL_CHOP = std::to_array<std::string_view>({"Natural", "Chop"});
constexpr std::array BAR_RULES =
    std::to_array<std::string_view>({"Every bar", "Last bar of 2", "Last bar of 4", "Every other bar"});
// The values read as two bits, 1 for voice and 2 for arp, so 3 is both. A new name can't go in
// between without breaking that.
constexpr std::array VOICE_ARP = std::to_array<std::string_view>({"Off", "Voice", "Arp", "Voice + Arp"});
constexpr std::array MORPH_PATHS = std::to_array<std::string_view>(
    {"Off", "Circle", "Figure-8", "Ping-Pong L-R", "Ping-Pong Up-Down", "Random Drift", "Your Path"});
constexpr std::array SONG_PARTS = std::to_array<std::string_view>({"Verse", "Hook", "Bridge", "Ad-Lib"});
// Same pattern as VOICE_ARP: 1 is echo, 2 is wash and 3 is both.
constexpr std::array ECHO_WASH = std::to_array<std::string_view>({"Off", "Echo", "Wash", "Echo + Wash"});
constexpr std::array PHRASE_RULES =
    std::to_array<std::string_view>({"Every phrase", "Every 2nd", "Every 4th"});
constexpr std::array BUS_ROLES = std::to_array<std::string_view>({"OFF", "LEAD", "BACKING"});
constexpr std::array MY_MIC_KINDS = std::to_array<std::string_view>(
    {"Not sure / flat", "USB condenser", "Budget large condenser", "SM58-style dynamic", "SM57-style dynamic",
     "Headset / gaming", "Laptop / phone", "Lavalier / clip-on"});
constexpr std::array TARGET_MICS = std::to_array<std::string_view>(
    {"None", "U87-style", "C12-style", "U47-style", "251-style", "TLM103-style", "C414-style", "SM7B-style",
     "RE20-style", "Ribbon-style"});
// Value 0 is the empty slot, so the effects themselves run from 1 ("Flanger") to 32 ("Vinyl & Tape
// Age").
constexpr std::array RACK_EFFECTS =
    std::to_array<std::string_view>({"Empty",         "Flanger",          "Ring Mod",
                                     "Freq Shifter",  "Comb Filter",      "Haas",
                                     "Bitcrush",      "Reverser",         "Tape Stop",
                                     "Trance Gate",   "Transient Shaper", "Resonator",
                                     "Ladder Filter", "Formant Filter",   "Pitch Shifter",
                                     "Dual Delay",    "Phase Distortion", "Shaper",
                                     "Stereo",        "Filter",           "Auto-Wah",
                                     "Gain",          "Tremolo",          "Stutter",
                                     "Sidechain",     "OTT Multiband",    "Compressor",
                                     "Chorus",        "Phaser",           "Rotary Speaker",
                                     "Vocoder",       "Granular",         "Vinyl & Tape Age"});
// Value 0 names no style; the styles run from 1 to 30 ("Whisper Doubles").
constexpr std::array HARMONY_STYLES = std::to_array<std::string_view>(
    {"NONE (as set)",    "Gospel Choir Behind", "R&B Stack",         "Airy Female Backs", "Pop Wall",
     "Dark Trap Backs",  "Ghost Harmonies",     "Soul Trio",         "Motown Girls",      "Doo-Wop Low",
     "Church Call Back", "Mass Choir",          "Neo-Soul Clusters", "90s R&B Group",     "Silky Hook Stack",
     "Falsetto Backs",   "Pop Octaves",         "Pop 5ths Wide",     "Anthem Gang",       "Indie Thirds",
     "Folk Harmony",     "Country Duet",        "Barbershop Four",   "Trap Ad-Lib Stack", "Drill Shadows",
     "Afrobeats Group",  "Latin Coro",          "K-Pop Layers",      "Dream Pop Haze",    "Cinematic Choir",
     "Whisper Doubles"});

// Guards the long lists against a lost or extra name. A forgotten comma would join two
// neighbouring literals into one name and lower the count, which stops the build here. Two swapped
// names keep the count and pass, so the order still needs care.
static_assert(SCALES.size() == 32 && CHORD_TYPES.size() == 22 && ARP_PATTERNS.size() == 14);
static_assert(RACK_EFFECTS.size() == 33 && HARMONY_STYLES.size() == 31);

}  // namespace

// Every text function ends here. Values below 0 give the first name and values past the end give
// the last: with the seven room shapes, -3 gives "Off" and 99 gives "Star". The table must not be
// empty, as the upper limit would then be -1, below the lower one, and clamp is undefined for
// that.
std::string clamped_name(Names names, std::int64_t index) {
    const auto last = static_cast<std::int64_t>(names.size()) - 1;
    // The clamp runs on the signed value, before the cast; cast first, a negative index would
    // become a huge one and read as the last name.
    return std::string(names[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, last))]);
}

std::string room_shape_text(std::int32_t v) {
    return clamped_name(ROOM_SHAPES, v);
}
std::string motion_path_text(std::int32_t v) {
    return clamped_name(MOTION_PATHS, v);
}
std::string motion_speed_text(std::int32_t v) {
    return clamped_name(MOTION_SPEED_NAMES, v);
}
std::string bar_division_text(std::int32_t v) {
    return clamped_name(BAR_DIVISION_NAMES, v);
}
std::string delay_division_text(std::int32_t v) {
    return clamped_name(DELAY_DIVISION_NAMES, v);
}
std::string oversampling_text(std::int32_t v) {
    return clamped_name(OVERSAMPLING, v);
}
std::string latency_mode_text(std::int32_t v) {
    return clamped_name(LATENCY_MODES, v);
}
std::string channel_mode_text(std::int32_t v) {
    return clamped_name(CHANNEL_MODES, v);
}
std::string hum_text(std::int32_t v) {
    return clamped_name(HUM, v);
}
std::string slope_text(std::int32_t v) {
    return clamped_name(SLOPES, v);
}
std::string eq_type_text(std::int32_t v) {
    return clamped_name(EQ_TYPES, v);
}
std::string comp_type_text(std::int32_t v) {
    return clamped_name(COMP_TYPES, v);
}
std::string saturation_type_text(std::int32_t v) {
    return clamped_name(SATURATION_TYPES, v);
}
std::string drive_type_text(std::int32_t v) {
    return clamped_name(DRIVE_TYPES, v);
}
std::string reverb_type_text(std::int32_t v) {
    return clamped_name(REVERB_TYPES, v);
}
std::string rider_mode_text(std::int32_t v) {
    return clamped_name(RIDER_MODES, v);
}
// With two names, 0 and below give "SMOOTH", 1 and above give "CUT". natural_chop_text works the
// same way.
std::string smooth_cut_text(std::int32_t v) {
    return clamped_name(SMOOTH_CUT, v);
}
// A value past the last pitch class is clamped to it, not wrapped round to the first, so callers
// must reduce a note number to its pitch class beforehand.
std::string key_text(std::int32_t v) {
    return clamped_name(KEYS, v);
}
std::string scale_text(std::int32_t v) {
    return clamped_name(SCALES, v);
}
std::string scale_mode_text(std::int32_t v) {
    return clamped_name(SCALE_MODES, v);
}
// Here v is an octave shift, not an index: -2 gives index 0, 0 gives index 2 ("0") and 5 is
// clamped to "+2 Oct". Widening to 64 bits before the addition keeps values near the 32-bit
// maximum from overflowing.
std::string octave_text(std::int32_t v) {
    return clamped_name(OCTAVES, std::int64_t{v} + 2);
}
std::string snap_mode_text(std::int32_t v) {
    return clamped_name(SNAP_MODES, v);
}
std::string harmony_source_text(std::int32_t v) {
    return clamped_name(HARMONY_SOURCES, v);
}
std::string chord_type_text(std::int32_t v) {
    return clamped_name(CHORD_TYPES, v);
}
std::string arp_pattern_text(std::int32_t v) {
    return clamped_name(ARP_PATTERNS, v);
}
std::string progression_text(std::int32_t v) {
    return clamped_name(PROGRESSIONS, v);
}
std::string natural_chop_text(std::int32_t v) {
    return clamped_name(NATURAL_CHOP, v);
}
std::string bar_rule_text(std::int32_t v) {
    return clamped_name(BAR_RULES, v);
}
std::string voice_arp_text(std::int32_t v) {
    return clamped_name(VOICE_ARP, v);
}
std::string morph_path_text(std::int32_t v) {
    return clamped_name(MORPH_PATHS, v);
}
std::string song_part_text(std::int32_t v) {
    return clamped_name(SONG_PARTS, v);
}
std::string echo_wash_text(std::int32_t v) {
    return clamped_name(ECHO_WASH, v);
}
std::string phrase_rule_text(std::int32_t v) {
    return clamped_name(PHRASE_RULES, v);
}
std::string bus_role_text(std::int32_t v) {
    return clamped_name(BUS_ROLES, v);
}
std::string my_mic_kind_text(std::int32_t v) {
    return clamped_name(MY_MIC_KINDS, v);
}
std::string target_mic_text(std::int32_t v) {
    return clamped_name(TARGET_MICS, v);
}
// A value above 32 reads as the last effect, not as "Empty", so the text alone doesn't show that a
// value was out of range.
std::string rack_effect_text(std::int32_t v) {
    return clamped_name(RACK_EFFECTS, v);
}
std::string harmony_style_text(std::int32_t v) {
    return clamped_name(HARMONY_STYLES, v);
}

}  // namespace keld
