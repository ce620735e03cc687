/*
 * Sends lists of parameter values to the host as gestures and works out stage places for harmony
 * voices. Normalised lists are written straight through, except for ids that must be left alone.
 * Plain lists take a longer path: the voices that are on and unlocked are ranked by pan,
 * stage_voice_position turns each rank into a place, and that place is written. Ids missing from a
 * plain list fall back to the live or default value, as the caller chooses.
 */
#include "keld/editor/core/bulk_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/params/param_classifiers.h"
#include "keld/stages/space/voice_placement.h"

namespace keld {

namespace {

constexpr std::size_t VOICE_COUNT = 7;

// Voices count from 0 in the code and from 1 in the ids: voice 0 of "hpan" is "hpan_1".
std::string voice_id(std::string_view base, std::size_t voice) {
    return fmt::format("{}_{}", base, voice + 1);
}

const ParamValue* first_in(std::span<const ParamValue> values, std::string_view id) {
    const auto it =
        std::find_if(values.begin(), values.end(), [&](const ParamValue& v) { return v.id == id; });
    return it == values.end() ? nullptr : &*it;
}

const ParamValue* last_in(std::span<const ParamValue> values, std::string_view id) {
    const auto it =
        std::find_if(values.rbegin(), values.rend(), [&](const ParamValue& v) { return v.id == id; });
    return it == values.rend() ? nullptr : &*it;
}

// An unknown id reads as 0, so a voice without its switch counts as off.
float param_plain(const EditorState& state, std::string_view id, bool use_current) {
    const auto param = find_param(state, id);
    if (!param) return 0.0f;
    return use_current ? param->param->unmodulated_plain() : param->param->default_plain();
}

// A value of the list: its first pair, else the parameter's own value.
float list_value(std::span<const ParamValue> values, const EditorState& state, std::string_view id,
                 bool use_current) {
    if (const ParamValue* v = first_in(values, id)) return v->value;
    return param_plain(state, id, use_current);
}

// Shapes whose places follow from the voices' order rather than their pans: there the computed x
// becomes the voice's pan.
constexpr bool places_by_position(std::uint64_t shape) noexcept {
    return shape == 2 || shape == 3 || shape == 5 || shape == 6;
}

constexpr float SEMITONES_FIFTH = 7.0f;
constexpr float SEMITONES_OCTAVE = 12.0f;

}  // namespace

void queue_param_values(EditorState& state, HostSetter& setter, std::span<const ParamValue> values) {
    for (const ParamValue& v : values) {
        if (v.id == "scn_on" || v.id == "scene" || is_global_param(v.id) || is_section_locked(state, v.id))
            continue;
        if (const auto param = find_param(state, v.id)) set_param_normalized(setter, *param, v.value);
    }
}

bool harmony_pan_less(std::span<const ParamValue> values, const EditorState& state, bool use_current,
                      std::size_t a, std::size_t b) {
    const auto pan = [&](std::size_t voice) {
        const std::string id = voice_id("hpan", voice);
        if (const ParamValue* v = last_in(values, id)) return v->value;
        return param_plain(state, id, use_current);
    };
    // With a plain < a NaN pan would tie with every other pan, which breaks the ordering
    // std::stable_sort requires; the total order gives NaN a fixed place.
    return std::strong_order(pan(a), pan(b)) < 0;
}

void apply_harmony_values(HostSetter& setter, EditorState& state, std::span<const ParamValue> values,
                          bool use_current) {
    const float room = list_value(values, state, "hroom", use_current);
    // NaN and negative rooms count as shape 0.
    const auto shape = static_cast<std::uint64_t>(room >= 1.0f ? std::trunc(room) : 0.0f);
    const float mode = list_value(values, state, "hmode", use_current);

    std::array<std::size_t, VOICE_COUNT> voices{};
    std::size_t count = 0;
    for (std::size_t n = 0; n < VOICE_COUNT; ++n) {
        const bool on = list_value(values, state, voice_id("hon", n), use_current) > 0.5f;
        // The lock is read from the live parameter even when defaults stand in for missing ids; a
        // lock value in the list has no effect.
        const bool locked = param_plain(state, voice_id("hlock", n), true) > 0.5f;
        if (on && !locked) voices[count++] = n;
    }
    // Voices with equal pans keep their number order. The ranking is finished before the loop
    // below writes any pan, so those writes cannot change it.
    std::stable_sort(
        voices.begin(), voices.begin() + static_cast<std::ptrdiff_t>(count),
        [&](std::size_t a, std::size_t b) { return harmony_pan_less(values, state, use_current, a, b); });

    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t n = voices[k];
        const std::string front_back = voice_id("hfb", n);
        const std::string height = voice_id("hz", n);
        // The list places this voice itself; it still holds its rank among the others.
        if (first_in(values, front_back) || first_in(values, height)) continue;

        const float interval = list_value(values, state, voice_id("hint", n), use_current);
        const float interval_mode = std::round(list_value(values, state, voice_id("hsm", n), use_current));
        // The voice's own setting of 1 or 2 overrides the limit taken from "hmode". With a limit
        // of 7, an interval of 7 gives side 1, -7 gives -1 and 4 gives 0; with a limit of 12, an
        // interval of 7 gives 0.
        float limit = mode > 0.5f ? SEMITONES_FIFTH : SEMITONES_OCTAVE;
        if (interval_mode == 1.0f) limit = SEMITONES_FIFTH;
        if (interval_mode == 2.0f) limit = SEMITONES_OCTAVE;
        const std::int32_t side = interval >= limit ? 1 : interval <= -limit ? -1 : 0;
        const float pan = list_value(values, state, voice_id("hpan", n), use_current) / 100.0f;

        // The count includes voices skipped above: with three voices and the middle one skipped,
        // the others still get ranks 0 and 2 of 3.
        const StagePosition at = stage_voice_position(shape, k, count, pan, side);
        set_param_plain(setter, state, voice_id("hback", n), 0.0f);
        set_param_plain(setter, state, front_back, at.y * 100.0f);
        set_param_plain(setter, state, height, at.z * 100.0f);
        if (places_by_position(shape)) set_param_plain(setter, state, voice_id("hpan", n), at.x * 100.0f);
    }
}

bool is_copy_frozen(const EditorState& state, std::uint8_t section, std::uint8_t slot) {
    const auto frozen = instance_params_of(state).fields.copy_frozen.read();
    // The read guard lives through the search, so the list is read under its lock.
    if (!frozen) return false;
    return std::any_of(frozen->begin(), frozen->end(), [&](const FrozenCopy& entry) {
        return std::get<0>(entry) == section && std::get<1>(entry) == slot;
    });
}

}  // namespace keld
