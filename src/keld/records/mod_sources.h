/*
 * Holds a compile-time table of modulation sources and the lookups that go from a kind of source
 * to its row. A source id indexes MOD_SOURCES directly. Numbered kinds are found through the four
 * position-to-id lists, single ones through ModSourceId. The lists hold 40 ids and the enum 13, so
 * together they name each of the 53 rows once. Nothing ties these numbers to the table at compile
 * time, so a new row must be entered in both places by hand.
 */
#pragma once
// The 53 modulation sources. A row's index is the source id stored in routes, in the "off" list
// and used for the engine's value array; stored routes depend on these ids, so rows never move.
// Ids are not grouped by kind: ids 24 and above were appended as the source set grew.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace keld {

// A row owns no text: the views point at string literals, which last as long as the program. A
// view of a temporary string would dangle.
struct ModSource {
    std::string_view name;
    // A shorter label for the same source, such as "Env" for "Vocal Envelope"; the LFO rows repeat
    // the full name.
    std::string_view short_name;
    std::string_view description;
    bool bipolar;  // moves -1..1; the others move 0..1
};

// Must equal the number of rows written below. More rows than this fail to compile, but fewer
// would leave blank, unipolar entries at the end without an error.
inline constexpr std::size_t MOD_SOURCE_COUNT = 53;
// 53 - 1 = 52, the id of Step Seq 8. The id type can hold values up to 255, so being a
// std::uint8_t does not make an id a valid index.
inline constexpr std::uint8_t MOD_SOURCE_MAX_ID = MOD_SOURCE_COUNT - 1;

namespace mod_source_text {
// Shared by all sixteen LFO rows, so the wording must suit each of them; CC and SEQ serve their
// eight rows in the same way.
inline constexpr std::string_view LFO = "A repeating wave, locked to the song or free running";
inline constexpr std::string_view CC = "A MIDI CC number you pick in the MOD panel";
inline constexpr std::string_view SEQ =
    "A row of steps you draw, locked to the song: gates, stutters, rhythms";
}  // namespace mod_source_text

// clang-format off
inline constexpr std::array<ModSource, MOD_SOURCE_COUNT> MOD_SOURCES{{
    {"LFO 1", "LFO 1", mod_source_text::LFO, true},
    {"LFO 2", "LFO 2", mod_source_text::LFO, true},
    {"LFO 3", "LFO 3", mod_source_text::LFO, true},
    {"LFO 4", "LFO 4", mod_source_text::LFO, true},
    {"Vocal Envelope", "Env", "Follows how loud you sing: louder = more", false},
    {"Pitch Follower", "Pitch", "Follows the note you sing: higher = more", false},
    {"Onset", "Onset", "Fires each time you start a word, then fades", false},
    {"Beat Follower", "Beat", "Follows the beat on the sidechain input: hit = more", false},
    {"Random", "Rnd", "Jumps (or drifts) to a new random value each step", true},
    {"Macro 1", "M1", "Follows macro knob 1", false},
    {"Macro 2", "M2", "Follows macro knob 2", false},
    {"Macro 3", "M3", "Follows macro knob 3", false},
    {"Macro 4", "M4", "Follows macro knob 4", false},
    {"Morph X", "MphX", "Follows the morph dot left (0) to right (1)", false},
    {"Morph Y", "MphY", "Follows the morph dot top (0) to bottom (1)", false},
    {"MIDI Velocity", "Vel", "How hard the last MIDI note was played", false},
    {"Mod Wheel", "Wheel", "MIDI mod wheel (CC 1)", false},
    {"Aftertouch", "AT", "MIDI channel pressure", false},
    {"Pitch Bend", "Bend", "MIDI pitch bend wheel, down to up", true},
    {"MIDI CC 1", "CC1", mod_source_text::CC, false},
    {"Step Seq 1", "Seq 1", mod_source_text::SEQ, false},
    {"Step Seq 2", "Seq 2", mod_source_text::SEQ, false},
    {"Arp Gate", "ArpG", "KELD ARP: opens on every arp note (with the step's level), closes between them", false},
    {"Arp Note", "ArpN", "KELD ARP: higher arp notes = more", false},
    {"LFO 5", "LFO 5", mod_source_text::LFO, true},
    {"LFO 6", "LFO 6", mod_source_text::LFO, true},
    {"LFO 7", "LFO 7", mod_source_text::LFO, true},
    {"LFO 8", "LFO 8", mod_source_text::LFO, true},
    {"Macro 5", "M5", "Follows macro knob 5", false},
    {"Macro 6", "M6", "Follows macro knob 6", false},
    {"Macro 7", "M7", "Follows macro knob 7", false},
    {"Macro 8", "M8", "Follows macro knob 8", false},
    {"MIDI CC 2", "CC2", mod_source_text::CC, false},
    {"MIDI CC 3", "CC3", mod_source_text::CC, false},
    {"MIDI CC 4", "CC4", mod_source_text::CC, false},
    {"MIDI CC 5", "CC5", mod_source_text::CC, false},
    {"MIDI CC 6", "CC6", mod_source_text::CC, false},
    {"MIDI CC 7", "CC7", mod_source_text::CC, false},
    {"MIDI CC 8", "CC8", mod_source_text::CC, false},
    {"Step Seq 3", "Seq 3", mod_source_text::SEQ, false},
    {"Step Seq 4", "Seq 4", mod_source_text::SEQ, false},
    {"LFO 9", "LFO 9", mod_source_text::LFO, true},
    {"LFO 10", "LFO 10", mod_source_text::LFO, true},
    {"LFO 11", "LFO 11", mod_source_text::LFO, true},
    {"LFO 12", "LFO 12", mod_source_text::LFO, true},
    {"LFO 13", "LFO 13", mod_source_text::LFO, true},
    {"LFO 14", "LFO 14", mod_source_text::LFO, true},
    {"LFO 15", "LFO 15", mod_source_text::LFO, true},
    {"LFO 16", "LFO 16", mod_source_text::LFO, true},
    {"Step Seq 5", "Seq 5", mod_source_text::SEQ, false},
    {"Step Seq 6", "Seq 6", mod_source_text::SEQ, false},
    {"Step Seq 7", "Seq 7", mod_source_text::SEQ, false},
    {"Step Seq 8", "Seq 8", mod_source_text::SEQ, false},
}};
// clang-format on

// Source ids of LFO 1..16, step sequencer 1..8, macro 1..8 and MIDI CC 1..8, by position.
inline constexpr std::array<std::uint8_t, 16> LFO_SOURCE_IDS{0,  1,  2,  3,  24, 25, 26, 27,
                                                             41, 42, 43, 44, 45, 46, 47, 48};
// The ids have gaps, so look them up by position. Step Seq 3 is at position 2 and has id 39, while
// 20 + 2 = 22 would be Arp Gate.
inline constexpr std::array<std::uint8_t, 8> SEQ_SOURCE_IDS{20, 21, 39, 40, 49, 50, 51, 52};
// Macro 5 is at position 4 and has id 28; counting on from 9 would give 13, which is Morph X.
inline constexpr std::array<std::uint8_t, 8> MACRO_SOURCE_IDS{9, 10, 11, 12, 28, 29, 30, 31};
// CC 2 is at position 1 and has id 32; counting on from 19 would give 20, which is Step Seq 1.
inline constexpr std::array<std::uint8_t, 8> CC_SOURCE_IDS{19, 32, 33, 34, 35, 36, 37, 38};

// Sources with a single id each.
enum ModSourceId : std::uint8_t {
    // The enum is unscoped, so its values convert to integers and can index MOD_SOURCES without a
    // cast. Each must match the position of its row.
    SRC_VOCAL_ENVELOPE = 4,
    SRC_PITCH_FOLLOWER = 5,
    SRC_ONSET = 6,
    SRC_BEAT_FOLLOWER = 7,
    SRC_RANDOM = 8,
    // Ids 9 to 12 between Random and this one are macros 1 to 4, found in MACRO_SOURCE_IDS.
    SRC_MORPH_X = 13,
    SRC_MORPH_Y = 14,
    SRC_MIDI_VELOCITY = 15,
    SRC_MOD_WHEEL = 16,
    SRC_AFTERTOUCH = 17,
    SRC_PITCH_BEND = 18,
    SRC_ARP_GATE = 22,
    SRC_ARP_NOTE = 23,
};

// Ids above 52 count as unipolar. [thread-safe]
[[nodiscard]] constexpr bool mod_source_is_bipolar(std::uint8_t id) noexcept {
    // The range test must come first, because && then skips the table access: id 18 (Pitch Bend)
    // gives true, and id 53 gives false without being used as an index.
    return id < MOD_SOURCE_COUNT && MOD_SOURCES[id].bipolar;
}

}  // namespace keld
