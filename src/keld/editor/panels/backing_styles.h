/*
 * Supplies a table of presets built at compile time, plus the order in which a list should show
 * them. Each row is put together from two small helpers, one for a singing voice and one for a
 * silent one, so that it reads like a score. A style is known by its row index, and the sorted
 * order holds indexes, not copies: the style at list position p is
 * BACKING_STYLES[backing_style_order()[p]]. Sorting never changes the table, and as the data is
 * constant, threads can read it without locking.
 */
#pragma once
// The 31 backing styles: each arranges the seven harmony voices as backing singers (which sing,
// their intervals in scale steps, pan, level in dB, formant and delay) with the harmony humanize
// and level and the three backing knobs. Row 0 only clears the backing knobs. No Dear ImGui.
// [thread-safe]

#include <array>
#include <cstddef>
#include <string_view>

namespace keld {

// One singer's setting. The interval counts scale steps from the lead, so it is one less than the
// musical name: 2 is a 3rd, 4 a 5th, 7 an octave, 9 a 10th and 11 a 12th. Negative values go below
// the lead, so -2 is a 3rd below, -3 a 4th below and -7 an octave below. Being scale steps and not
// semitones, the same 2 can be a major or a minor 3rd, depending on the note and the scale.
struct BackingVoice {
    // Check this before the other fields. An interval of 0 doesn't mean silence: "Whisper Doubles"
    // and "Anthem Gang" have singing voices at 0, which are unisons with the lead. A default voice
    // also has a level of 0 dB, louder than any singing voice in the table, so reading the level
    // without this flag would give a wrong picture.
    bool on = false;
    // The order matters, because on() fills these by position. Singing voices in the table use pan
    // from -100 (left) to 100 (right), levels from -20 to -10 dB, so they stay below the lead,
    // formants from -2 (darker) to 4 (lighter) and delays from 4 to 50, with the larger delays in
    // the styles described as late or loose.
    float interval = 0.0f, pan = 0.0f, level = 0.0f, formant = 0.0f, delay = 0.0f;
};

// A plain aggregate, which is what lets the table name its fields. Designated initializers must
// follow the order of declaration, so moving a field here means moving it in all the rows, or they
// no longer compile. A field left out of a row silently takes its default of 0, an empty text or
// silent voices.
struct BackingStyle {
    // Views that own no text. In the table they point to string literals, which live as long as
    // the program, so copies of a style can be kept freely; a style built from a temporary string
    // would be left dangling. The name is also the sort key of backing_style_order, so renaming a
    // style moves it in the list but leaves its index alone.
    std::string_view name, description;
    // Apart from row 0, the table uses 20 to 80 for humanize, 40 to 60 for mix, 20 to 90 for
    // distance and 30 to 80 for glue. Tone is the one with a sign: negative is darker and positive
    // brighter, from -70 in "Drill Shadows" to 80 in "Falsetto Backs". A higher distance puts the
    // singers further back, as in "Ghost Harmonies" with 90.
    float humanize = 0.0f, mix = 0.0f, tone = 0.0f, distance = 0.0f, glue = 0.0f;
    // Always seven entries, one per harmony voice, and the position decides which voice gets the
    // setting. The rows list their singing voices first and fill up with OFF; "Mass Choir" is the
    // only one that uses all seven. The silent entries matter as well: without them, voices left
    // on by an earlier style would keep singing.
    std::array<BackingVoice, 7> voices{};
};

// Must agree with the number of rows below. With more rows than this the table doesn't compile,
// but with fewer the missing ones are quietly filled with defaults, and the list would then show
// styles with empty names. Raise it together with each row that is added.
inline constexpr std::size_t BACKING_STYLE_COUNT = 31;

namespace backing_detail {
// Builds a singing voice in the short form the table needs. For example, on(-3, 50, -12, -1.5, 12)
// in "Dark Trap Backs" is a 4th below the lead, halfway to the right, at -12 dB, with the formant
// lowered by 1.5 and a delay of 12. All five arguments are floats, so two swapped values still
// compile and only show up in the sound.
constexpr BackingVoice on(float interval, float pan, float level, float formant, float delay) {
    // Filled by position, so this list has to change whenever the fields of BackingVoice are
    // reordered.
    return {true, interval, pan, level, formant, delay};
}
// The same as a default BackingVoice; the name just makes unused places in a row easy to see.
inline constexpr BackingVoice OFF{};
}  // namespace backing_detail

// Indexed by "hbstyle".
inline constexpr std::array<BackingStyle, BACKING_STYLE_COUNT> BACKING_STYLES = [] {
    using backing_detail::on;
    using backing_detail::OFF;
    // The row's position is its identity. A new style belongs at the end: put in front of "R&B
    // Stack", which is index 2, it would take over index 2 and shift all later styles by one, so
    // an "hbstyle" value set before would pick another style. The list still shows it in its place
    // by name. Row 0 is a special case for whoever applies a style: its seven OFF entries and its
    // zeros for humanize and mix are not settings to copy, since it promises to leave the harmony
    // voices as they are.
    return std::array<BackingStyle, BACKING_STYLE_COUNT>{{
        BackingStyle{.name = "NONE (as set)",
                     .description = "No backing treatment: the harmony voices stay exactly as you set them, "
                                    "at the front with the lead.",
                     .humanize = 0,
                     .mix = 0,
                     .tone = 0,
                     .distance = 0,
                     .glue = 0,
                     .voices = {{OFF, OFF, OFF, OFF, OFF, OFF, OFF}}},
        BackingStyle{
            .name = "Gospel Choir Behind",
            .description = "A six-voice choir a few steps behind you: 3rd, 5th, 4th below, octave, octave "
                           "below and 10th, spread wide, loosely timed and glued together in a warm room.",
            .humanize = 65,
            .mix = 55,
            .tone = -15,
            .distance = 60,
            .glue = 50,
            .voices = {{on(2, -70, -11, 0, 12), on(4, 70, -11, 0, 18), on(-3, -35, -13, 0, 8),
                        on(7, 35, -14, 0, 22), on(-7, -90, -15, -1, 15), on(9, 90, -16, 0, 26), OFF}}},
        BackingStyle{.name = "R&B Stack",
                     .description = "A tight, close R&B stack: 3rd and 5th either side, a soft octave and a "
                                    "doubled 3rd, airy and compressed, close behind the lead.",
                     .humanize = 30,
                     .mix = 50,
                     .tone = 35,
                     .distance = 25,
                     .glue = 60,
                     .voices = {{on(2, -30, -10, 0.5, 6), on(4, 30, -10, 0.5, 9), on(7, -60, -13, 1, 12),
                                 on(2, 60, -12, 0.5, 15), OFF, OFF, OFF}}},
        BackingStyle{.name = "Airy Female Backs",
                     .description = "Light, breathy higher backs: lifted formants, a 3rd, 5th, octave and "
                                    "10th panned wide, with a bright airy top.",
                     .humanize = 40,
                     .mix = 45,
                     .tone = 80,
                     .distance = 40,
                     .glue = 40,
                     .voices = {{on(2, -75, -12, 2.5, 10), on(4, 75, -12, 2.5, 14), on(7, -40, -15, 3, 18),
                                 on(9, 40, -16, 3, 22), OFF, OFF, OFF}}},
        BackingStyle{
            .name = "Pop Wall",
            .description = "A big, even pop wall: six voices mirrored hard left and right, bright and "
                           "strongly glued so the hook feels huge but stays under the lead.",
            .humanize = 35,
            .mix = 55,
            .tone = 40,
            .distance = 30,
            .glue = 70,
            .voices = {{on(2, -100, -11, 0, 8), on(4, 100, -11, 0, 12), on(-3, -60, -13, 0, 6),
                        on(7, 60, -14, 0, 16), on(-7, -30, -15, 0, 10), on(2, 30, -13, 0, 20), OFF}}},
        BackingStyle{.name = "Dark Trap Backs",
                     .description = "Low, dark backs for trap and drill: octave below, 4th below and a quiet "
                                    "5th, lowered formants, a dark top and some distance.",
                     .humanize = 20,
                     .mix = 50,
                     .tone = -60,
                     .distance = 50,
                     .glue = 50,
                     .voices = {{on(-7, -50, -10, -2, 8), on(-3, 50, -12, -1.5, 12), on(4, -80, -16, -1, 18),
                                 OFF, OFF, OFF, OFF}}},
        BackingStyle{.name = "Ghost Harmonies",
                     .description = "Far-away ghost voices: a 3rd, 5th and octave, very quiet, late and far "
                                    "back in the room, for intros and outros.",
                     .humanize = 70,
                     .mix = 45,
                     .tone = -25,
                     .distance = 90,
                     .glue = 30,
                     .voices = {{on(2, -85, -16, 0, 30), on(4, 85, -16, 0, 40), on(7, 0, -18, 1, 50), OFF,
                                 OFF, OFF, OFF}}},
        BackingStyle{.name = "Soul Trio",
                     .description = "Three soulful backs: 3rd, 5th and octave, warm and close, like a "
                                    "classic soul trio on one mic.",
                     .humanize = 40,
                     .mix = 50,
                     .tone = -10,
                     .distance = 40,
                     .glue = 60,
                     .voices = {{on(2, -40, -10, 0, 10), on(4, 40, -10, 0, 10), on(7, 0, -10, 0, 20), OFF,
                                 OFF, OFF, OFF}}},
        BackingStyle{.name = "Motown Girls",
                     .description = "Bright girl-group backs: 3rd, 5th and 10th, lifted formants, panned "
                                    "left-center-right with a vintage glue.",
                     .humanize = 40,
                     .mix = 50,
                     .tone = 30,
                     .distance = 40,
                     .glue = 60,
                     .voices = {{on(2, -70, -10, 2, 8), on(4, 0, -10, 2, 10), on(9, 70, -10, 2, 20), OFF, OFF,
                                 OFF, OFF}}},
        BackingStyle{
            .name = "Doo-Wop Low",
            .description =
                "Doo-wop style: a bass voice an octave below, a 3rd below and a 5th, round and warm.",
            .humanize = 40,
            .mix = 50,
            .tone = -30,
            .distance = 40,
            .glue = 60,
            .voices = {{on(-7, 0, -10, -2, 6), on(-2, -60, -10, -0.5, 10), on(4, 60, -10, 0, 10), OFF, OFF,
                        OFF, OFF}}},
        BackingStyle{.name = "Church Call Back",
                     .description = "Call-and-response church backs: octave, 3rd, 5th and octave below, "
                                    "loose timing and a big room behind you.",
                     .humanize = 80,
                     .mix = 60,
                     .tone = -10,
                     .distance = 70,
                     .glue = 40,
                     .voices = {{on(7, -60, -10, 0, 20), on(2, 60, -10, 0, 30), on(4, -20, -10, 0, 40),
                                 on(-7, 20, -20, -1, 30), OFF, OFF, OFF}}},
        BackingStyle{.name = "Mass Choir",
                     .description = "A full seven-voice mass choir: every part from octave below to 12th "
                                    "above, very wide, loose and glued in a big hall.",
                     .humanize = 80,
                     .mix = 60,
                     .tone = -20,
                     .distance = 80,
                     .glue = 60,
                     .voices = {{on(-7, -100, -20, -1, 20), on(-3, -60, -10, 0, 10), on(2, -40, -10, 0, 10),
                                 on(4, 40, -10, 0, 20), on(7, 60, -10, 0, 20), on(9, 100, -20, 0.5, 30),
                                 on(11, 0, -20, 1, 30)}}},
        BackingStyle{
            .name = "Neo-Soul Clusters",
            .description =
                "Lush neo-soul clusters: 2nd, 3rd, 6th and 7th, close-panned and soft for jazzy chords.",
            .humanize = 40,
            .mix = 40,
            .tone = 10,
            .distance = 30,
            .glue = 50,
            .voices = {{on(1, -30, -10, 0.5, 8), on(2, 30, -10, 0.5, 10), on(5, -60, -10, 0.5, 10),
                        on(6, 60, -10, 0.5, 20), OFF, OFF, OFF}}},
        BackingStyle{
            .name = "90s R&B Group",
            .description =
                "A 90s R&B vocal group: 3rd, 5th, octave and a 3rd below, smooth, bright and tightly glued.",
            .humanize = 20,
            .mix = 60,
            .tone = 40,
            .distance = 20,
            .glue = 70,
            .voices = {{on(2, -50, -10, 0.5, 6), on(4, 50, -10, 0.5, 9), on(7, -80, -10, 1, 10),
                        on(-2, 80, -10, 0, 10), OFF, OFF, OFF}}},
        BackingStyle{
            .name = "Silky Hook Stack",
            .description =
                "A silky stack for hooks: two 3rds and two 5ths split hard left and right, very even.",
            .humanize = 30,
            .mix = 60,
            .tone = 30,
            .distance = 20,
            .glue = 70,
            .voices = {{on(2, -100, -10, 0.5, 7), on(2, 100, -10, 0.5, 10), on(4, -70, -10, 0.5, 9),
                        on(4, 70, -10, 0.5, 20), OFF, OFF, OFF}}},
        BackingStyle{.name = "Falsetto Backs",
                     .description = "High falsetto backs: octave, 10th and 12th up with lifted formants, "
                                    "airy and quiet behind the lead.",
                     .humanize = 40,
                     .mix = 40,
                     .tone = 80,
                     .distance = 40,
                     .glue = 40,
                     .voices = {{on(7, -60, -10, 3, 10), on(9, 60, -10, 3, 20), on(11, 0, -20, 4, 20), OFF,
                                 OFF, OFF, OFF}}},
        BackingStyle{.name = "Pop Octaves",
                     .description = "Simple pop octaves: one voice an octave up and one an octave below, "
                                    "panned out for a bigger lead.",
                     .humanize = 20,
                     .mix = 40,
                     .tone = 20,
                     .distance = 20,
                     .glue = 60,
                     .voices = {{on(7, -60, -10, 0, 8), on(-7, 60, -10, 0, 10), OFF, OFF, OFF, OFF, OFF}}},
        BackingStyle{
            .name = "Pop 5ths Wide",
            .description = "Power 5ths: a 5th above and a 4th below, panned hard, for anthemic choruses.",
            .humanize = 20,
            .mix = 50,
            .tone = 30,
            .distance = 20,
            .glue = 60,
            .voices = {{on(4, -100, -10, 0, 9), on(-3, 100, -10, 0, 10), OFF, OFF, OFF, OFF, OFF}}},
        BackingStyle{
            .name = "Anthem Gang",
            .description =
                "A gang-vocal chorus: unisons, octaves and 5ths, loose and wide like a crowd singing along.",
            .humanize = 80,
            .mix = 60,
            .tone = 10,
            .distance = 60,
            .glue = 50,
            .voices = {{on(0, -90, -10, -0.5, 20), on(0, 90, -10, 0.5, 30), on(7, -50, -10, 0, 20),
                        on(4, 50, -10, 0, 30), on(-7, 0, -20, -1, 30), OFF, OFF}}},
        BackingStyle{
            .name = "Indie Thirds",
            .description = "An indie duet feel: one 3rd above, slightly late and panned, natural and dry.",
            .humanize = 50,
            .mix = 40,
            .tone = 0,
            .distance = 20,
            .glue = 30,
            .voices = {{on(2, -40, -10, 0, 20), OFF, OFF, OFF, OFF, OFF, OFF}}},
        BackingStyle{
            .name = "Folk Harmony",
            .description =
                "Folk-style close harmony: a 3rd above and a 3rd below, soft and natural, close to the lead.",
            .humanize = 60,
            .mix = 40,
            .tone = -5,
            .distance = 20,
            .glue = 40,
            .voices = {{on(2, -40, -10, 0, 10), on(-2, 40, -10, 0, 10), OFF, OFF, OFF, OFF, OFF}}},
        BackingStyle{
            .name = "Country Duet",
            .description =
                "Country duet harmony: a high 3rd and a 5th, bright and close, panned left and right.",
            .humanize = 40,
            .mix = 40,
            .tone = 20,
            .distance = 20,
            .glue = 40,
            .voices = {{on(2, -40, -10, 0.5, 8), on(4, 40, -10, 0, 10), OFF, OFF, OFF, OFF, OFF}}},
        BackingStyle{
            .name = "Barbershop Four",
            .description =
                "A barbershop quartet: octave below, 3rd below, 5th and octave, close-panned and tight.",
            .humanize = 20,
            .mix = 60,
            .tone = -10,
            .distance = 30,
            .glue = 80,
            .voices = {{on(-7, -40, -10, -2, 4), on(-2, -20, -10, -0.5, 6), on(4, 20, -10, 0, 8),
                        on(7, 40, -10, 0.5, 10), OFF, OFF, OFF}}},
        BackingStyle{
            .name = "Trap Ad-Lib Stack",
            .description =
                "Trap ad-lib stack: octave below and above, hard-panned and dark, for answers between lines.",
            .humanize = 20,
            .mix = 50,
            .tone = -40,
            .distance = 40,
            .glue = 60,
            .voices = {{on(-7, -100, -10, -2, 10), on(7, 100, -10, -0.5, 10), OFF, OFF, OFF, OFF, OFF}}},
        BackingStyle{
            .name = "Drill Shadows",
            .description = "Dark drill shadows: a low octave and a 4th below, quiet and far back.",
            .humanize = 30,
            .mix = 40,
            .tone = -70,
            .distance = 60,
            .glue = 40,
            .voices = {{on(-7, -40, -10, -2, 20), on(-3, 40, -20, -2, 20), OFF, OFF, OFF, OFF, OFF}}},
        BackingStyle{.name = "Afrobeats Group",
                     .description = "An Afrobeats group chorus: 3rd, 5th, octave and octave below, warm and "
                                    "bouncy, panned wide with loose timing.",
                     .humanize = 60,
                     .mix = 60,
                     .tone = 10,
                     .distance = 40,
                     .glue = 60,
                     .voices = {{on(2, -70, -10, 0, 10), on(4, 70, -10, 0, 20), on(7, -30, -10, 0.5, 20),
                                 on(-7, 30, -10, -1, 10), OFF, OFF, OFF}}},
        BackingStyle{.name = "Latin Coro",
                     .description = "A Latin coro: 3rd, 6th and octave above, bright and close, like the "
                                    "chorus answering the lead.",
                     .humanize = 40,
                     .mix = 60,
                     .tone = 40,
                     .distance = 30,
                     .glue = 60,
                     .voices = {{on(2, -50, -10, 0.5, 8), on(5, 50, -10, 0.5, 10), on(7, 0, -10, 1, 20), OFF,
                                 OFF, OFF, OFF}}},
        BackingStyle{
            .name = "K-Pop Layers",
            .description = "Glossy K-pop layers: octave, 3rd, 5th and 10th, very bright, tight and wide.",
            .humanize = 20,
            .mix = 60,
            .tone = 70,
            .distance = 20,
            .glue = 80,
            .voices = {{on(7, -90, -10, 2, 6), on(2, -50, -10, 1, 8), on(4, 50, -10, 1, 10),
                        on(9, 90, -10, 2, 10), OFF, OFF, OFF}}},
        BackingStyle{
            .name = "Dream Pop Haze",
            .description = "Dream-pop haze: a 5th, octave and 10th, quiet, late and far back in a big space.",
            .humanize = 70,
            .mix = 50,
            .tone = 40,
            .distance = 80,
            .glue = 40,
            .voices = {{on(4, -80, -20, 1, 30), on(7, 80, -20, 2, 40), on(9, 0, -20, 2, 50), OFF, OFF, OFF,
                        OFF}}},
        BackingStyle{.name = "Cinematic Choir",
                     .description =
                         "A cinematic choir pad: octave below, 5th, octave and 12th, very wide and distant.",
                     .humanize = 80,
                     .mix = 60,
                     .tone = -20,
                     .distance = 90,
                     .glue = 50,
                     .voices = {{on(-7, -100, -10, -1, 20), on(4, -50, -10, 0, 30), on(7, 50, -10, 0.5, 40),
                                 on(11, 100, -20, 1, 40), OFF, OFF, OFF}}},
        BackingStyle{
            .name = "Whisper Doubles",
            .description =
                "Whispery unison and octave doubles, panned wide and very quiet, for intimate verses.",
            .humanize = 60,
            .mix = 40,
            .tone = 60,
            .distance = 30,
            .glue = 40,
            .voices = {{on(0, -80, -20, 1, 10), on(0, 80, -20, 1, 20), on(7, 0, -20, 2, 20), OFF, OFF, OFF,
                        OFF}}},
    }};
}();

// The 31 style indexes in list order: 0 first, then the others by name (lower case).
[[nodiscard]] std::array<std::size_t, BACKING_STYLE_COUNT> backing_style_order();

}  // namespace keld
