// The help texts of the editor's controls: the parameter table by help key and the pads' table.
// Data only; the lookups are in help_texts.cpp.
#include <array>

#include "keld/editor/toolkit/help_texts.h"

namespace keld {
namespace {

// [SECTION] Texts that several keys share
constexpr std::string_view OUTPUT_LEVEL_TEXT =
    "Final volume after everything. Use it to match the loudness of the bypassed vocal (or the beat) so you "
    "judge the sound, not the volume. It does not change the tone.";
constexpr std::string_view ECHO_LEVEL_TEXT =
    "Echo volume. 10-20% is a subtle echo behind the vocal; more makes it an obvious effect.";
constexpr std::string_view SECTION_PAN_TEXT =
    "Mixer pan for this section. Doubler, Delay, Reverb and Harmonies: places their sound (the echoes, the "
    "tail, the voices) left or right, e.g. a delay on one side and the reverb on the other. Processing "
    "sections (Cleanup, EQ, Dynamics, Tone, FX, Rack, Imager): places the whole vocal coming out of that "
    "section, so L100 is fully in the left ear. C = center.";
constexpr std::string_view SECTION_WIDTH_TEXT =
    "Mixer width: 0 = mono (centered), 100 = as it is, up to 300 = extra wide. Above 100 it widens what is "
    "already stereo and also spreads a mono vocal into the sides. It is mono-safe: played in mono nothing "
    "cancels, and the low end (below ~150 Hz) is never widened. Use it to keep a reverb wide while a delay "
    "stays narrow.";
constexpr std::string_view MOVEMENT_SYNC_TEXT =
    "Locks the movement to the song's tempo, so the effect moves in time with the beat instead of at its own "
    "speed.";
constexpr std::string_view MOVEMENT_SYNC_RATE_TEXT =
    "The note value the movement follows when synced: 1/4 = once per beat, 1/8 = twice, 1 bar = once per "
    "bar.";
constexpr std::string_view QUICK_KNOB_TEXT =
    "A QUICK knob: one big move that turns several controls at once (Tune = amount and speed; Clean = "
    "de-ess, breath, plosive and click; Space = reverb and echo; Width = spread and width; Stack = doubles "
    "and harmonies; Arp = the arp's level). 50 = your sound as it is; turning it up switches its sections "
    "on. Your controller's first six knobs move these right away.";
constexpr std::string_view RACK_CONTROL_TEXT =
    "A control of the effect in this slot. Hover it with an effect loaded to see exactly what it changes.";
constexpr std::string_view DOUBLE_BEHIND_TEXT =
    "The older behind-you switch (projects from before v0.41): on = this double is all the way behind you. "
    "Dragging the double on the field switches it off and uses FRONT/BACK instead.";
constexpr std::string_view HARMONY_BEHIND_TEXT =
    "The older behind-you switch (projects from before v0.41): on = this voice is all the way behind you. "
    "Dragging the voice on the field switches it off and uses FRONT/BACK instead.";
constexpr std::string_view VOICE_HEIGHT_TEXT =
    "How high this voice stands in the ROOM: -100 at the floor, 0 at your ears, +100 at the ceiling. Above "
    "you sounds a little brighter, below a little duller, and the floor and ceiling reflections move with "
    "it. Shift+drag the dot on the field to change it.";
constexpr std::string_view VOICE_FRONT_BACK_TEXT =
    "Where this voice sits front to back: the voice field's Y axis. +100 = in front of you, 0 = beside you, "
    "-100 = behind you. With 3D on, behind you sounds behind your head on headphones; with 3D off, the half "
    "behind you is just a bit darker.";
constexpr std::string_view LAYER_DAMPING_TEXT =
    "How quickly this layer's highs die away, 0 to 100%. High damping gives a warm, dark tail.";
constexpr std::string_view LAYER_DUCKING_TEXT =
    "Turns this layer down while you sing and lets it bloom in the gaps, 0 to 100%.";
constexpr std::string_view LAYER_HIGH_CUT_TEXT =
    "Darkens this layer above this frequency, 20 Hz to 20 kHz. 6-10 kHz keeps the 's' sounds out of it.";
constexpr std::string_view LAYER_LEVEL_TEXT =
    "How loud this reverb layer is, 0 to 100%. Keep extra layers a little below the main reverb.";
constexpr std::string_view LAYER_LOW_CUT_TEXT =
    "Thins this layer below this frequency, 20 Hz to 20 kHz. 200-400 Hz keeps the mix clean.";
constexpr std::string_view LAYER_PRE_DELAY_TEXT =
    "How long after your voice this layer starts, 0 to 200 ms. A longer pre-delay than the main reverb adds "
    "depth.";
constexpr std::string_view LAYER_REVERSE_TAIL_TEXT =
    "Makes this layer swell in backwards before each word, 0 to 100%.";
constexpr std::string_view LAYER_SHIMMER_TEXT =
    "Adds an octave-up shimmer to this layer, 0 to 100%. 10-30% gives a glow.";
constexpr std::string_view LAYER_SIZE_TEXT =
    "How big the space of this layer is, 0 to 100%. Mix a small and a big layer for depth.";
constexpr std::string_view LAYER_TYPE_TEXT =
    "The space of this layer: rooms, halls, plates, chambers and more. Pick a different type than the main "
    "reverb for depth.";
constexpr std::string_view LAYER_WIDTH_TEXT = "How wide this layer spreads, from mono to extra wide.";

// [SECTION] Exact keys

constexpr std::array<HelpEntry, 419> PARAMETER_HELP{{
    {"Air",
     "Adds or takes away the airy top end (around 10 kHz and up), -12 to +12 dB. +2 to +5 dB gives a bright, "
     "expensive sheen; cut it if the vocal sounds harsh or hissy."},
    {"Arp Adaptive Guard",
     "Keeps arp notes from landing too far from the note you actually sing, 0 to 7 semitones. Around 2 st "
     "keeps the voice natural; 0 lets the arp jump anywhere in the chord."},
    {"Arp Attack",
     "How quickly each arp note fades in, 0.5 to 500 ms. A few ms keeps the steps crisp; 50 ms and more "
     "gives soft, swelling notes."},
    {"Arp Auto Chord",
     "Picks the chord for you from the key and the note you sing, so the arp follows the song without any "
     "MIDI."},
    {"Arp Character",
     "Shifts the tone of the arp voice without changing its notes, -6 to +6 st. Down = deeper and darker, up "
     "= smaller and brighter; 0 keeps your own voice."},
    {"Arp Chop Hold",
     "Holds the last step when you keep singing past the pattern instead of chopping it off, so long notes "
     "stay smooth."},
    {"Arp Chord",
     "The chord the arp plays when it does not choose one itself: major, minor, sevenths, suspended and "
     "more. Pick one that fits the song's harmony."},
    {"Arp Chord Style",
     "How the arp moves between chords as the song goes on, from a fixed chord to common progressions. Try a "
     "few and keep the one that suits the song."},
    {"Arp Decay",
     "How long each arp note takes to fall from its peak to the sustain level, 5 to 2000 ms. Short decays "
     "with low sustain give plucky steps."},
    {"Arp Direction",
     "The order the arp plays the chord notes in: up, down, up and down, random and other patterns. Up is "
     "the classic arpeggio."},
    {"Arp Engine",
     "How the arp makes its notes: Natural retunes your voice smoothly from step to step; Chop cuts it into "
     "separate, rhythmic steps."},
    {"Arp Gate",
     "How long each step sounds before the next, 5 to 100% of the step. 40-60% = bouncy and detached; "
     "90-100% = smooth and connected."},
    {"Arp Glide",
     "How long the voice slides from one arp note to the next, 1 to 500 ms. Under 30 ms sounds like clean "
     "steps; 100 ms and more gives a singing, sliding line."},
    {"Arp Latch",
     "Keeps the last chord playing after you let go of the MIDI keys, so you can sing over a held chord."},
    {"Arp Mix",
     "How loud the arp voice is against your dry vocal, 0 to 100%. 50-75% blends it in; 100% gives only the "
     "arpeggio."},
    {"Arp Notes From",
     "Where the arp gets its notes: MIDI (the notes you hold), Chord (the built-in chord), Follow Voice or "
     "Voice Chords (chords built on the note you sing)."},
    {"Arp Octave",
     "The octave the arp chord is built in, 1 to 6. Pick the one closest to your singing range so the voice "
     "is not pitched too far."},
    {"Arp Octave Range",
     "How many octaves the pattern climbs through before it repeats, 1 to 4. 1 stays close to your voice; "
     "3-4 sweeps wide."},
    {"Arp Play (Free)",
     "Lets the arp run even when the song is not playing, at the plugin's tempo, so you can try it out on "
     "its own."},
    {"Arp Plays On",
     "On which bars the arp plays: every bar or only some of them, so it can come in and out with the song."},
    {"Arp Rate",
     "The note value of each arp step: 1/16 is the classic fast arpeggio, 1/8 is calmer, triplets give a "
     "rolling feel."},
    {"Arp Release",
     "How long each arp note takes to fade out after its step ends, 1 to 2000 ms. Short = tight steps; long "
     "= notes that ring into each other."},
    {"Arp Root",
     "The root note of the arp's chord when you choose the chord yourself. Set it to the key of the song."},
    {"Arp Sibilant Pass",
     "Lets the 's', 't' and breath sounds through untouched instead of retuning them, 0 to 100%. Keep it "
     "high so words stay clear."},
    {"Arp Spread",
     "How far the arp voices spread left and right, 0 to 100%. 30-60% gives a wide but solid stack."},
    {"Arp Steps",
     "How many steps the pattern has before it starts again, 1 to 32. 8 or 16 steps fit most songs."},
    {"Arp Sustain",
     "The level each arp note holds at after its decay, 0 to 100%. 100% keeps the notes full; lower makes "
     "them pluck and fade."},
    {"Arp Swing",
     "Delays every second step for a shuffled, swung groove, 0 to 100%. 10-30% adds a gentle bounce."},
    {"Arp Tone",
     "Darkens the arp voice with a low-pass filter, 300 Hz to fully open. Turn it down to tuck the arp "
     "behind the lead."},
    {"Arp Voices",
     "How many notes of the chord sound at once on each step, 1 to 4. 1 = a single arpeggio line; more = "
     "stacked chord stabs."},
    {"Attack",
     "How fast the compressor grabs the vocal, 0.1 to 100 ms. 1-5 ms tames sharp peaks; 10-30 ms lets the "
     "start of each word punch through."},
    {"Auto Center",
     "Keeps the vocal centered between the speakers, pulling it back to the middle if it drifts to one "
     "side."},
    {"Auto Key",
     "Listens to the song and sets the key for you. Let it hear a few bars, then check the key it found."},
    {"Auto Loudness",
     "Rides the output so the vocal keeps the loudness you set with Loudness Target, no matter how the "
     "settings change."},
    {"Auto Throw",
     "Sends the end of each phrase into an echo or a reverb wash on its own, like a mix engineer riding a "
     "throw. Off, Echo, Wash or both."},
    {"Auto Throw Every",
     "Which phrase ends get the automatic throw: every phrase, every 2nd or every 4th. Every 2nd or 4th "
     "keeps the effect special."},
    {"Auto Throw Level",
     "How loud the automatic throws are, 0 to 100%. Around 50-70% makes them clearly heard without burying "
     "the next line."},
    {"Auto-Pan",
     "Moves the processed vocal from side to side, 0 to 100%. 10-30% adds gentle motion; higher is an "
     "obvious effect."},
    {"Auto-Pan Rate",
     "How fast the auto-pan moves when it is not synced to the song. Slow settings drift; fast ones wobble."},
    {"Auto-Pan Sync", MOVEMENT_SYNC_TEXT},
    {"Auto-Pan Sync Rate", MOVEMENT_SYNC_RATE_TEXT},
    {"Backing Distance",
     "How far back the backing voices stand, 0 to 100%. Higher sounds further away and softer behind the "
     "lead."},
    {"Backing Glue",
     "How much the backing voices blend into one group, 0 to 100%. Higher makes them sound like one tight "
     "choir."},
    {"Backing Style",
     "A ready-made backing-vocal arrangement: choose a style and the harmony voices are set up for it. "
     "Change any voice afterwards."},
    {"Backing Tone",
     "Makes the backing voices darker (left) or airier (right), -100 to +100. Slightly dark keeps them "
     "behind the lead."},
    {"Beat Pocket Amount",
     "How strongly the vocal is lifted in the gaps between the beat's hits, 0 to 100%. 30-60% helps the "
     "vocal sit in the pocket."},
    {"Beat Pocket Max Lift",
     "The most the beat pocket may lift the vocal, 0 to 9 dB. 3-4 dB is plenty for most mixes."},
    {"Beat Pocket On",
     "Switches the beat pocket on: the vocal is lifted a little where the beat leaves space. Needs the beat "
     "on the sidechain."},
    {"Best Quality On Export",
     "Uses the highest quality settings when your DAW renders the song, even if you work in a faster mode "
     "while recording."},
    {"Breath Control",
     "Turns breaths between phrases down, 0 to 100%. 30-60% keeps them natural but softer; 100% almost "
     "removes them."},
    {"Bus Carve For Lead",
     "On a backing instance: how much room it carves out for the lead vocal, 0 to 100%. Around 50% keeps the "
     "lead clear."},
    {"Bus Duck Under Lead",
     "On a backing instance: turns the backing vocal down while the lead sings, so the lead always stays in "
     "front."},
    {"Bus Follow Lead Key",
     "On a backing instance: uses the key set on the lead vocal's instance, so all vocals tune to the same "
     "key."},
    {"Bus Follow Lead Sound",
     "On a backing instance: how much it takes over the lead's effects (such as its reverb), 0 to 100%, so "
     "the vocals sound like one group."},
    {"Bus Follow Lead Tempo",
     "On a backing instance: uses the lead instance's tempo for synced effects, so all vocals move "
     "together."},
    {"Bypass",
     "Switches all processing off so you can hear the original vocal. Flip it on and off to check that your "
     "changes really make the vocal better."},
    {"Ceiling",
     "The highest level the output can ever reach. -1 dB leaves room so streaming conversion (MP3/AAC) does "
     "not clip. Use -0.3 dB only if you master yourself."},
    {"Chain Morph",
     "Blends between the chain orders of the scenes, 0 to 100%. Useful when scenes carry different chains."},
    {"Chorus",
     "How much chorus you hear, 0 to 100%. 10-30% thickens the vocal; more gives a shimmering, detuned "
     "sound."},
    {"Chorus Depth",
     "How far the chorus copies drift in pitch, 0 to 100%. Around 50% is a classic chorus; high settings "
     "sound seasick."},
    {"Chorus Rate",
     "How fast the chorus moves when it is not synced. Slow rates (under 1 Hz) are smooth; fast rates "
     "wobble."},
    {"Chorus Sync", MOVEMENT_SYNC_TEXT},
    {"Chorus Sync Rate", MOVEMENT_SYNC_RATE_TEXT},
    {"Cleanup Mix",
     "Blend between the vocal before cleanup (0%) and after it (100%). Keep it at 100% unless the cleanup "
     "sounds too strong."},
    {"Cleanup Mix Width", SECTION_WIDTH_TEXT},
    {"Cleanup On",
     "Switches the CLEANUP section on: low cut, gate, plosive and breath control, leveler and noise "
     "removal."},
    {"Cleanup Pan", SECTION_PAN_TEXT},
    {"Clipper On",
     "Switches the soft clipper before the limiter on. It shaves off the highest peaks so the limiter works "
     "less."},
    {"Clipper Push",
     "How hard the vocal is pushed into the clipper, 0 to 12 dB. 1-3 dB adds loudness with little color; "
     "more adds grit."},
    {"Clipper Softness",
     "How round the clipping is, 0 to 100%. Soft (high) sounds warm; hard (low) keeps more punch but can "
     "crackle."},
    {"Comp Attack",
     "How fast the second compressor grabs the vocal, 0.1 to 100 ms. Fast for control, 10-30 ms to keep the "
     "punch of each word."},
    {"Comp Knee",
     "How gently the compressor starts working around the threshold, 0 to 24 dB. 0 = a hard, obvious knee; "
     "6-12 dB = smooth and transparent."},
    {"Comp Makeup",
     "Turns the second compressor's output back up after it squeezed the vocal, 0 to 24 dB. Match the level "
     "you had before."},
    {"Comp On",
     "Switches the second compressor on. Two gentle compressors in a row often sound more natural than one "
     "working hard."},
    {"Comp Ratio",
     "How strongly the second compressor squeezes, 1:1 to 20:1. 2:1-4:1 for glue; 8:1 and up for firm "
     "control."},
    {"Comp Release",
     "How fast the second compressor lets go, 10 to 1000 ms. 100-250 ms is natural; fast releases sound "
     "punchy and loud."},
    {"Comp Threshold",
     "The level where the second compressor starts working, -50 to 0 dB. Lower it until the meter shows 2-6 "
     "dB of gain reduction."},
    {"Comp Type",
     "The character of the compressor: clean and fast, warm like tape or tubes, or punchy like classic "
     "studio units. Try a few and keep what fits."},
    {"Compressor Mix",
     "Blend between the uncompressed (0%) and compressed (100%) vocal. 50-70% is parallel compression: punch "
     "and body with natural dynamics."},
    {"Compressor On", "Switches the DYNAMICS section's compressors on."},
    {"Damping",
     "How quickly the reverb's highs die away, 0 to 100%. High damping gives a warm, dark room; low gives a "
     "bright, airy tail."},
    {"De-Click",
     "Removes mouth clicks and small pops, 0 to 100%. 20-50% cleans most takes without dulling the vocal."},
    {"De-Ess",
     "How much the harsh 's' and 'sh' sounds are turned down, 0 to 100%. 20-40% is natural; too much makes "
     "the singer lisp."},
    {"De-Ess Band B",
     "A second de-esser band for another harsh spot, 0 to 100%. Use it when sibilance sits in two places."},
    {"De-Ess Band B Freq",
     "Where the second de-esser band listens, 20 Hz to 20 kHz. Typical harsh spots are 3-5 kHz."},
    {"De-Ess Freq",
     "Where the de-esser listens for harsh 's' sounds, 20 Hz to 20 kHz. Most voices sit between 5 and 8 kHz; "
     "use Listen to find it."},
    {"De-Ess Listen",
     "Plays only what the de-esser takes out, so you can tune its frequency to the 's' sounds. Switch it off "
     "when done."},
    {"De-Ess Smart", "Only turns down real 's' and 'sh' sounds and leaves bright sung notes alone."},
    {"De-Esser Mix",
     "Blend between the vocal before the de-esser (0%) and after it (100%). Lower it if the de-essing sounds "
     "too strong."},
    {"De-Esser On", "Switches the de-esser on: it tames harsh 's', 'sh' and 't' sounds."},
    {"De-Hum", "Removes mains hum: Off, 50 Hz (Europe and most of the world) or 60 Hz (North America)."},
    {"Delay", ECHO_LEVEL_TEXT},
    {"Delay Ducking",
     "Turns the echoes down while you sing and lets them come up in the gaps, 0 to 100%. 30-60% keeps words "
     "clear with big echoes."},
    {"Delay Mix", ECHO_LEVEL_TEXT},
    {"Delay Mix Width", SECTION_WIDTH_TEXT},
    {"Delay On", "Switches the DELAY section on."},
    {"Delay Pan", SECTION_PAN_TEXT},
    {"Delay Time",
     "The echo time as a note value of the song's tempo. 1/4 and 1/8 dotted are the classic vocal echoes."},
    {"Delay Tone",
     "Darkens the echoes with a high cut, 20 Hz to 20 kHz. 3-5 kHz keeps echoes behind the vocal."},
    {"Dist Blend", "Blends between distortion type A and type B, 0 to 100%, so you can mix two characters."},
    {"Dist Drive",
     "How hard the vocal is driven into the distortion, 0 to 100%. Low = warm crunch; high = heavy, fuzzy "
     "grit."},
    {"Dist Tone",
     "Tone of the distortion, 20 Hz to 20 kHz: lower for darker, smoother grit, higher for a bright, biting "
     "edge."},
    {"Dist Type", "The first distortion character: tube, tape, fuzz, bit grit and more."},
    {"Dist Type B", "The second distortion character, blended in with Dist Blend."},
    {"Distortion",
     "How much distortion you hear, 0 to 100%. 10-20% adds attitude; more is an obvious effect."},
    {"Double Behind", DOUBLE_BEHIND_TEXT},
    {"Double Character",
     "Changes the tone of this double without changing its pitch, -6 to +6. Small moves make it sound like "
     "another singer."},
    {"Double Delay",
     "How late this double comes in after you, 0 to 100 ms. 10-40 ms sounds like a real second take."},
    {"Double Depth",
     "How much this double's timing and pitch drift, 0 to 100%. More sounds looser and more human."},
    {"Double Detune",
     "How far the doubles are detuned from your pitch. A few cents thickens; more sounds like a chorus."},
    {"Double Front/Back", VOICE_FRONT_BACK_TEXT},
    {"Double Gain", "The level of this double, -40 to +12 dB. Around -6 to -10 dB keeps it under the lead."},
    {"Double Height", VOICE_HEIGHT_TEXT},
    {"Double Lock", "Locks this double so presets and randomising leave it alone."},
    {"Double Octave",
     "Moves this double up or down by one or two octaves. An octave down adds weight; up adds sparkle."},
    {"Double On",
     "Switches this double on: one more copy of your voice, with its own level, pan, timing and tone. Two "
     "doubles panned left and right are the classic thick vocal."},
    {"Double Pan",
     "Where this double sits left to right, L100 to R100. Pair doubles hard left and right for a wide "
     "vocal."},
    {"Double Rate",
     "How fast this double's pitch and timing drift. Slow settings sound like a real second take; fast ones "
     "wobble like a chorus."},
    {"Doubler",
     "How loud the doubles are against your lead, 0 to 100%. 20-40% thickens; more makes a big stack."},
    {"Doubler 3D Headphones",
     "Places the doubles around your head on headphones (front, back, above). Leave it off for speakers."},
    {"Doubler High Cut",
     "Darkens the doubles, 20 Hz to 20 kHz. 6-10 kHz keeps their 's' sounds from clashing with the lead."},
    {"Doubler High Cut Resonance",
     "Adds a peak at the doubles' high cut, 0 to 100%. Keep it low for a natural sound."},
    {"Doubler High Cut Slope",
     "How steep the doubles' high cut is. Steeper cuts more sharply above the frequency."},
    {"Doubler Humanize",
     "Random timing and pitch wobble on the doubles, 0 to 60. More sounds like separate, real takes."},
    {"Doubler Low Cut",
     "Thins the doubles below this frequency, 20 Hz to 20 kHz. 150-300 Hz keeps the low end to the lead."},
    {"Doubler Low Cut Resonance",
     "Adds a peak at the doubles' low cut, 0 to 100%. Keep it low for a natural sound."},
    {"Doubler Low Cut Slope",
     "How steep the doubles' low cut is. Steeper cuts more sharply below the frequency."},
    {"Doubler Mix", "Blend between the lead without doubles (0%) and with them (100%)."},
    {"Doubler Mix Width", SECTION_WIDTH_TEXT},
    {"Doubler Motion",
     "How much the doubles move around you, 0 to 100%. A little motion keeps a stack alive."},
    {"Doubler Motion Size",
     "How far the doubles travel when they move, 0 to 100%. Small sizes keep them near their places; 100% "
     "lets them wander around you."},
    {"Doubler Motion Speed",
     "How fast the doubles move around, 0 to 100%. Slow is subtle; fast is an effect."},
    {"Doubler On", "Switches the DOUBLER section on."},
    {"Doubler Pan", SECTION_PAN_TEXT},
    {"Doubler Room",
     "How much of the doubles' room you hear, 0 to 100%. A little room makes them sound recorded in a real "
     "space."},
    {"Doubler Room Size",
     "The size of the doubles' room, 3 to 40 m. Small rooms sound close; big rooms spread the stack."},
    {"Duck From Sidechain", "The effects duck under the beat on the sidechain instead of under your vocal."},
    {"Duck From Vocal And Beat", "The effects duck under both your vocal and the beat on the sidechain."},
    {"Ducking Sources Off", "Switches all ducking off, whatever the ducking amounts say."},
    {"Dynamics Mix Width", SECTION_WIDTH_TEXT},
    {"Dynamics Pan", SECTION_PAN_TEXT},
    {"Echo Drive",
     "Saturates the echoes, 0 to 100%. A little gives warm tape echoes; more makes them gritty."},
    {"Echo Pitch",
     "Shifts each echo's pitch, -12 to +12 semitones, for rising or falling echoes. Off = normal echoes."},
    {"Echo Sweep", "A filter that sweeps through the echoes, 0 to 100%, for moving, phasing echoes."},
    {"Echo Sweep Rate",
     "How fast the echo sweep moves, 0 to 100%. Slow sweeps drift gently; fast sweeps swirl."},
    {"Echo Time in ms", "Sets the echo time in milliseconds instead of a note value of the song's tempo."},
    {"Echo Time ms",
     "The echo time in milliseconds when Echo Time in ms is on, 1 to 4000 ms. 80-150 ms gives a slapback."},
    {"Ensemble",
     "How much ensemble you hear, 0 to 100%. It makes one voice sound like several; 20-40% is lush."},
    {"Ensemble Depth",
     "How far the ensemble voices drift in pitch, 0 to 100%. 40-60% is lush; high settings sound detuned."},
    {"Ensemble Rate", "How fast the ensemble moves when it is not synced. Slow rates sound smooth."},
    {"Ensemble Sync", MOVEMENT_SYNC_TEXT},
    {"Ensemble Sync Rate", MOVEMENT_SYNC_RATE_TEXT},
    {"EQ Dyn Range",
     "How far a dynamic band may move, -18 to +18 dB. Negative cuts only when the band gets loud."},
    {"EQ Dyn Threshold",
     "The level where a dynamic band starts to act, -60 to 0 dB. Lower it until it catches the loud "
     "moments."},
    {"EQ Dynamic",
     "Makes this band react to the level: it cuts or boosts only when that frequency gets loud. Great for "
     "harsh notes."},
    {"EQ Freq",
     "The center frequency of this band, 20 Hz to 20 kHz. Low mids (200-500 Hz) = mud; 2-5 kHz = presence; "
     "10 kHz+ = air."},
    {"EQ Gain",
     "How much this band boosts or cuts, -24 to +24 dB. Small moves (2-4 dB) sound natural; cut more than "
     "you boost."},
    {"EQ Linear Phase", "Runs the EQ without phase shift. Cleaner for big boosts, but it adds latency."},
    {"EQ Mix", "Blend between the vocal before the EQ (0%) and after it (100%)."},
    {"EQ Mix Width", SECTION_WIDTH_TEXT},
    {"EQ On", "Switches the EQ section on. Switch this band or the section off to compare."},
    {"EQ Pan", SECTION_PAN_TEXT},
    {"EQ Q",
     "How wide this band is. Low Q (0.5-1) = broad, musical tone change; high Q (4-10) = narrow, surgical "
     "fix for one ringing frequency. Bigger boosts sound best with a lower Q."},
    {"EQ Type", "The shape of this band: bell, low or high shelf, low or high cut, or notch."},
    {"Exciter",
     "Adds fresh harmonics to the highs, 0 to 100%. 10-30% makes a dull vocal bright and present."},
    {"Exciter Freq", "Where the exciter starts, 20 Hz to 20 kHz. 3-6 kHz for presence, higher for air."},
    {"Feedback",
     "How many times the echo repeats, 0 to 95%. 20-40% = a few repeats; above 70% the echoes keep going."},
    {"Formant",
     "Changes the character of the voice without changing its pitch, -6 to +6 st. Down = bigger and deeper; "
     "up = smaller and brighter."},
    {"Freeze",
     "Holds the reverb tail forever, for a pad of sound under the song. Switch it off to let the tail fade."},
    {"Freeze Follows Beat",
     "Freezes the reverb in time with the beat, so the held tail starts and stops with the bars."},
    {"Freeze Follows Vocal", "Freezes the reverb when you stop singing and releases it when you sing again."},
    {"FX Mix", "Blend between the vocal before the FX (0%) and after them (100%)."},
    {"FX Mix Width", SECTION_WIDTH_TEXT},
    {"FX On", "Switches the FX section on: distortion, lo-fi, chorus, ensemble and phaser."},
    {"FX Oversampling", "Runs the FX at a higher internal rate for cleaner distortion. Costs more CPU."},
    {"FX Pan", SECTION_PAN_TEXT},
    {"Gain", OUTPUT_LEVEL_TEXT},
    {"Gate",
     "Mutes the vocal below this level, -90 to -10 dB. Set it just above the background noise; -90 = off."},
    {"Gate Range",
     "How far the gate turns the noise down when closed. Less range sounds more natural than full silence."},
    {"Gate Release", "How fast the gate closes after you stop, 10 to 1000 ms. 80-200 ms keeps word endings."},
    {"Haas", "Delays one side by 0 to 40 ms for width without reverb. 10-25 ms is wide; check it in mono."},
    {"Harmonies Mix Width", SECTION_WIDTH_TEXT},
    {"Harmonies Pan", SECTION_PAN_TEXT},
    {"Harmony 3D Headphones",
     "Places the harmony voices around your head on headphones. Leave it off for speakers."},
    {"Harmony Behind", HARMONY_BEHIND_TEXT},
    {"Harmony Delay",
     "How late this harmony voice comes in after you, 0 to 250 ms. A few ms sounds like a separate singer."},
    {"Harmony Formant",
     "Changes the character of this voice without changing its pitch, -6 to +6 st. Move voices apart to "
     "sound like different singers."},
    {"Harmony Front/Back", VOICE_FRONT_BACK_TEXT},
    {"Harmony Gender", "Makes all harmony voices sound more male (left) or female (right), -100 to +100."},
    {"Harmony Height", VOICE_HEIGHT_TEXT},
    {"Harmony Humanize",
     "Random timing and pitch wobble on the harmony voices, 0 to 100%. 20-40% sounds like real singers."},
    {"Harmony In Scale",
     "Keeps the harmony notes inside the song's scale. Off uses fixed intervals, which can clash."},
    {"Harmony Interval",
     "Which note this voice sings, counted in scale steps from your note: +3rd and +5th are classic "
     "harmonies, -4th sits below, +Oct is the same note an octave up. Up to two octaves either way."},
    {"Harmony Lead Level",
     "How loud your own lead vocal is next to the harmony voices. Turn it down to hear only the harmonies."},
    {"Harmony Level",
     "How loud this harmony voice is, -40 to +12 dB. Around -6 to -10 dB sits under the lead."},
    {"Harmony Lock", "Locks this voice so presets and randomising leave it alone."},
    {"Harmony Mix", "Blend between the vocal before the harmony (0%) and with the harmony voices (100%)."},
    {"Harmony Mode",
     "How this voice picks its note: Global follows the Harmony In Scale switch, In Scale counts steps in "
     "the song's scale, Fixed keeps the exact interval whatever the key."},
    {"Harmony Motion",
     "How much the harmony voices move around you, 0 to 100%. A little motion keeps a backing choir alive."},
    {"Harmony Motion Size",
     "How far the harmony voices travel when they move, 0 to 100%. Small sizes keep them near their places."},
    {"Harmony Motion Speed",
     "How fast the harmony voices move around you, 0 to 100%. Slow is subtle; fast is an effect."},
    {"Harmony On",
     "Switches the harmony voices on: up to 4 extra voices are made from your vocal and sing the notes you "
     "choose (3rd, 5th, octave...), like a backing choir."},
    {"Harmony Pan",
     "Where this voice sits left to right, L100 to R100. Spread voices apart for a wide choir."},
    {"Harmony Room",
     "How much of the harmony voices' room you hear, 0 to 100%. A little room makes them sound like singers "
     "in a real space."},
    {"Harmony Room Size",
     "The size of the harmony voices' room, 3 to 40 m. Small rooms sound close; big rooms spread the choir "
     "out."},
    {"High Crossover", "Where the imager's high band starts, 20 Hz to 20 kHz. Around 4 kHz is typical."},
    {"High Width",
     "Stereo width of the highs, 0 = mono to 300 = extra wide. Wider highs give an airy, open sound."},
    {"Humanize",
     "Lets sustained notes keep some natural drift while the tuner still corrects, 0 to 100%. 20-50% keeps "
     "long notes alive."},
    {"Imager Mix", "Blend between the vocal before the imager (0%) and after it (100%)."},
    {"Imager Mix Width", SECTION_WIDTH_TEXT},
    {"Imager On", "Switches the IMAGER section on."},
    {"Imager Pan", SECTION_PAN_TEXT},
    {"Input",
     "Turns the vocal up or down before anything else. Aim for peaks around -12 to -6 dB on the input meter "
     "so the compressors, gate and tuner all react the way the presets expect. AUTO GAIN sets it for you."},
    {"Instant Controller Layout",
     "Your MIDI controller works with no mapping: knobs sending CC 21-28 or CC 70-77 (most keyboards' first "
     "eight knobs) move the six QUICK knobs, then Macro 1 and Macro 2. Anything you link in MIDI MAP takes "
     "over that knob."},
    {"Keld Arp Mix Width", SECTION_WIDTH_TEXT},
    {"Keld Arp On",
     "KELD ARP: plays your voice as an arpeggio. Your vocal is retuned step by step, in time with the song, "
     "to the notes of a chord (held on MIDI, built in, or built on the note you sing). It uses the same "
     "pitch engine as Tune and Harmony, so the voice keeps its natural tone. It adds a little latency while "
     "on (your DAW lines it up)."},
    {"Keld Arp Pan", SECTION_PAN_TEXT},
    {"Key",
     "The key of the song, C to B. The tuner and the harmony voices use it with Scale; Auto Key can find it "
     "for you."},
    {"Latency Mode",
     "How far ahead the tuner looks. Studio (~35 ms) gives the smoothest, most natural tuning for mixing; "
     "Live and Ultra-Low react faster for singing through the plugin. Your DAW makes up for the delay on "
     "playback."},
    {"Layer B Damping", LAYER_DAMPING_TEXT},
    {"Layer B Ducking", LAYER_DUCKING_TEXT},
    {"Layer B High Cut", LAYER_HIGH_CUT_TEXT},
    {"Layer B Level", LAYER_LEVEL_TEXT},
    {"Layer B Low Cut", LAYER_LOW_CUT_TEXT},
    {"Layer B Pre-Delay", LAYER_PRE_DELAY_TEXT},
    {"Layer B Reverse Tail", LAYER_REVERSE_TAIL_TEXT},
    {"Layer B Shimmer", LAYER_SHIMMER_TEXT},
    {"Layer B Size", LAYER_SIZE_TEXT},
    {"Layer B Type", LAYER_TYPE_TEXT},
    {"Layer B Width", LAYER_WIDTH_TEXT},
    {"Layer C Damping", LAYER_DAMPING_TEXT},
    {"Layer C Ducking", LAYER_DUCKING_TEXT},
    {"Layer C High Cut", LAYER_HIGH_CUT_TEXT},
    {"Layer C Level", LAYER_LEVEL_TEXT},
    {"Layer C Low Cut", LAYER_LOW_CUT_TEXT},
    {"Layer C Pre-Delay", LAYER_PRE_DELAY_TEXT},
    {"Layer C Reverse Tail", LAYER_REVERSE_TAIL_TEXT},
    {"Layer C Shimmer", LAYER_SHIMMER_TEXT},
    {"Layer C Size", LAYER_SIZE_TEXT},
    {"Layer C Type", LAYER_TYPE_TEXT},
    {"Layer C Width", LAYER_WIDTH_TEXT},
    {"Level Target",
     "The level the leveler evens the vocal toward, -30 to -8 dB. Around -18 dB suits most presets."},
    {"Level-Matched Bypass",
     "Bypass plays the original at the same loudness, so you hear the difference in sound, not volume."},
    {"Leveler",
     "Evens out loud and quiet words before the compressor, 0 to 100%. 30-60% gives a steadier vocal."},
    {"Limiter Drive",
     "Pushes the vocal into the output limiter, 0 to 24 dB. 2-6 dB makes it louder and denser; more sounds "
     "flat and squashed."},
    {"Limiter On", "Switches the output limiter on. It stops the vocal from going above the ceiling."},
    {"Limiter Release", "How fast the limiter lets go, 5 to 500 ms. 50-100 ms is natural."},
    {"Lo-Fi",
     "Makes the vocal sound old, small and crunchy, like a radio or a cheap speaker, 0 to 100%. 20-40% is a "
     "colour; more is an effect."},
    {"Loudness Target",
     "The loudness Auto Loudness aims for, -30 to -4 LUFS. -14 LUFS matches streaming services."},
    {"Low Crossover", "Where the imager's low band ends, 20 Hz to 20 kHz. Around 250 Hz is typical."},
    {"Low Cut", "Removes rumble below this frequency, 20 Hz to 20 kHz. 80-120 Hz for most voices."},
    {"Low Width", "Stereo width of the lows, 0 = mono to 300. Keep the lows narrow for a solid vocal."},
    {"Macro",
     "One knob that moves several settings at once (SPACE, GRIT, AIR, TIGHT by default). Click EDIT under "
     "the macros to choose what each one controls and how far. Great for automation in a song."},
    {"Makeup",
     "Turns the vocal back up after the compressor squeezed it, 0 to 24 dB. Match the level you hear with "
     "the compressor off, so you judge the sound, not the volume."},
    {"Match Amount",
     "How far the match EQ moves your vocal toward the reference, -100 to +100%. 50-70% is a good start."},
    {"Match Band",
     "The match EQ's correction in this frequency band, -12 to +12 dB. Set by the reference match; adjust by "
     "hand if one band goes too far."},
    {"Match EQ On",
     "Switches the match EQ on: it shapes the tone of your vocal toward a reference vocal you loaded."},
    {"MB Attack",
     "How fast the multiband compressor reacts, 0.5 to 100 ms. 5-15 ms keeps words natural; faster catches "
     "sharp peaks."},
    {"MB Depth",
     "How strongly the multiband works overall, 0 to 200%. 100% is as set; lower makes all bands gentler, "
     "higher makes them stronger."},
    {"MB High Gain",
     "The level of the high band after compression, -18 to +18 dB. A small boost adds air after taming the "
     "harshness."},
    {"MB High Ratio", "How hard the high band is compressed. 2:1-4:1 tames harsh highs gently."},
    {"MB High Split",
     "Where the high band starts, 20 Hz to 20 kHz. Around 4 kHz separates the harsh highs from the body."},
    {"MB High Threshold",
     "The level where the high band starts compressing, -50 to 0 dB. Lower it until harsh notes are caught."},
    {"MB Low Gain", "The level of the low band after compression, -18 to +18 dB."},
    {"MB Low Ratio", "How hard the low band is compressed. 2:1-4:1 keeps boomy notes in check."},
    {"MB Low Split",
     "Where the low band ends, 20 Hz to 20 kHz. Around 250 Hz separates the boom from the body."},
    {"MB Low Threshold",
     "The level where the low band starts compressing, -50 to 0 dB. Lower it until boomy notes are caught."},
    {"MB Mid Gain", "The level of the mid band after compression, -18 to +18 dB."},
    {"MB Mid Ratio", "How hard the mid band is compressed. 2:1-3:1 evens out the body of the voice."},
    {"MB Mid Threshold", "The level where the mid band starts compressing, -50 to 0 dB."},
    {"MB Release", "How fast the multiband lets go, 20 to 1000 ms. 100-200 ms sounds natural."},
    {"MB Upward",
     "Lifts the quiet details in each band, 0 to 100%. 20-40% brings out breaths and soft words; more gives "
     "the dense, in-your-face sound."},
    {"Mic Modeler Amount",
     "How far your mic morphs toward the other one: 0% = your mic as it is, 100% = the full change."},
    {"Mic Modeler On",
     "Switches the mic modeler on: it makes the mic you recorded with sound like another mic."},
    {"Mic: Distance",
     "How far you sang from the mic, 0 to 60 cm. Directional mics get boomy up close; this takes out your "
     "mic's boom and puts in the other mic's. 0 = off."},
    {"Mic: Recorded With",
     "The kind of mic you recorded with (USB, dynamic, condenser and so on). Pick the closest if yours is "
     "not in the list."},
    {"Mic: Recorded With (list)", "The exact mic you recorded with, picked from the list of mic models."},
    {"Mic: Recorded With (setting)",
     "The setting of the mic you recorded with, such as its pattern or filter switch."},
    {"Mic: Sound Like",
     "The kind of mic you want to sound like. Classic studio condensers give a bright, detailed vocal; "
     "dynamics sound warm and close."},
    {"Mic: Sound Like (list)", "The exact mic you want to sound like, picked from the list of mic models."},
    {"Mic: Sound Like (setting)",
     "The setting of the mic you want to sound like, such as its pattern or filter switch."},
    {"Mid Presence",
     "Boosts or cuts presence in the middle of the stereo image, -12 to +12 dB. +2 dB brings a centered "
     "vocal forward."},
    {"Mid Width",
     "Stereo width of the mids, 0 = mono to 300 = extra wide. Keep it near 100 for a focused vocal."},
    {"MIDI Feedback",
     "Sends the knobs' values back to your MIDI controller, so motorised faders and LED rings follow the "
     "plugin."},
    {"MIDI Harmony",
     "The harmony voices sing the notes you hold on your MIDI keyboard instead of intervals from the scale."},
    {"MIDI Out",
     "Sends notes out as MIDI: the notes you sing or the arp's notes, to play a synth along with your "
     "voice."},
    {"MIDI Out In Key", "Snaps the MIDI notes sent out to the song's key and scale."},
    {"MIDI Tune", "The tuner snaps to the notes you hold on your MIDI keyboard, for exact melodies."},
    {"Mix",
     "Blend between your untouched vocal (0%) and the fully processed sound (100%). Around 70-90% keeps a "
     "little of the natural voice under the processing for a more human result."},
    {"Monitor",
     "What you hear at the output, for checking only: STEREO, MONO, L or R alone, M (the middle) or S (the "
     "sides). Set it back to STEREO before you bounce."},
    {"Morph Motion",
     "Moves the morph dot on its own along a path (circle, figure-8, side to side and more), so the sound "
     "keeps changing between the scenes. Off = the dot stays where you put it."},
    {"Morph Motion Rate",
     "How fast the morph dot travels along its path when it is not synced to the song. Slow settings drift "
     "over many bars; fast ones pulse."},
    {"Morph Motion Size",
     "How far the morph dot travels from where you put it, 0 to 100%. 20-40% keeps the movement subtle."},
    {"Morph Motion Sync",
     "Locks the morph motion to the song's tempo, so the sound moves in time with the bars."},
    {"Morph Motion Sync Rate",
     "The note value one trip of the morph dot takes when synced: 1 bar, 2 bars, 4 bars and so on. Longer "
     "values give slow, evolving changes."},
    {"Morph On",
     "Switches the MORPH pad on: its dot blends the four scenes, Verse (top left), Hook (top right), Bridge "
     "(bottom left) and Ad-Lib (bottom right). Every setting glides between them as you move it. Automate "
     "Morph X and Y for smooth changes across a song."},
    {"Morph X", "Morph pad left to right: from Verse / Bridge (left) to Hook / Ad-Lib (right)."},
    {"Morph Y", "Morph pad top to bottom: from Verse / Hook (top) to Bridge / Ad-Lib (bottom)."},
    {"Multiband On",
     "Switches the multiband compressor on: it controls the lows, mids and highs of the vocal separately, so "
     "a boomy note or a harsh word is tamed without squashing the rest."},
    {"Nasal",
     "Less (left) or more (right) nasal tone, -100 to +100. A little less takes the honk out of a pinched "
     "voice; a little more helps a vocal cut through."},
    {"Noise Remover",
     "Switches the noise remover on: it takes out steady background noise such as hiss, fans and air "
     "conditioning."},
    {"Noise Remover Amount",
     "How much background noise is taken out, 0 to 100%. 30-60% cleans most home recordings; too much makes "
     "the voice sound watery."},
    {"Note Transition",
     "How long the pitch takes to glide from one note to the next. 0 ms = instant jumps (hard autotune); "
     "40-120 ms = natural slides between notes."},
    {"Octave Down",
     "Adds a voice one octave below yours, 0 to 100%. 10-30% adds weight and depth; more gives a deep, dark "
     "double."},
    {"Octave Down Character",
     "Changes the tone of the octave-down voice without changing its pitch, -6 to +6 st. Up keeps it from "
     "sounding like a monster; down makes it bigger."},
    {"Octave Up",
     "Adds a voice one octave above yours, 0 to 100%. 10-25% adds sparkle; more gives a bright, childlike "
     "double."},
    {"Octave Up Character",
     "Changes the tone of the octave-up voice without changing its pitch, -6 to +6 st. Down keeps it from "
     "sounding like a chipmunk."},
    {"Output", OUTPUT_LEVEL_TEXT},
    {"Output Pan", "Moves the whole output left or right, L100 to R100. Leave it at C for a lead vocal."},
    {"Oversampling",
     "Runs the output clipper and limiter at a higher internal rate, so loud settings stay clean without "
     "harsh edges. Leave it on unless your computer struggles."},
    {"Own Tempo",
     "Uses the plugin's own tempo (Plugin Tempo) instead of the song's tempo from your DAW, for synced "
     "effects and the arp."},
    {"Phaser",
     "How much phaser you hear, 0 to 100%. 10-30% adds gentle swirl; more makes an obvious sweeping effect."},
    {"Phaser Rate",
     "How fast the phaser sweeps when it is not synced to the song. 0.1-0.5 Hz gives slow, dreamy swirls; "
     "faster rates wobble."},
    {"Phaser Sync", MOVEMENT_SYNC_TEXT},
    {"Phaser Sync Rate", MOVEMENT_SYNC_RATE_TEXT},
    {"Ping-Pong",
     "Bounces the echoes between left and right instead of repeating in the middle, for a wide delay that "
     "leaves the center to the vocal."},
    {"Pitch Edits On",
     "Plays the note edits you made in the pitch editor. Switch it off to hear the take without them."},
    {"Pitch Shift",
     "Moves the whole vocal up or down, -24 to +24 semitones. 12 is one octave; small moves change the key "
     "of a take."},
    {"Plosive",
     "Tames the popping 'p' and 'b' sounds that hit the mic, 0 to 100%. 20-50% catches most pops without "
     "thinning the voice."},
    {"Plugin Tempo",
     "The plugin's own tempo when Own Tempo is on, 40 to 240 BPM. Set it to the song's tempo so synced "
     "effects land on the beat."},
    {"Pre-Delay",
     "How long after your voice the reverb starts, 0 to 200 ms. 20-80 ms keeps the words clear in front of "
     "the reverb."},
    {"Presence",
     "Boosts or cuts the presence range around 2-5 kHz, -12 to +12 dB. +2 to +4 dB brings the vocal forward; "
     "cut it if the voice sounds harsh."},
    {"Quick Arp", QUICK_KNOB_TEXT},
    {"Quick Clean", QUICK_KNOB_TEXT},
    {"Quick Space", QUICK_KNOB_TEXT},
    {"Quick Stack", QUICK_KNOB_TEXT},
    {"Quick Tune", QUICK_KNOB_TEXT},
    {"Quick Width", QUICK_KNOB_TEXT},
    {"Rack A", RACK_CONTROL_TEXT},
    {"Rack B", RACK_CONTROL_TEXT},
    {"Rack C", RACK_CONTROL_TEXT},
    {"Rack D", RACK_CONTROL_TEXT},
    {"Rack Delay",
     "How late this effect's sound comes out (Granular: how far back in your voice its grains reach). AUTO = "
     "the sound before v0.46: about one grain behind, scattered further by SPRAY. Turn it up from 0 ms (as "
     "soon as possible: a reversed or pitched-up grain still needs its own length first) to 1000 ms for a "
     "late, echo-like cloud; SPRAY then only scatters the grains a little around that time."},
    {"Rack E", RACK_CONTROL_TEXT},
    {"Rack Effect",
     "Which effect is in this rack slot. Click the name to pick from the full list, or use the arrows. Hover "
     "the knobs to learn what each one does for that effect."},
    {"Rack F", RACK_CONTROL_TEXT},
    {"Rack Mix",
     "Blend of the whole rack and the sound coming into it. Lower it to tuck all the rack effects behind the "
     "vocal at once."},
    {"Rack Mix Width", SECTION_WIDTH_TEXT},
    {"Rack On",
     "Switches the effects rack on: 6 slots, each holding any of 32 effects in the order you choose (slot 1 "
     "runs first). Drag a slot's number or dots to move it."},
    {"Rack Pan", SECTION_PAN_TEXT},
    {"Ratio",
     "How strongly the compressor squeezes loud words, 1:1 to 20:1. 2:1-4:1 evens out a vocal gently; 6:1 "
     "and up holds it firmly in place."},
    {"Release",
     "How fast the compressor lets go after a loud word, 10 to 1000 ms. 80-200 ms sounds natural; faster is "
     "punchier and louder, slower is smoother."},
    {"Restore Fast",
     "Runs the noise and room removers in a faster mode with less delay, for recording and live use. Off "
     "gives the cleanest result for mixing."},
    {"Restore Hear Removed",
     "Plays only what the noise and room removers take out, so you can check that no voice is lost. Switch "
     "it off when done."},
    {"Retune Speed",
     "How fast a note snaps to the right pitch. 90-100% = the hard, robotic 'autotune' sound; 50-70% = tight "
     "but natural; 20-40% = invisible correction."},
    {"Reverb",
     "How much reverb you hear, 0 to 100%. 10-20% puts the vocal in a space; 30% and more is a big, obvious "
     "effect."},
    {"Reverb Ducking",
     "Turns the reverb down while you sing and lets it bloom in the gaps, 0 to 100%. 30-60% keeps a big "
     "reverb from washing out the words."},
    {"Reverb High Cut",
     "Darkens the reverb above this frequency, 20 Hz to 20 kHz. 6-10 kHz keeps the 's' sounds out of the "
     "tail."},
    {"Reverb Layer B",
     "Switches a second reverb layer on, with its own type, size and level. Mix a short room with a long "
     "hall for depth."},
    {"Reverb Layer C", "Switches a third reverb layer on, with its own type, size and level."},
    {"Reverb Low Cut",
     "Thins the reverb below this frequency, 20 Hz to 20 kHz. 200-400 Hz keeps the reverb from muddying the "
     "mix."},
    {"Reverb Mix", "Blend between the vocal before the REVERB section (0%) and with its reverb (100%)."},
    {"Reverb Mix Width", SECTION_WIDTH_TEXT},
    {"Reverb On", "Switches the REVERB section on."},
    {"Reverb Pan", SECTION_PAN_TEXT},
    {"Reverb Type",
     "The kind of space: rooms, halls, plates, chambers, springs and special spaces. Plates and halls are "
     "the classic vocal reverbs."},
    {"Reverb Width",
     "How wide the reverb spreads, from mono to extra wide. Wide reverbs surround the vocal; narrow ones sit "
     "behind it."},
    {"Reverse Tail",
     "Makes the reverb swell in backwards before each word, 0 to 100%. A little gives a ghostly lead-in; "
     "more is an obvious effect."},
    {"Rider Gain", "A fixed level change from the level rider, -12 to +12 dB, on top of its riding."},
    {"Rider Mode",
     "How the level rider works: Off, Auto / Write, Read, Phrase, Words or Loudness. Phrase evens out whole "
     "lines, Words evens out single words; leave it Off if your vocal is already even."},
    {"Rider Range",
     "How far the level rider may move the vocal up or down, 1 to 18 dB. 3-6 dB keeps it natural."},
    {"Rider Speed",
     "How fast the level rider follows, 0 to 100%. Slow rides phrases; fast rides single words."},
    {"Rider Target",
     "The level the rider aims for, -12 to +6 dB. Set it so the vocal sits just above the beat."},
    {"Room Remover",
     "Switches the room remover on: it takes out the echo of the room you recorded in, so the vocal sounds "
     "close and dry."},
    {"Room Remover Amount",
     "How much of the room echo is taken out, 0 to 100%. 30-60% dries up most rooms; too much sounds "
     "unnatural."},
    {"Room Size",
     "How big the room of the voices is. Small rooms sound close; big rooms spread the voices out."},
    {"Saturation",
     "Warm harmonic saturation, 0 to 100%. 10-30% adds body and glue like analog gear; more adds obvious "
     "grit."},
    {"Saturation Blend",
     "Blends between saturation type A and type B, 0 to 100%, so you can mix two characters."},
    {"Saturation Type", "The first saturation character: tape, tube, transformer and other analog colors."},
    {"Saturation Type B", "The second saturation character, blended in with Saturation Blend."},
    {"Scale",
     "The scale the tuner snaps to: major, minor, chromatic and many more. Chromatic corrects to every note; "
     "a matching scale sounds more musical."},
    {"Scene",
     "Switches between four versions of the sound: Verse, Hook, Bridge and Ad-Lib. Set up each one, then "
     "switch (or automate) between them as the song moves."},
    {"Scene Glide",
     "How long a scene change takes. Off = the new scene snaps in instantly; 200-800 ms = a smooth "
     "crossfade; 2-8 s = a slow morph into the next part of the song. Works for clicks and for automation."},
    {"Scenes Carry The Chain",
     "Each scene keeps its own chain order, so switching scenes can also change the order of the sections."},
    {"Scenes Follow Automation", "Scenes switch when your DAW's automation of Scene changes."},
    {"Shimmer",
     "Adds an octave-up shimmer to the reverb, 0 to 100%. 10-30% gives an angelic glow; more sounds dreamy."},
    {"Side Air",
     "Adds or takes air on the sides of the stereo image, -12 to +12 dB. A little lift makes the vocal sound "
     "wide and open."},
    {"Side Low Cut",
     "Removes low end from the sides of the stereo image, so the lows stay centered and solid. 100-200 Hz is "
     "typical; Off leaves it alone."},
    {"Sidechain HPF",
     "Filters the lows out of what the compressor listens to, so low notes do not make it squeeze too much. "
     "80-150 Hz is typical; Off listens to everything."},
    {"Size", "How big the reverb space is, 0 to 100%. 30-50% for a room, 60-80% for a hall."},
    {"Smooth Amount",
     "How strongly SMOOTH evens out harsh resonances, 0 to 100%. 30-60% smooths the vocal without dulling "
     "it."},
    {"Smooth High", "How much SMOOTH works on the highs. Turn it up when the top end sounds harsh."},
    {"Smooth High Split",
     "Where the high band of SMOOTH starts, 800 Hz to 12 kHz. Around 3 kHz separates the harsh highs."},
    {"Smooth Listen",
     "Plays only what SMOOTH takes out, so you can hear which resonances it tames. Switch it off when done."},
    {"Smooth Low", "How much SMOOTH works on the lows. Turn it up when the low end sounds boomy."},
    {"Smooth Low Split",
     "Where the low band of SMOOTH ends, 60 Hz to 2 kHz. Around 300 Hz separates the boom."},
    {"Smooth Mid", "How much SMOOTH works on the mids. Turn it up when the vocal sounds boxy or nasal."},
    {"Smooth Mode",
     "How SMOOTH treats harsh frequencies: SMOOTH gently evens them out, CUT takes them out more firmly for "
     "ringing, harsh recordings."},
    {"Smooth On",
     "Switches SMOOTH on: it finds ringing and harsh frequencies as you sing and turns them down only while "
     "they ring."},
    {"Space On", "Switches the space sections on: doubler, delay and reverb."},
    {"Spread", "Spreads the vocal across the stereo field, 0 to 100%. 10-30% adds width; check it in mono."},
    {"Tap Level", "How loud this echo tap is, 0 to 100%. 20-40% keeps extra echoes behind the main delay."},
    {"Tap On", "Switches this echo tap on. Taps add extra echoes at their own times, pans and tones."},
    {"Tap Pan",
     "Where this echo tap sits left to right, L100 to R100. Spread taps apart for wide, bouncing echoes."},
    {"Tap Time",
     "When this echo tap sounds, as a note value of the song's tempo. Mix straight and dotted times for "
     "rhythmic echoes."},
    {"Tap Tone",
     "Darkens this echo tap above this frequency, 20 Hz to 20 kHz. Darker taps sit further back."},
    {"Taps", "How loud the extra echo taps are together, 0 to 100%. 0 = only the main delay."},
    {"Taps Mod Depth",
     "How much the echo taps wobble in time and pitch, 0 to 100%. A little gives a warm tape feel."},
    {"Taps Mod Rate", "How fast the echo taps wobble, 0 to 100%. Slow rates give a gentle tape drift."},
    {"Threshold",
     "The level where the compressor starts working, -50 to 0 dB. Lower it until the meter shows 3-6 dB of "
     "gain reduction on loud words."},
    {"Throat",
     "A shorter (left) or longer (right) throat, -100 to +100. Longer sounds deeper and bigger; shorter "
     "sounds younger and lighter."},
    {"Throw",
     "Sends the vocal into the throw echo while it is on, for the classic delay throw on the last word of a "
     "line."},
    {"Throw Mode", "How the THROW button works: on while held, or switched on and off with each click."},
    {"Tilt",
     "Tilts the whole tone, -12 to +12 dB: left = warmer and darker, right = brighter and thinner. 1-3 dB is "
     "often enough."},
    {"Tone Mix", "Blend between the vocal before the TONE section (0%) and after it (100%)."},
    {"Tone Mix Width", SECTION_WIDTH_TEXT},
    {"Tone On", "Switches the TONE section on: saturation, exciter and tone shaping."},
    {"Tone Oversampling",
     "Runs the TONE section at a higher internal rate for cleaner saturation. Costs more CPU."},
    {"Tone Pan", SECTION_PAN_TEXT},
    {"Tracking Mode",
     "A low-latency mode for recording: the tuner and effects react at once so you can sing through the "
     "plugin. Switch it off for mixing."},
    {"True Peak Limiting",
     "Makes the limiter also catch the peaks between samples, so the vocal never clips after conversion to "
     "MP3 or AAC. Leave it on."},
    {"Tune Amount",
     "How much of the correction is applied, 0 to 100%. 100% = fully in tune; 50-80% leaves some natural "
     "pitch."},
    {"Tune Mix", "Blend between the untuned vocal (0%) and the tuned vocal (100%)."},
    {"Tune On", "Switches the tuner on: it corrects the notes you sing to the key and scale."},
    {"Vibrato Delay",
     "How long a held note waits before the added vibrato starts, 0 to 1500 ms. 200-400 ms sounds like a "
     "natural singer."},
    {"Vibrato Depth",
     "How wide the added vibrato is, 0 to 100 cents. 20-40 cents is natural; 0 = no added vibrato."},
    {"Vibrato Rate",
     "How fast the added vibrato is, 0.5 to 12 Hz. 5-6 Hz sounds natural; faster sounds nervous."},
    {"Vocal Bus Role",
     "This instance's place in the vocal bus: off, lead vocal, or backing vocal. Backing instances follow "
     "the lead's level, key and sound."},
    {"Warmth",
     "Boosts or cuts the low warmth of the voice, -12 to +12 dB. +2 to +4 dB adds body to a thin voice; cut "
     "it if the vocal sounds muddy."},
}};

// [SECTION] Pads, by name in upper case

constexpr std::array<HelpEntry, 8> PAD_HELP{{
    {"THROW",
     "Sends the vocal into a quarter-note ping-pong echo while held. The echoes keep ringing after you let "
     "go: the classic delay throw on the last word."},
    {"WASH",
     "Sends the vocal into a huge shimmering reverb while held; the tail keeps ringing after you let go. "
     "Great for transitions and big last notes."},
    {"STUTTER", "Repeats the last 1/16 note of the vocal while held, for glitchy stutter edits."},
    {"TAPE STOP",
     "Slows the vocal down to a stop like a tape machine losing power while held; let go and it starts "
     "again."},
    {"FILTER",
     "Sweeps a low-pass filter down while held (the vocal gets darker, like it is in the next room), and "
     "opens again when you let go. Build-ups and breakdowns."},
    {"PHONE", "Telephone / walkie-talkie sound while held: thin, mid-range only, a little gritty."},
    {"OCT DOWN", "Drops the vocal one octave while held, for deep villain or pitched-down moments."},
    {"ROBOT", "Robot voice while held: ring modulation gives a metallic, sci-fi tone."},
}};

}  // namespace

std::span<const HelpEntry> parameter_help_table() noexcept {
    return PARAMETER_HELP;
}
std::span<const HelpEntry> pad_help_table() noexcept {
    return PAD_HELP;
}

}  // namespace keld
