#pragma once
// Every field of `Settings` and of its stage records, in declaration order: its name, the
// parameter that feeds it and how the parameter's plain value becomes the field's value. The
// parameter handles, the snapshot built for every block and the snapshot's text dump are all
// walked from these tables, so a field is added in one place.
//
// Index
// - [SECTION] Rows
// - [SECTION] Fields filled by a function of their own
// - [SECTION] Stage records
// - [SECTION] Settings
// - [SECTION] Parameters read beside the fields
//
// field_walk.h walks these tables; this file only lists.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "keld/params/persisted_fields.h"
#include "keld/records/settings.h"

namespace keld {

struct SnapshotSource;

// [SECTION] Rows

// How a parameter's current plain value v becomes a field.
enum class Kind : std::uint8_t {
    None,            // not from a parameter: keeps its initial value, or filled by `derive` or a later step
    Fixed,           // always `arg`
    Plain,           // v as is
    Percent,         // v / 100
    On,              // v > 0.5
    Integer,         // v rounded (saturating i32)
    Index,           // v rounded; a negative value counts as 0
    Clamp,           // v rounded and clamped into lo .. hi
    Table,           // `table`[v rounded and clamped into 0 .. 2]
    ClampedPercent,  // clamp(v / 100, lo, hi) x arg
    GainAbove,       // 10^(v / 20), 0 when v <= arg
    ZeroAtOrBelow,   // v, 0 when v <= arg
    PlusPercentOf,   // v + arg x w / 100, w the value of `with`
    Crossover,       // the larger of v and w x 1.25, w the value of `with` (the lower frequency)
    Behind,          // behind amount of front/back v with the back switch `with` (`behind_front`)
    Front,           // front amount of the same
    VoiceScale,      // 1: true, 2: false, anything else absent
};

// How element k (from 0) of an array names its parameters from a row's id.
enum class Elements : std::uint8_t {
    Underscore,  // "hpan" -> "hpan_1" .. "hpan_7": the nested groups
    Digit,       // "mbt" -> "mbt1" .. "mbt3"
    Layer,       // "rb_on" -> "rb_on", "rc_on": the letter after the "r" counts from "b"
    Listed,      // the id lists one parameter per element, separated by spaces; "-" for none
};

// A function a row may name, and whether it names one. The flag is what compile-time code tests:
// comparing a function's address with null is not a constant expression in the sanitized build.
template <typename Fn>
struct RowFn {
    Fn* fn = nullptr;
    bool set = false;
    constexpr RowFn() = default;
    constexpr RowFn(Fn* f) : fn(f), set(true) {}  // NOLINT: rows write `.derive = derive_x`
};

template <typename R, typename T>
struct Field {
    using Record = R;
    using Type = T;

    std::string_view name;  // in the text dump
    T R::*member;
    std::string_view id{};  // the parameter ("" for none); the base id inside an array's element
    Kind kind = Kind::None;
    float arg = 0.0f;  // the constant of Fixed, ClampedPercent, GainAbove, ZeroAtOrBelow, PlusPercentOf
    float lo = 0.0f, hi = 0.0f;    // range of Clamp and ClampedPercent
    std::array<float, 3> table{};  // values of Table
    std::string_view with{};       // second parameter, named like `id` in an array's element ...
    bool with_shared = false;      // ... unless it is one parameter for every element
    std::string_view gate{};       // a switch for every element: while off the field keeps its initial value
    Elements elements = Elements::Underscore;  // naming of an array field's or array element's ids
    // Fills the field by itself (from persisted fields, several parameters or the record's other
    // fields), after the record's other rows; nothing else of the row applies. On a row holding a
    // record it runs after the record's own rows have filled it.
    RowFn<void(SnapshotSource&, std::type_identity_t<R>&) noexcept> derive{};
    // Elements of an array field whose bit is set keep their initial value.
    RowFn<std::uint32_t(SnapshotSource&) noexcept> skip{};
};

// [SECTION] Fields filled by a function of their own [audio-thread; never wait, never allocate]

void derive_harm_enabled(SnapshotSource& src, TuneSettings& out) noexcept;  // any voice on
void derive_tune_mask(SnapshotSource& src, TuneSettings& out) noexcept;     // the note map
void derive_arp_mask(SnapshotSource& src, Settings& out) noexcept;          // the tuner's note map
void derive_arp_steps(SnapshotSource& src, ArpSettings& out) noexcept;      // "arp-grid"
void derive_stage_opts(SnapshotSource& src, Settings& out) noexcept;        // "section-opts"
void derive_pad_fx(SnapshotSource& src, Settings& out) noexcept;            // "pad-cfg"
// "place-off" with one try of its lock, and the copy that try left for the rest of the snapshot.
std::uint32_t place_off_read(SnapshotSource& src) noexcept;
std::uint32_t place_off_last(SnapshotSource& src) noexcept;

// Silence floors of the harmony levels, the sidechain high-pass's off point, and how far "Harmony
// Gender" at +-100 % shifts every voice.
inline constexpr float HARM_LEAD_SILENT_DB = -59.9f;
inline constexpr float HARM_VOICE_SILENT_DB = -39.9f;
inline constexpr float SC_HPF_OFF_HZ = 20.5f;
inline constexpr float GENDER_SEMITONES = 4.0f;

// A list of rows of different types: row I is `row_at<I>(table)`. Flat, so that a table of a few
// hundred rows costs the compiler little.
template <std::size_t I, typename Row>
struct TableCell {
    Row row;
};
template <typename Seq, typename... Rows>
struct TableOf;
template <std::size_t... I, typename... Rows>
struct TableOf<std::index_sequence<I...>, Rows...> : TableCell<I, Rows>... {
    constexpr explicit TableOf(Rows... rows) : TableCell<I, Rows>{rows}... {}
};
template <typename... Rows>
struct Table : TableOf<std::index_sequence_for<Rows...>, Rows...> {
    static constexpr std::size_t size = sizeof...(Rows);
    constexpr Table(Rows... rows) : TableOf<std::index_sequence_for<Rows...>, Rows...>(rows...) {}
};
template <std::size_t I, typename Row>
constexpr const Row& row_at(const TableCell<I, Row>& cell) noexcept {
    return cell.row;
}

// A record's name in the dump and its rows; specialised below for every record.
template <typename R>
struct Fields;

// [SECTION] Stage records

inline constexpr Table HARM_VOICE_FIELDS{
    Field{.name = "on", .member = &HarmVoice::on, .id = "hon", .kind = Kind::On, .gate = "h_on"},
    Field{.name = "interval", .member = &HarmVoice::interval, .id = "hint", .kind = Kind::Integer},
    Field{.name = "formant",
          .member = &HarmVoice::formant,
          .id = "hfor",
          .kind = Kind::PlusPercentOf,
          .arg = GENDER_SEMITONES,
          .with = "hgender",
          .with_shared = true},
    Field{.name = "level",
          .member = &HarmVoice::level,
          .id = "hlev",
          .kind = Kind::GainAbove,
          .arg = HARM_VOICE_SILENT_DB},
    Field{.name = "scale", .member = &HarmVoice::scale, .id = "hsm", .kind = Kind::VoiceScale},
};

inline constexpr Table TUNE_FIELDS{
    Field{.name = "enabled", .member = &TuneSettings::enabled, .id = "t_on", .kind = Kind::On},
    Field{.name = "harm_enabled", .member = &TuneSettings::harm_enabled, .derive = derive_harm_enabled},
    Field{.name = "mask", .member = &TuneSettings::mask, .derive = derive_tune_mask},
    Field{.name = "speed", .member = &TuneSettings::speed, .id = "speed", .kind = Kind::Plain},
    Field{.name = "amount", .member = &TuneSettings::amount, .id = "amt", .kind = Kind::Percent},
    Field{.name = "humanize", .member = &TuneSettings::humanize, .id = "human", .kind = Kind::Plain},
    Field{.name = "shift", .member = &TuneSettings::shift, .id = "shift", .kind = Kind::Plain},
    Field{.name = "formant", .member = &TuneSettings::formant, .id = "formant", .kind = Kind::Plain},
    Field{.name = "oct_down", .member = &TuneSettings::oct_down, .id = "octdn", .kind = Kind::Percent},
    Field{.name = "oct_up", .member = &TuneSettings::oct_up, .id = "octup", .kind = Kind::Percent},
    Field{.name = "oct_down_formant",
          .member = &TuneSettings::oct_down_formant,
          .id = "octdnf",
          .kind = Kind::Plain},
    Field{.name = "oct_up_formant",
          .member = &TuneSettings::oct_up_formant,
          .id = "octupf",
          .kind = Kind::Plain},
    Field{.name = "key", .member = &TuneSettings::key, .id = "key", .kind = Kind::Index},
    Field{.name = "harm", .member = &TuneSettings::harm},
    Field{
        .name = "harm_scale_mode", .member = &TuneSettings::harm_scale_mode, .id = "hmode", .kind = Kind::On},
    Field{.name = "harm_human", .member = &TuneSettings::harm_human, .id = "hhum", .kind = Kind::Percent},
    Field{.name = "held", .member = &TuneSettings::held},
    Field{.name = "midi_tune", .member = &TuneSettings::midi_tune, .id = "tmidi", .kind = Kind::On},
    Field{.name = "harm_midi", .member = &TuneSettings::harm_midi, .id = "hmidi", .kind = Kind::On},
    Field{.name = "vib_depth", .member = &TuneSettings::vib_depth, .id = "vibd", .kind = Kind::Plain},
    Field{.name = "vib_rate", .member = &TuneSettings::vib_rate, .id = "vibr", .kind = Kind::Plain},
    Field{.name = "vib_delay", .member = &TuneSettings::vib_delay, .id = "vibdl", .kind = Kind::Plain},
    Field{.name = "transition", .member = &TuneSettings::transition, .id = "trans", .kind = Kind::Plain},
    Field{.name = "arp_notes", .member = &TuneSettings::arp_notes},
    Field{.name = "force_voices", .member = &TuneSettings::force_voices},
};

inline constexpr Table ARP_STEP_FIELDS{
    Field{.name = "on", .member = &ArpStep::on},   Field{.name = "vel", .member = &ArpStep::vel},
    Field{.name = "oct", .member = &ArpStep::oct}, Field{.name = "semi", .member = &ArpStep::semi},
    Field{.name = "tie", .member = &ArpStep::tie}, Field{.name = "glide", .member = &ArpStep::glide},
};

// The byte fields "at least 0" are clamped to a byte: their parameters stay within one.
inline constexpr Table ARP_FIELDS{
    Field{.name = "on", .member = &ArpSettings::on, .id = "arp_on", .kind = Kind::On},
    Field{.name = "source",
          .member = &ArpSettings::source,
          .id = "arpsrc",
          .kind = Kind::Clamp,
          .lo = 0,
          .hi = 3},
    Field{
        .name = "root", .member = &ArpSettings::root, .id = "arprt", .kind = Kind::Clamp, .lo = 0, .hi = 11},
    Field{.name = "chord",
          .member = &ArpSettings::chord,
          .id = "arpch",
          .kind = Kind::Clamp,
          .lo = 0,
          .hi = 255},
    Field{.name = "octave", .member = &ArpSettings::octave, .id = "arpoct", .kind = Kind::Integer},
    Field{.name = "auto_chord", .member = &ArpSettings::auto_chord, .id = "arpac", .kind = Kind::On},
    Field{
        .name = "dir", .member = &ArpSettings::dir, .id = "arpdir", .kind = Kind::Clamp, .lo = 0, .hi = 255},
    Field{
        .name = "rate", .member = &ArpSettings::rate, .id = "arprat", .kind = Kind::Clamp, .lo = 4, .hi = 15},
    Field{.name = "gate", .member = &ArpSettings::gate, .id = "arpgat", .kind = Kind::Percent},
    Field{.name = "swing", .member = &ArpSettings::swing, .id = "arpsw", .kind = Kind::Percent},
    Field{.name = "range",
          .member = &ArpSettings::range,
          .id = "arprng",
          .kind = Kind::Clamp,
          .lo = 1,
          .hi = 4},
    Field{.name = "voices",
          .member = &ArpSettings::voices,
          .id = "arpvc",
          .kind = Kind::Clamp,
          .lo = 1,
          .hi = 4},
    Field{.name = "spread", .member = &ArpSettings::spread, .id = "arpspr", .kind = Kind::Percent},
    Field{.name = "glide_ms", .member = &ArpSettings::glide_ms, .id = "arpgli", .kind = Kind::Plain},
    Field{.name = "mix", .member = &ArpSettings::mix, .id = "arpmix", .kind = Kind::Percent},
    Field{.name = "formant", .member = &ArpSettings::formant, .id = "arpfmt", .kind = Kind::Plain},
    Field{.name = "n_steps",
          .member = &ArpSettings::n_steps,
          .id = "arpsn",
          .kind = Kind::Clamp,
          .lo = 1,
          .hi = 32},
    Field{.name = "steps", .member = &ArpSettings::steps, .derive = derive_arp_steps},
    Field{.name = "held", .member = &ArpSettings::held},
    Field{.name = "played", .member = &ArpSettings::played},
    Field{.name = "played_n", .member = &ArpSettings::played_n},
    Field{.name = "key", .member = &ArpSettings::key, .id = "key", .kind = Kind::Clamp, .lo = 0, .hi = 11},
    Field{.name = "mask", .member = &ArpSettings::mask},  // the tuner's, put in by the Settings row "arp"
    Field{.name = "free", .member = &ArpSettings::free, .id = "arpfree", .kind = Kind::On},
    Field{.name = "sib_pass", .member = &ArpSettings::sib_pass, .id = "arpsib", .kind = Kind::Percent},
    Field{.name = "map_style",
          .member = &ArpSettings::map_style,
          .id = "arpmap",
          .kind = Kind::Clamp,
          .lo = 0,
          .hi = 255},
    Field{.name = "guard", .member = &ArpSettings::guard, .id = "arpgrd", .kind = Kind::Plain},
    Field{.name = "atk_ms", .member = &ArpSettings::atk_ms, .id = "arpatk", .kind = Kind::Plain},
    Field{.name = "dec_ms", .member = &ArpSettings::dec_ms, .id = "arpdec", .kind = Kind::Plain},
    Field{.name = "sus", .member = &ArpSettings::sus, .id = "arpsus", .kind = Kind::Percent},
    Field{.name = "rel_ms", .member = &ArpSettings::rel_ms, .id = "arprel", .kind = Kind::Plain},
    Field{.name = "tone_hz", .member = &ArpSettings::tone_hz, .id = "arptone", .kind = Kind::Plain},
    Field{.name = "engine",
          .member = &ArpSettings::engine,
          .id = "arpeng",
          .kind = Kind::Clamp,
          .lo = 0,
          .hi = 255},
    Field{.name = "hold", .member = &ArpSettings::hold, .id = "arphold", .kind = Kind::On},
    Field{
        .name = "bars", .member = &ArpSettings::bars, .id = "arpbars", .kind = Kind::Clamp, .lo = 0, .hi = 3},
};

inline constexpr Table BAND_FIELDS{
    Field{.name = "on", .member = &Band::on, .id = "on", .kind = Kind::On},
    Field{.name = "kind", .member = &Band::kind, .id = "t", .kind = Kind::Index},
    Field{.name = "freq", .member = &Band::freq, .id = "f", .kind = Kind::Plain},
    Field{.name = "gain", .member = &Band::gain, .id = "g", .kind = Kind::Plain},
    Field{.name = "q", .member = &Band::q, .id = "q", .kind = Kind::Plain},
    Field{.name = "dyn_on", .member = &Band::dyn_on, .id = "dyn", .kind = Kind::On},
    Field{.name = "dyn_thr", .member = &Band::dyn_thr, .id = "dthr", .kind = Kind::Plain},
    Field{.name = "dyn_range", .member = &Band::dyn_range, .id = "drng", .kind = Kind::Plain},
};

inline constexpr Table DBL_VOICE_FIELDS{
    Field{.name = "on", .member = &DblVoice::on, .id = "von", .kind = Kind::On},
    Field{.name = "gain_db", .member = &DblVoice::gain_db, .id = "vgain", .kind = Kind::Plain},
    Field{.name = "pan", .member = &DblVoice::pan, .id = "vpan", .kind = Kind::Percent},
    Field{.name = "delay_ms", .member = &DblVoice::delay_ms, .id = "vdel", .kind = Kind::Plain},
    Field{.name = "detune_cents", .member = &DblVoice::detune_cents, .id = "vdet", .kind = Kind::Plain},
    Field{.name = "depth", .member = &DblVoice::depth, .id = "vdep", .kind = Kind::Percent},
    Field{.name = "rate", .member = &DblVoice::rate, .id = "vrate", .kind = Kind::Plain},
    Field{.name = "octave", .member = &DblVoice::octave, .id = "voct", .kind = Kind::Integer},
    Field{.name = "character", .member = &DblVoice::character, .id = "vchar", .kind = Kind::Plain},
    Field{.name = "behind", .member = &DblVoice::behind, .id = "vfb", .kind = Kind::Behind, .with = "vback"},
    Field{.name = "front", .member = &DblVoice::front, .id = "vfb", .kind = Kind::Front, .with = "vback"},
    Field{.name = "z", .member = &DblVoice::z, .id = "vz", .kind = Kind::Percent},
};

inline constexpr Table TAP_FIELDS{
    Field{.name = "on", .member = &Tap::on, .id = "pon", .kind = Kind::On},
    Field{.name = "sixteenths", .member = &Tap::sixteenths, .id = "ptime", .kind = Kind::Plain},
    Field{.name = "level", .member = &Tap::level, .id = "plev", .kind = Kind::Percent},
    Field{.name = "pan", .member = &Tap::pan, .id = "ppan", .kind = Kind::Percent},
    Field{.name = "high_cut", .member = &Tap::high_cut, .id = "pcut", .kind = Kind::Plain},
};

// Layer B's ids; layer C reads the same with "rc" in place of "rb".
inline constexpr Table REV_LAYER_FIELDS{
    Field{.name = "on", .member = &RevLayer::on, .id = "rb_on", .kind = Kind::On},
    Field{.name = "kind", .member = &RevLayer::kind, .id = "rbk", .kind = Kind::Index},
    Field{.name = "level", .member = &RevLayer::level, .id = "rbl", .kind = Kind::Percent},
    Field{.name = "size", .member = &RevLayer::size, .id = "rbs", .kind = Kind::Percent},
    Field{.name = "pre_ms", .member = &RevLayer::pre_ms, .id = "rbp", .kind = Kind::Plain},
    Field{.name = "damp", .member = &RevLayer::damp, .id = "rbd", .kind = Kind::Percent},
    Field{.name = "width", .member = &RevLayer::width, .id = "rbw", .kind = Kind::Percent},
    Field{.name = "lc", .member = &RevLayer::lc, .id = "rblc", .kind = Kind::Plain},
    Field{.name = "hc", .member = &RevLayer::hc, .id = "rbhc", .kind = Kind::Plain},
    Field{.name = "duck", .member = &RevLayer::duck, .id = "rbdu", .kind = Kind::Percent},
    Field{.name = "shimmer", .member = &RevLayer::shimmer, .id = "rbsh", .kind = Kind::Percent},
    Field{.name = "reverse", .member = &RevLayer::reverse, .id = "rbrv", .kind = Kind::Percent},
};

inline constexpr Table SLOT_FIELDS{
    Field{.name = "kind", .member = &SlotSettings::kind, .id = "rkk", .kind = Kind::Index},
    Field{.name = "on", .member = &SlotSettings::on, .id = "rko", .kind = Kind::On},
    Field{.name = "mix", .member = &SlotSettings::mix, .id = "rkm", .kind = Kind::Percent},
    Field{.name = "a", .member = &SlotSettings::a, .id = "rka", .kind = Kind::Plain},
    Field{.name = "b", .member = &SlotSettings::b, .id = "rkb", .kind = Kind::Plain},
    Field{.name = "c", .member = &SlotSettings::c, .id = "rkc", .kind = Kind::Plain},
    Field{.name = "d", .member = &SlotSettings::d, .id = "rkd", .kind = Kind::Plain},
    Field{.name = "e", .member = &SlotSettings::e, .id = "rke", .kind = Kind::Plain},
    Field{.name = "f", .member = &SlotSettings::f, .id = "rkf", .kind = Kind::Plain},
    Field{.name = "dly_ms", .member = &SlotSettings::dly_ms, .id = "rkg", .kind = Kind::Plain},
};

inline constexpr Table MB_BAND_FIELDS{
    Field{.name = "thresh", .member = &MbBand::thresh, .id = "mbt", .kind = Kind::Plain},
    Field{.name = "ratio", .member = &MbBand::ratio, .id = "mbr", .kind = Kind::Plain},
    Field{.name = "gain", .member = &MbBand::gain, .id = "mbg", .kind = Kind::Plain},
};

inline constexpr Table SMOOTH_FIELDS{
    Field{.name = "amount", .member = &SmoothSettings::amount, .id = "sm_amt", .kind = Kind::Percent},
    Field{.name = "mode", .member = &SmoothSettings::mode, .id = "sm_mode", .kind = Kind::Index},
    Field{.name = "regions",
          .member = &SmoothSettings::regions,
          .id = "sm_lo sm_mid sm_hi",
          .kind = Kind::Percent,
          .elements = Elements::Listed},
    Field{.name = "xlo", .member = &SmoothSettings::xlo, .id = "sm_xlo", .kind = Kind::Plain},
    Field{.name = "xhi",
          .member = &SmoothSettings::xhi,
          .id = "sm_xhi",
          .kind = Kind::Crossover,
          .with = "sm_xlo"},
};

inline constexpr Table RESTORE_FIELDS{
    Field{.name = "noise", .member = &RestoreSettings::noise, .id = "rnoise", .kind = Kind::On},
    Field{.name = "noise_amt", .member = &RestoreSettings::noise_amt, .id = "rnamt", .kind = Kind::Percent},
    Field{.name = "room", .member = &RestoreSettings::room, .id = "rroom", .kind = Kind::On},
    Field{.name = "room_amt", .member = &RestoreSettings::room_amt, .id = "rramt", .kind = Kind::Percent},
    Field{.name = "room_size", .member = &RestoreSettings::room_size, .id = "rrsize", .kind = Kind::Plain},
    Field{.name = "fast", .member = &RestoreSettings::fast, .id = "rfast", .kind = Kind::On},
    Field{.name = "listen", .member = &RestoreSettings::listen, .id = "rlisten", .kind = Kind::On},
};

inline constexpr Table PAD_FX_FIELDS{
    Field{.name = "effect", .member = &PadFx::effect}, Field{.name = "a", .member = &PadFx::a},
    Field{.name = "b", .member = &PadFx::b},           Field{.name = "c", .member = &PadFx::c},
    Field{.name = "mix", .member = &PadFx::mix},
};

inline constexpr Table COPY_OPT_FIELDS{
    Field{.name = "parallel", .member = &CopyOpt::parallel},
    Field{.name = "level", .member = &CopyOpt::level},
    Field{.name = "chan", .member = &CopyOpt::chan},
    Field{.name = "follow", .member = &CopyOpt::follow},
    Field{.name = "thresh", .member = &CopyOpt::thresh},
    Field{.name = "auto_match", .member = &CopyOpt::auto_match},
    Field{.name = "trim_db", .member = &CopyOpt::trim_db},
    Field{.name = "invert", .member = &CopyOpt::invert},
};

// [SECTION] Settings

// The pan and mix-width parameters by section id; tune (3) and pitch edit (12) have none.
inline constexpr std::string_view SECTION_PAN_IDS =
    "pncl pneq pndy - pnto pnfx pnrk pndb pndl pnrv pnim pnhm - pnar";
inline constexpr std::string_view SECTION_WIDTH_IDS =
    "wdcl wdeq wddy - wdto wdfx wdrk wddb wddl wdrv wdim wdhm - wdar";

// Fields marked "block" are filled after this table, by the synced times and the block settings.
inline constexpr Table SETTINGS_FIELDS{
    // Master, cleanup, EQ and main dynamics
    Field{.name = "input_db", .member = &Settings::input_db, .id = "in", .kind = Kind::Plain},
    Field{.name = "output_db", .member = &Settings::output_db, .id = "out", .kind = Kind::Plain},
    Field{.name = "out_pan", .member = &Settings::out_pan, .id = "outpan", .kind = Kind::Percent},
    Field{.name = "mix", .member = &Settings::mix, .id = "mix", .kind = Kind::Percent},
    Field{.name = "bypass", .member = &Settings::bypass, .id = "byp", .kind = Kind::On},
    Field{.name = "clean_on", .member = &Settings::clean_on, .id = "c_on", .kind = Kind::On},
    Field{.name = "hpf", .member = &Settings::hpf, .id = "hpf", .kind = Kind::Plain},
    Field{.name = "plosive", .member = &Settings::plosive, .id = "plos", .kind = Kind::Percent},
    Field{.name = "gate_db", .member = &Settings::gate_db, .id = "gate", .kind = Kind::Plain},
    Field{.name = "leveler", .member = &Settings::leveler, .id = "lev", .kind = Kind::Percent},
    Field{.name = "lev_target", .member = &Settings::lev_target, .id = "levt", .kind = Kind::Plain},
    Field{.name = "eq_on", .member = &Settings::eq_on, .id = "eq_on", .kind = Kind::On},
    Field{.name = "eq_linear", .member = &Settings::eq_linear, .id = "eqlin", .kind = Kind::On},
    Field{.name = "eq", .member = &Settings::eq},
    Field{.name = "dyn_on", .member = &Settings::dyn_on, .id = "d_on", .kind = Kind::On},
    Field{.name = "comp_thresh", .member = &Settings::comp_thresh, .id = "thr", .kind = Kind::Plain},
    Field{.name = "comp_ratio", .member = &Settings::comp_ratio, .id = "ratio", .kind = Kind::Plain},
    Field{.name = "comp_attack", .member = &Settings::comp_attack, .id = "atk", .kind = Kind::Plain},
    Field{.name = "comp_release", .member = &Settings::comp_release, .id = "rel", .kind = Kind::Plain},
    Field{.name = "comp_makeup", .member = &Settings::comp_makeup, .id = "mkup", .kind = Kind::Plain},
    Field{.name = "ds_on", .member = &Settings::ds_on, .id = "ds_on", .kind = Kind::On},
    Field{.name = "deess", .member = &Settings::deess, .id = "deess", .kind = Kind::Percent},

    // Tune, tone and FX
    Field{.name = "tune", .member = &Settings::tune},
    Field{.name = "tone_on", .member = &Settings::tone_on, .id = "e_on", .kind = Kind::On},
    Field{.name = "drive", .member = &Settings::drive, .id = "drive", .kind = Kind::Percent},
    Field{.name = "low_db", .member = &Settings::low_db, .id = "low", .kind = Kind::Plain},
    Field{.name = "presence_db", .member = &Settings::presence_db, .id = "pres", .kind = Kind::Plain},
    Field{.name = "air_db", .member = &Settings::air_db, .id = "air", .kind = Kind::Plain},
    Field{.name = "fx_on", .member = &Settings::fx_on, .id = "f_on", .kind = Kind::On},
    Field{.name = "dist_mix", .member = &Settings::dist_mix, .id = "dist", .kind = Kind::Percent},
    Field{.name = "dist_drive", .member = &Settings::dist_drive, .id = "distdrv", .kind = Kind::Percent},
    Field{.name = "dist_type", .member = &Settings::dist_type, .id = "disttype", .kind = Kind::Index},
    Field{.name = "dist_type2", .member = &Settings::dist_type2, .id = "disttype2", .kind = Kind::Index},
    Field{.name = "dist_blend", .member = &Settings::dist_blend, .id = "distbl", .kind = Kind::Percent},
    Field{.name = "dist_tone", .member = &Settings::dist_tone, .id = "disttone", .kind = Kind::Plain},
    Field{.name = "lofi", .member = &Settings::lofi, .id = "lofi", .kind = Kind::Percent},
    Field{.name = "chorus_mix", .member = &Settings::chorus_mix, .id = "cho", .kind = Kind::Percent},
    Field{.name = "chorus_rate", .member = &Settings::chorus_rate, .id = "chorate", .kind = Kind::Plain},
    Field{.name = "chorus_depth", .member = &Settings::chorus_depth, .id = "chodep", .kind = Kind::Percent},
    Field{.name = "ens_mix", .member = &Settings::ens_mix, .id = "ens", .kind = Kind::Percent},
    Field{.name = "ens_rate", .member = &Settings::ens_rate, .id = "ensrate", .kind = Kind::Plain},
    Field{.name = "ens_depth", .member = &Settings::ens_depth, .id = "ensdep", .kind = Kind::Percent},
    Field{.name = "phaser_mix", .member = &Settings::phaser_mix, .id = "pha", .kind = Kind::Percent},
    Field{.name = "phaser_rate", .member = &Settings::phaser_rate, .id = "pharate", .kind = Kind::Plain},

    // Space, imager and section mixes
    Field{.name = "space_on", .member = &Settings::space_on, .kind = Kind::Fixed, .arg = 1.0f},
    Field{.name = "doubler", .member = &Settings::doubler, .id = "dbl", .kind = Kind::Percent},
    Field{.name = "delay_mix", .member = &Settings::delay_mix, .id = "dly", .kind = Kind::Percent},
    Field{.name = "delay_div", .member = &Settings::delay_div, .id = "dlydiv", .kind = Kind::Index},
    Field{.name = "delay_fb", .member = &Settings::delay_fb, .id = "dlyfb", .kind = Kind::Percent},
    Field{.name = "delay_tone", .member = &Settings::delay_tone, .id = "dlytone", .kind = Kind::Plain},
    Field{.name = "pingpong", .member = &Settings::pingpong, .id = "pp", .kind = Kind::On},
    Field{.name = "rev_mix", .member = &Settings::rev_mix, .id = "rev", .kind = Kind::Percent},
    Field{.name = "rev_size", .member = &Settings::rev_size, .id = "rsize", .kind = Kind::Percent},
    Field{.name = "rev_damp", .member = &Settings::rev_damp, .id = "rdamp", .kind = Kind::Percent},
    Field{.name = "rev_pre", .member = &Settings::rev_pre, .id = "rpre", .kind = Kind::Plain},
    Field{.name = "img_on", .member = &Settings::img_on, .id = "i_on", .kind = Kind::On},
    Field{.name = "low_width", .member = &Settings::low_width, .id = "wlow", .kind = Kind::Percent},
    Field{.name = "mid_width", .member = &Settings::mid_width, .id = "wmid", .kind = Kind::Percent},
    Field{.name = "high_width", .member = &Settings::high_width, .id = "whigh", .kind = Kind::Percent},
    Field{.name = "spread", .member = &Settings::spread, .id = "spread", .kind = Kind::Percent},
    Field{.name = "low_x", .member = &Settings::low_x, .id = "xlow", .kind = Kind::Plain},
    Field{.name = "high_x",
          .member = &Settings::high_x,
          .id = "xhigh",
          .kind = Kind::Crossover,
          .with = "xlow"},
    Field{.name = "ceiling", .member = &Settings::ceiling, .id = "ceil", .kind = Kind::Plain},
    Field{.name = "clean_mix", .member = &Settings::clean_mix, .id = "cmix", .kind = Kind::Percent},
    Field{.name = "eq_mix", .member = &Settings::eq_mix, .id = "eqmix", .kind = Kind::Percent},
    Field{.name = "comp_mix", .member = &Settings::comp_mix, .id = "dmix", .kind = Kind::Percent},
    Field{.name = "ds_mix", .member = &Settings::ds_mix, .id = "dsmix", .kind = Kind::Percent},
    Field{.name = "tune_mix", .member = &Settings::tune_mix, .id = "tmix", .kind = Kind::Percent},
    Field{.name = "tone_mix", .member = &Settings::tone_mix, .id = "emix", .kind = Kind::Percent},
    Field{.name = "fx_mix", .member = &Settings::fx_mix, .id = "fmix", .kind = Kind::Percent},
    Field{.name = "img_mix", .member = &Settings::img_mix, .id = "imix", .kind = Kind::Percent},

    // Harmony placement, doubler and delay taps
    Field{.name = "harm_mix",
          .member = &Settings::harm_mix,
          .id = "hmix",
          .kind = Kind::ClampedPercent,
          .arg = 2.0f,
          .lo = 0.0f,
          .hi = 1.0f,
          .gate = "h_on"},
    Field{.name = "harm_pan", .member = &Settings::harm_pan, .id = "hpan", .kind = Kind::Percent},
    Field{.name = "harm_behind",
          .member = &Settings::harm_behind,
          .id = "hfb",
          .kind = Kind::Behind,
          .with = "hback"},
    Field{.name = "harm_3d", .member = &Settings::harm_3d, .id = "harm3d", .kind = Kind::On},
    Field{.name = "harm_room", .member = &Settings::harm_room, .id = "hroom", .kind = Kind::Index},
    Field{.name = "harm_room_m", .member = &Settings::harm_room_m, .id = "hrsize", .kind = Kind::Plain},
    Field{.name = "harm_front",
          .member = &Settings::harm_front,
          .id = "hfb",
          .kind = Kind::Front,
          .with = "hback"},
    Field{.name = "harm_z", .member = &Settings::harm_z, .id = "hz", .kind = Kind::Percent},
    Field{.name = "dbl_room", .member = &Settings::dbl_room, .id = "droom", .kind = Kind::Index},
    Field{.name = "dbl_room_m", .member = &Settings::dbl_room_m, .id = "drsize", .kind = Kind::Plain},
    Field{.name = "harm_motion", .member = &Settings::harm_motion, .id = "hmotion", .kind = Kind::Index},
    Field{.name = "harm_motion_rate",
          .member = &Settings::harm_motion_rate,
          .id = "hmrate",
          .kind = Kind::Index},
    Field{.name = "harm_motion_size",
          .member = &Settings::harm_motion_size,
          .id = "hmsize",
          .kind = Kind::Percent},
    Field{.name = "dbl_motion", .member = &Settings::dbl_motion, .id = "dmotion", .kind = Kind::Index},
    Field{
        .name = "dbl_motion_rate", .member = &Settings::dbl_motion_rate, .id = "dmrate", .kind = Kind::Index},
    Field{.name = "dbl_motion_size",
          .member = &Settings::dbl_motion_size,
          .id = "dmsize",
          .kind = Kind::Percent},
    Field{.name = "harm_delay_ms", .member = &Settings::harm_delay_ms, .id = "hdel", .kind = Kind::Plain},
    Field{.name = "dbl_voices", .member = &Settings::dbl_voices},
    Field{.name = "dbl_3d", .member = &Settings::dbl_3d, .id = "dbl3d", .kind = Kind::On},
    Field{.name = "mb_solo", .member = &Settings::mb_solo},          // block
    Field{.name = "img_solo", .member = &Settings::img_solo},        // block
    Field{.name = "mb_compare", .member = &Settings::mb_compare},    // block
    Field{.name = "img_compare", .member = &Settings::img_compare},  // block
    Field{.name = "dbl_lc", .member = &Settings::dbl_lc, .id = "dbllc", .kind = Kind::Plain},
    Field{.name = "dbl_hc", .member = &Settings::dbl_hc, .id = "dblhc", .kind = Kind::Plain},
    Field{.name = "dbl_lc_slope",
          .member = &Settings::dbl_lc_slope,
          .id = "dbllcs",
          .kind = Kind::Clamp,
          .lo = 0,
          .hi = 3},
    Field{.name = "dbl_hc_slope",
          .member = &Settings::dbl_hc_slope,
          .id = "dblhcs",
          .kind = Kind::Clamp,
          .lo = 0,
          .hi = 3},
    Field{.name = "dbl_lc_reso", .member = &Settings::dbl_lc_reso, .id = "dbllcr", .kind = Kind::Percent},
    Field{.name = "dbl_hc_reso", .member = &Settings::dbl_hc_reso, .id = "dblhcr", .kind = Kind::Percent},
    Field{.name = "taps", .member = &Settings::taps},
    Field{.name = "taps_mix", .member = &Settings::taps_mix, .id = "tapmix", .kind = Kind::Percent},
    Field{.name = "tap_mod_rate", .member = &Settings::tap_mod_rate, .id = "tapmr", .kind = Kind::Plain},
    Field{.name = "tap_mod_depth", .member = &Settings::tap_mod_depth, .id = "tapmd", .kind = Kind::Percent},

    // Limiter, mic model, clipper and monitor
    Field{.name = "lim_on", .member = &Settings::lim_on, .id = "lon", .kind = Kind::On},
    Field{.name = "lim_drive", .member = &Settings::lim_drive, .id = "ldrv", .kind = Kind::Plain},
    Field{.name = "lim_release", .member = &Settings::lim_release, .id = "lrel", .kind = Kind::Plain},
    Field{.name = "mic_on", .member = &Settings::mic_on, .id = "micon", .kind = Kind::On},
    Field{.name = "mic_from", .member = &Settings::mic_from, .id = "micfrom", .kind = Kind::Index},
    Field{.name = "mic_to", .member = &Settings::mic_to, .id = "micto", .kind = Kind::Index},
    Field{.name = "mic_amt", .member = &Settings::mic_amt, .id = "micamt", .kind = Kind::Percent},
    Field{.name = "mic_from_db", .member = &Settings::mic_from_db, .id = "micfromdb", .kind = Kind::Index},
    Field{.name = "mic_to_db", .member = &Settings::mic_to_db, .id = "mictodb", .kind = Kind::Index},
    Field{.name = "mic_from_sw", .member = &Settings::mic_from_sw, .id = "micfromsw", .kind = Kind::Index},
    Field{.name = "mic_to_sw", .member = &Settings::mic_to_sw, .id = "mictosw", .kind = Kind::Index},
    Field{.name = "mic_dist", .member = &Settings::mic_dist, .id = "micdist", .kind = Kind::Plain},
    Field{.name = "clip_on", .member = &Settings::clip_on, .id = "clipon", .kind = Kind::On},
    Field{.name = "clip_push", .member = &Settings::clip_push, .id = "clipdrv", .kind = Kind::Plain},
    Field{.name = "clip_soft", .member = &Settings::clip_soft, .id = "clipsoft", .kind = Kind::Percent},
    Field{.name = "out_mode", .member = &Settings::out_mode, .id = "omode", .kind = Kind::Index},

    // Space sections, backing voices, cleanup and quality extras
    Field{.name = "dbl_on", .member = &Settings::dbl_on, .id = "dbl_on", .kind = Kind::On},
    Field{.name = "dly_on", .member = &Settings::dly_on, .id = "dly_on", .kind = Kind::On},
    Field{.name = "rev_on", .member = &Settings::rev_on, .id = "rev_on", .kind = Kind::On},
    Field{.name = "dbl_sec", .member = &Settings::dbl_sec, .id = "dblsec", .kind = Kind::Percent},
    Field{.name = "dly_sec", .member = &Settings::dly_sec, .id = "dlysec", .kind = Kind::Percent},
    Field{.name = "rev_sec", .member = &Settings::rev_sec, .id = "revsec", .kind = Kind::Percent},
    Field{.name = "dly_duck", .member = &Settings::dly_duck, .id = "dlyduck", .kind = Kind::Percent},
    Field{.name = "rev_duck", .member = &Settings::rev_duck, .id = "revduck", .kind = Kind::Percent},
    Field{.name = "rev_lc", .member = &Settings::rev_lc, .id = "revlc", .kind = Kind::Plain},
    Field{.name = "rev_hc", .member = &Settings::rev_hc, .id = "revhc", .kind = Kind::Plain},
    Field{.name = "rev_width", .member = &Settings::rev_width, .id = "revwid", .kind = Kind::Percent},
    Field{.name = "harm_sec", .member = &Settings::harm_sec, .id = "hsec", .kind = Kind::Percent},
    Field{.name = "harm_lead",
          .member = &Settings::harm_lead,
          .id = "hlead",
          .kind = Kind::GainAbove,
          .arg = HARM_LEAD_SILENT_DB},
    Field{.name = "harm_tone", .member = &Settings::harm_tone, .id = "hbtone", .kind = Kind::Percent},
    Field{.name = "harm_dist", .member = &Settings::harm_dist, .id = "hbdist", .kind = Kind::Percent},
    Field{.name = "harm_glue", .member = &Settings::harm_glue, .id = "hbglue", .kind = Kind::Percent},
    Field{.name = "gate_range", .member = &Settings::gate_range, .id = "grange", .kind = Kind::Plain},
    Field{.name = "gate_release", .member = &Settings::gate_release, .id = "grel", .kind = Kind::Plain},
    Field{.name = "breath", .member = &Settings::breath, .id = "breath", .kind = Kind::Percent},
    Field{.name = "dehum",
          .member = &Settings::dehum,
          .id = "dehum",
          .kind = Kind::Table,
          .table = {0.0f, 50.0f, 60.0f}},
    Field{.name = "oversample", .member = &Settings::oversample, .id = "os", .kind = Kind::On},
    Field{.name = "os_tone",
          .member = &Settings::os_tone,
          .id = "os_tone",
          .kind = Kind::Clamp,
          .lo = 0,
          .hi = 255},
    Field{
        .name = "os_fx", .member = &Settings::os_fx, .id = "os_fx", .kind = Kind::Clamp, .lo = 0, .hi = 255},
    Field{.name = "true_peak", .member = &Settings::true_peak, .id = "tp", .kind = Kind::On},
    Field{.name = "lmatch", .member = &Settings::lmatch, .id = "lmatch", .kind = Kind::On},
    Field{.name = "cmp_ref", .member = &Settings::cmp_ref},  // block
    Field{.name = "declick", .member = &Settings::declick, .id = "declick", .kind = Kind::Percent},

    // Second compressor, de-esser and tone extras
    Field{.name = "comp_kind", .member = &Settings::comp_kind, .id = "ckind", .kind = Kind::Index},
    Field{.name = "sc_hpf",
          .member = &Settings::sc_hpf,
          .id = "schpf",
          .kind = Kind::ZeroAtOrBelow,
          .arg = SC_HPF_OFF_HZ},
    Field{.name = "comp2_on", .member = &Settings::comp2_on, .id = "c2_on", .kind = Kind::On},
    Field{.name = "comp2_kind", .member = &Settings::comp2_kind, .id = "c2kind", .kind = Kind::Index},
    Field{.name = "comp_knee", .member = &Settings::comp_knee, .id = "knee", .kind = Kind::Plain},
    Field{.name = "comp2_knee", .member = &Settings::comp2_knee, .id = "knee2", .kind = Kind::Plain},
    Field{.name = "mb_up", .member = &Settings::mb_up, .id = "mbup", .kind = Kind::Percent},
    Field{.name = "mb_depth", .member = &Settings::mb_depth, .id = "mbdep", .kind = Kind::Percent},
    Field{.name = "comp2_thresh", .member = &Settings::comp2_thresh, .id = "thr2", .kind = Kind::Plain},
    Field{.name = "comp2_ratio", .member = &Settings::comp2_ratio, .id = "ratio2", .kind = Kind::Plain},
    Field{.name = "comp2_attack", .member = &Settings::comp2_attack, .id = "atk2", .kind = Kind::Plain},
    Field{.name = "comp2_release", .member = &Settings::comp2_release, .id = "rel2", .kind = Kind::Plain},
    Field{.name = "comp2_makeup", .member = &Settings::comp2_makeup, .id = "mkup2", .kind = Kind::Plain},
    Field{.name = "ds_freq", .member = &Settings::ds_freq, .id = "dsfreq", .kind = Kind::Plain},
    Field{.name = "deess2", .member = &Settings::deess2, .id = "deess2", .kind = Kind::Percent},
    Field{.name = "ds_freq2", .member = &Settings::ds_freq2, .id = "dsfreq2", .kind = Kind::Plain},
    Field{.name = "ds_listen", .member = &Settings::ds_listen, .id = "dslisten", .kind = Kind::On},
    Field{.name = "ds_smart", .member = &Settings::ds_smart, .id = "dssmart", .kind = Kind::On},
    Field{.name = "sat_kind", .member = &Settings::sat_kind, .id = "satk", .kind = Kind::Index},
    Field{.name = "sat_kind2", .member = &Settings::sat_kind2, .id = "satk2", .kind = Kind::Index},
    Field{.name = "sat_blend", .member = &Settings::sat_blend, .id = "satbl", .kind = Kind::Percent},
    Field{.name = "tilt", .member = &Settings::tilt, .id = "tilt", .kind = Kind::Plain},
    Field{.name = "exciter", .member = &Settings::exciter, .id = "exc", .kind = Kind::Percent},
    Field{.name = "exc_freq", .member = &Settings::exc_freq, .id = "excf", .kind = Kind::Plain},
    Field{.name = "dbl_rand", .member = &Settings::dbl_rand, .id = "dblrnd", .kind = Kind::Plain},

    // Echo, reverb extras, freeze, order and rack
    Field{.name = "echo_ms_mode", .member = &Settings::echo_ms_mode, .id = "echoms", .kind = Kind::On},
    Field{.name = "echo_ms", .member = &Settings::echo_ms, .id = "echot", .kind = Kind::Plain},
    Field{.name = "throw_mode", .member = &Settings::throw_mode, .id = "thrmode", .kind = Kind::On},
    Field{.name = "throw", .member = &Settings::throw_, .id = "throw", .kind = Kind::On},
    Field{.name = "echo_drive", .member = &Settings::echo_drive, .id = "echodrv", .kind = Kind::Percent},
    Field{.name = "echo_pitch", .member = &Settings::echo_pitch, .id = "echoptc", .kind = Kind::Plain},
    Field{.name = "sweep_depth", .member = &Settings::sweep_depth, .id = "sweepd", .kind = Kind::Percent},
    Field{.name = "sweep_rate", .member = &Settings::sweep_rate, .id = "sweepr", .kind = Kind::Plain},
    Field{.name = "rev_kind", .member = &Settings::rev_kind, .id = "revk", .kind = Kind::Index},
    Field{.name = "shimmer", .member = &Settings::shimmer, .id = "shim", .kind = Kind::Percent},
    Field{.name = "rev_reverse", .member = &Settings::rev_reverse, .id = "revrev", .kind = Kind::Percent},
    Field{.name = "freeze", .member = &Settings::freeze, .id = "freeze", .kind = Kind::On},
    Field{.name = "freeze_vocal", .member = &Settings::freeze_vocal, .id = "frzvoc", .kind = Kind::On},
    Field{.name = "freeze_beat", .member = &Settings::freeze_beat, .id = "frzbt", .kind = Kind::On},
    Field{.name = "order", .member = &Settings::order},  // block: the live order
    Field{.name = "auto_loud",
          .member = &Settings::auto_loud,
          .id = "aut_tgt",
          .kind = Kind::Plain,
          .gate = "aut_on"},
    Field{.name = "auto_center", .member = &Settings::auto_center, .id = "aut_ctr", .kind = Kind::On},
    Field{.name = "rev_layers", .member = &Settings::rev_layers, .elements = Elements::Layer},
    Field{.name = "haas", .member = &Settings::haas, .id = "haas", .kind = Kind::Plain},
    Field{.name = "autopan_depth", .member = &Settings::autopan_depth, .id = "apd", .kind = Kind::Percent},
    Field{.name = "autopan_rate", .member = &Settings::autopan_rate, .id = "apr", .kind = Kind::Plain},
    Field{.name = "rack", .member = &Settings::rack},
    Field{.name = "rack_on", .member = &Settings::rack_on, .id = "rk_on", .kind = Kind::On},
    Field{.name = "rack_mix", .member = &Settings::rack_mix, .id = "rkmix", .kind = Kind::Percent},

    // Multiband, smooth, mid/side, character, rider, ducking, match, pocket and pitch edit
    Field{.name = "mb_on", .member = &Settings::mb_on, .id = "mb_on", .kind = Kind::On},
    Field{.name = "mb", .member = &Settings::mb, .elements = Elements::Digit},
    Field{.name = "sm_on", .member = &Settings::sm_on, .id = "sm_on", .kind = Kind::On},
    Field{.name = "sm", .member = &Settings::sm},
    Field{.name = "sm_listen", .member = &Settings::sm_listen, .id = "sm_lis", .kind = Kind::On},
    Field{.name = "mb_xlo", .member = &Settings::mb_xlo, .id = "mbxl", .kind = Kind::Plain},
    Field{
        .name = "mb_xhi", .member = &Settings::mb_xhi, .id = "mbxh", .kind = Kind::Crossover, .with = "mbxl"},
    Field{.name = "mb_attack", .member = &Settings::mb_attack, .id = "mbatk", .kind = Kind::Plain},
    Field{.name = "mb_release", .member = &Settings::mb_release, .id = "mbrel", .kind = Kind::Plain},
    Field{.name = "ms_side_lc", .member = &Settings::ms_side_lc, .id = "mslc", .kind = Kind::Plain},
    Field{.name = "ms_side_air", .member = &Settings::ms_side_air, .id = "msair", .kind = Kind::Plain},
    Field{.name = "ms_mid_pres", .member = &Settings::ms_mid_pres, .id = "mspres", .kind = Kind::Plain},
    Field{.name = "throat", .member = &Settings::throat, .id = "throat", .kind = Kind::Percent},
    Field{.name = "nasal", .member = &Settings::nasal, .id = "nasal", .kind = Kind::Percent},
    Field{.name = "rider_mode", .member = &Settings::rider_mode, .id = "rdmode", .kind = Kind::Index},
    Field{.name = "rider_target", .member = &Settings::rider_target, .id = "rdtgt", .kind = Kind::Plain},
    Field{.name = "rider_range", .member = &Settings::rider_range, .id = "rdrng", .kind = Kind::Plain},
    Field{.name = "rider_speed", .member = &Settings::rider_speed, .id = "rdspd", .kind = Kind::Percent},
    Field{.name = "rider_read_db", .member = &Settings::rider_read_db, .id = "rdgain", .kind = Kind::Plain},
    Field{.name = "duck_from_sc", .member = &Settings::duck_from_sc, .id = "ducksc", .kind = Kind::On},
    Field{.name = "duck_both", .member = &Settings::duck_both, .id = "duckboth", .kind = Kind::On},
    Field{.name = "duck_off", .member = &Settings::duck_off, .id = "duckoff", .kind = Kind::On},
    Field{.name = "match_on", .member = &Settings::match_on, .id = "mt_on", .kind = Kind::On},
    Field{.name = "match_amt", .member = &Settings::match_amt, .id = "mtamt", .kind = Kind::Percent},
    Field{.name = "match_g", .member = &Settings::match_g, .id = "mtg", .kind = Kind::Plain},
    Field{.name = "pocket_on", .member = &Settings::pocket_on, .id = "pk_on", .kind = Kind::On},
    Field{.name = "pocket_amt", .member = &Settings::pocket_amt, .id = "pkamt", .kind = Kind::Percent},
    Field{.name = "pocket_max", .member = &Settings::pocket_max, .id = "pkmax", .kind = Kind::Plain},
    Field{.name = "pitch_edit_on", .member = &Settings::pitch_edit_on, .id = "pe_on", .kind = Kind::On},
    Field{.name = "capture_on", .member = &Settings::capture_on},  // block
    Field{.name = "capture_at",
          .member = &Settings::capture_at,
          .kind = Kind::Fixed,
          .arg = CAPTURE_AT_RAW_INPUT},

    // Section placement, arpeggiator, section options, pads, auto throw, restore, bus and profiling
    Field{.name = "sec_pan",
          .member = &Settings::sec_pan,
          .id = SECTION_PAN_IDS,
          .kind = Kind::Percent,
          .elements = Elements::Listed,
          .skip = place_off_read},
    Field{.name = "arp", .member = &Settings::arp, .derive = derive_arp_mask},
    Field{.name = "sec_width",
          .member = &Settings::sec_width,
          .id = SECTION_WIDTH_IDS,
          .kind = Kind::Percent,
          .elements = Elements::Listed,
          .skip = place_off_last},
    Field{.name = "stage_opts", .member = &Settings::stage_opts, .derive = derive_stage_opts},
    Field{.name = "pads",
          .member = &Settings::pads,
          .id = "pad",
          .kind = Kind::On,
          .elements = Elements::Digit},
    Field{.name = "pad_fx", .member = &Settings::pad_fx, .derive = derive_pad_fx},
    Field{.name = "athrow_mode",
          .member = &Settings::athrow_mode,
          .id = "athrow",
          .kind = Kind::Clamp,
          .lo = 0,
          .hi = 3},
    Field{.name = "fx_tempo", .member = &Settings::fx_tempo},  // block
    Field{.name = "athrow_level", .member = &Settings::athrow_level, .id = "athrowlv", .kind = Kind::Percent},
    Field{.name = "athrow_every",
          .member = &Settings::athrow_every,
          .id = "athrowev",
          .kind = Kind::Table,
          .table = {1.0f, 2.0f, 4.0f}},
    Field{.name = "restore", .member = &Settings::restore},
    Field{.name = "bus_duck_db", .member = &Settings::bus_duck_db},      // block, from "busduck"
    Field{.name = "bus_carve", .member = &Settings::bus_carve},          // block, from "buscarve"
    Field{.name = "bus_lead", .member = &Settings::bus_lead},            // block
    Field{.name = "bus_lead_pres", .member = &Settings::bus_lead_pres},  // block
    Field{.name = "cpu_probe", .member = &Settings::cpu_probe},          // block
};

// clang-format off
template <> struct Fields<HarmVoice> { static constexpr std::string_view name = "HarmVoice"; static constexpr const auto& rows = HARM_VOICE_FIELDS; };
template <> struct Fields<TuneSettings> { static constexpr std::string_view name = "TuneSettings"; static constexpr const auto& rows = TUNE_FIELDS; };
template <> struct Fields<ArpStep> { static constexpr std::string_view name = "ArpStep"; static constexpr const auto& rows = ARP_STEP_FIELDS; };
template <> struct Fields<ArpSettings> { static constexpr std::string_view name = "ArpSettings"; static constexpr const auto& rows = ARP_FIELDS; };
template <> struct Fields<Band> { static constexpr std::string_view name = "Band"; static constexpr const auto& rows = BAND_FIELDS; };
template <> struct Fields<DblVoice> { static constexpr std::string_view name = "DblVoice"; static constexpr const auto& rows = DBL_VOICE_FIELDS; };
template <> struct Fields<Tap> { static constexpr std::string_view name = "Tap"; static constexpr const auto& rows = TAP_FIELDS; };
template <> struct Fields<RevLayer> { static constexpr std::string_view name = "RevLayer"; static constexpr const auto& rows = REV_LAYER_FIELDS; };
template <> struct Fields<SlotSettings> { static constexpr std::string_view name = "SlotSettings"; static constexpr const auto& rows = SLOT_FIELDS; };
template <> struct Fields<MbBand> { static constexpr std::string_view name = "MbBand"; static constexpr const auto& rows = MB_BAND_FIELDS; };
template <> struct Fields<SmoothSettings> { static constexpr std::string_view name = "SmoothSettings"; static constexpr const auto& rows = SMOOTH_FIELDS; };
template <> struct Fields<RestoreSettings> { static constexpr std::string_view name = "RestoreSettings"; static constexpr const auto& rows = RESTORE_FIELDS; };
template <> struct Fields<PadFx> { static constexpr std::string_view name = "PadFx"; static constexpr const auto& rows = PAD_FX_FIELDS; };
template <> struct Fields<CopyOpt> { static constexpr std::string_view name = "CopyOpt"; static constexpr const auto& rows = COPY_OPT_FIELDS; };
template <> struct Fields<Settings> { static constexpr std::string_view name = "Settings"; static constexpr const auto& rows = SETTINGS_FIELDS; };
// clang-format on

// [SECTION] Parameters read beside the fields

// A parameter the snapshot steps read without a field of their own; `count` > 1 names a nested
// group "{id}_1" .. "{id}_{count}".
struct BesideParam {
    std::string_view id;
    std::uint8_t count = 1;
};

inline constexpr auto BESIDE_PARAMS = std::to_array<BesideParam>({
    {"scale"},
    {"n", 12},  // the note map
    {"apsync"},
    {"apdiv"},
    {"chosync"},
    {"chodiv"},  // synced rates
    {"enssync"},
    {"ensdiv"},
    {"phasync"},
    {"phadiv"},  //
    {"tmpown"},
    {"tmpbpm"},
    {"busduck"},
    {"buscarve"},
    {"buskey"}  // the block's tempo and vocal bus
});

}  // namespace keld
