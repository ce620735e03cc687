/*
 * Fills float and int specs for recurring kinds of parameter, so that a kind's range shape, step,
 * unit and text function are set in one place. Each public builder hands its fixed choices and the
 * caller's name, default or bounds to float_spec or int_spec, directly or through a sibling
 * builder, and these write out the complete spec with from_text left empty. Defaults are passed on
 * unchecked, so callers must keep them inside the range.
 */
#include "keld/params/param_builders.h"

#include "keld/params/enum_text.h"
#include "keld/params/value_text.h"

namespace keld {

namespace {

constexpr float PCT_STEP = 0.1f;
constexpr float DB_STEP = 0.1f;
constexpr float WHOLE_STEP = 1.0f;

fw::FloatSpec float_spec(std::string name, float def, fw::FloatRange range, std::optional<float> step,
                         std::string_view unit, fw::ValueToText<float> text) {
    return fw::FloatSpec{.name = std::move(name),
                         .default_value = def,
                         .range = range,
                         .step = step,
                         .unit = unit,
                         .to_text = std::move(text),
                         .from_text = {},
                         .flags = 0};
}

// flags stays 0 unless a builder passes it, which oversampling_param alone does.
fw::IntSpec int_spec(std::string name, std::int32_t def, std::int32_t min, std::int32_t max,
                     fw::ValueToText<std::int32_t> text, std::uint32_t flags = 0) {
    return fw::IntSpec{.name = std::move(name),
                       .default_value = def,
                       .range = {.min = min, .max = max},
                       .unit = "",
                       .to_text = std::move(text),
                       .from_text = {},
                       .flags = flags};
}

}  // namespace

fw::FloatSpec db_param(std::string name, float def, float min, float max) {
    return float_spec(std::move(name), def, fw::FloatRange::linear(min, max), DB_STEP, " dB", signed1_text);
}

fw::FloatSpec hz_param(std::string name, float def, float min, float max) {
    // Picks the skew by how many times max exceeds min, not by their distance: 20 to 20000 is a
    // ratio of 1000, 20 to 200 one of 10. The division needs a min above 0.
    const float skew = max / min > HZ_WIDE_RATIO ? SKEW_2_POW_M2 : SKEW_2_POW_M1_5;
    return float_spec(std::move(name), def, fw::FloatRange::skewed(min, max, skew), std::nullopt, " Hz",
                      hz_text);
}

fw::FloatSpec ms_param(std::string name, float def, float min, float max) {
    return float_spec(std::move(name), def, fw::FloatRange::skewed(min, max, SKEW_2_POW_M1_5), std::nullopt,
                      " ms", ms_text);
}

fw::FloatSpec pct_param(std::string name, float def) {
    return float_spec(std::move(name), def, fw::FloatRange::linear(0, 100), PCT_STEP, "%", fixed0_text);
}

fw::FloatSpec pct200_param(std::string name) {
    return float_spec(std::move(name), 100, fw::FloatRange::linear(0, 200), WHOLE_STEP, "%", fixed0_text);
}

fw::FloatSpec wide_pct_param(std::string name) {
    return float_spec(std::move(name), 100, fw::FloatRange::linear(0, 300), std::nullopt, "%", fixed0_text);
}

fw::FloatSpec rate_hz_param(std::string name, float def) {
    // The same 0.05 to 5 Hz span as the doubler voices' vrate row, but a separate literal:
    // changing one leaves the other as it is.
    return float_spec(std::move(name), def, fw::FloatRange::skewed(0.05f, 5, SKEW_2_POW_M1_5), std::nullopt,
                      " Hz", fixed2_text);
}

fw::FloatSpec ratio_param(std::string name, float def) {
    return float_spec(std::move(name), def, fw::FloatRange::skewed(1, 20, SKEW_2_POW_M1_5), std::nullopt, "",
                      ratio_text);
}

fw::FloatSpec pan_param(std::string name) {
    // Centre position; the range, step and text are set in pan_param_at alone.
    return pan_param_at(std::move(name), 0);
}

fw::FloatSpec pan_param_at(std::string name, float def) {
    return float_spec(std::move(name), def, fw::FloatRange::linear(-100, 100), WHOLE_STEP, "", pan_text);
}

// The default 100 is the split point and so the middle of the travel; a quarter of the way is 50
// and three quarters is 200.
fw::FloatSpec width_param(std::string name) {
    // Factor 1: two straight segments, 0..100 on the lower half of the travel and 100..300 on the upper.
    return float_spec(std::move(name), 100, fw::FloatRange::symmetric_skewed(0, 300, 1, 100), WHOLE_STEP, "",
                      width_text);
}

fw::FloatSpec height_param(std::string name) {
    return float_spec(std::move(name), 0, fw::FloatRange::linear(-100, 100), WHOLE_STEP, "", height_text);
}

fw::FloatSpec front_back_param(std::string name, float def) {
    return float_spec(std::move(name), def, fw::FloatRange::linear(-100, 100), WHOLE_STEP, "",
                      front_back_text);
}

fw::IntSpec bar_division_param(std::string name, std::int32_t def) {
    // bar_division_text clamps its index, so a max beyond its name list would repeat the last
    // name, and a max short of it would leave names out of reach.
    return int_spec(std::move(name), def, 0, 15, bar_division_text);
}

fw::IntSpec room_shape_param(std::string name) {
    return int_spec(std::move(name), 0, 0, 6, room_shape_text);
}

fw::IntSpec motion_path_param(std::string name) {
    return int_spec(std::move(name), 0, 0, 8, motion_path_text);
}

fw::IntSpec motion_speed_param(std::string name) {
    // Starts at choice 2, unlike the room shape, motion path and oversampling builders, which
    // start at 0.
    return int_spec(std::move(name), 2, 0, 6, motion_speed_text);
}

fw::IntSpec oversampling_param(std::string name) {
    return int_spec(std::move(name), 0, 0, 3, oversampling_text, fw::PARAM_NOT_AUTOMATABLE);
}

}  // namespace keld
