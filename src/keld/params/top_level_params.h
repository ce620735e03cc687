#pragma once
// The 392 top-level parameters of ZT KELD in the host's order ("in" first, "xhigh" last), as
// table rows. A row names its builder (or a direct kind) and gives what the builder leaves to
// the caller; `top_level_specs` turns the rows into framework specs and `build_top_level_params`
// into parameters. The nested groups that the host list places between some rows are not here.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/param.h"
#include "keld/records/mic_models.h"

namespace keld {

inline constexpr std::size_t TOP_LEVEL_PARAM_COUNT = 392;

// How a row becomes a spec: a builder of the same name, or set up directly as float, int or bool.
enum class Make : std::uint8_t {
    Float,
    Int,
    Bool,
    Db,
    Hz,
    Ms,
    Pct,
    Pct200,
    WidePct,
    RateHz,
    Ratio,
    Pan,
    Width,
    BarDivision,
    RoomShape,
    MotionPath,
    MotionSpeed,
    Oversampling,
};

// Rows whose default comes from the saved microphone choice (read once, before the first parameter).
enum class SavedMicDefault : std::uint8_t { None, GenericType, DbIndex, Setting };

using FloatTextFn = std::string (*)(float);
using IntTextFn = std::string (*)(std::int32_t);
using BoolTextFn = std::string (*)(bool);
using FloatParseFn = std::optional<float> (*)(std::string_view);

struct TopLevelRow {
    std::string_view id;
    std::string_view name;
    Make make = Make::Float;
    float def = 0.0f;  // ints and bools as whole numbers (bool: 1 on)
    float min = 0.0f;
    float max = 0.0f;
    // Direct floats only (builders fix these): step 0 means none, skew 1 means linear.
    float step = 0.0f;
    float skew = 1.0f;
    std::string_view unit;
    FloatTextFn float_text = nullptr;
    IntTextFn int_text = nullptr;
    BoolTextFn bool_text = nullptr;
    FloatParseFn float_parse = nullptr;
    // A builder row whose value text and unit are replaced by `float_text` and `unit`.
    bool replace_text = false;
    std::uint32_t flags = 0;
    SavedMicDefault saved_mic = SavedMicDefault::None;
};

// All rows in host order. [thread-safe]
std::span<const TopLevelRow, TOP_LEVEL_PARAM_COUNT> top_level_rows() noexcept;

using ParamSpec = std::variant<fw::FloatSpec, fw::IntSpec, fw::BoolSpec>;

struct TopLevelSpec {
    std::string_view id;
    ParamSpec spec;
};

struct TopLevelParam {
    std::string_view id;  // static text of the row
    std::unique_ptr<fw::Param> param;
};

// The make-up record of one row. The "Recorded With" rows start at `saved_mic` (the result of `load_my_mic`):
// the generic type when it names no database microphone, the database index, the setting; all 0
// without a saved choice. Allocates. [main-thread]
ParamSpec top_level_spec(const TopLevelRow& row, const std::optional<MicChoice>& saved_mic);

// Every row's spec, in host order. Allocates. [main-thread]
std::vector<TopLevelSpec> top_level_specs(const std::optional<MicChoice>& saved_mic);

// Every top-level parameter, in host order, each with its id. Allocates. [main-thread]
std::vector<TopLevelParam> build_top_level_params(const std::optional<MicChoice>& saved_mic);

}  // namespace keld
