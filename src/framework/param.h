#pragma once
// Parameter objects of the plug-in framework: float, int and bool parameters with a range,
// a step, a unit, value-to-text and text-to-value functions, flags, and the values the host,
// the editor and the audio thread share.
//
// Values. Each parameter keeps its unmodulated value as a pair (plain, normalised) in one
// atomic word, and a normalised modulation offset in a second atomic. The plain value is kept
// exactly as it was given (default, state load, typed text, plain setter) and the normalised
// value is derived from it; a normalised setter (host, editor drag) derives the plain value
// instead. The current normalised value is the unmodulated one plus the offset, clamped into
// 0..1; the current plain value is the unmodulated plain value while the offset is 0, else the
// current normalised value mapped through the range (and snapped to the step). Any thread may
// read or write them without a lock. The current plain value is cached in a third atomic,
// refreshed by every setter, so that `value()` on the audio thread is one load (no pow per
// read).
//
// Index
// - [SECTION] Flags and ranges
// - [SECTION] Text functions
// - [SECTION] Param (common base)
// - [SECTION] FloatParam, IntParam, BoolParam

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// [SECTION] Flags and ranges

enum ParamFlag : std::uint32_t {
    PARAM_BYPASS = 1,           // the host links it to its own bypass control
    PARAM_NOT_AUTOMATABLE = 2,  // offered neither for automation nor for modulation
    PARAM_HIDDEN = 4,           // not shown by the host
};

enum class RangeKind : std::uint8_t { Linear, Skewed, SymmetricSkewed, Reversed };

// Plain <-> normalised mapping of a float parameter. min <= max.
//   Linear:          n = (v - min) / (max - min)
//   Skewed:          n = ((v - min) / (max - min)) ^ factor
//   SymmetricSkewed: around c = (centre - min) / (max - min), each half skewed by factor
//   Reversed:        the linear mapping mirrored: min at n = 1, max at n = 0
// Plain values are clamped into min..max before mapping; normalised values into 0..1. NaN
// counts as min (plain) or 0 (normalised). min == max maps everything to n = 0 and back to min.
// The mapping runs in f64, so that every f32 plain value comes back from its f64 normalised
// value unchanged (a host's normalised value is an f64).
struct FloatRange {
    RangeKind kind = RangeKind::Linear;
    float min = 0.0f;
    float max = 1.0f;
    float factor = 1.0f;  // Skewed, SymmetricSkewed
    float centre = 0.0f;  // SymmetricSkewed, in plain units

    static constexpr FloatRange linear(float min, float max) { return {RangeKind::Linear, min, max}; }
    static constexpr FloatRange skewed(float min, float max, float factor) {
        return {RangeKind::Skewed, min, max, factor};
    }
    static constexpr FloatRange symmetric_skewed(float min, float max, float factor, float centre) {
        return {RangeKind::SymmetricSkewed, min, max, factor, centre};
    }
    static constexpr FloatRange reversed(float min, float max) { return {RangeKind::Reversed, min, max}; }

    [[nodiscard]] double normalize(double plain) const noexcept;
    [[nodiscard]] double unnormalize(double normalized) const noexcept;
};

// Integer range min..max, linear. n = (v - min) / (max - min); back with rounding of halves
// away from zero. n is an f32: every value survives the round trip while max - min <= 2^24.
struct IntRange {
    std::int32_t min = 0;
    std::int32_t max = 1;

    [[nodiscard]] float normalize(std::int32_t plain) const noexcept;
    [[nodiscard]] std::int32_t unnormalize(float normalized) const noexcept;
};

// [SECTION] Text functions
// Pure functions, callable from any thread. The unit is appended by the parameter, not by the
// function. A text-to-value function gets the text trimmed of white space at both ends and
// returns nothing to refuse it.

template <typename T>
using ValueToText = std::function<std::string(T)>;
template <typename T>
using TextToValue = std::function<std::optional<T>(std::string_view)>;

enum class ParamKind : std::uint8_t { Float, Int, Bool };

// [SECTION] Param (common base)

// Counts the changes of the current plain values of the parameters that report to it (see
// `Param::report_changes_to`). A reader that loads the count, then reads the values, and later
// finds the count unchanged knows that none of those values has changed since. [thread-safe]
class ParamChanges {
  public:
    [[nodiscard]] std::uint64_t count() const noexcept { return count_.load(std::memory_order_acquire); }
    // After the new value is stored: whoever sees the new count reads the new value.
    void add() noexcept { count_.fetch_add(1, std::memory_order_release); }

  private:
    std::atomic<std::uint64_t> count_{0};
};

// What every parameter kind offers the host adapter, the editor and the audio thread.
// Parameters are owned by the plug-in's parameter struct and never move after the framework
// has been handed their addresses.
class Param {
  public:
    virtual ~Param() = default;

    [[nodiscard]] virtual ParamKind kind() const noexcept = 0;

    // Display name; may be renamed after construction. [main-thread or editor; not audio]
    [[nodiscard]] std::string name() const;
    void set_name(std::string name);

    [[nodiscard]] std::string_view unit() const noexcept { return unit_; }
    [[nodiscard]] std::uint32_t flags() const noexcept { return flags_; }

    // Host-facing step count: 0 for continuous floats, max - min for ints, 1 for bools.
    [[nodiscard]] virtual std::uint32_t step_count() const noexcept = 0;

    // Plain values as floats (ints as whole numbers, bools as 0 and 1). [thread-safe]
    [[nodiscard]] float default_plain() const noexcept { return default_plain_; }
    // The unmodulated plain value exactly as it was set.
    [[nodiscard]] float unmodulated_plain() const noexcept { return plain_of(unmodulated_.load()); }
    // Current plain value, modulation included; one atomic load.
    [[nodiscard]] float plain_value() const noexcept { return plain_.load(std::memory_order_relaxed); }

    // Normalised values. [thread-safe]
    [[nodiscard]] float default_normalized() const noexcept { return default_normalized_; }
    [[nodiscard]] float normalized() const noexcept;  // with the modulation offset, clamped
    [[nodiscard]] float unmodulated_normalized() const noexcept {
        return normalized_of(unmodulated_.load(std::memory_order_relaxed));
    }
    [[nodiscard]] float modulation_offset() const noexcept { return offset_.load(std::memory_order_relaxed); }

    // Sets the unmodulated plain value as given, brought into the kind's values by
    // `coerce_plain`; keeps the modulation offset. NaN is ignored. [thread-safe]
    void set_plain(float plain) noexcept;
    // Sets the unmodulated normalised value (clamped into 0..1, snapped as the kind does) and the
    // plain value it maps to; keeps the modulation offset. NaN is ignored. [thread-safe]
    void set_normalized(float normalized) noexcept;
    // Sets the normalised modulation offset added to the unmodulated value; NaN counts as 0.
    // [thread-safe]
    void set_modulation_offset(float offset) noexcept;

    // Every later change of the current plain value, by any setter, adds one to `changes`, which
    // must outlive the parameter. Set before the parameter is shared. [main-thread]
    void report_changes_to(ParamChanges* changes) noexcept { changes_ = changes; }
    [[nodiscard]] const ParamChanges* changes() const noexcept { return changes_; }

    // The normalised value snapped as the kind snaps it (step, integer, bool). [thread-safe]
    [[nodiscard]] virtual float snap_normalized(float normalized) const noexcept = 0;
    // The plain value `set_plain` stores for `plain` (not NaN): clamped into the range; ints
    // rounded to whole numbers (halves away from zero), bools 0 or 1. [thread-safe]
    [[nodiscard]] virtual float coerce_plain(float plain) const noexcept = 0;

    // Plain <-> normalised through the range; plain values from normalised ones are snapped to
    // the step. f64 on the normalised side: an f32 plain value survives the round trip. [thread-safe]
    [[nodiscard]] virtual float normalized_to_plain(double normalized) const noexcept = 0;
    [[nodiscard]] virtual double plain_to_normalized(float plain) const noexcept = 0;

    // Value text of a plain value: the kind's text followed by the unit. [main-thread]
    [[nodiscard]] virtual std::string plain_to_text(float plain) const = 0;
    // Plain value of a typed text (snapped to the step, clamped into the range); nothing when
    // refused. [main-thread]
    [[nodiscard]] virtual std::optional<float> text_to_plain(std::string_view text) const = 0;
    // The same through normalised values. [main-thread]
    [[nodiscard]] std::string normalized_to_text(double normalized) const {
        return plain_to_text(normalized_to_plain(normalized));
    }
    [[nodiscard]] std::optional<double> text_to_normalized(std::string_view text) const;

  protected:
    Param(std::string name, std::string_view unit, std::uint32_t flags, float default_normalized,
          float default_plain);
    Param(Param&& other) noexcept;

  private:
    // The unmodulated pair in one word, so that a reader never sees one half of a setter's
    // write: plain in the high 32 bits, normalised in the low.
    static std::uint64_t pack(float plain, float normalized) noexcept;
    static float plain_of(std::uint64_t pair) noexcept;
    static float normalized_of(std::uint64_t pair) noexcept;
    void store_unmodulated(float plain, float normalized) noexcept;
    // Recomputes the cached plain value until it matches the two stored values, so that racing
    // setters on two threads cannot leave a stale cache behind.
    void refresh_plain() noexcept;

    mutable std::mutex name_mutex_;
    std::string name_;
    std::string_view unit_;
    std::uint32_t flags_ = 0;
    float default_normalized_ = 0.0f;
    float default_plain_ = 0.0f;
    std::atomic<std::uint64_t> unmodulated_{0};
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
    std::atomic<float> offset_{0.0f};
    std::atomic<float> plain_{0.0f};
    ParamChanges* changes_ = nullptr;
};

// [SECTION] FloatParam, IntParam, BoolParam

// Everything a float parameter is made of; builders return one, tables may edit it before the
// parameter is made from it.
struct FloatSpec {
    std::string name;
    float default_value = 0.0f;  // plain units
    FloatRange range;
    std::optional<float> step;     // snaps plain values (multiples counted from zero, halves
                                   // away from zero, then clamped); sets the decimals of the text
    std::string_view unit;         // static text appended to every value text
    ValueToText<float> to_text;    // optional
    TextToValue<float> from_text;  // optional
    std::uint32_t flags = 0;
};

struct IntSpec {
    std::string name;
    std::int32_t default_value = 0;
    IntRange range;
    std::string_view unit;
    ValueToText<std::int32_t> to_text;
    TextToValue<std::int32_t> from_text;
    std::uint32_t flags = 0;
};

struct BoolSpec {
    std::string name;
    bool default_value = false;
    ValueToText<bool> to_text;
    TextToValue<bool> from_text;
    std::uint32_t flags = 0;
};

class FloatParam final : public Param {
  public:
    explicit FloatParam(FloatSpec spec);
    FloatParam(FloatParam&&) noexcept;

    ParamKind kind() const noexcept override { return ParamKind::Float; }
    // Current plain value, modulation included. [thread-safe]
    [[nodiscard]] float value() const noexcept;
    [[nodiscard]] float unmodulated_value() const noexcept { return unmodulated_plain(); }
    [[nodiscard]] float default_value() const noexcept { return spec_.default_value; }
    [[nodiscard]] const FloatRange& range() const noexcept { return spec_.range; }
    [[nodiscard]] std::optional<float> step() const noexcept { return spec_.step; }
    // Value text of a plain value, unit included. [main-thread]
    [[nodiscard]] std::string value_text(float plain) const;
    // A plain value snapped to the step (multiples counted from zero, halves away from zero)
    // and clamped into the range. [thread-safe]
    [[nodiscard]] float snap_plain(float plain) const noexcept;

    std::uint32_t step_count() const noexcept override { return 0; }
    float snap_normalized(float normalized) const noexcept override;
    float coerce_plain(float plain) const noexcept override;
    float normalized_to_plain(double normalized) const noexcept override;
    double plain_to_normalized(float plain) const noexcept override;
    std::string plain_to_text(float plain) const override { return value_text(plain); }
    std::optional<float> text_to_plain(std::string_view text) const override;

  private:
    FloatSpec spec_;
};

class IntParam final : public Param {
  public:
    explicit IntParam(IntSpec spec);
    IntParam(IntParam&&) noexcept;

    ParamKind kind() const noexcept override { return ParamKind::Int; }
    [[nodiscard]] std::int32_t value() const noexcept;  // modulation included [thread-safe]
    [[nodiscard]] std::int32_t unmodulated_value() const noexcept;
    [[nodiscard]] std::int32_t default_value() const noexcept { return spec_.default_value; }
    [[nodiscard]] const IntRange& range() const noexcept { return spec_.range; }
    // Value text of a plain value, unit included. [main-thread]
    [[nodiscard]] std::string value_text(std::int32_t plain) const;

    std::uint32_t step_count() const noexcept override;
    float snap_normalized(float normalized) const noexcept override;
    float coerce_plain(float plain) const noexcept override;
    float normalized_to_plain(double normalized) const noexcept override;
    double plain_to_normalized(float plain) const noexcept override;
    std::string plain_to_text(float plain) const override;
    std::optional<float> text_to_plain(std::string_view text) const override;

  private:
    IntSpec spec_;
};

class BoolParam final : public Param {
  public:
    explicit BoolParam(BoolSpec spec);
    BoolParam(BoolParam&&) noexcept;

    ParamKind kind() const noexcept override { return ParamKind::Bool; }
    [[nodiscard]] bool value() const noexcept;  // modulation included; on above 0.5 [thread-safe]
    [[nodiscard]] bool unmodulated_value() const noexcept;
    [[nodiscard]] bool default_value() const noexcept { return spec_.default_value; }
    // Value text of a plain value: the function's text, or "On" / "Off". [main-thread]
    [[nodiscard]] std::string value_text(bool plain) const;

    std::uint32_t step_count() const noexcept override { return 1; }
    float snap_normalized(float normalized) const noexcept override;
    float coerce_plain(float plain) const noexcept override;
    float normalized_to_plain(double normalized) const noexcept override;
    double plain_to_normalized(float plain) const noexcept override;
    std::string plain_to_text(float plain) const override { return value_text(plain > 0.5f); }
    std::optional<float> text_to_plain(std::string_view text) const override;

  private:
    BoolSpec spec_;
};

}  // namespace fw
