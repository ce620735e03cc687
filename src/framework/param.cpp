// Index
// - [SECTION] Helpers
// - [SECTION] Ranges
// - [SECTION] Param
// - [SECTION] FloatParam
// - [SECTION] IntParam
// - [SECTION] BoolParam

#include "framework/param.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <vector>

#include "framework/number_text.h"
#include "platform/text.h"

namespace fw {

// [SECTION] Helpers

namespace {

// NaN maps to 0: a broken value must never travel on to the host.
template <typename T>
T clamp01(T n) noexcept {
    return n > T{0} ? (n < T{1} ? n : T{1}) : T{0};
}

// NaN maps to min.
template <typename T>
T clamp_plain(T v, T min, T max) noexcept {
    return v > min ? (v < max ? v : max) : min;
}

// Every trailing copy of the unit removed (" dB dB" as well as " dB").
std::string_view strip_units(std::string_view text, std::string_view unit) {
    if (unit.empty()) return text;
    while (text.ends_with(unit)) text.remove_suffix(unit.size());
    return text;
}

// Every unsigned number written in a text ("4.0" of "4.0:1", "1.3" of "1.3k Hz", "50" of "L50"), up
// to four.
std::vector<float> numbers_in(std::string_view text) {
    std::vector<float> found;
    const auto digit = [&](std::size_t i) {
        return i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) != 0 || text[i] == '.');
    };
    for (std::size_t i = 0; i < text.size() && found.size() < 4;) {
        if (!digit(i)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (digit(end)) ++end;
        if (const std::optional<float> n = parse_float(text.substr(i, end - i))) found.push_back(*n);
        i = end;
    }
    return found;
}

// A parameter's own texts read back: of the typed text's readings, the first whose value shows
// that very text (ignoring case) wins.
template <typename Shown>
bool shows(const Shown& shown, float plain, std::string_view text) {
    return platform::ascii_iequals(shown(plain), text);
}

}  // namespace

// [SECTION] Ranges

double FloatRange::normalize(double plain) const noexcept {
    if (!(max > min)) return 0.0;
    const double lo = min, span = static_cast<double>(max) - lo;
    const double l = (clamp_plain(plain, lo, static_cast<double>(max)) - lo) / span;
    switch (kind) {
        case RangeKind::Linear:
            return clamp01(l);
        case RangeKind::Reversed:
            return clamp01(1.0 - l);
        case RangeKind::Skewed:
            return clamp01(std::pow(l, static_cast<double>(factor)));
        case RangeKind::SymmetricSkewed: {
            const double c = (centre - lo) / span;
            if (l > c) return clamp01(0.5 + 0.5 * std::pow((l - c) / (1.0 - c), static_cast<double>(factor)));
            // A centre at min leaves no lower half: min itself sits at the centre.
            if (!(c > 0.0)) return 0.5;
            return clamp01(0.5 - 0.5 * std::pow((c - l) / c, static_cast<double>(factor)));
        }
    }
    return clamp01(l);
}

double FloatRange::unnormalize(double normalized) const noexcept {
    const double n = clamp01(normalized);
    const double lo = min, span = static_cast<double>(max) - lo;
    const double inverse = 1.0 / static_cast<double>(factor);
    double l = n;
    switch (kind) {
        case RangeKind::Linear:
            break;
        case RangeKind::Reversed:
            l = 1.0 - n;
            break;
        case RangeKind::Skewed:
            l = std::pow(n, inverse);
            break;
        case RangeKind::SymmetricSkewed: {
            const double c = (centre - lo) / span;
            l = n > 0.5 ? c + (1.0 - c) * std::pow((n - 0.5) / 0.5, inverse)
                        : c - c * std::pow((0.5 - n) / 0.5, inverse);
            break;
        }
    }
    return clamp_plain(lo + span * l, lo, static_cast<double>(max));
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
      default_plain_(default_plain),
      unmodulated_(pack(default_plain, default_normalized)),
      plain_(default_plain) {}

Param::Param(Param&& other) noexcept
    : unit_(other.unit_),
      flags_(other.flags_),
      default_normalized_(other.default_normalized_),
      default_plain_(other.default_plain_),
      unmodulated_(other.unmodulated_.load()),
      offset_(other.offset_.load()),
      plain_(other.plain_.load()),
      changes_(other.changes_) {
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

std::uint64_t Param::pack(float plain, float normalized) noexcept {
    return (std::uint64_t{std::bit_cast<std::uint32_t>(plain)} << 32) |
           std::bit_cast<std::uint32_t>(normalized);
}

float Param::plain_of(std::uint64_t pair) noexcept {
    return std::bit_cast<float>(static_cast<std::uint32_t>(pair >> 32));
}

float Param::normalized_of(std::uint64_t pair) noexcept {
    return std::bit_cast<float>(static_cast<std::uint32_t>(pair));
}

float Param::normalized() const noexcept {
    return clamp01(unmodulated_normalized() + offset_.load(std::memory_order_relaxed));
}

std::optional<double> Param::text_to_normalized(std::string_view text) const {
    const std::optional<float> plain = text_to_plain(text);
    if (!plain) return std::nullopt;
    return plain_to_normalized(*plain);
}

void Param::set_plain(float plain) noexcept {
    if (std::isnan(plain)) return;
    const float v = coerce_plain(plain);
    store_unmodulated(v, static_cast<float>(plain_to_normalized(v)));
}

void Param::set_normalized(float normalized) noexcept {
    if (std::isnan(normalized)) return;
    const float n = snap_normalized(clamp01(normalized));
    store_unmodulated(normalized_to_plain(n), n);
}

void Param::set_modulation_offset(float offset) noexcept {
    offset_.store(std::isnan(offset) ? 0.0f : offset, std::memory_order_relaxed);
    refresh_plain();
}

void Param::store_unmodulated(float plain, float normalized) noexcept {
    unmodulated_.store(pack(plain, normalized), std::memory_order_release);
    refresh_plain();
}

void Param::refresh_plain() noexcept {
    bool changed = false;
    for (;;) {
        const std::uint64_t pair = unmodulated_.load(std::memory_order_acquire);
        const float offset = offset_.load(std::memory_order_acquire);
        // Unmodulated, the value is the plain value as given: mapping it there and back could
        // move it by an ulp.
        const float now =
            offset == 0.0f ? plain_of(pair) : normalized_to_plain(clamp01(normalized_of(pair) + offset));
        // Compared as bits, and with what was there, not with what this call meant to replace:
        // of racing setters, whichever changes the value counts it.
        const float was = plain_.exchange(now, std::memory_order_acq_rel);
        changed |= std::bit_cast<std::uint32_t>(was) != std::bit_cast<std::uint32_t>(now);
        // Another setter may have stored between our loads and our store: its own refresh may
        // have finished before ours overwrote it, so check and redo.
        if (pair == unmodulated_.load(std::memory_order_acquire) &&
            offset == offset_.load(std::memory_order_acquire))
            break;
    }
    if (changed && changes_ != nullptr) changes_->add();
}

// [SECTION] FloatParam

FloatParam::FloatParam(FloatSpec spec)
    : Param(spec.name, spec.unit, spec.flags, static_cast<float>(spec.range.normalize(spec.default_value)),
            clamp_plain(spec.default_value, spec.range.min, spec.range.max)),
      spec_(std::move(spec)) {}

FloatParam::FloatParam(FloatParam&& other) noexcept
    : Param(std::move(other)), spec_(std::move(other.spec_)) {}

float FloatParam::value() const noexcept {
    return plain_value();
}

float FloatParam::snap_plain(float plain) const noexcept {
    double v = plain;
    // In f64: the f32 step times a whole number lands on the f32 nearest that multiple.
    if (spec_.step && *spec_.step > 0.0f) {
        const double step = *spec_.step;
        v = std::round(v / step) * step;
    }
    return clamp_plain(static_cast<float>(v), spec_.range.min, spec_.range.max);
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
    return static_cast<float>(plain_to_normalized(normalized_to_plain(normalized)));
}

float FloatParam::coerce_plain(float plain) const noexcept {
    return clamp_plain(plain, spec_.range.min, spec_.range.max);
}

std::optional<float> FloatParam::text_to_plain(std::string_view text) const {
    const std::string_view trimmed = trim_text(text);
    std::optional<float> plain =
        spec_.from_text ? spec_.from_text(trimmed) : parse_float(strip_units(trimmed, unit()));
    if (plain && std::isnan(*plain)) plain.reset();
    if (plain) plain = snap_plain(*plain);
    // A text this parameter shows itself (a word at an end, a number with its own unit, "4.0:1")
    // reads back as the value that shows it, even where the parser above reads it otherwise.
    const auto shown = [this](float p) { return value_text(p); };
    if (plain && shows(shown, *plain, trimmed)) return plain;
    for (const float special : {spec_.range.min, spec_.range.max, default_plain()})
        if (shows(shown, special, trimmed)) return special;
    // A number in the text, as it stands or as what the text's sign, "k", "%" or side word made
    // of it (each reading is kept only if it shows the very text).
    for (const float n : numbers_in(trimmed)) {
        for (const float scale : {1.0f, -1.0f, 1000.0f, -1000.0f, 0.01f, -0.01f}) {
            const float snapped = snap_plain(n * scale);
            if (shows(shown, snapped, trimmed)) return snapped;
        }
    }
    if (plain) return plain;
    // Last, a word the parameter shows over a stretch of its range ("Side", "C"): its range read
    // at 1025 points.
    constexpr int SCAN_POINTS = 1024;
    for (int k = 0; k <= SCAN_POINTS; ++k) {
        const float p = normalized_to_plain(static_cast<double>(k) / SCAN_POINTS);
        if (shows(shown, p, trimmed)) return p;
    }
    return std::nullopt;
}

float FloatParam::normalized_to_plain(double normalized) const noexcept {
    const auto plain = static_cast<float>(spec_.range.unnormalize(normalized));
    return spec_.step ? snap_plain(plain) : plain;
}

double FloatParam::plain_to_normalized(float plain) const noexcept {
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

float IntParam::coerce_plain(float plain) const noexcept {
    // Whole numbers first, halves away from zero, like the normalised mapping back.
    const double rounded = std::round(static_cast<double>(plain));
    return static_cast<float>(
        clamp_plain(rounded, static_cast<double>(spec_.range.min), static_cast<double>(spec_.range.max)));
}

std::string IntParam::plain_to_text(float plain) const {
    return value_text(static_cast<std::int32_t>(coerce_plain(plain)));
}

std::optional<float> IntParam::text_to_plain(std::string_view text) const {
    const std::string_view trimmed = trim_text(text);
    // A text this parameter shows itself (a choice's label in any case) is the value that shows
    // it; a parser may read a label as something else.
    constexpr std::uint32_t MAX_SHOWN_SCAN = 4096;
    if (step_count() <= MAX_SHOWN_SCAN) {
        for (std::int64_t v = spec_.range.min; v <= spec_.range.max; ++v)
            if (platform::ascii_iequals(value_text(static_cast<std::int32_t>(v)), trimmed))
                return static_cast<float>(v);
    }
    const std::optional<std::int32_t> plain =
        spec_.from_text ? spec_.from_text(trimmed) : parse_int(strip_units(trimmed, unit()));
    if (!plain) return std::nullopt;
    return static_cast<float>(
        std::clamp(*plain, spec_.range.min, std::max(spec_.range.min, spec_.range.max)));
}

float IntParam::normalized_to_plain(double normalized) const noexcept {
    return static_cast<float>(spec_.range.unnormalize(static_cast<float>(clamp01(normalized))));
}

double IntParam::plain_to_normalized(float plain) const noexcept {
    return spec_.range.normalize(static_cast<std::int32_t>(coerce_plain(plain)));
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

float BoolParam::coerce_plain(float plain) const noexcept {
    return plain > 0.5f ? 1.0f : 0.0f;
}

std::optional<float> BoolParam::text_to_plain(std::string_view text) const {
    const std::string_view trimmed = trim_text(text);
    // Its own two texts in any case, then the parser, then "on"/"off", "true"/"false", "1"/"0".
    if (platform::ascii_iequals(trimmed, value_text(true))) return 1.0f;
    if (platform::ascii_iequals(trimmed, value_text(false))) return 0.0f;
    if (spec_.from_text) {
        if (const std::optional<bool> on = spec_.from_text(trimmed)) return *on ? 1.0f : 0.0f;
    }
    for (const std::string_view yes : {"on", "true", "1"})
        if (platform::ascii_iequals(trimmed, yes)) return 1.0f;
    for (const std::string_view no : {"off", "false", "0"})
        if (platform::ascii_iequals(trimmed, no)) return 0.0f;
    // Without a parser any other text reads as off, as it always has; with one it is refused.
    if (spec_.from_text) return std::nullopt;
    return 0.0f;
}

float BoolParam::normalized_to_plain(double normalized) const noexcept {
    return normalized > 0.5 ? 1.0f : 0.0f;
}

double BoolParam::plain_to_normalized(float plain) const noexcept {
    return plain > 0.5f ? 1.0 : 0.0;
}

}  // namespace fw
