// Index
// - [SECTION] Helpers
// - [SECTION] Ranges
// - [SECTION] Param
// - [SECTION] FloatParam
// - [SECTION] IntParam
// - [SECTION] BoolParam

#include "framework/param.h"

#include <cmath>

#include "framework/number_text.h"
#include "framework/text.h"

namespace fw {

// [SECTION] Helpers

namespace {

// NaN maps to 0: a broken value must never travel on to the host.
float clamp01(float n) noexcept {
    return n > 0.0f ? (n < 1.0f ? n : 1.0f) : 0.0f;
}

float clamp_plain(float v, float min, float max) noexcept {
    return v > min ? (v < max ? v : max) : min;
}

// Every trailing copy of the unit removed (" dB dB" as well as " dB").
std::string_view strip_units(std::string_view text, std::string_view unit) {
    if (unit.empty()) return text;
    while (text.ends_with(unit)) text.remove_suffix(unit.size());
    return text;
}

}  // namespace

// [SECTION] Ranges

float FloatRange::normalize(float plain) const noexcept {
    if (!(max > min)) return 0.0f;
    const float l = (clamp_plain(plain, min, max) - min) / (max - min);
    switch (kind) {
        case RangeKind::Linear:
            return clamp01(l);
        case RangeKind::Reversed:
            return clamp01(1.0f - l);
        case RangeKind::Skewed:
            return clamp01(std::pow(l, factor));
        case RangeKind::SymmetricSkewed: {
            const float c = (centre - min) / (max - min);
            if (l > c) return clamp01(0.5f + 0.5f * std::pow((l - c) / (1.0f - c), factor));
            // A centre at min leaves no lower half: min itself sits at the centre.
            if (!(c > 0.0f)) return 0.5f;
            return clamp01(0.5f - 0.5f * std::pow((c - l) / c, factor));
        }
    }
    return clamp01(l);
}

float FloatRange::unnormalize(float normalized) const noexcept {
    const float n = clamp01(normalized);
    float l = n;
    switch (kind) {
        case RangeKind::Linear:
            break;
        case RangeKind::Reversed:
            l = 1.0f - n;
            break;
        case RangeKind::Skewed:
            l = std::pow(n, 1.0f / factor);
            break;
        case RangeKind::SymmetricSkewed: {
            const float c = (centre - min) / (max - min);
            l = n > 0.5f ? c + (1.0f - c) * std::pow((n - 0.5f) / 0.5f, 1.0f / factor)
                         : c - c * std::pow((0.5f - n) / 0.5f, 1.0f / factor);
            break;
        }
    }
    return clamp_plain(min + (max - min) * l, min, max);
}

float IntRange::normalize(std::int32_t plain) const noexcept {
    if (max <= min) return 0.0f;
    const std::int64_t v = plain < min ? min : (plain > max ? max : plain);
    return static_cast<float>(static_cast<double>(v - std::int64_t{min}) /
                              static_cast<double>(std::int64_t{max} - min));
}

std::int32_t IntRange::unnormalize(float normalized) const noexcept {
    if (max <= min) return min;
    const double span = static_cast<double>(std::int64_t{max} - min);
    // std::round takes halves away from zero.
    const auto steps = static_cast<std::int64_t>(std::round(span * clamp01(normalized)));
    return static_cast<std::int32_t>(std::int64_t{min} + steps);
}

// [SECTION] Param

Param::Param(std::string name, std::string_view unit, std::uint32_t flags, float default_normalized,
             float default_plain)
    : name_(std::move(name)),
      unit_(unit),
      flags_(flags),
      default_normalized_(default_normalized),
      unmodulated_(default_normalized),
      plain_(default_plain) {}

Param::Param(Param&& other) noexcept
    : unit_(other.unit_),
      flags_(other.flags_),
      default_normalized_(other.default_normalized_),
      unmodulated_(other.unmodulated_.load()),
      offset_(other.offset_.load()),
      plain_(other.plain_.load()) {
    const std::lock_guard lock{other.name_mutex_};
    name_ = std::move(other.name_);
}

std::string Param::name() const {
    const std::lock_guard lock{name_mutex_};
    return name_;
}

void Param::set_name(std::string name) {
    const std::lock_guard lock{name_mutex_};
    name_ = std::move(name);
}

float Param::normalized() const noexcept {
    return clamp01(unmodulated_.load(std::memory_order_relaxed) + offset_.load(std::memory_order_relaxed));
}

void Param::set_normalized(float normalized) noexcept {
    if (std::isnan(normalized)) return;
    unmodulated_.store(snap_normalized(clamp01(normalized)), std::memory_order_relaxed);
    refresh_plain();
}

void Param::set_modulation_offset(float offset) noexcept {
    offset_.store(std::isnan(offset) ? 0.0f : offset, std::memory_order_relaxed);
    refresh_plain();
}

void Param::refresh_plain() noexcept {
    for (;;) {
        const float unmodulated = unmodulated_.load(std::memory_order_acquire);
        const float offset = offset_.load(std::memory_order_acquire);
        plain_.store(normalized_to_plain(clamp01(unmodulated + offset)), std::memory_order_release);
        // Another setter may have stored between our loads and our store: its own refresh may
        // have finished before ours overwrote it, so check and redo.
        if (unmodulated == unmodulated_.load(std::memory_order_acquire) &&
            offset == offset_.load(std::memory_order_acquire))
            return;
    }
}

// [SECTION] FloatParam

FloatParam::FloatParam(FloatSpec spec)
    : Param(spec.name, spec.unit, spec.flags, spec.range.normalize(spec.default_value),
            clamp_plain(spec.default_value, spec.range.min, spec.range.max)),
      spec_(std::move(spec)) {}

FloatParam::FloatParam(FloatParam&& other) noexcept
    : Param(std::move(other)), spec_(std::move(other.spec_)) {}

float FloatParam::value() const noexcept {
    return plain_value();
}

float FloatParam::unmodulated_value() const noexcept {
    return normalized_to_plain(unmodulated_normalized());
}

float FloatParam::snap_plain(float plain) const noexcept {
    float v = plain;
    if (spec_.step && *spec_.step > 0.0f) v = std::round(v / *spec_.step) * *spec_.step;
    return clamp_plain(v, spec_.range.min, spec_.range.max);
}

std::string FloatParam::value_text(float plain) const {
    std::string text;
    if (spec_.to_text)
        text = spec_.to_text(plain);
    else if (spec_.step)
        text = fixed_text(plain, step_decimals(*spec_.step));
    else
        text = shortest_text(plain);
    text += unit();
    return text;
}

float FloatParam::snap_normalized(float normalized) const noexcept {
    if (!spec_.step) return clamp01(normalized);
    return spec_.range.normalize(normalized_to_plain(normalized));
}

std::string FloatParam::normalized_to_text(float normalized) const {
    return value_text(normalized_to_plain(normalized));
}

std::optional<float> FloatParam::text_to_normalized(std::string_view text) const {
    const std::string_view trimmed = trim_text(text);
    const std::optional<float> plain =
        spec_.from_text ? spec_.from_text(trimmed) : parse_float(strip_units(trimmed, unit()));
    if (!plain || std::isnan(*plain)) return std::nullopt;
    return snap_normalized(plain_to_normalized(*plain));
}

float FloatParam::normalized_to_plain(float normalized) const noexcept {
    const float plain = spec_.range.unnormalize(normalized);
    return spec_.step ? snap_plain(plain) : plain;
}

float FloatParam::plain_to_normalized(float plain) const noexcept {
    return spec_.range.normalize(plain);
}

// [SECTION] IntParam

IntParam::IntParam(IntSpec spec)
    : Param(spec.name, spec.unit, spec.flags, spec.range.normalize(spec.default_value),
            static_cast<float>(spec.range.unnormalize(spec.range.normalize(spec.default_value)))),
      spec_(std::move(spec)) {}

IntParam::IntParam(IntParam&& other) noexcept : Param(std::move(other)), spec_(std::move(other.spec_)) {}

// From the normalised value rather than the f32 plain cache, which loses whole numbers above
// 2^24 in magnitude. The normalised value is an f32 as well: exact for ranges up to 2^24 steps
// wide, wider ranges land on a nearby number.
std::int32_t IntParam::value() const noexcept {
    return spec_.range.unnormalize(normalized());
}

std::int32_t IntParam::unmodulated_value() const noexcept {
    return spec_.range.unnormalize(unmodulated_normalized());
}

std::string IntParam::value_text(std::int32_t plain) const {
    std::string text = spec_.to_text ? spec_.to_text(plain) : integer_text(plain);
    text += unit();
    return text;
}

std::uint32_t IntParam::step_count() const noexcept {
    return spec_.range.max > spec_.range.min
               ? static_cast<std::uint32_t>(std::int64_t{spec_.range.max} - spec_.range.min)
               : 0;
}

float IntParam::snap_normalized(float normalized) const noexcept {
    return spec_.range.normalize(spec_.range.unnormalize(normalized));
}

std::string IntParam::normalized_to_text(float normalized) const {
    return value_text(spec_.range.unnormalize(normalized));
}

std::optional<float> IntParam::text_to_normalized(std::string_view text) const {
    const std::string_view trimmed = trim_text(text);
    const std::optional<std::int32_t> plain =
        spec_.from_text ? spec_.from_text(trimmed) : parse_int(strip_units(trimmed, unit()));
    if (!plain) return std::nullopt;
    return spec_.range.normalize(*plain);
}

float IntParam::normalized_to_plain(float normalized) const noexcept {
    return static_cast<float>(spec_.range.unnormalize(normalized));
}

float IntParam::plain_to_normalized(float plain) const noexcept {
    // Whole numbers first, halves away from zero, like the normalised mapping back.
    const double rounded = std::round(static_cast<double>(plain));
    if (!(rounded > spec_.range.min)) return spec_.range.normalize(spec_.range.min);
    if (!(rounded < spec_.range.max)) return spec_.range.normalize(spec_.range.max);
    return spec_.range.normalize(static_cast<std::int32_t>(rounded));
}

// [SECTION] BoolParam

BoolParam::BoolParam(BoolSpec spec)
    : Param(spec.name, {}, spec.flags, spec.default_value ? 1.0f : 0.0f, spec.default_value ? 1.0f : 0.0f),
      spec_(std::move(spec)) {}

BoolParam::BoolParam(BoolParam&& other) noexcept : Param(std::move(other)), spec_(std::move(other.spec_)) {}

bool BoolParam::value() const noexcept {
    return plain_value() > 0.5f;
}

bool BoolParam::unmodulated_value() const noexcept {
    return unmodulated_normalized() > 0.5f;
}

std::string BoolParam::value_text(bool plain) const {
    if (spec_.to_text) return spec_.to_text(plain);
    return plain ? "On" : "Off";
}

float BoolParam::snap_normalized(float normalized) const noexcept {
    return normalized > 0.5f ? 1.0f : 0.0f;
}

std::string BoolParam::normalized_to_text(float normalized) const {
    return value_text(normalized > 0.5f);
}

std::optional<float> BoolParam::text_to_normalized(std::string_view text) const {
    const std::string_view trimmed = trim_text(text);
    if (spec_.from_text) {
        const std::optional<bool> on = spec_.from_text(trimmed);
        if (!on) return std::nullopt;
        return *on ? 1.0f : 0.0f;
    }
    return ascii_iequals(trimmed, "on") || ascii_iequals(trimmed, "true") ? 1.0f : 0.0f;
}

float BoolParam::normalized_to_plain(float normalized) const noexcept {
    return normalized > 0.5f ? 1.0f : 0.0f;
}

float BoolParam::plain_to_normalized(float plain) const noexcept {
    return plain > 0.5f ? 1.0f : 0.0f;
}

}  // namespace fw
