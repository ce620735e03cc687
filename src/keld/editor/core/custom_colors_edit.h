#pragma once
// The editing record of the CUSTOM COLORS page and everything the page does to it that is not
// drawing: set-up from the current palette, the active colour, SIMPLE / ADVANCED, START FROM a
// built-in theme, RANDOM, the hexadecimal code, the swatches, SAVE THEME, loading and deleting a
// saved look. The apply step that installs the look lives with the page (custom_colors_apply.h).
// No Dear ImGui here.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keld/editor/core/palette.h"
#include "keld/editor/core/theme_derive.h"
#include "keld/presets/user_settings.h"

namespace keld {

// SIMPLE mode's base colours in their order: background, text, accent 1, accent 2, accent 3,
// highlight; and the palette slot each is taken from.
inline constexpr std::size_t BASE_COLOR_COUNT = 6;
inline constexpr std::array<ThemeSlot, BASE_COLOR_COUNT> BASE_COLOR_SLOTS{
    BACKGROUND_BOTTOM, TEXT, ACCENT_1, ACCENT_2, ACCENT_3, HIGHLIGHT};
inline constexpr std::array<std::string_view, BASE_COLOR_COUNT> BASE_COLOR_NAMES{
    "Background", "Text", "Accent 1", "Accent 2", "Accent 3", "Highlight"};

struct CustomColorsEdit {
    std::string name;                // the theme-name field
    std::string hex_text;            // the code field, as typed
    std::vector<CustomTheme> saved;  // the page's copy of themes.json, in file order
    std::uint64_t selected = 2;      // base colour (SIMPLE) or slot (ADVANCED)
    std::uint64_t start_from = 0;    // built-in theme last taken with START FROM
    std::optional<Rgb> hex_shown;    // the colour hex_text was last formatted from or parsed to
    std::array<Rgb, BASE_COLOR_COUNT> base{};
    bool simple = true;
    std::array<Rgb, THEME_SLOT_COUNT> slots{};
};

// The record over `palette` and `saved`: slots from the palette, base colours from their slots,
// selected 2, SIMPLE. [thread-safe]
[[nodiscard]] CustomColorsEdit custom_colors_edit_new(const Theme& palette, std::vector<CustomTheme> saved);
// The same over `current_palette` and themes.json. Reads the file. [editor-thread]
[[nodiscard]] CustomColorsEdit custom_colors_from_palette();

// The colour every tool edits: base[min(selected, 5)] in SIMPLE mode, else slots[min(selected, 18)].
[[nodiscard]] Rgb& active_color(CustomColorsEdit& edit) noexcept;
// The name of colour row i in the record's mode.
[[nodiscard]] std::string_view color_row_name(const CustomColorsEdit& edit, std::size_t row) noexcept;
// The number of colour rows: 6 in SIMPLE mode, 19 in ADVANCED mode.
[[nodiscard]] std::size_t color_row_count(const CustomColorsEdit& edit) noexcept;

// The 19 slots the look stands for: derived from the base colours in SIMPLE mode, else as edited.
[[nodiscard]] std::array<Rgb, THEME_SLOT_COUNT> look_slots(const CustomColorsEdit& edit) noexcept;

// SIMPLE clicked: from ADVANCED, base colours taken from the slots, selected at most 5; true when
// the look changed (the mode was ADVANCED).
bool switch_to_simple(CustomColorsEdit& edit) noexcept;
// ADVANCED clicked: from SIMPLE, slots derived from the base colours and "Accent 1" selected.
// Changes nothing applied (the applied look already holds those slots).
void switch_to_advanced(CustomColorsEdit& edit) noexcept;

// Takes built-in theme `index` (0..12; larger counts as 12): its 19 colours and the base colours
// from them; the mode stays. Returns the log line naming the theme.
std::string start_from_builtin(CustomColorsEdit& edit, std::size_t index);

// [SECTION] RANDOM
// The seed of a click at `now`: nanoseconds since 1970-01-01 UTC; 1 for an earlier time.
[[nodiscard]] std::uint64_t random_seed(std::chrono::system_clock::time_point now) noexcept;
// Draw k (1..6) of a seed: SplitMix64's output for seed + k x golden gamma, modulo 10000, / 10000.
[[nodiscard]] float random_draw(std::uint64_t seed, std::uint64_t k) noexcept;
// A dark background with a near-white text in its hue, accents around it and a warm highlight.
[[nodiscard]] std::array<Rgb, BASE_COLOR_COUNT> random_base_colors(std::uint64_t seed) noexcept;
// RANDOM: the base colours from the seed, SIMPLE mode.
void randomize(CustomColorsEdit& edit, std::uint64_t seed) noexcept;

// [SECTION] Code field and swatches
// "#RRGGBB" in upper-case digits.
[[nodiscard]] std::string hex_code(Rgb color);
// A typed code: blanks trimmed at both ends, then every leading "#" removed; then exactly six
// bytes, the first of which may be a "+", the rest hexadecimal digits. None for anything else.
[[nodiscard]] std::optional<Rgb> parse_hex_code(std::string_view text) noexcept;
// Before the field is drawn: the code of the active colour when the text was formatted from
// another colour (or never), so a typed text stays until another tool changes the colour.
void sync_hex_text(CustomColorsEdit& edit);
// The field's text changed: a valid code becomes the active colour (the text stays as typed);
// true when it did.
bool hex_text_typed(CustomColorsEdit& edit) noexcept;

inline constexpr std::size_t SWATCH_COUNT = 18;
inline constexpr std::size_t SWATCH_COLUMNS = 9;
inline constexpr std::array<Rgb, SWATCH_COUNT> SWATCH_PALETTE{{
    {255, 255, 255},
    {190, 190, 190},
    {40, 40, 40},
    {8, 8, 12},
    {255, 60, 80},
    {255, 140, 40},
    {255, 205, 60},
    {170, 255, 60},
    {40, 230, 120},
    {0, 220, 220},
    {60, 160, 255},
    {40, 80, 255},
    {130, 80, 255},
    {200, 90, 255},
    {255, 80, 200},
    {255, 160, 190},
    {210, 170, 120},
    {120, 80, 50},
}};

// [SECTION] Saved looks
// SAVE THEME: under the trimmed name, or "My Theme n" (n = saved themes + 1) when blank; a saved
// look of exactly that name is replaced by the new one at the end; the name field shows the name
// used. The list is not written here. Returns the name.
std::string save_look(CustomColorsEdit& edit);
// A saved look clicked: its slots (built-in theme 0 where it has fewer), ADVANCED, "Accent 1"
// selected, its name in the field. The base colours stay. False for an index out of range.
bool load_saved_look(CustomColorsEdit& edit, std::size_t index);
// Its "x" clicked: removed from the list (not written here). False for an index out of range.
bool delete_saved_look(CustomColorsEdit& edit, std::size_t index) noexcept;

// The custom theme the apply step installs: the trimmed name, "Custom" when blank, and the
// look's slots.
[[nodiscard]] CustomTheme applied_custom_theme(const CustomColorsEdit& edit);

}  // namespace keld
