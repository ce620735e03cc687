/*
 * Compares the editor's help texts with literal copies kept here, so a changed word in the product
 * shows up as a failed test. The checks go from the inside out: the table and its key form first,
 * then lookup by parameter name, then the rack's effect and knob texts, and last the lookup for a
 * drawn control, which also depends on what its rack slot holds. Missing help is turned into a
 * visible marker before it is compared. The constants are shared by the tests, and several are
 * indexed by effect or knob number, so their order is part of what is checked.
 */
#include "keld/editor/toolkit/help_texts.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor_fixture.h"
#include "keld/stages/rack/rack_catalogue.h"
#include "keld/stages/rack/rack_tables.h"
#include "keld/stages/rack/rack_text.h"

namespace keld {
namespace {

// The keys of a family: `pattern` with "{}" taken by each member.
std::vector<std::string> keys(std::string_view pattern, std::span<const std::string_view> members) {
    std::vector<std::string> names;
    // The pattern arrives as an argument, so fmt cannot check it while compiling and has to be
    // told that it is a runtime format. "{} Pan" with "Delay" gives "Delay Pan"; a pattern with a
    // second "{}" would throw, as one argument is passed.
    for (const std::string_view m : members) names.push_back(fmt::format(fmt::runtime(pattern), m));
    return names;
}

// Sections with a mixer pan and width, effects that move in time, the QUICK knobs, the rack
// slot knobs.
constexpr std::array<std::string_view, 12> MIXER_SECTIONS{"Cleanup",  "Delay", "Doubler",   "Dynamics",
                                                          "EQ",       "FX",    "Harmonies", "Imager",
                                                          "Keld Arp", "Rack",  "Reverb",    "Tone"};
constexpr std::array<std::string_view, 4> MOVING_EFFECTS{"Auto-Pan", "Chorus", "Ensemble", "Phaser"};
// These go after the word, as in "Quick Arp", while the sections and moving effects above go
// before it, as in "Chorus Sync". The pattern handed to keys() decides which.
constexpr std::array<std::string_view, 6> QUICK_KNOBS{"Arp", "Clean", "Space", "Stack", "Tune", "Width"};
constexpr std::array<std::string_view, 6> RACK_KNOBS{"A", "B", "C", "D", "E", "F"};

// A text given word for word to this editor and the keys that show it.
struct GivenText {
    // Each name is looked up by itself and must give the text, so a family fails for the one
    // member that differs and not as a whole.
    std::vector<std::string> names;
    std::string_view text;
};

// Every key that has a given text, the patterns, the pads; a text shared by a family once.
const std::vector<GivenText> GIVEN_TEXTS{
    {{"Mix"},
     "Blend between your untouched vocal (0%) and the fully processed sound (100%). Around 70-90% keeps a "
     "little of the natural voice under the processing for a more human result."},
    {{"Bypass"},
     "Switches all processing off so you can hear the original vocal. Flip it on and off to check that your "
     "changes really make the vocal better."},
    {{"Gain", "Output"},
     "Final volume after everything. Use it to match the loudness of the bypassed vocal (or the beat) so you "
     "judge the sound, not the volume. It does not change the tone."},
    {{"Input"},
     "Turns the vocal up or down before anything else. Aim for peaks around -12 to -6 dB on the input meter "
     "so the compressors, gate and tuner all react the way the presets expect. AUTO GAIN sets it for you."},
    {{"Scene"},
     "Switches between four versions of the sound: Verse, Hook, Bridge and Ad-Lib. Set up each one, then "
     "switch (or automate) between them as the song moves."},
    {{"Scene Glide"},
     "How long a scene change takes. Off = the new scene snaps in instantly; 200-800 ms = a smooth "
     "crossfade; 2-8 s = a slow morph into the next part of the song. Works for clicks and for automation."},
    {{"Macro"},
     "One knob that moves several settings at once (SPACE, GRIT, AIR, TIGHT by default). Click EDIT under "
     "the macros to choose what each one controls and how far. Great for automation in a song."},
    {{"Retune Speed"},
     "How fast a note snaps to the right pitch. 90-100% = the hard, robotic 'autotune' sound; 50-70% = tight "
     "but natural; 20-40% = invisible correction."},
    {{"Note Transition"},
     "How long the pitch takes to glide from one note to the next. 0 ms = instant jumps (hard autotune); "
     "40-120 ms = natural slides between notes."},
    {{"EQ Q"},
     "How wide this band is. Low Q (0.5-1) = broad, musical tone change; high Q (4-10) = narrow, surgical "
     "fix for one ringing frequency. Bigger boosts sound best with a lower Q."},
    {{"Delay", "Delay Mix"},
     "Echo volume. 10-20% is a subtle echo behind the vocal; more makes it an obvious effect."},
    {keys("{} Pan", MIXER_SECTIONS),
     "Mixer pan for this section. Doubler, Delay, Reverb and Harmonies: places their sound (the echoes, the "
     "tail, the voices) left or right, e.g. a delay on one side and the reverb on the other. Processing "
     "sections (Cleanup, EQ, Dynamics, Tone, FX, Rack, Imager): places the whole vocal coming out of that "
     "section, so L100 is fully in the left ear. C = center."},
    {keys("{} Mix Width", MIXER_SECTIONS),
     "Mixer width: 0 = mono (centered), 100 = as it is, up to 300 = extra wide. Above 100 it widens what is "
     "already stereo and also spreads a mono vocal into the sides. It is mono-safe: played in mono nothing "
     "cancels, and the low end (below ~150 Hz) is never widened. Use it to keep a reverb wide while a delay "
     "stays narrow."},
    {keys("{} Sync", MOVING_EFFECTS),
     "Locks the movement to the song's tempo, so the effect moves in time with the beat instead of at its "
     "own speed."},
    {keys("{} Sync Rate", MOVING_EFFECTS),
     "The note value the movement follows when synced: 1/4 = once per beat, 1/8 = twice, 1 bar = once per "
     "bar."},
    {keys("Quick {}", QUICK_KNOBS),
     "A QUICK knob: one big move that turns several controls at once (Tune = amount and speed; Clean = "
     "de-ess, breath, plosive and click; Space = reverb and echo; Width = spread and width; Stack = doubles "
     "and harmonies; Arp = the arp's level). 50 = your sound as it is; turning it up switches its sections "
     "on. Your controller's first six knobs move these right away."},
    {keys("Rack {}", RACK_KNOBS),
     "A control of the effect in this slot. Hover it with an effect loaded to see exactly what it changes."},
    {{"Rack On"},
     "Switches the effects rack on: 6 slots, each holding any of 32 effects in the order you choose (slot 1 "
     "runs first). Drag a slot's number or dots to move it."},
    {{"Rack Effect"},
     "Which effect is in this rack slot. Click the name to pick from the full list, or use the arrows. Hover "
     "the knobs to learn what each one does for that effect."},
    {{"Rack Mix"},
     "Blend of the whole rack and the sound coming into it. Lower it to tuck all the rack effects behind the "
     "vocal at once."},
    {{"Harmony On"},
     "Switches the harmony voices on: up to 4 extra voices are made from your vocal and sing the notes you "
     "choose (3rd, 5th, octave...), like a backing choir."},
    {{"Harmony Interval"},
     "Which note this voice sings, counted in scale steps from your note: +3rd and +5th are classic "
     "harmonies, -4th sits below, +Oct is the same note an octave up. Up to two octaves either way."},
    {{"Morph On"},
     "Switches the MORPH pad on: its dot blends the four scenes, Verse (top left), Hook (top right), Bridge "
     "(bottom left) and Ad-Lib (bottom right). Every setting glides between them as you move it. Automate "
     "Morph X and Y for smooth changes across a song."},
    {{"Morph X"}, "Morph pad left to right: from Verse / Bridge (left) to Hook / Ad-Lib (right)."},
    {{"Latency Mode"},
     "How far ahead the tuner looks. Studio (~35 ms) gives the smoothest, most natural tuning for mixing; "
     "Live and Ultra-Low react faster for singing through the plugin. Your DAW makes up for the delay on "
     "playback."},
    {{"Ceiling"},
     "The highest level the output can ever reach. -1 dB leaves room so streaming conversion (MP3/AAC) does "
     "not clip. Use -0.3 dB only if you master yourself."},
    {{"Keld Arp On"},
     "KELD ARP: plays your voice as an arpeggio. Your vocal is retuned step by step, in time with the song, "
     "to the notes of a chord (held on MIDI, built in, or built on the note you sing). It uses the same "
     "pitch engine as Tune and Harmony, so the voice keeps its natural tone. It adds a little latency while "
     "on (your DAW lines it up)."},
    {{"Instant Controller Layout"},
     "Your MIDI controller works with no mapping: knobs sending CC 21-28 or CC 70-77 (most keyboards' first "
     "eight knobs) move the six QUICK knobs, then Macro 1 and Macro 2. Anything you link in MIDI MAP takes "
     "over that knob."},
    {{"Double Behind"},
     "The older behind-you switch (projects from before v0.41): on = this double is all the way behind you. "
     "Dragging the double on the field switches it off and uses FRONT/BACK instead."},
    {{"Harmony Behind"},
     "The older behind-you switch (projects from before v0.41): on = this voice is all the way behind you. "
     "Dragging the voice on the field switches it off and uses FRONT/BACK instead."},
    {{"Double Height", "Harmony Height"},
     "How high this voice stands in the ROOM: -100 at the floor, 0 at your ears, +100 at the ceiling. Above "
     "you sounds a little brighter, below a little duller, and the floor and ceiling reflections move with "
     "it. Shift+drag the dot on the field to change it."},
    {{"Double Front/Back", "Harmony Front/Back"},
     "Where this voice sits front to back: the voice field's Y axis. +100 = in front of you, 0 = beside you, "
     "-100 = behind you. With 3D on, behind you sounds behind your head on headphones; with 3D off, the half "
     "behind you is just a bit darker."},
    {{"Rack Delay"},
     "How late this effect's sound comes out (Granular: how far back in your voice its grains reach). AUTO = "
     "the sound before v0.46: about one grain behind, scattered further by SPRAY. Turn it up from 0 ms (as "
     "soon as possible: a reversed or pitched-up grain still needs its own length first) to 1000 ms for a "
     "late, echo-like cloud; SPRAY then only scatters the grains a little around that time."},
    {{"Pad THROW"},
     "Sends the vocal into a quarter-note ping-pong echo while held. The echoes keep ringing after you let "
     "go: the classic delay throw on the last word."},
    {{"Pad WASH"},
     "Sends the vocal into a huge shimmering reverb while held; the tail keeps ringing after you let go. "
     "Great for transitions and big last notes."},
    {{"Pad STUTTER"}, "Repeats the last 1/16 note of the vocal while held, for glitchy stutter edits."},
    {{"Pad TAPE STOP"},
     "Slows the vocal down to a stop like a tape machine losing power while held; let go and it starts "
     "again."},
    {{"Pad FILTER"},
     "Sweeps a low-pass filter down while held (the vocal gets darker, like it is in the next room), and "
     "opens again when you let go. Build-ups and breakdowns."},
    {{"Pad PHONE"}, "Telephone / walkie-talkie sound while held: thin, mid-range only, a little gritty."},
    {{"Pad OCT DOWN"}, "Drops the vocal one octave while held, for deep villain or pitched-down moments."},
    {{"Pad ROBOT"}, "Robot voice while held: ring modulation gives a metallic, sci-fi tone."},
    {{"Note C#"},
     "This note's rule for the tuner. Snap = tune to this note; Off = never land here (the tuner picks a "
     "neighbor); Bypass = notes near it are left untouched."},
};

// Indexed by knob number from 0, so knob C of a slot is entry 2. The last entry repeats the shared
// tone phrase word for word; a change to that phrase has to be made in both places.
constexpr std::array<std::string_view, 6> FLANGER_KNOBS{
    "How fast the flanger sweeps, from a slow 0.05 Hz glide to a fast 5 Hz wobble. Slow (0.1-0.5 Hz) gives "
    "the classic jet whoosh.",
    "How far the sweep travels. Low = a subtle shimmer; high = a deep, dramatic jet sound.",
    "How much of the flanger feeds back into itself. Center = soft; right = metallic and ringing; left = "
    "hollow and phasey.",
    "STEREO: how far apart the left and right sweeps are. Middle = as before; right = the sides move "
    "opposite for a wide, spinning flange.",
    "MANUAL: the flanger's shortest delay (0.2-3.2 ms). Lower = higher, brighter jet; higher = a lower, "
    "chorus-like sweep.",
    "TONE: darker (left) or brighter (right) effect sound. Middle = unchanged.",
};

// Indexed by effect number: 0 is the empty slot, 1 the flanger and 32 the last effect. The loop
// over this array takes the index as the effect number, so a text put in the middle moves every
// later one to the wrong effect.
constexpr std::array<std::string_view, 33> EFFECT_TEXTS{
    "Empty slot: pick an effect with the arrows or click the name. Sound passes through untouched.",
    "Flanger: mixes the vocal with a copy on a tiny, moving delay. The result is the sweeping 'jet plane' "
    "whoosh.",
    "Ring Mod: multiplies the vocal with a tone. Low frequencies make a warble; high ones make metallic, "
    "robotic, bell-like voices.",
    "Freq Shifter: moves every frequency up or down by the same number of Hz. Small shifts make a strange "
    "detune; big shifts sound alien.",
    "Comb Filter: adds a very short echo with feedback, so the vocal rings at a pitch. Sounds hollow, "
    "metallic or tube-like.",
    "Haas: plays the vocal a few milliseconds later on one side, making it sound wide without reverb.",
    "Bitcrush: lowers the bit depth and sample rate for gritty, digital, video-game sounds.",
    "Reverser: plays the vocal backwards in chunks that follow the tempo, for reversed-tape effects.",
    "Tape Stop: slows the vocal down to a stop like a tape machine losing power, then starts it again. Press "
    "STOP (or automate C).",
    "Trance Gate: chops the vocal on and off in time with the beat, for rhythmic stutter patterns.",
    "Transient Shaper: makes the start of words punchier or softer, and the body or tail of words louder or "
    "quieter, without compression.",
    "Resonator: makes the vocal ring at a musical note, like singing into a piano with the pedal down.",
    "Ladder Filter: a warm, analog-synth low-pass filter. Turn the cutoff down to make the vocal darker and "
    "more distant.",
    "Formant Filter: shapes the vocal into vowel sounds (A, E, I, O, U), for 'talking' and talk-box effects.",
    "Pitch Shifter: moves the pitch up or down by up to two octaves, with fine tuning and stereo spread.",
    "Dual Delay: separate echo times on the left and right, in time with the beat.",
    "Phase Distortion: the vocal bends its own timing, giving a buzzy, metallic, synth-like grit.",
    "Shaper: drives the vocal into a curve: smooth clipping for warmth, wavefolding for buzzy synth tones.",
    "Stereo: sets the width, pan and how much of the low end stays in the center.",
    "Filter: a resonant filter that morphs from low-pass (dark) through band-pass (thin) to high-pass (no "
    "bass).",
    "Auto-Wah: a filter that opens when you sing louder, for a funky 'wah' that follows the voice.",
    "Gain: a clean volume, pan and polarity utility, useful between other rack effects.",
    "Tremolo: turns the volume up and down in time with the beat. With Stereo up, it pans side to side.",
    "Stutter: repeats the last slice of vocal while HOLD is on, for glitchy stutter edits.",
    "Sidechain: dips the vocal on the beat (or pumps in time) so the kick and vocal do not fight, the EDM "
    "pumping effect.",
    "OTT Multiband: squeezes the loud parts and lifts the quiet details in three bands, for the dense, "
    "bright, in-your-face EDM sound.",
    "Compressor: a one-knob compressor with four styles. Turn AMOUNT up for a denser, more controlled vocal.",
    "Chorus: three slightly delayed, moving copies that make the vocal thicker and wider.",
    "Phaser: a sweeping, swirling 'whoosh' made by moving notches through the vocal.",
    "Rotary Speaker: the spinning organ cabinet (Leslie). A horn spins the highs and a drum spins the lows; "
    "turn SPEED from the slow chorale to the fast tremolo and hear it speed up.",
    "Vocoder: your words shape a synth that sings the note you sing (CARRIER fully left) or a note you pick, "
    "as one voice or a chord. Robot voices, talk box and synth doubles.",
    "Granular: cuts the last moments of your voice into tiny grains and scatters them into a cloud. Short "
    "grains = glitter and stutter; long grains = frozen pads and oceans of voice.",
    "Vinyl & Tape Age: record crackle, tape wow and flutter, and the narrow, hissy sound of old media "
    "(cassette, VHS, 78s, answering machines).",
};

// This phrase and the two after it are shared by knobs of many effects. They are spelled out here
// and not read from the product, so that the comparison means something.
constexpr std::string_view WIDTH_PHRASE =
    "WIDTH: from mono (left) through 100% (middle) to 200% wide (right).";
constexpr std::string_view TONE_PHRASE =
    "TONE: darker (left) or brighter (right) effect sound. Middle = unchanged.";
constexpr std::string_view OUTPUT_PHRASE = "OUTPUT: the effect's level, -12 to +12 dB.";

constexpr std::string_view SLOT_ON =
    "Switches this slot's effect on or off. Off = the sound passes through the slot untouched; the settings "
    "are kept.";
constexpr std::string_view SLOT_MIX =
    "How much of this slot's effect you hear: 0% = the effect is skipped, 100% = only the effected sound. In "
    "between blends it with the sound coming into the slot (parallel processing).";
// Stands for a knob the loaded effect leaves idle, and equally for an empty slot and for effect or
// knob numbers out of range.
constexpr std::string_view UNUSED = "Not used by this effect.";

// Gives a name without help a marker no real text equals, so a failed comparison prints something
// readable. Two names that both lack help compare equal through it; a test that needs the help to
// exist must compare with a literal or ask param_help() itself.
std::string_view help(std::string_view name) {
    return param_help(name).value_or("<none>");
}

TEST(HelpTable, HoldsEachKeyOnceWithAText) {
    const auto table = parameter_help_table();
    // A fixed count, so that an entry lost or added by accident is noticed. It has to be changed
    // together with the table.
    EXPECT_EQ(table.size(), 419u);
    std::set<std::string_view> names;
    for (const auto& e : table) {
        SCOPED_TRACE(e.name);
        // The second member of insert's result is false when the name was in the set already.
        EXPECT_TRUE(names.insert(e.name).second) << "repeated key";
        EXPECT_FALSE(e.text.empty());
        // Names are reduced to this form before they are matched. An entry stored as "Comp 2
        // Threshold" would be looked for as "Comp Threshold" and never be found.
        EXPECT_EQ(help_key(e.name), e.name) << "a key must be its own normal form";
        // Goes back through the public lookup, which shows that the entry can be reached by its
        // own name and that no earlier rule catches the name first.
        EXPECT_EQ(param_help(e.name), e.text);
    }
    // Two layers that differ by a letter, not a number, so dropping numbers cannot bring them
    // together; their texts have to agree all the same.
    EXPECT_EQ(help("Layer B Size"), help("Layer C Size"));
}

TEST(HelpTable, GivenTextsWordForWord) {
    for (const auto& g : GIVEN_TEXTS) {
        for (const std::string& name : g.names) {
            // One text can have several names, so the trace says which of them failed.
            SCOPED_TRACE(name);
            EXPECT_EQ(help(name), g.text);
        }
    }
}

TEST(ParamHelp, NamesReachTheirKeys) {
    struct Case {
        std::string_view name, same_as;  // same_as empty: no help
    };
    // The bracketed prefix counts for 2, 3 and 5 here and is refused for 1, for 6 and when the
    // space after it is missing; the whole name then has no help. A number standing alone is
    // dropped, so "EQ 12 Gain" becomes "EQ Gain", but "2a" is not a number and spoils the match.
    // The word "Voice" may stand in a harmony name. Pad names match in either letter case, while
    // an unknown pad, or "Pad" alone, finds nothing.
    constexpr std::array cases{
        Case{"[3] EQ Gain", "EQ Gain"},
        Case{"[2] Mix", "Mix"},
        Case{"[5] EQ 12 Gain", "EQ Gain"},
        Case{"[1] EQ Gain", ""},
        Case{"[6] EQ Gain", ""},
        Case{"[3]EQ Gain", ""},
        Case{"Harmony 2 Height", "Harmony Height"},
        Case{"Harmony Voice 2 Height", "Harmony Height"},
        Case{"Double 3 Behind", "Double Behind"},
        Case{"Harmony 3 Behind", "Harmony Behind"},
        Case{"Double 4 Front/Back", "Double Front/Back"},
        Case{"Double Height", "Harmony Height"},
        Case{"Layer D Size", ""},
        Case{"Pad 3 Tape Stop", "Pad TAPE STOP"},
        Case{"Pad tape stop", "Pad TAPE STOP"},
        Case{"Pad 7 Oct Down", "Pad OCT DOWN"},
        Case{"Pad Echo", ""},
        Case{"Pad", ""},
        Case{"Note C#", "Note C#"},
        Case{"Note 12", ""},  // element numbers go first: a lone "Note" is no pattern
        Case{"Note Transition", "Note Transition"},
        Case{"Macro 3", "Macro"},
        Case{"Comp 2 Threshold", "Comp Threshold"},
        Case{"  EQ   Gain  ", "EQ Gain"},
        Case{"EQ\xC2\xA0Gain\xE3\x80\x80", "EQ Gain"},  // no-break and ideographic spaces
        Case{"EQ 2a Gain", ""},
        Case{"", ""},
    };
    // Maps each name to its literal text. The transparent comparison lets find() take a
    // string_view without building a string, and the views stay valid because the literals outlive
    // the test.
    std::map<std::string, std::string_view, std::less<>> given;
    for (const auto& g : GIVEN_TEXTS)
        for (const std::string& name : g.names) given[name] = g.text;
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("\"{}\"", c.name));
        // No help has to be an empty optional; an empty text would not do, since callers tell the
        // two apart by has_value().
        if (c.same_as.empty()) {
            EXPECT_FALSE(param_help(c.name).has_value());
        } else {
            const auto it = given.find(c.same_as);
            // Prefers the literal, so that "Macro 3" is checked against words written here. Keys
            // without one, such as "EQ Gain", are compared with what the table gives for the plain
            // key.
            const auto want = it != given.end() ? it->second : help(c.same_as);
            EXPECT_EQ(help(c.name), want);
        }
    }
}

TEST(HelpKey, DropsElementNumbersAndExtraSpace) {
    struct Case {
        std::string_view name, key;
    };
    // A word goes when it is made of digits alone, whatever its value or leading zeros: "007"
    // goes, "2a" and "+2" stay. Tabs, line ends and repeated spaces shrink to one space, and none
    // is left at either end. A name of numbers only becomes the empty key, which is a valid result
    // and not an error.
    constexpr std::array cases{
        Case{"Harmony 2 Height", "Harmony Height"},
        Case{" \t Tap  6\nLevel ", "Tap Level"},
        Case{"Band 007", "Band"},
        Case{"1 2 3", ""},
        Case{"Mix 2a", "Mix 2a"},
        Case{"Rack +2 A", "Rack +2 A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(help_key(c.name), c.key);
    }
}

TEST(FindHelpEntry, ContinuesFromTheCursor) {
    // The name "A" appears twice on purpose: a search that started from the front each time would
    // give "1" again and never reach "3".
    constexpr std::array<HelpEntry, 3> entries{{{"A", "1"}, {"B", "2"}, {"A", "3"}}};
    std::size_t cursor = 0;
    const HelpEntry* e = find_help_entry(entries, cursor, "A");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text, "1");
    // The cursor is left one past the hit, so the next search starts behind it. The first hit is
    // at 0 and gives 1; the second is at 2 and gives 3.
    EXPECT_EQ(cursor, 1u);
    e = find_help_entry(entries, cursor, "A");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text, "3");
    EXPECT_EQ(cursor, 3u);
    // The cursor now equals the size, so there is nothing left to look at and the result is null.
    // The search does not wrap round to the front.
    EXPECT_EQ(find_help_entry(entries, cursor, "A"), nullptr);
    // Starts behind the first entry; a failed search looks at the two that remain and leaves the
    // cursor at the end, 3, not where it began.
    cursor = 1;
    EXPECT_EQ(find_help_entry(entries, cursor, "a"), nullptr) << "names compare byte for byte";
    EXPECT_EQ(cursor, 3u);
}

TEST(RackHelp, EffectTexts) {
    // Starts at 0, since the empty slot has a text of its own too.
    for (std::uint64_t kind = 0; kind < EFFECT_TEXTS.size(); ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(rack_effect_help(kind), EFFECT_TEXTS[kind]);
    }
    // The first number past the last effect, to catch a bound that is off by one.
    EXPECT_FALSE(rack_effect_help(33).has_value());
    // The largest number there is. Turned into a signed int on the way it would be -1 and pass a
    // check of the upper bound alone.
    EXPECT_FALSE(rack_effect_help(~std::uint64_t{0}).has_value());
}

// Every knob's text follows the catalogue: the shared phrase exactly where the knob drives a
// generic tone, width or output stage, otherwise a text of its own that names the knob.
TEST(RackHelp, KnobTextsFollowTheCatalogue) {
    // The flanger is compared word for word, as a sample of knob texts; the other effects are
    // checked below by the form of their texts.
    for (std::uint64_t knob = 0; knob < 6; ++knob) EXPECT_EQ(rack_knob_help(1, knob), FLANGER_KNOBS[knob]);
    // One counter for each shared phrase, indexed by the value of the class. NONE has no counter
    // and is kept away from the index.
    std::array<int, 3> phrase_effects{};
    // Begins at 1: the empty slot has no knobs of its own and is covered by the last loop.
    for (std::uint64_t kind = 1; kind <= 32; ++kind) {
        const RackEffect& effect = RACK_CATALOGUE[kind];
        std::set<std::string_view> texts;
        for (std::uint64_t knob = 0; knob < 6; ++knob) {
            SCOPED_TRACE(fmt::format("{} {}", effect.name, effect.knobs[knob].name));
            const std::string_view text = rack_knob_help(kind, knob);
            // Also means that an effect may have one unused knob at most, since two would share
            // the same text, and that it may use each shared phrase once at most.
            EXPECT_TRUE(texts.insert(text).second) << "two knobs of one effect share a text";
            // The class table has columns for the last three knobs only, so knob D (3) reads
            // column 0 and knob F (5) column 2. The first three knobs have no class and must not
            // index the table.
            const auto cls = knob >= 3 ? GENERIC_PARAM_CLASS[kind][knob - 3] : GenericParamClass::NONE;
            switch (cls) {
                case GenericParamClass::TONE:
                    EXPECT_EQ(text, TONE_PHRASE);
                    break;
                case GenericParamClass::WIDTH:
                    EXPECT_EQ(text, WIDTH_PHRASE);
                    break;
                case GenericParamClass::OUTPUT:
                    EXPECT_EQ(text, OUTPUT_PHRASE);
                    break;
                case GenericParamClass::NONE:
                    // A dash is the catalogue's name for an idle knob, so the text must say so
                    // instead of naming it.
                    if (effect.knobs[knob].name == "-") {
                        // The flanger is left out of the label check below. Its first texts open
                        // with a sentence and not with the knob's name, and all six were compared
                        // in full above.
                        EXPECT_EQ(text, UNUSED);
                    } else if (kind != 1) {
                        // The label is the knob's catalogue name in capitals with a colon, so a
                        // knob named "Width" would need a text that opens with "WIDTH: ". Renaming
                        // a knob in the catalogue without its text fails here.
                        std::string upper{effect.knobs[knob].name};
                        // The step through unsigned char is needed because toupper is undefined
                        // for a negative char.
                        for (char& ch : upper)
                            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                        EXPECT_TRUE(text.starts_with(upper + ": ")) << text;
                    }
                    break;
            }
            // Counts knobs, but as no two knobs of one effect may share a text, each count is also
            // the number of effects that use the phrase.
            if (cls != GenericParamClass::NONE) ++phrase_effects[static_cast<std::size_t>(cls)];
            // Looks from the other side: a knob named "Output" needs the shared phrase even when
            // the class table does not mark it, so the name and the class cannot drift apart
            // unnoticed.
            if (effect.knobs[knob].name == "Output") {
                EXPECT_EQ(text, OUTPUT_PHRASE);
            }
        }
    }
    // Fixed totals, so that a class changed together with its text still shows. An effect that
    // gains or loses a shared stage has to change them.
    EXPECT_EQ(phrase_effects, (std::array{13, 16, 6}));  // tone, width, output
    // In turn: the empty slot, an effect past the last, a knob past the last, an idle knob of a
    // real effect (the Reverser's C), and both numbers at their largest. All give the same text,
    // so callers need no range check of their own.
    for (const auto& [kind, knob] : {std::pair<std::uint64_t, std::uint64_t>{0, 0},
                                     {33, 0},
                                     {5, 6},
                                     {7, 2},
                                     {~std::uint64_t{0}, ~std::uint64_t{0}}}) {
        SCOPED_TRACE(fmt::format("{} {}", kind, knob));
        EXPECT_EQ(rack_knob_help(kind, knob), UNUSED);
    }
}

class ControlHelp : public test_editor::EditorFixture, public ::testing::Test {
  protected:
    // Slots are numbered from 1 as in the control names, so slot 2 is element 1, and slot 0 must
    // not be passed. The effect number is written straight into the parameter, so no gesture is
    // recorded. It goes to whatever state_->params points at when called.
    void load_slot(std::size_t slot, float kind) { state_->params->rack_slots[slot - 1].rkk.set_plain(kind); }
    std::string_view control(std::string_view name) const {
        // Uses the same marker as help(), so a control without help equals a name without help
        // when the two are compared.
        return control_help_text(*state_, name).value_or("<none>");
    }
};

TEST_F(ControlHelp, RackSlotsFollowTheirEffect) {
    // The same slot is loaded again further down, which shows that the text is worked out at each
    // call from the effect the slot holds then.
    load_slot(2, 1);  // Flanger
    EXPECT_EQ(control("Rack 2 C"), FLANGER_KNOBS[2]);
    // The prefix and the plus sign change nothing: both forms still mean slot 2, knob C. The slot
    // number is thus read from the full name, before the numbers are dropped, as "+2" would stay
    // in the key.
    EXPECT_EQ(control("[4] Rack 2 C"), FLANGER_KNOBS[2]);
    EXPECT_EQ(control("Rack +2 C"), FLANGER_KNOBS[2]);
    // With a slot number the switch and the mix get a text about that slot. Without one, "Rack On"
    // means the whole rack and keeps its own text, as checked below.
    EXPECT_EQ(control("Rack 2 On"), SLOT_ON);
    EXPECT_EQ(control("Rack 2 Mix"), SLOT_MIX);
    // The delay text does not depend on the loaded effect, so it is the table's text with the
    // number left out.
    EXPECT_EQ(control("Rack 2 Delay"), help("Rack Delay"));
    EXPECT_EQ(control("Rack 2 Effect"), EFFECT_TEXTS[1]);

    // Emptying the slot makes its knobs idle, while the effect control still explains how to pick
    // one.
    load_slot(2, 0);
    EXPECT_EQ(control("Rack 2 A"), UNUSED);
    EXPECT_EQ(control("Rack 2 Effect"), EFFECT_TEXTS[0]);

    // The last slot with the last effect tests both upper ends at once. Knob E is number 4, so its
    // shared phrase comes from column 1 of the class table.
    load_slot(6, 32);
    EXPECT_EQ(control("Rack 6 E"), WIDTH_PHRASE);

    // Not a slot control: the name's own help.
    EXPECT_EQ(control("Rack 7 A"), help("Rack A"));
    // Slots run from 1 to 6. Both 7 and 0 fall outside, so the number is dropped like any other
    // and "Rack A" is looked up.
    EXPECT_EQ(control("Rack 0 A"), help("Rack A"));
    // Slot 2 exists but has no such knob, and "Rack G" is no key either, so both ways end without
    // help. The same goes for "Level".
    EXPECT_EQ(control("Rack 2 G"), "<none>");
    EXPECT_EQ(control("Rack 2 Level"), "<none>");
    EXPECT_EQ(control("Rack On"), help("Rack On"));
    // A name from outside the rack goes through the same function and is treated as a parameter
    // name, prefix included.
    EXPECT_EQ(control("[3] EQ Gain"), help("EQ Gain"));
}

TEST_F(ControlHelp, ReadsTheInstanceRackWhileACopyIsDrawn) {
    // Has to come before the swap below, because load_slot() writes through state_->params and
    // would fill the copy's slot afterwards.
    load_slot(3, 1);
    auto copy = state_->params->section_copies.copies[0];
    ASSERT_NE(copy, nullptr);
    // Makes the copy's slot 3 empty while the instance's slot 3 holds the flanger. Were the copy
    // read, the answer would be the text for an idle knob, so the two sources can be told apart.
    copy->rack_slots[2].rkk.set_plain(0);
    state_->params = copy;  // as while copy 2's panel draws
    // The prefix names the copy, yet the slot's effect still comes from the instance.
    EXPECT_EQ(control("[2] Rack 3 A"), FLANGER_KNOBS[0]);
}

}  // namespace
}  // namespace keld
