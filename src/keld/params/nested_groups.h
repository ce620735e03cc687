#pragma once
// The seven nested parameter groups: rack slots, harmony voices, match-EQ bands, doubler voices,
// delay taps, EQ bands and the custom scale's notes. Each element is a small struct of its own
// parameter objects, built from a row table with the element's number in its display names and
// its column of the per-element defaults. An element's map lists its parameters in declaration
// order with their inner ids ("rkk") and empty groups; `nest_entries` turns them into host ids
// ("rkk_1") and groups ("Rack Slot 1").
//
// Index
// - [SECTION] Rows
// - [SECTION] Element structs
// - [SECTION] Groups

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "framework/param_list.h"
#include "keld/params/top_level_params.h"

namespace keld {

// [SECTION] Rows

// One nested parameter. `name` holds "{}" where the element number (for the notes the
// pitch-class name) goes. A float without `skew` is linear; without `step` continuous.
struct NestedRow {
    std::string_view id;
    std::string_view name;
    fw::ParamKind kind = fw::ParamKind::Float;
    float min = 0.0f;
    float max = 1.0f;
    float def = 0.0f;                      // ints and bools as whole numbers (bool: 1 on)
    std::span<const float> per_element{};  // when not empty: the default of element i is [i]
    float step = 0.0f;                     // 0: none
    float skew = 1.0f;                     // 1: linear
    std::string_view unit;
    FloatTextFn float_text = nullptr;
    IntTextFn int_text = nullptr;
    FloatParseFn float_parse = nullptr;
};

// The make-up record of row `row` for element `index` (0-based). Allocates. [thread-safe]
ParamSpec nested_spec(const NestedRow& row, std::size_t index);

// [SECTION] Element structs: members in map order.

struct SlotParams {
    fw::IntParam rkk;  // effect kind
    fw::BoolParam rko;
    fw::FloatParam rkm;
    fw::FloatParam rka, rkb, rkc, rkd, rke, rkf;  // the effect's six knobs
    fw::FloatParam rkg;                           // delay, 0 is AUTO
};

struct HarmVoiceParams {
    fw::BoolParam hon;
    fw::IntParam hint;
    fw::FloatParam hfor, hpan, hlev, hdel;
    fw::IntParam hsm;
    fw::BoolParam hlock, hback;
    fw::FloatParam hfb, hz;
};

struct MatchGainParams {
    fw::FloatParam mtg;
};

struct DblVoiceParams {
    fw::BoolParam von;
    fw::FloatParam vgain, vpan, vdel, vdet, vdep, vrate;
    fw::IntParam voct;
    fw::FloatParam vchar;
    fw::BoolParam vback;
    fw::FloatParam vfb, vz;
    fw::BoolParam vlock;
};

struct TapParams {
    fw::BoolParam pon;
    fw::FloatParam ptime, plev, ppan, pcut;
};

struct EqBandParams {
    fw::BoolParam on;
    fw::IntParam t;
    fw::FloatParam f, g, q;
    fw::BoolParam dyn;
    fw::FloatParam dthr, drng;
};

struct NoteParams {
    fw::IntParam n;  // 0 snap, 1 off, 2 bypass
};

// Element builders: `index` is 0-based; display names carry index + 1. Allocate. [main-thread]
SlotParams rack_slot_new(std::size_t index);
HarmVoiceParams harm_voice_new(std::size_t index);
MatchGainParams match_gain_new(std::size_t index);
DblVoiceParams dbl_voice_new(std::size_t index);
TapParams tap_new(std::size_t index);
EqBandParams eq_band_new(std::size_t index);
NoteParams note_new(std::size_t index);

// Each element's own map: (inner id, parameter, empty group) in declaration order. Allocates.
// The entries point into the element, which must outlive them. [any thread]
fw::ParamList param_map_rack_slot(SlotParams& slot);
fw::ParamList param_map_harm_voice(HarmVoiceParams& voice);
fw::ParamList param_map_match_gain(MatchGainParams& band);
fw::ParamList param_map_dbl_voice(DblVoiceParams& voice);
fw::ParamList param_map_tap(TapParams& tap);
fw::ParamList param_map_eq_band(EqBandParams& band);
fw::ParamList param_map_note(NoteParams& note);

// [SECTION] Groups

inline constexpr std::size_t RACK_SLOT_COUNT = 6;
inline constexpr std::size_t HARM_VOICE_COUNT = 7;
inline constexpr std::size_t MATCH_BAND_COUNT = 12;
inline constexpr std::size_t DBL_VOICE_COUNT = 4;
inline constexpr std::size_t TAP_COUNT = 6;
inline constexpr std::size_t EQ_BAND_COUNT = 12;
inline constexpr std::size_t NOTE_COUNT = 12;
inline constexpr std::size_t NESTED_PARAM_COUNT = RACK_SLOT_COUNT * 10 + HARM_VOICE_COUNT * 11 +
                                                  MATCH_BAND_COUNT * 1 + DBL_VOICE_COUNT * 13 +
                                                  TAP_COUNT * 5 + EQ_BAND_COUNT * 8 + NOTE_COUNT * 1;  // 339

// The row tables, in declaration order. [thread-safe]
std::span<const NestedRow> rack_slot_rows() noexcept;
std::span<const NestedRow> harm_voice_rows() noexcept;
std::span<const NestedRow> match_gain_rows() noexcept;
std::span<const NestedRow> dbl_voice_rows() noexcept;
std::span<const NestedRow> tap_rows() noexcept;
std::span<const NestedRow> eq_band_rows() noexcept;
std::span<const NestedRow> note_rows() noexcept;

// Appends an element's entries to `out` as the host sees them: id "{inner}_{n}", group
// "{word} {n}", or "{word} {n}/{inner group}" when the inner group is not empty. `number` is the
// 1-based element number. Allocates. [any thread]
void nest_entries(fw::ParamList& out, const fw::ParamList& element, std::string_view group_word,
                  std::size_t number);

// Default of the doubler voice's front/back position, derived from its pan and delay defaults so
// the two agree: p = pan / 100, a = (delay ms * 0.343 + 1.5) / 10 in 0.15..1, the nearest whole
// number to cos(p pi / 2) * a * 100. [thread-safe]
float dbl_front_back_default(float pan, float delay_ms) noexcept;

}  // namespace keld
