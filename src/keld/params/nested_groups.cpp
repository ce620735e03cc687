/*
 * Holds the row tables of the nested parameter groups and turns them into parameter objects and
 * map entries. A row goes through nested_spec, which picks the element's name and default and
 * yields a Bool, Int or Float spec; the element builders make parameters from the specs and place
 * them in the element struct. The param_map functions pair the same rows' ids with pointers to the
 * members, and nest_entries adds the number and group. Everything is tied by position: row order,
 * the row numbers in the builders, member order and the pointer lists must change together.
 */
#include "keld/params/nested_groups.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "keld/params/enum_text.h"
#include "keld/params/param_builders.h"
#include "keld/params/value_text.h"
#include "keld/records/note_names.h"

namespace keld {

namespace {

using fw::ParamKind;

// [SECTION] Per-element defaults

constexpr std::array<float, HARM_VOICE_COUNT> HARM_INTERVAL{2, 4, -3, 7, -7, 6, 9};  // semitones
constexpr std::array<float, HARM_VOICE_COUNT> HARM_PAN{-60, 60, -30, 30, -90, 90, 0};
constexpr std::array<float, HARM_VOICE_COUNT> HARM_DELAY_MS{0, 12, 6, 18, 9, 15, 24};

// Switches are stored as floats because a per-element column is a span of float; nested_spec turns
// a non-zero value into on.
constexpr std::array<float, DBL_VOICE_COUNT> DBL_ON{1, 1, 0, 0};
constexpr std::array<float, DBL_VOICE_COUNT> DBL_GAIN_DB{-3, -3, -6, -6};
constexpr std::array<float, DBL_VOICE_COUNT> DBL_PAN{-80, 80, -40, 40};
// These delays and the pans above also feed dbl_front_back_default, so editing either column moves
// the default front/back position of that voice.
constexpr std::array<float, DBL_VOICE_COUNT> DBL_DELAY_MS{12, 19, 27, 34};
constexpr std::array<float, DBL_VOICE_COUNT> DBL_DETUNE_CT{-8, 8, -14, 14};
constexpr std::array<float, DBL_VOICE_COUNT> DBL_DEPTH_PCT{20, 20, 30, 30};
constexpr std::array<float, DBL_VOICE_COUNT> DBL_RATE_HZ{0.30f, 0.37f, 0.50f, 0.43f};

constexpr std::array<float, TAP_COUNT> TAP_ON{1, 1, 1, 1, 0, 0};
// Counted in sixteenth notes: 2 is an eighth, 4 a quarter, 12 a dotted half.
constexpr std::array<float, TAP_COUNT> TAP_SIXTEENTHS{2, 4, 6, 8, 10, 12};
constexpr std::array<float, TAP_COUNT> TAP_LEVEL_PCT{60, 52, 44, 36, 28, 20};
constexpr std::array<float, TAP_COUNT> TAP_PAN{-60, 60, -30, 30, -90, 90};

// EQ band types: 0 Bell, 1 Low Shelf, 2 High Shelf, 3 Low Cut.
constexpr float EQ_BELL = 0, EQ_LOW_SHELF = 1, EQ_HIGH_SHELF = 2, EQ_LOW_CUT = 3;
constexpr float BUTTERWORTH_Q = 0.707f;  // 1 / sqrt 2, as stored
constexpr std::array<float, EQ_BAND_COUNT> EQ_ON{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr std::array<float, EQ_BAND_COUNT> EQ_TYPE{EQ_LOW_CUT, EQ_LOW_SHELF, EQ_BELL, EQ_BELL,
                                                   EQ_BELL,    EQ_BELL,      EQ_BELL, EQ_BELL,
                                                   EQ_BELL,    EQ_BELL,      EQ_BELL, EQ_HIGH_SHELF};
constexpr std::array<float, EQ_BAND_COUNT> EQ_FREQ_HZ{40,   90,   160,  250,  400,  650,
                                                      1000, 1600, 2500, 4000, 7000, 12000};
// Shelves and cuts start Butterworth-flat, bells at 1.0.
constexpr std::array<float, EQ_BAND_COUNT> EQ_Q{BUTTERWORTH_Q, BUTTERWORTH_Q, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                BUTTERWORTH_Q};
constexpr float EQ_FREQ_SKEW = 0.2176376f;
constexpr float EQ_Q_SKEW = 0.2871746f;

// Centre frequencies of the match bands, carried by their value texts.
constexpr std::array<float, MATCH_BAND_COUNT> MATCH_BAND_HZ{100,  160,  250,  400,  630,   1000,
                                                            1600, 2500, 4000, 6300, 10000, 14000};

// [SECTION] Row makers

constexpr NestedRow on_off(std::string_view id, std::string_view name, bool on,
                           std::span<const float> per_element = {}) {
    // nested_spec takes just the name and default of a Bool row. When per_element is given, its
    // values replace `on`.
    return {.id = id,
            .name = name,
            .kind = ParamKind::Bool,
            .max = 1,
            .def = on ? 1.0f : 0.0f,
            .per_element = per_element};
}

constexpr NestedRow choice(std::string_view id, std::string_view name, float min, float max, float def,
                           IntTextFn text, std::span<const float> per_element = {}) {
    // Bounds and default travel as floats and are cast back to int32 in nested_spec, so they must
    // be whole numbers; a fraction would be cut off toward zero.
    return {.id = id,
            .name = name,
            .kind = ParamKind::Int,
            .min = min,
            .max = max,
            .def = def,
            .per_element = per_element,
            .int_text = text};
}

// The optional display settings of a float row, grouped so that a table entry names just those it
// changes. Left alone they mean continuous, linear, no unit and no text functions.
struct Look {
    float step = 0.0f;
    float skew = 1.0f;
    std::string_view unit;
    FloatTextFn text = nullptr;
    FloatParseFn parse = nullptr;
};

constexpr NestedRow number(std::string_view id, std::string_view name, float min, float max, float def,
                           Look look, std::span<const float> per_element = {}) {
    return {.id = id,
            .name = name,
            .min = min,
            .max = max,
            .def = def,
            .per_element = per_element,
            .step = look.step,
            .skew = look.skew,
            .unit = look.unit,
            .float_text = look.text,
            .float_parse = look.parse};
}

constexpr float SKEW_M1_5 = SKEW_2_POW_M1_5;
constexpr Look PCT{.step = 0.1f, .unit = "%", .text = fixed0_text};
constexpr Look KNOB{.text = unit_pct_text};
constexpr Look PAN{.step = 1, .text = pan_text};
constexpr Look FRONT_BACK{.step = 1, .text = front_back_text};
constexpr Look HEIGHT{.step = 1, .text = height_text};
constexpr Look MS{.skew = SKEW_M1_5, .unit = " ms", .text = ms_text};
constexpr Look SIGNED_DB{.step = 0.1f, .unit = " dB", .text = signed1_text};

// [SECTION] Rows

constexpr std::array RACK_SLOT_ROWS{
    choice("rkk", "Rack {} Effect", 0, 32, 0, rack_effect_text),
    on_off("rko", "Rack {} On", true),
    number("rkm", "Rack {} Mix", 0, 100, 100, PCT),
    number("rka", "Rack {} A", 0, 1, 0.5f, KNOB),
    number("rkb", "Rack {} B", 0, 1, 0.5f, KNOB),
    number("rkc", "Rack {} C", 0, 1, 0.5f, KNOB),
    number("rkd", "Rack {} D", 0, 1, 0.5f, KNOB),
    number("rke", "Rack {} E", 0, 1, 0.5f, KNOB),
    number("rkf", "Rack {} F", 0, 1, 0.5f, KNOB),
    number("rkg", "Rack {} Delay", 0, 1000, 0,
           {.skew = SKEW_M1_5, .text = auto_ms_text, .parse = auto_ms_parse}),
};

// A zero default beside a per-element column, as in hint, hpan and hdel, is a placeholder:
// element_default reads the column instead. hfb has no column, so each voice starts at 100.
constexpr std::array HARM_VOICE_ROWS{
    on_off("hon", "Harmony {} On", false),
    choice("hint", "Harmony {} Interval", -24, 24, 0, int_signed_text, HARM_INTERVAL),
    number("hfor", "Harmony {} Formant", -6, 6, 0, {.step = 0.1f, .unit = " st", .text = signed1_text}),
    number("hpan", "Harmony {} Pan", -100, 100, 0, PAN, HARM_PAN),
    number("hlev", "Harmony {} Level", -40, 12, -6, {.step = 0.1f, .unit = " dB", .text = db_inf_text}),
    number("hdel", "Harmony {} Delay", 0, 250, 0, MS, HARM_DELAY_MS),
    choice("hsm", "Harmony {} Mode", 0, 2, 0, scale_mode_text),
    on_off("hlock", "Harmony {} Lock", false),
    on_off("hback", "Harmony {} Behind", false),
    number("hfb", "Harmony {} Front/Back", -100, 100, 100, FRONT_BACK),
    number("hz", "Harmony {} Height", -100, 100, 0, HEIGHT),
};

// The value text is made per band (`match_gain_new`): it carries the band's centre frequency.
constexpr std::array MATCH_GAIN_ROWS{
    number("mtg", "Match Band {}", -12, 12, 0, {.step = 0.1f, .unit = " dB"}),
};

// "vfb" has no stored defaults: `dbl_voice_new` derives them.
constexpr std::array DBL_VOICE_ROWS{
    on_off("von", "Double {} On", false, DBL_ON),
    number("vgain", "Double {} Gain", -40, 12, 0, SIGNED_DB, DBL_GAIN_DB),
    number("vpan", "Double {} Pan", -100, 100, 0, PAN, DBL_PAN),
    number("vdel", "Double {} Delay", 0, 100, 0, MS, DBL_DELAY_MS),
    number("vdet", "Double {} Detune", -100, 100, 0, {.step = 0.1f, .unit = " ct", .text = signed0_text},
           DBL_DETUNE_CT),
    number("vdep", "Double {} Depth", 0, 100, 0, PCT, DBL_DEPTH_PCT),
    number("vrate", "Double {} Rate", 0.05f, 5, 0, {.skew = SKEW_M1_5, .unit = " Hz", .text = fixed2_text},
           DBL_RATE_HZ),
    choice("voct", "Double {} Octave", -2, 2, 0, octave_text),
    number("vchar", "Double {} Character", -6, 6, 0, {.step = 0.1f, .text = signed1_text}),
    on_off("vback", "Double {} Behind", false),
    number("vfb", "Double {} Front/Back", -100, 100, 0, FRONT_BACK),
    number("vz", "Double {} Height", -100, 100, 0, HEIGHT),
    on_off("vlock", "Double {} Lock", false),
};

// A 1/64 note is a quarter of a sixteenth and a triplet takes two thirds of it: 1/4 * 2/3 = 1/6.
constexpr float SIXTEENTH_TRIPLET_OF_64TH = 1.0f / 6.0f;  // a 1/64 triplet in sixteenths
// A whole sixteenth is 24 such steps and the minimum tap time is 4, so the defaults 2 to 12 fall
// on the step grid.
constexpr float TAP_TIME_STEP = 1.0f / 24.0f;             // a quarter of that triplet

// The placeholder 0 of ptime lies below its minimum of 1/6, so TAP_SIXTEENTHS must stay attached
// to that row.
constexpr std::array TAP_ROWS{
    on_off("pon", "Tap {} On", false, TAP_ON),
    number("ptime", "Tap {} Time", SIXTEENTH_TRIPLET_OF_64TH, 32, 0,
           {.step = TAP_TIME_STEP, .text = sixteenths_text}, TAP_SIXTEENTHS),
    number("plev", "Tap {} Level", 0, 100, 0, PCT, TAP_LEVEL_PCT),
    number("ppan", "Tap {} Pan", -100, 100, 0, PAN, TAP_PAN),
    number("pcut", "Tap {} Tone", 20, 20000, 7000, {.skew = SKEW_2_POW_M2, .unit = " Hz", .text = hz_text}),
};

// Freq and Q depend on their columns in the same way, since the placeholder 0 is outside both
// ranges. Gain has no column and starts at 0 dB in each band.
constexpr std::array EQ_BAND_ROWS{
    on_off("on", "EQ {} On", false, EQ_ON),
    choice("t", "EQ {} Type", 0, 5, 0, eq_type_text, EQ_TYPE),
    number("f", "EQ {} Freq", 20, 20000, 0, {.skew = EQ_FREQ_SKEW, .unit = " Hz", .text = hz_fine_text},
           EQ_FREQ_HZ),
    number("g", "EQ {} Gain", -24, 24, 0, SIGNED_DB),
    number("q", "EQ {} Q", 0.1f, 12, 0, {.skew = EQ_Q_SKEW, .text = fixed2_text}, EQ_Q),
    on_off("dyn", "EQ {} Dynamic", false),
    number("dthr", "EQ {} Dyn Threshold", -60, 0, -30, {.step = 0.5f, .unit = " dB", .text = fixed0_text}),
    number("drng", "EQ {} Dyn Range", -18, 18, -6, SIGNED_DB),
};

// The id is also what element_name tests to put a pitch-class name in place of the number, so
// changing it would turn the twelve names into Note 1 to Note 12.
constexpr std::array NOTE_ROWS{
    choice("n", "Note {}", 0, 2, 0, snap_mode_text),
};

// 60 + 77 + 12 + 52 + 30 + 96 + 12 = 339. Adding a row fails here until the group's factor in
// NESTED_PARAM_COUNT is raised; the order of the rows is not covered.
static_assert(RACK_SLOT_ROWS.size() * RACK_SLOT_COUNT + HARM_VOICE_ROWS.size() * HARM_VOICE_COUNT +
                  MATCH_GAIN_ROWS.size() * MATCH_BAND_COUNT + DBL_VOICE_ROWS.size() * DBL_VOICE_COUNT +
                  TAP_ROWS.size() * TAP_COUNT + EQ_BAND_ROWS.size() * EQ_BAND_COUNT +
                  NOTE_ROWS.size() * NOTE_COUNT ==
              NESTED_PARAM_COUNT);

// [SECTION] Building

std::string element_name(const NestedRow& row, std::size_t index) {
    // Only the notes are named by pitch class.
    if (row.id == "n") return fmt::format(fmt::runtime(row.name), pitch_class_name(static_cast<long>(index)));
    // The format string comes from a table, so fmt::runtime is needed in place of the compile-time
    // check; a malformed one throws when the name is made.
    return fmt::format(fmt::runtime(row.name), index + 1);
}

// An index past the column takes its last entry, so index 6 in the four-entry DBL_GAIN_DB gives
// -6. The empty case must be tested first, because size() - 1 would wrap around.
float element_default(const NestedRow& row, std::size_t index) {
    return row.per_element.empty() ? row.def : row.per_element[std::min(index, row.per_element.size() - 1)];
}

// Builds one parameter from row k. P decides which spec is taken out of the variant and must agree
// with the row's kind: asking for a FloatParam from a Bool row throws std::bad_variant_access. A P
// other than FloatParam or IntParam is treated as a bool.
template <class P>
P make(std::span<const NestedRow> rows, std::size_t k, std::size_t index) {
    using Spec =
        std::conditional_t<std::is_same_v<P, fw::FloatParam>, fw::FloatSpec,
                           std::conditional_t<std::is_same_v<P, fw::IntParam>, fw::IntSpec, fw::BoolSpec>>;
    return P(std::get<Spec>(nested_spec(rows[k], index)));
}

// Pairs row k with member k. N is the row count given by the caller, so a brace list with too many
// pointers does not compile, but a short one does and leaves null pointers at the end.
template <std::size_t N>
fw::ParamList element_map(std::span<const NestedRow> rows, const std::array<fw::Param*, N>& members) {
    fw::ParamList list;
    list.reserve(N);
    for (std::size_t k = 0; k < N; ++k) list.push_back({std::string(rows[k].id), members[k], {}});
    return list;
}

}  // namespace

ParamSpec nested_spec(const NestedRow& row, std::size_t index) {
    const float def = element_default(row, index);
    switch (row.kind) {
        case ParamKind::Bool:
            return fw::BoolSpec{.name = element_name(row, index), .default_value = def != 0.0f};
        case ParamKind::Int:
            return fw::IntSpec{.name = element_name(row, index),
                               .default_value = static_cast<std::int32_t>(def),
                               .range = {.min = static_cast<std::int32_t>(row.min),
                                         .max = static_cast<std::int32_t>(row.max)},
                               .unit = row.unit,
                               .to_text = row.int_text,
                               .from_text = {},
                               .flags = 0};
        case ParamKind::Float:
            break;
    }
    // Exact comparison works because an unset skew is the literal 1.0f, not a computed value.
    const auto range = row.skew == 1.0f ? fw::FloatRange::linear(row.min, row.max)
                                        : fw::FloatRange::skewed(row.min, row.max, row.skew);
    return fw::FloatSpec{.name = element_name(row, index),
                         .default_value = def,
                         .range = range,
                         .step = row.step > 0.0f ? std::optional<float>(row.step) : std::nullopt,
                         .unit = row.unit,
                         .to_text = row.float_text,
                         .from_text = row.float_parse,
                         .flags = 0};
}

// Worked for doubler voice 1, pan -80 and delay 12 ms: p = -0.8, a = (4.116 + 1.5) / 10 = 0.5616,
// cos(-72 degrees) = 0.309, product 0.1735, result 17. Voices 2 to 4 give 25, 81 and 81.
float dbl_front_back_default(float pan, float delay_ms) noexcept {
    // Sound travels 0.343 mm per microsecond: a later voice sits further back.
    const float p = std::clamp(pan / 100.0f, -1.0f, 1.0f);
    // A negative delay counts as none.
    const float d = std::max(delay_ms, 0.0f);
    // With no delay a is 0.15, the lower bound; from about 24.8 ms on it stays at 1, which voices
    // 3 and 4 reach with 27 and 34 ms.
    const float a = std::clamp((d * 0.343f + 1.5f) / 10.0f, 0.15f, 1.0f);
    // The angle runs from -90 to 90 degrees, so equal pans to the left and right give the same
    // result, and a fully panned voice lands at 0.
    const float c = std::clamp(std::cos(p * std::numbers::pi_v<float> / 2.0f) * a, -1.0f, 1.0f);
    return std::round(c * 100.0f);  // halves away from zero
}

// The spans of these accessors view constexpr tables with static storage, so callers may keep them
// for the life of the program.
std::span<const NestedRow> rack_slot_rows() noexcept {
    return RACK_SLOT_ROWS;
}
std::span<const NestedRow> harm_voice_rows() noexcept {
    return HARM_VOICE_ROWS;
}
std::span<const NestedRow> match_gain_rows() noexcept {
    return MATCH_GAIN_ROWS;
}
std::span<const NestedRow> dbl_voice_rows() noexcept {
    return DBL_VOICE_ROWS;
}
std::span<const NestedRow> tap_rows() noexcept {
    return TAP_ROWS;
}
std::span<const NestedRow> eq_band_rows() noexcept {
    return EQ_BAND_ROWS;
}
std::span<const NestedRow> note_rows() noexcept {
    return NOTE_ROWS;
}

// [SECTION] Elements

SlotParams rack_slot_new(std::size_t i) {
    const std::span<const NestedRow> r = RACK_SLOT_ROWS;
    // The numbers are row positions in RACK_SLOT_ROWS and the order is that of the members.
    // Swapping two float rows still compiles and runs, but mixes up names and ranges.
    return {make<fw::IntParam>(r, 0, i),   make<fw::BoolParam>(r, 1, i),  make<fw::FloatParam>(r, 2, i),
            make<fw::FloatParam>(r, 3, i), make<fw::FloatParam>(r, 4, i), make<fw::FloatParam>(r, 5, i),
            make<fw::FloatParam>(r, 6, i), make<fw::FloatParam>(r, 7, i), make<fw::FloatParam>(r, 8, i),
            make<fw::FloatParam>(r, 9, i)};
}

// Rows 1 and 6 are the Int rows, and 0, 7 and 8 the Bool rows; the template argument at each
// position has to follow them.
HarmVoiceParams harm_voice_new(std::size_t i) {
    const std::span<const NestedRow> r = HARM_VOICE_ROWS;
    return {make<fw::BoolParam>(r, 0, i),  make<fw::IntParam>(r, 1, i),   make<fw::FloatParam>(r, 2, i),
            make<fw::FloatParam>(r, 3, i), make<fw::FloatParam>(r, 4, i), make<fw::FloatParam>(r, 5, i),
            make<fw::IntParam>(r, 6, i),   make<fw::BoolParam>(r, 7, i),  make<fw::BoolParam>(r, 8, i),
            make<fw::FloatParam>(r, 9, i), make<fw::FloatParam>(r, 10, i)};
}

// Calls nested_spec directly instead of make, because the text function has to be set before the
// spec becomes a parameter. Band 1 carries 100 Hz, band 12 carries 14000 Hz.
MatchGainParams match_gain_new(std::size_t i) {
    auto spec = std::get<fw::FloatSpec>(nested_spec(MATCH_GAIN_ROWS[0], i));
    spec.to_text = match_band_text(MATCH_BAND_HZ[std::min(i, MATCH_BAND_COUNT - 1)]);
    return {fw::FloatParam(std::move(spec))};
}

DblVoiceParams dbl_voice_new(std::size_t i) {
    const std::span<const NestedRow> r = DBL_VOICE_ROWS;
    // Row 10 is vfb; its table default of 0 is replaced before the parameter is made.
    auto front_back = std::get<fw::FloatSpec>(nested_spec(r[10], i));
    const std::size_t v = std::min(i, DBL_VOICE_COUNT - 1);
    // One clamped index reads both columns, matching what element_default does for the vpan and
    // vdel rows, so the derived position belongs to the same voice as its pan and delay.
    front_back.default_value = dbl_front_back_default(DBL_PAN[v], DBL_DELAY_MS[v]);
    return {
        make<fw::BoolParam>(r, 0, i),  make<fw::FloatParam>(r, 1, i),         make<fw::FloatParam>(r, 2, i),
        make<fw::FloatParam>(r, 3, i), make<fw::FloatParam>(r, 4, i),         make<fw::FloatParam>(r, 5, i),
        make<fw::FloatParam>(r, 6, i), make<fw::IntParam>(r, 7, i),           make<fw::FloatParam>(r, 8, i),
        make<fw::BoolParam>(r, 9, i),  fw::FloatParam(std::move(front_back)), make<fw::FloatParam>(r, 11, i),
        make<fw::BoolParam>(r, 12, i)};
}

TapParams tap_new(std::size_t i) {
    const std::span<const NestedRow> r = TAP_ROWS;
    return {make<fw::BoolParam>(r, 0, i), make<fw::FloatParam>(r, 1, i), make<fw::FloatParam>(r, 2, i),
            make<fw::FloatParam>(r, 3, i), make<fw::FloatParam>(r, 4, i)};
}

EqBandParams eq_band_new(std::size_t i) {
    const std::span<const NestedRow> r = EQ_BAND_ROWS;
    return {make<fw::BoolParam>(r, 0, i),  make<fw::IntParam>(r, 1, i),   make<fw::FloatParam>(r, 2, i),
            make<fw::FloatParam>(r, 3, i), make<fw::FloatParam>(r, 4, i), make<fw::BoolParam>(r, 5, i),
            make<fw::FloatParam>(r, 6, i), make<fw::FloatParam>(r, 7, i)};
}

NoteParams note_new(std::size_t i) {
    // The table has the single row 0; i matters for the display name, where it selects the pitch
    // class.
    return {make<fw::IntParam>(NOTE_ROWS, 0, i)};
}

// [SECTION] Element maps

fw::ParamList param_map_rack_slot(SlotParams& s) {
    // The pointers are listed in row order, since element_map matches by position alone; a swapped
    // pair would put one parameter under the other's id.
    return element_map<RACK_SLOT_ROWS.size()>(
        RACK_SLOT_ROWS, {&s.rkk, &s.rko, &s.rkm, &s.rka, &s.rkb, &s.rkc, &s.rkd, &s.rke, &s.rkf, &s.rkg});
}

fw::ParamList param_map_harm_voice(HarmVoiceParams& v) {
    return element_map<HARM_VOICE_ROWS.size()>(
        HARM_VOICE_ROWS,
        {&v.hon, &v.hint, &v.hfor, &v.hpan, &v.hlev, &v.hdel, &v.hsm, &v.hlock, &v.hback, &v.hfb, &v.hz});
}

fw::ParamList param_map_match_gain(MatchGainParams& b) {
    return element_map<MATCH_GAIN_ROWS.size()>(MATCH_GAIN_ROWS, {&b.mtg});
}

fw::ParamList param_map_dbl_voice(DblVoiceParams& v) {
    return element_map<DBL_VOICE_ROWS.size()>(
        DBL_VOICE_ROWS, {&v.von, &v.vgain, &v.vpan, &v.vdel, &v.vdet, &v.vdep, &v.vrate, &v.voct, &v.vchar,
                         &v.vback, &v.vfb, &v.vz, &v.vlock});
}

fw::ParamList param_map_tap(TapParams& t) {
    return element_map<TAP_ROWS.size()>(TAP_ROWS, {&t.pon, &t.ptime, &t.plev, &t.ppan, &t.pcut});
}

fw::ParamList param_map_eq_band(EqBandParams& b) {
    return element_map<EQ_BAND_ROWS.size()>(EQ_BAND_ROWS,
                                            {&b.on, &b.t, &b.f, &b.g, &b.q, &b.dyn, &b.dthr, &b.drng});
}

fw::ParamList param_map_note(NoteParams& n) {
    return element_map<NOTE_ROWS.size()>(NOTE_ROWS, {&n.n});
}

// `out` and `element` must be different lists: growing the list that is being walked would
// invalidate the loop.
void nest_entries(fw::ParamList& out, const fw::ParamList& element, std::string_view group_word,
                  std::size_t number) {
    for (const auto& entry : element) {
        // The element maps above leave the group empty, so slot 1 gives "Rack Slot 1"; an inner
        // group "X" would give "Rack Slot 1/X".
        std::string group = entry.group.empty() ? fmt::format("{} {}", group_word, number)
                                                : fmt::format("{} {}/{}", group_word, number, entry.group);
        // With number 3, "rkk" becomes "rkk_3". The pointer is passed on unchanged and still
        // refers to the element's own member.
        out.push_back({fmt::format("{}_{}", entry.id, number), entry.param, std::move(group)});
    }
}

}  // namespace keld
