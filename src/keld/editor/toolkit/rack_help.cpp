// The help texts of the rack: each effect's own text and the texts of its six knobs A..F.
// Data only, with the two lookups.
#include <array>

#include "keld/editor/toolkit/help_texts.h"

namespace keld {
namespace {

// The generic post-processors (tone, width, output) read the same on every effect.
constexpr std::string_view WIDTH_KNOB = "WIDTH: from mono (left) through 100% (middle) to 200% wide (right).";
constexpr std::string_view TONE_KNOB =
    "TONE: darker (left) or brighter (right) effect sound. Middle = unchanged.";
constexpr std::string_view OUTPUT_KNOB = "OUTPUT: the effect's level, -12 to +12 dB.";
constexpr std::string_view UNUSED_KNOB = "Not used by this effect.";

using KnobTexts = std::array<std::string_view, 6>;

// Kinds 1..32 in the rack's effect order.
constexpr std::array<KnobTexts, 32> RACK_KNOB_HELP{{
    // 1 Flanger
    KnobTexts{
        "How fast the flanger sweeps, from a slow 0.05 Hz glide to a fast 5 Hz wobble. Slow (0.1-0.5 Hz) "
        "gives the classic jet whoosh.",
        "How far the sweep travels. Low = a subtle shimmer; high = a deep, dramatic jet sound.",
        "How much of the flanger feeds back into itself. Center = soft; right = metallic and ringing; left = "
        "hollow and phasey.",
        "STEREO: how far apart the left and right sweeps are. Middle = as before; right = the sides move "
        "opposite for a wide, spinning flange.",
        "MANUAL: the flanger's shortest delay (0.2-3.2 ms). Lower = higher, brighter jet; higher = a lower, "
        "chorus-like sweep.",
        TONE_KNOB,
    },
    // 2 Ring Mod
    KnobTexts{
        "FREQ: the pitch of the tone the vocal is multiplied with, 20 Hz to 2 kHz. Low settings warble; 300 "
        "Hz and up gives metallic, robotic voices.",
        "LFO DEPTH: how far the tone's pitch wobbles. 0 = a steady tone; more = a moving, sci-fi sweep.",
        "LFO RATE: how fast the tone's pitch wobbles, 0.1 to 5 Hz.",
        "SHAPE: the tone's wave: triangle (left), sine (middle) or near-square (right). Square sounds "
        "harsher and buzzier.",
        "STEREO: shifts the tone on one side against the other, up to 90 degrees either way, for a wider, "
        "swirling ring mod. Middle = the same on both sides.",
        TONE_KNOB,
    },
    // 3 Freq Shifter
    KnobTexts{
        "SHIFT: how far every frequency moves, up to 600 Hz down (left) or up (right). Middle = no shift; a "
        "few Hz gives a strange drift, big shifts sound alien.",
        "FEEDBACK: sends the shifted sound back into the shifter, so it climbs or falls further with each "
        "pass. Higher = a spiralling, barber-pole sweep.",
        "SPREAD: how the right side's shift differs from the left: fully left = the same shift, middle = the "
        "right side unshifted, fully right = the opposite shift, for a wide, unstable sound.",
        TONE_KNOB,
        WIDTH_KNOB,
        "ECHO: adds a delay of up to 0.3 s to the feedback, so each pass comes back as a shifted echo. "
        "Middle = no echo.",
    },
    // 4 Comb Filter
    KnobTexts{
        "FREQ: the pitch the comb rings at, 50 Hz to 5 kHz. Low = hollow and tube-like; high = thin and "
        "metallic.",
        "FEEDBACK: how strongly it rings. Middle = barely; right = long, metallic ringing; left = a hollow, "
        "nasal ring.",
        "DAMPING: softens the ringing, so it sounds warmer and fades sooner. 0 = bright and metallic.",
        "STEREO: tunes the right side up to a semitone away from the left, for a wider comb. Middle = both "
        "the same.",
        TONE_KNOB,
        WIDTH_KNOB,
    },
    // 5 Haas
    KnobTexts{
        "DELAY: how late the delayed side comes, 0 to 40 ms. 10-25 ms sounds wide; over 30 ms starts to "
        "sound like an echo.",
        "SIDE: which side is delayed, left or right.",
        "TONE: darkens the delayed side. Darker keeps the effect wide but less obvious.",
        "SIDE LEVEL: turns the delayed side up or down, -12 to +12 dB, to balance the image.",
        "PAN: moves the whole result left or right. Middle = centered.",
        "FEEDBACK: repeats the delayed side, for a thicker, roomier spread. Middle = none; left turns the "
        "repeats upside down.",
    },
    // 6 Bitcrush
    KnobTexts{
        "BITS: how many bits are left, 16 down to 2. Around 8 bits sounds like an old game console; fewer is "
        "harsh noise.",
        "DOWNSAMPLE: holds each sample for up to 40 samples, for aliased, metallic grit. Low = subtle; high "
        "= crunchy and robotic.",
        "TONE: smooths the crushed sound. Left = dark and soft; right = bright and raw.",
        "DRIVE: pushes the vocal into the crusher, -18 to +18 dB. More drive = more grit on quiet words.",
        WIDTH_KNOB,
        OUTPUT_KNOB,
    },
    // 7 Reverser
    KnobTexts{
        "LENGTH: how long each reversed chunk is, as a note value of the song's tempo. 1/4 to 1/2 bar gives "
        "the classic reversed-tape sound.",
        "SMOOTH: fades each chunk in and out. Low = choppy edges; high = soft, blurred swells.",
        UNUSED_KNOB,
        TONE_KNOB,
        WIDTH_KNOB,
        "FEEDBACK: sends the reversed sound back in, so it builds into a backwards wash. Middle = none.",
    },
    // 8 Tape Stop
    KnobTexts{
        "STOP TIME: how long the slow-down takes, 0.1 to 3 s. Short = a quick scratch; long = a slow, "
        "dramatic stop.",
        "START TIME: how long it takes to come back up to speed, 0.05 to 2 s.",
        "STOP: stops the tape when turned past the middle and starts it again below. Automate it to stop on "
        "the last word.",
        "CURVE: how the speed falls: slow first then quick (right), quick first then slow (left), or even "
        "(middle).",
        WIDTH_KNOB,
        TONE_KNOB,
    },
    // 9 Trance Gate
    KnobTexts{
        "RATE: how often the gate chops, as a note value of the song's tempo. 1/16 is the classic trance "
        "gate.",
        "LENGTH: how long the gate stays open in each step, 10 to 90%. Short = staccato; long = barely "
        "chopped.",
        "DEPTH: how far the gate turns the vocal down when closed. 100% = silence between chops; lower keeps "
        "some vocal.",
        "SMOOTH: how soft the gate's edges are, 0.2 to 20 ms. Low = clicky and tight; high = soft pulses.",
        "STEREO: shifts the right side's pattern against the left, for a bouncing, wide gate. Middle = both "
        "the same.",
        "SWING: delays every second step, up to 50% either way, for a shuffled groove.",
    },
    // 10 Transient Shaper
    KnobTexts{
        "ATTACK: makes the start of each word punchier (right) or softer (left), up to 100%. Middle = "
        "unchanged.",
        "SUSTAIN: makes the body and tail of words louder (right) or quieter (left). Left dries up a roomy "
        "vocal.",
        "SPEED: how fast the shaper reacts. Higher = tighter, shorter transients.",
        OUTPUT_KNOB,
        WIDTH_KNOB,
        TONE_KNOB,
    },
    // 11 Resonator
    KnobTexts{
        "NOTE: the note the resonator rings at, C2 to C6. Set it to the key of the song for a musical ring.",
        "DECAY: how long the ringing lasts. Low = a short body; high = long, singing resonance.",
        "BRIGHTNESS: how bright the ringing is. Low = soft and woody; high = glassy and bright.",
        "STEREO: tunes the right side up to a semitone away from the left, for a wider ring. Middle = both "
        "the same.",
        WIDTH_KNOB,
        "HARMONIC: adds a second ring a fifth above (right) or an octave below (left). Middle = none.",
    },
    // 12 Ladder Filter
    KnobTexts{
        "CUTOFF: where the filter closes, 20 Hz to 20 kHz. Turn it down for a darker, more distant vocal.",
        "RESONANCE: adds a peak at the cutoff. High settings whistle and squelch.",
        "DRIVE: pushes the filter for warm analog grit.",
        "LFO DEPTH: how far the LFO moves the cutoff, up to 3 octaves either way. Middle = no movement.",
        "LFO RATE: how fast the LFO moves the cutoff, 0.05 to 5 Hz.",
        "ENV FOLLOW: how much louder singing opens (right) or closes (left) the filter, up to 4 octaves. "
        "Middle = off.",
    },
    // 13 Formant Filter
    KnobTexts{
        "VOWEL: the vowel the filter shapes the vocal into: A, E, I, O, U and the blends between them.",
        "RESONANCE: how sharp the vowel peaks are. Higher = more vocal-like and whistling.",
        "SHIFT: moves the vowel peaks down (smaller numbers) or up, x0.7 to x1.4, for a bigger or smaller "
        "mouth.",
        "LFO DEPTH: how far the LFO moves through the vowels. Middle = no movement; more = a talking, "
        "wah-like sweep.",
        "LFO RATE: how fast the LFO moves through the vowels, 0.05 to 5 Hz.",
        WIDTH_KNOB,
    },
    // 14 Pitch Shifter
    KnobTexts{
        "SEMITONES: how far the pitch moves, -24 to +24 semitones. 12 = one octave; 7 = a fifth.",
        "FINE: fine tuning, -50 to +50 cents.",
        "SPREAD: detunes left and right in opposite directions for a wide, thick sound.",
        "WINDOW: the size of the pitch shifter's window, 22 to 90 ms. Short = tight but grainy; long = "
        "smooth but smeared.",
        WIDTH_KNOB,
        "FEEDBACK: sends the shifted sound back in after 60 ms, so it climbs or falls in steps. Middle = "
        "none.",
    },
    // 15 Dual Delay
    KnobTexts{
        "TIME L: the left echo time as a note value of the song's tempo.",
        "TIME R: the right echo time as a note value of the song's tempo. Different times on each side give "
        "a wide, bouncing delay.",
        "FEEDBACK: how many times the echoes repeat. 20-50% is a few repeats; high settings keep going.",
        TONE_KNOB,
        "CROSS: right of the middle, the echoes cross over to the other side (ping-pong); left of the "
        "middle, each side's echoes are pushed further apart. Middle = separate.",
        WIDTH_KNOB,
    },
    // 16 Phase Distortion
    KnobTexts{
        "AMOUNT: how far the vocal bends its own timing. Low = a subtle buzz; high = harsh, synth-like grit.",
        "TONE: the brightness of the distorted sound. Left = dark; right = bright.",
        "BIAS: shifts the bend off center, for a less even, more raspy distortion.",
        "DRIVE: how hard the vocal drives the bend, -12 to +12 dB.",
        WIDTH_KNOB,
        OUTPUT_KNOB,
    },
    // 17 Shaper
    KnobTexts{
        "DRIVE: how hard the vocal is pushed into the curve. Low = warm; high = heavy and buzzy.",
        "SHAPE: from smooth clipping (left) to wavefolding (right). Folding gives buzzy, synth-like tones.",
        "BIAS: shifts the curve off center, adding warm, even harmonics like tubes.",
        TONE_KNOB,
        WIDTH_KNOB,
        OUTPUT_KNOB,
    },
    // 18 Stereo
    KnobTexts{
        "WIDTH: how wide the sound is, 0% = mono to 200% = extra wide. 100% leaves it as it is.",
        "PAN: moves the sound left or right. Middle = centered.",
        "MONO BASS: keeps the lows below this frequency (40-300 Hz) in the center, so the low end stays "
        "solid and mono-safe. Left = off.",
        "SIDE TONE: makes the sides darker (left) or brighter (right), up to 9 dB. Brighter sides feel "
        "wider.",
        "SIDE DELAY: delays one side by up to 10 ms for extra width. Middle = off.",
        "ROTATE: turns the stereo image left or right, up to 45 degrees.",
    },
    // 19 Filter
    KnobTexts{
        "CUTOFF: where the filter works, 20 Hz to 20 kHz.",
        "RESONANCE: adds a peak at the cutoff. High settings whistle.",
        "LP>BP>HP: the filter type: low-pass (left, dark), band-pass (middle, thin) or high-pass (right, no "
        "bass).",
        "LFO DEPTH: how far the LFO moves the cutoff, up to 3 octaves either way. Middle = no movement.",
        "LFO RATE: how fast the LFO moves the cutoff, 0.05 to 5 Hz.",
        "ENV FOLLOW: how much louder singing opens (right) or closes (left) the filter, up to 4 octaves. "
        "Middle = off.",
    },
    // 20 Auto-Wah
    KnobTexts{
        "SENSITIVITY: how easily your voice opens the wah. Turn it up for quiet singing.",
        "RANGE: how far the wah sweeps when it opens.",
        "RESONANCE: how sharp and vocal the wah sounds.",
        "ATTACK: how fast the wah opens, 0.3 to 30 ms.",
        "RELEASE: how fast the wah closes again, 12 to 1200 ms. Longer = a lazier, smoother wah.",
        "MODE: the filter type: low-pass (left), band-pass (middle) or high-pass (right). Band-pass is the "
        "classic wah.",
    },
    // 21 Gain
    KnobTexts{
        "GAIN: a clean volume change, -24 to +24 dB.",
        "PAN: moves the sound left or right. Middle = centered.",
        "POLARITY: turns the signal upside down when past the middle. Use it to fix phase problems between "
        "layers.",
        WIDTH_KNOB,
        TONE_KNOB,
        "MONO / SWAP: left = mono; right = left and right swapped; middle = unchanged.",
    },
    // 22 Tremolo
    KnobTexts{
        "RATE: how fast the volume moves, as a note value of the song's tempo. 1/8 and 1/16 are common.",
        "DEPTH: how far the volume dips. 100% = fully off at the bottom of each pulse.",
        "STEREO: moves the right side against the left, so the tremolo pans side to side. Right = full "
        "auto-pan.",
        "SHAPE: the pulse's shape: triangle (left), sine (middle) or near-square (right, choppy).",
        "OFFSET: moves the pulses against the beat, up to 180 degrees either way.",
        TONE_KNOB,
    },
    // 23 Stutter
    KnobTexts{
        "LENGTH: the length of the repeated slice, as a note value of the song's tempo. 1/16 is the classic "
        "stutter.",
        "DECAY: how much quieter each repeat gets. 0 = all repeats equally loud.",
        "HOLD: repeats the last slice while turned past the middle. Automate it for stutter edits.",
        "PITCH: raises (right) or lowers (left) each repeat, up to 3 semitones per repeat. Middle = no pitch "
        "change.",
        TONE_KNOB,
        WIDTH_KNOB,
    },
    // 24 Sidechain
    KnobTexts{
        "AMOUNT: how far the vocal dips, 0 to -36 dB. 6-12 dB gives a clear pump.",
        "RELEASE: how fast the vocal comes back up after each dip, 10 to 810 ms.",
        "SOURCE: left = follows the beat on the sidechain; right = pumps in time on its own (no sidechain "
        "needed).",
        "ATTACK: how fast the dip follows the beat, 0.1 to 10 ms. Used with the sidechain source.",
        "PUMP NOTE: how often the vocal pumps when Source is on Pump, from 1/16 to 1 bar. 1/4 pumps on every "
        "beat.",
        WIDTH_KNOB,
    },
    // 25 OTT Multiband
    KnobTexts{
        "DEPTH: how strongly the three bands are squeezed and lifted. 20-40% adds polish; 100% is the full, "
        "in-your-face sound.",
        "TIME: how fast the compression reacts and lets go. Short = aggressive; long = smoother.",
        "UPWARD: how much the quiet details are lifted. More brings out breaths and mouth noise.",
        "LOW SPLIT: where the low band ends, 40 to 360 Hz.",
        "HIGH SPLIT: where the high band starts, 790 Hz to 7.9 kHz.",
        OUTPUT_KNOB,
    },
    // 26 Compressor
    KnobTexts{
        "AMOUNT: how hard the compressor works. Turn it up for a denser, more controlled vocal; the level is "
        "made up for you.",
        "RELEASE: how fast it lets go, 30 to 630 ms. Fast = punchy and loud; slow = smooth.",
        "STYLE: Punch, Clean, Smooth or Warm.",
        "ATTACK: makes the style's attack faster (left) or slower (right), x0.25 to x4. Slower lets the "
        "start of words through.",
        "KNEE: how gently it starts working, 1.5 to 24 dB. Higher = softer and more transparent.",
        OUTPUT_KNOB,
    },
    // 27 Chorus
    KnobTexts{
        "RATE: how fast the chorus moves, 0.1 to 5 Hz. Slow = lush; fast = wobbly.",
        "DEPTH: how far the copies drift. Higher = more detuned.",
        "WIDTH: moves the right side's sweep against the left, for a wider chorus. 0 = the same on both "
        "sides.",
        "VOICES: how many copies, 1 to 5. More = thicker.",
        TONE_KNOB,
        "DELAY: how far behind the copies sit, 1.75 to 28 ms. Short = classic chorus; long = a doubling "
        "effect.",
    },
    // 28 Phaser
    KnobTexts{
        "RATE: how fast the phaser sweeps, 0.05 to 5 Hz.",
        "DEPTH: how far the sweep travels.",
        "FEEDBACK: how sharp the notches are. Right = sharper and ringing; left = hollow. Middle = soft.",
        "STAGES: how many notches, 2 to 12. More = a stronger, more complex sweep.",
        "STEREO: moves the right side's sweep against the left, for a wider phaser.",
        "CENTER: the frequency the sweep moves around, 75 Hz to 1.2 kHz.",
    },
    // 29 Rotary Speaker
    KnobTexts{
        "SPEED: from the slow chorale (left) to the fast tremolo (right). Move it to hear the speaker speed "
        "up or slow down.",
        "DEPTH: how strong the spinning wobble is.",
        "DRIVE: pushes the speaker's amp for warm grit.",
        "HORN / DRUM: the balance between the spinning drum (lows, left) and horn (highs, right). Middle = "
        "both.",
        "MIC DISTANCE: how close the mics are, x0 to x2. Closer = stronger spin.",
        "RAMP: how long the speaker takes to change speed, x0.25 to x4.",
    },
    // 30 Vocoder
    KnobTexts{
        "CARRIER: fully left = the note you sing; otherwise the note the vocoder plays, C2 to C5.",
        "CHORD: one voice or a chord: Single, Octaves, Power 5th, Major, Minor or Sus Pad.",
        "TONE: from dark (left) to bright (right). Brighter makes the words clearer.",
        "BANDS: how many bands, 8 to 32. More = clearer words; fewer = a more robotic sound.",
        "FORMANT: moves the voice character down or up, up to an octave either way. Middle = natural.",
        "SIBILANCE: how much of the 's' and 't' sounds come through. More = clearer words.",
    },
    // 31 Granular
    KnobTexts{
        "GRAIN SIZE: how long each grain is, 20 to 400 ms. Short = glitter and stutter; long = smooth pads.",
        "SPRAY: how far the grains scatter in time and across the stereo field.",
        "PITCH: moves the grains up or down, -12 to +12 semitones.",
        "DENSITY: how many grains play, x0.25 to x4.",
        "DIRECTION: forward (middle) or reversed grains: toward either end, more grains play backwards.",
        "WIDTH: how far the grains spread left and right, x0 to x2.",
    },
    // 32 Vinyl & Tape Age
    KnobTexts{
        "CRACKLE: how much record crackle you hear.",
        "WOW & FLUTTER: how much the pitch wobbles like an old tape or record.",
        "AGE: how narrow and hissy the sound gets. Higher = older media (cassette, VHS, 78s).",
        "SPEED: moves the pitch down (left) or up (right), up to a semitone. Middle = original speed.",
        WIDTH_KNOB,
        "HISS: how much tape hiss you hear. It grows with Age: at Age 0 there is none.",
    },
}};

// Kinds 0..32, 0 the empty slot.
constexpr std::array<std::string_view, 33> RACK_EFFECT_HELP{{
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
}};

}  // namespace

std::string_view rack_knob_help(std::uint64_t kind, std::uint64_t knob) noexcept {
    if (kind < 1 || kind > RACK_KNOB_HELP.size() || knob >= 6) return UNUSED_KNOB;
    return RACK_KNOB_HELP[kind - 1][knob];
}

std::optional<std::string_view> rack_effect_help(std::uint64_t kind) noexcept {
    if (kind >= RACK_EFFECT_HELP.size()) return std::nullopt;
    return RACK_EFFECT_HELP[kind];
}

}  // namespace keld
