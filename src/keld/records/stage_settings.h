#pragma once
// The small records that group the settings of one stage, or of one element of a stage, inside the
// per-block `Settings` snapshot. Plain values, copied with the snapshot; the engine only reads them.
// Units are given per field; "fraction" means a percent parameter divided by 100. Fields start at
// zero except where a record has a documented default (ArpStep, CopyOpt); the snapshot builder
// fills every field. Records compare field by field, floats as numbers (a NaN is never equal).

#include <array>
#include <cstdint>
#include <type_traits>

#include "keld/records/copy_opt.h"

namespace keld {

// A set of MIDI notes, bit n for note n.
__extension__ using NoteSet = unsigned __int128;

// A bool that may be absent, stored in one byte.
enum class OptionalBool : std::uint8_t { False = 0, True = 1, Absent = 2 };

// Note map entry per pitch class from C.
enum NoteMapEntry : std::uint8_t { NOTE_SNAP = 0, NOTE_OFF = 1, NOTE_BYPASS = 2 };
using NoteMap = std::array<std::uint8_t, 12>;

// One harmony voice.
struct HarmVoice {
    bool on = false;                            // harmony on and this voice on
    std::int32_t interval = 0;                  // semitones, or scale steps in scale mode
    float formant = 0.0f;                       // semitones, gender shift included
    float level = 0.0f;                         // linear gain (0 at -39.9 dB and below)
    OptionalBool scale = OptionalBool::Absent;  // absent: follows `harm_scale_mode`

    bool operator==(const HarmVoice&) const = default;
};

// Tuner, pitch shift, octave voices, vibrato and harmony.
struct TuneSettings {
    bool enabled = false;
    bool harm_enabled = false;  // harmony on with at least one voice on
    NoteMap mask{};
    float speed = 0.0f;     // percent 0 .. 100
    float amount = 0.0f;    // fraction
    float humanize = 0.0f;  // percent 0 .. 100
    float shift = 0.0f;     // semitones
    float formant = 0.0f;   // semitones
    float oct_down = 0.0f;  // fraction, level of the octave-down voice
    float oct_up = 0.0f;    // fraction
    float oct_down_formant = 0.0f;
    float oct_up_formant = 0.0f;
    std::uint64_t key = 0;  // 0 = C .. 11 = B
    std::array<HarmVoice, 7> harm{};
    bool harm_scale_mode = false;  // on: intervals count scale steps
    float harm_human = 0.0f;       // fraction
    NoteSet held = 0;              // MIDI notes held on the note input
    bool midi_tune = false;
    bool harm_midi = false;
    float vib_depth = 0.0f;   // cents
    float vib_rate = 0.0f;    // Hz
    float vib_delay = 0.0f;   // ms
    float transition = 0.0f;  // ms
    std::array<float, 7> arp_notes{};
    bool force_voices = false;

    bool operator==(const TuneSettings&) const = default;
};

// One step of the arpeggiator grid.
struct ArpStep {
    bool on = true;
    float vel = 0.8f;      // level 0 .. 1
    std::int8_t oct = 0;   // octave offset
    std::int8_t semi = 0;  // semitone offset
    bool tie = false;
    bool glide = false;

    bool operator==(const ArpStep&) const = default;
};

// The arpeggiator.
struct ArpSettings {
    bool on = false;
    std::uint8_t source = 0;  // 0 .. 3
    std::uint8_t root = 0;    // 0 .. 11
    std::uint8_t chord = 0;
    std::int32_t octave = 0;
    bool auto_chord = false;
    std::uint8_t dir = 0;
    std::uint8_t rate = 0;    // 4 .. 15
    float gate = 0.0f;        // fraction
    float swing = 0.0f;       // fraction
    std::uint8_t range = 0;   // 1 .. 4
    std::uint8_t voices = 0;  // 1 .. 4
    float spread = 0.0f;      // fraction
    float glide_ms = 0.0f;
    float mix = 0.0f;  // fraction
    float formant = 0.0f;
    std::uint8_t n_steps = 0;  // 1 .. 32
    std::array<ArpStep, 32> steps{};
    NoteSet held = 0;
    std::array<std::uint8_t, 16> played{};  // held notes in play order
    std::uint8_t played_n = 0;              // entries of `played` that count
    std::uint64_t key = 0;                  // 0 .. 11
    NoteMap mask{};
    bool free = false;
    float sib_pass = 0.0f;  // fraction
    std::uint8_t map_style = 0;
    float guard = 0.0f;
    float atk_ms = 0.0f;
    float dec_ms = 0.0f;
    float sus = 0.0f;  // fraction
    float rel_ms = 0.0f;
    float tone_hz = 0.0f;
    std::uint8_t engine = 0;
    bool hold = false;
    std::uint8_t bars = 0;  // 0 .. 3

    bool operator==(const ArpSettings&) const = default;
};

// Kinds of an EQ band; any value above BAND_HIGH_CUT designs a notch.
enum BandKind : std::uint64_t {
    BAND_BELL = 0,
    BAND_LOW_SHELF = 1,
    BAND_HIGH_SHELF = 2,
    BAND_LOW_CUT = 3,
    BAND_HIGH_CUT = 4,
    BAND_NOTCH = 5,
};

// One band of the 12-band EQ.
struct Band {
    bool on = false;
    std::uint64_t kind = BAND_BELL;
    float freq = 0.0f;  // Hz
    float gain = 0.0f;  // dB
    float q = 0.0f;     // shelves read it as their slope
    bool dyn_on = false;
    float dyn_thr = 0.0f;    // dB
    float dyn_range = 0.0f;  // dB

    bool operator==(const Band&) const = default;
};

// One voice of the doubler.
struct DblVoice {
    bool on = false;
    float gain_db = 0.0f;
    float pan = 0.0f;  // -1 .. 1
    float delay_ms = 0.0f;
    float detune_cents = 0.0f;
    float depth = 0.0f;       // fraction
    float rate = 0.0f;        // Hz
    std::int32_t octave = 0;  // -2 .. 2
    float character = 0.0f;
    float behind = 0.0f;  // 0 .. 1
    float front = 0.0f;   // -1 when pushed back
    float z = 0.0f;       // height -1 .. 1

    bool operator==(const DblVoice&) const = default;
};

// One tap of the multi-tap delay.
struct Tap {
    bool on = false;
    float sixteenths = 0.0f;  // tap time in sixteenth notes, 1/6 .. 32
    float level = 0.0f;       // fraction
    float pan = 0.0f;         // -1 .. 1
    float high_cut = 0.0f;    // Hz

    bool operator==(const Tap&) const = default;
};

// One of the two extra reverb layers.
struct RevLayer {
    bool on = false;
    std::uint64_t kind = 0;  // reverb type 0 .. 15
    float level = 0.0f;      // fraction
    float size = 0.0f;       // fraction
    float pre_ms = 0.0f;
    float damp = 0.0f;   // fraction
    float width = 0.0f;  // fraction 0 .. 3
    float lc = 0.0f;     // Hz
    float hc = 0.0f;     // Hz
    float duck = 0.0f;   // fraction
    float shimmer = 0.0f;
    float reverse = 0.0f;

    bool operator==(const RevLayer&) const = default;
};

// One of the six rack slots.
struct SlotSettings {
    std::uint64_t kind = 0;  // effect 0 .. 32
    bool on = false;
    float mix = 0.0f;                                                  // fraction
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f, e = 0.0f, f = 0.0f;  // the effect's knobs, 0 .. 1
    float dly_ms = 0.0f;                                               // below 0.5 ms: automatic

    bool operator==(const SlotSettings&) const = default;
};

// One band of the three-band compressor.
struct MbBand {
    float thresh = 0.0f;  // dB
    float ratio = 0.0f;
    float gain = 0.0f;  // dB

    bool operator==(const MbBand&) const = default;
};

// The smoothing unit of the dynamics section.
struct SmoothSettings {
    float amount = 0.0f;             // fraction
    std::uint64_t mode = 0;          // 0 "SMOOTH", 1 "CUT"
    std::array<float, 3> regions{};  // low, mid, high, each 0 .. 2
    float xlo = 0.0f;                // Hz
    float xhi = 0.0f;                // Hz, at least 1.25 x xlo

    bool operator==(const SmoothSettings&) const = default;
};

// Noise and room removal at the input.
struct RestoreSettings {
    bool noise = false;
    float noise_amt = 0.0f;  // fraction
    bool room = false;
    float room_amt = 0.0f;   // fraction
    float room_size = 0.0f;  // seconds
    bool fast = false;
    bool listen = false;  // hear what is removed

    bool operator==(const RestoreSettings&) const = default;
};

// The effect of one perform pad.
struct PadFx {
    std::uint64_t effect = 0;            // pad effect index, at most 40
    float a = 0.0f, b = 0.0f, c = 0.0f;  // knobs 0 .. 1
    float mix = 0.0f;                    // 0 .. 1

    bool operator==(const PadFx&) const = default;
};

static_assert(std::is_trivially_copyable_v<TuneSettings>);
static_assert(std::is_trivially_copyable_v<ArpSettings>);

}  // namespace keld
