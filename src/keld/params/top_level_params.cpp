/*
 * Turns the rows of the top-level parameter table into framework specs, and the specs into
 * parameters, keeping the row order throughout. The kind of a row decides the path: bools are set
 * up at once, integer kinds go to one function and the rest to another, and both of these either
 * call a named builder or use the row's own fields. The saved microphone choice is passed down
 * unchanged and affects only the default of direct integer rows that ask for it. Nothing is kept
 * between calls.
 */
#include "keld/params/top_level_params.h"

#include <algorithm>

#include "keld/params/param_builders.h"

namespace keld {

namespace {

fw::FloatSpec direct_float(const TopLevelRow& row) {
    const auto range = row.skew == 1.0f ? fw::FloatRange::linear(row.min, row.max)
                                        : fw::FloatRange::skewed(row.min, row.max, row.skew);
    return fw::FloatSpec{.name = std::string(row.name),
                         .default_value = row.def,
                         .range = range,
                         .step = row.step > 0.0f ? std::optional<float>(row.step) : std::nullopt,
                         .unit = row.unit,
                         .to_text = row.float_text,
                         .from_text = row.float_parse,
                         .flags = row.flags};
}

// Passes a builder only what it does not fix itself. Decibel, hertz and millisecond rows hand over
// default and range, percent, rate and ratio rows just the default, and the remaining builder
// kinds just the name. Editing a row's other numbers therefore has no effect on the spec.
fw::FloatSpec float_from_builder(const TopLevelRow& row) {
    std::string name(row.name);
    const auto def = row.def;
    switch (row.make) {
        case Make::Db:
            return db_param(std::move(name), def, row.min, row.max);
        case Make::Hz:
            return hz_param(std::move(name), def, row.min, row.max);
        case Make::Ms:
            return ms_param(std::move(name), def, row.min, row.max);
        case Make::Pct:
            return pct_param(std::move(name), def);
        case Make::Pct200:
            return pct200_param(std::move(name));
        case Make::WidePct:
            return wide_pct_param(std::move(name));
        case Make::RateHz:
            return rate_hz_param(std::move(name), def);
        case Make::Ratio:
            return ratio_param(std::move(name), def);
        case Make::Pan:
            return pan_param(std::move(name));
        case Make::Width:
            return width_param(std::move(name));
        // Make::Float arrives here. A new builder kind without a case above would too, and would
        // be set up from its row's numbers with no error.
        default:
            return direct_float(row);
    }
}

// Picks the one part of the saved choice that a row starts from. With db 12 and type 3, the
// generic row gets 0 and the database row 12; with db 0 and type 3, they get 3 and 0.
std::uint64_t saved_mic_default(SavedMicDefault from, const std::optional<MicChoice>& saved) {
    if (!saved) return 0;
    switch (from) {
        // The generic type counts only when the choice names no database microphone.
        case SavedMicDefault::GenericType:
            return saved->db == 0 ? saved->type : 0;
        case SavedMicDefault::DbIndex:
            return saved->db;
        case SavedMicDefault::Setting:
            return saved->sw;
        case SavedMicDefault::None:
            break;
    }
    return 0;
}

fw::IntSpec int_spec(const TopLevelRow& row, const std::optional<MicChoice>& saved_mic) {
    std::string name(row.name);
    // The builder kinds return from this switch with only the name, plus the default for a bar
    // division. The row's range and text are read for a direct int alone.
    switch (row.make) {
        case Make::BarDivision:
            return bar_division_param(std::move(name), static_cast<std::int32_t>(row.def));
        case Make::RoomShape:
            return room_shape_param(std::move(name));
        case Make::MotionPath:
            return motion_path_param(std::move(name));
        case Make::MotionSpeed:
            return motion_speed_param(std::move(name));
        case Make::Oversampling:
            return oversampling_param(std::move(name));
        default:
            break;
    }
    // The table holds whole numbers as floats, so these casts drop no fraction. A saved choice is
    // limited while still 64 bits wide and narrowed afterwards: 5000000000 with a max of 40 gives
    // 40, where narrowing first could give an unrelated number. The max of such a row must not be
    // negative, since it is converted to unsigned for the comparison.
    const auto min = static_cast<std::int32_t>(row.min);
    const auto max = static_cast<std::int32_t>(row.max);
    // A saved choice at most names the last row of its list; min() keeps any other within range too.
    const auto def = row.saved_mic == SavedMicDefault::None
                         ? static_cast<std::int32_t>(row.def)
                         : static_cast<std::int32_t>(std::min<std::uint64_t>(
                               saved_mic_default(row.saved_mic, saved_mic), static_cast<std::uint64_t>(max)));
    return fw::IntSpec{.name = std::move(name),
                       .default_value = def,
                       .range = {.min = min, .max = max},
                       .unit = "",
                       .to_text = row.int_text,
                       .from_text = {},
                       .flags = row.flags};
}

// Must name all kinds that int_spec handles. An integer kind left out would go to
// float_from_builder and come out of its default branch as a float parameter.
bool is_int(Make make) {
    switch (make) {
        case Make::Int:
        case Make::BarDivision:
        case Make::RoomShape:
        case Make::MotionPath:
        case Make::MotionSpeed:
        case Make::Oversampling:
            return true;
        default:
            return false;
    }
}

}  // namespace

ParamSpec top_level_spec(const TopLevelRow& row, const std::optional<MicChoice>& saved_mic) {
    if (row.make == Make::Bool)
        return fw::BoolSpec{.name = std::string(row.name),
                            .default_value = row.def != 0.0f,
                            .to_text = row.bool_text,
                            .from_text = {},
                            .flags = row.flags};
    if (is_int(row.make)) return int_spec(row, saved_mic);
    auto spec = float_from_builder(row);
    // A direct float already has its flags, text and unit from the row. For a builder's result the
    // row's flags are added to those the builder set, and its text and unit stay unless the row
    // asks to replace them.
    if (row.make != Make::Float) {
        spec.flags |= row.flags;
        if (row.replace_text) {
            spec.to_text = row.float_text;
            spec.unit = row.unit;
        }
    }
    return spec;
}

std::vector<TopLevelSpec> top_level_specs(const std::optional<MicChoice>& saved_mic) {
    std::vector<TopLevelSpec> specs;
    specs.reserve(TOP_LEVEL_PARAM_COUNT);
    for (const auto& row : top_level_rows()) specs.push_back({row.id, top_level_spec(row, saved_mic)});
    return specs;
}

std::vector<TopLevelParam> build_top_level_params(const std::optional<MicChoice>& saved_mic) {
    std::vector<TopLevelParam> params;
    params.reserve(TOP_LEVEL_PARAM_COUNT);
    // The temporary vector lives until the loop ends, and its specs are used once, so the visitor
    // can move out of them. The id is a view of the row's static text and stays valid after the
    // vector is gone.
    for (auto& [id, spec] : top_level_specs(saved_mic)) {
        auto param = std::visit(
            [](auto&& s) -> std::unique_ptr<fw::Param> {
                using Spec = std::decay_t<decltype(s)>;
                // The last branch takes whatever is neither float nor int, so a new alternative in
                // ParamSpec needs its own branch before it.
                if constexpr (std::is_same_v<Spec, fw::FloatSpec>)
                    return std::make_unique<fw::FloatParam>(std::move(s));
                else if constexpr (std::is_same_v<Spec, fw::IntSpec>)
                    return std::make_unique<fw::IntParam>(std::move(s));
                else
                    return std::make_unique<fw::BoolParam>(std::move(s));
            },
            spec);
        params.push_back({id, std::move(param)});
    }
    return params;
}

}  // namespace keld
