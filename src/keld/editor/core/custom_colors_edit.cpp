/*
 * Holds one look in two forms, six base colours and the full slot array, and turns each edit into
 * a change of that record. `simple` decides which form counts: `look_slots` derives the slots from
 * the base colours when it is set and returns the stored ones otherwise, so the other form may be
 * out of date until a mode switch rebuilds it. Edits go through `active_color`, while saving and
 * applying read `look_slots`. The code field follows through `hex_shown`, which tells a colour
 * changed elsewhere from one just typed.
 */
#include "keld/editor/core/custom_colors_edit.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "keld/editor/core/theme_files.h"
#include "platform/text.h"

namespace keld {

namespace {

// Indexes the base colours, since a new record starts in SIMPLE; `ADVANCED_SELECTED` indexes the
// slots instead.
constexpr std::uint64_t SELECTED_AT_SETUP = 2;
constexpr std::uint64_t ADVANCED_SELECTED = ACCENT_1;

Rgb rgb_of(Rgba c) noexcept {
    return {c.r, c.g, c.b};
}

BaseColors base_colors_of(const std::array<Rgb, BASE_COLOR_COUNT>& base) noexcept {
    return {base[0], base[1], base[2], base[3], base[4], base[5]};
}

void base_from_slots(CustomColorsEdit& edit) noexcept {
    for (std::size_t i = 0; i < BASE_COLOR_COUNT; ++i) edit.base[i] = edit.slots[BASE_COLOR_SLOTS[i]];
}

// Keeps the fraction of a turn: 1.35 gives 0.35 and -0.25 gives 0.75.
float wrap_hue(float h) noexcept {
    return h - std::floor(h);
}

int hex_digit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

CustomColorsEdit custom_colors_edit_new(const Theme& palette, std::vector<CustomTheme> saved) {
    CustomColorsEdit edit;
    edit.saved = std::move(saved);
    edit.selected = SELECTED_AT_SETUP;
    for (std::size_t k = 0; k < THEME_SLOT_COUNT; ++k) edit.slots[k] = rgb_of(palette.colors[k]);
    base_from_slots(edit);
    return edit;
}

CustomColorsEdit custom_colors_from_palette() {
    return custom_colors_edit_new(current_palette(), load_custom_themes());
}

Rgb& active_color(CustomColorsEdit& edit) noexcept {
    // The clamp matters after `randomize`, which enters SIMPLE without touching `selected`: a slot
    // index of 12 then edits base colour 5.
    if (edit.simple) return edit.base[std::min<std::uint64_t>(edit.selected, BASE_COLOR_COUNT - 1)];
    return edit.slots[std::min<std::uint64_t>(edit.selected, THEME_SLOT_COUNT - 1)];
}

std::string_view color_row_name(const CustomColorsEdit& edit, std::size_t row) noexcept {
    if (edit.simple) return row < BASE_COLOR_COUNT ? BASE_COLOR_NAMES[row] : std::string_view{};
    return row < THEME_SLOT_COUNT ? THEME_SLOT_NAMES[row] : std::string_view{};
}

std::size_t color_row_count(const CustomColorsEdit& edit) noexcept {
    return edit.simple ? BASE_COLOR_COUNT : THEME_SLOT_COUNT;
}

std::array<Rgb, THEME_SLOT_COUNT> look_slots(const CustomColorsEdit& edit) noexcept {
    return edit.simple ? derive_palette(base_colors_of(edit.base)) : edit.slots;
}

bool switch_to_simple(CustomColorsEdit& edit) noexcept {
    // Already in SIMPLE, the slots may be older than the base colours, and copying them would undo
    // the user's edits.
    if (edit.simple) return false;
    edit.simple = true;
    base_from_slots(edit);
    edit.selected = std::min<std::uint64_t>(edit.selected, BASE_COLOR_COUNT - 1);
    return true;
}

void switch_to_advanced(CustomColorsEdit& edit) noexcept {
    // Without this return, a click while in ADVANCED would replace hand-edited slots with derived
    // ones.
    if (!edit.simple) return;
    edit.slots = derive_palette(base_colors_of(edit.base));
    edit.simple = false;
    edit.selected = ADVANCED_SELECTED;
}

std::string start_from_builtin(CustomColorsEdit& edit, std::size_t index) {
    index = std::min<std::size_t>(index, BUILTIN_THEME_COUNT - 1);
    const Theme& theme = builtin_themes()[index];
    for (std::size_t k = 0; k < THEME_SLOT_COUNT; ++k) edit.slots[k] = rgb_of(theme.colors[k]);
    // Both forms are filled, so the theme takes effect in either mode; in SIMPLE the look is still
    // derived from these six colours.
    base_from_slots(edit);
    edit.start_from = index;
    return fmt::format("Theme editor: starting from {}.", theme.name);
}

// [SECTION] RANDOM

std::uint64_t random_seed(std::chrono::system_clock::time_point now) noexcept {
    using namespace std::chrono;
    const auto since = now.time_since_epoch();
    // A negative count would wrap to a huge value in the unsigned cast below.
    if (since < system_clock::duration::zero()) return 1;
    const auto secs = duration_cast<seconds>(since);
    const auto nanos = duration_cast<nanoseconds>(since - secs);
    return static_cast<std::uint64_t>(secs.count()) * 1'000'000'000ULL +
           static_cast<std::uint64_t>(nanos.count());
}

float random_draw(std::uint64_t seed, std::uint64_t k) noexcept {
    // SplitMix64's output function (Steele, Lea and Flood, 2014), wrapping u64 arithmetic.
    std::uint64_t z = seed + k * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The remainder is 0 to 9999, so a draw runs from 0 to 0.9999 and never reaches 1.
    return static_cast<float>(z % 10000) / 10000.0f;
}

std::array<Rgb, BASE_COLOR_COUNT> random_base_colors(std::uint64_t seed) noexcept {
    // Seven elements let `r[k]` hold draw k; `r[0]` is not used.
    std::array<float, 7> r{};
    for (std::uint64_t k = 1; k <= 6; ++k) r[k] = random_draw(seed, k);
    const float h0 = r[1];
    const auto color = [](float h, float s, float v) { return rgb_of(hsv_to_color(wrap_hue(h), s, v)); };
    // The order is that of `BASE_COLOR_NAMES`. Background saturation stays within 0.55 to 0.85 and
    // its value within 0.13 to 0.21. With h0 = 0.8 and r[4] = 0.5, accent 1 has hue 1.3, wrapped
    // to 0.3. The highlight ignores h0 and keeps a hue between 0.1 and 0.15.
    return {
        color(h0, std::min(1.0f, 0.55f + 0.3f * r[2]), std::min(1.0f, 0.13f + 0.08f * r[3])),
        color(h0, 0.06f, 0.97f),
        color(h0 + 0.45f + 0.1f * r[4], 0.7f, 1.0f),
        color(h0 + 0.15f + 0.1f * r[5], 0.75f, 1.0f),
        color(h0 + 0.6f, 0.4f, 1.0f),
        color(0.1f + 0.05f * r[6], 0.65f, 1.0f),
    };
}

void randomize(CustomColorsEdit& edit, std::uint64_t seed) noexcept {
    edit.base = random_base_colors(seed);
    edit.simple = true;
}

// [SECTION] Code field and swatches

std::string hex_code(Rgb color) {
    return fmt::format("#{:02X}{:02X}{:02X}", color[0], color[1], color[2]);
}

std::optional<Rgb> parse_hex_code(std::string_view text) noexcept {
    // Blanks are trimmed only before the "#" is removed, so "# 12345" keeps its inner blank and
    // fails at the digit loop.
    text = platform::trim_ascii_space(text);
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    // Six bytes, as a standard unsigned parse of exactly that field would accept them: an
    // optional "+" then digits only; no "-", "0x" or blanks inside.
    constexpr std::size_t CODE_LENGTH = 6;
    if (text.size() != CODE_LENGTH) return std::nullopt;
    std::string_view digits = text;
    if (digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint32_t n = 0;
    for (const char c : digits) {
        const int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        // Six digits fill at most 24 bits, so nothing is shifted out. "+12345" has five and reads
        // as 0x012345, giving {1, 35, 69}.
        n = n << 4 | static_cast<std::uint32_t>(d);
    }
    return Rgb{static_cast<std::uint8_t>(n >> 16 & 255), static_cast<std::uint8_t>(n >> 8 & 255),
               static_cast<std::uint8_t>(n & 255)};
}

void sync_hex_text(CustomColorsEdit& edit) {
    const Rgb active = active_color(edit);
    // An empty `hex_shown` equals no colour, so the first call always formats the text.
    if (edit.hex_shown == active) return;
    edit.hex_text = hex_code(active);
    edit.hex_shown = active;
}

bool hex_text_typed(CustomColorsEdit& edit) noexcept {
    const auto parsed = parse_hex_code(edit.hex_text);
    // `hex_shown` still equals the active colour here, so `sync_hex_text` leaves a half-typed code
    // alone.
    if (!parsed) return false;
    active_color(edit) = *parsed;
    // Without this, the next `sync_hex_text` would rewrite a typed "ff8000" as "#FF8000".
    edit.hex_shown = *parsed;
    return true;
}

// [SECTION] Saved looks

std::string save_look(CustomColorsEdit& edit) {
    std::string name{platform::trim_ascii_space(edit.name)};
    // The count is taken before a look of the same name is erased: two saved looks give "My Theme
    // 3".
    if (name.empty()) name = fmt::format("My Theme {}", edit.saved.size() + 1);
    const auto slots = look_slots(edit);
    std::erase_if(edit.saved, [&](const CustomTheme& t) { return t.name == name; });
    edit.saved.push_back(CustomTheme{name, {slots.begin(), slots.end()}});
    edit.name = name;
    return name;
}

bool load_saved_look(CustomColorsEdit& edit, std::size_t index) {
    if (index >= edit.saved.size()) return false;
    const Theme palette = custom_theme_to_palette(edit.saved[index]);
    for (std::size_t k = 0; k < THEME_SLOT_COUNT; ++k) edit.slots[k] = rgb_of(palette.colors[k]);
    // A saved look stores slots and no base colours, so only ADVANCED shows it unchanged;
    // `switch_to_simple` later refreshes the base colours from these slots.
    edit.simple = false;
    edit.selected = ADVANCED_SELECTED;
    edit.name = edit.saved[index].name;
    return true;
}

bool delete_saved_look(CustomColorsEdit& edit, std::size_t index) noexcept {
    if (index >= edit.saved.size()) return false;
    // Later looks move down by one, so an index past this one then names a different look.
    edit.saved.erase(edit.saved.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

CustomTheme applied_custom_theme(const CustomColorsEdit& edit) {
    std::string_view name = platform::trim_ascii_space(edit.name);
    // The fallback goes only into the returned theme; unlike `save_look`, the name field stays
    // blank.
    if (name.empty()) name = CUSTOM_PALETTE_NAME;
    const auto slots = look_slots(edit);
    return CustomTheme{std::string{name}, {slots.begin(), slots.end()}};
}

}  // namespace keld
