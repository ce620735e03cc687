#pragma once
// The tabs of the PRESETS page and the rows each shows: the nine factory categories, Favorites
// (starred factory presets, then starred user presets), and the tabs whose content is drawn
// elsewhere (User, Artists, Packs); search text and tag chip narrow the rows, and "More like
// this" replaces them. No Dear ImGui here. [editor-thread]

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/presets/factory_preset.h"
#include "keld/presets/preset_likeness.h"
#include "keld/presets/preset_tags.h"
#include "keld/presets/user_presets.h"

namespace keld {

struct PresetTab {
    std::string_view label;
    std::string_view short_label;  // in the compact strip
};
inline constexpr std::size_t PRESET_TAB_COUNT = 13;
// Strip order; tabs 0..8 are the factory categories of those labels.
inline constexpr std::array<PresetTab, PRESET_TAB_COUNT> PRESET_TABS{{
    {"HQ", "HQ"},
    {"Signature Styles", "Styles"},
    {"Moods", "Moods"},
    {"Hooks & Ad-libs", "Ad-libs"},
    {"Creative", "Creative"},
    {"Synth & Vintage", "Synth & Vintage"},
    {"Modulation", "Mod"},
    {"Movie FX", "Movie FX"},
    {"Utility", "Utility"},
    {"Favorites", "Faves"},
    {"User", "User"},
    {"Artists", "Artists"},
    {"Packs", "Packs"},
}};
inline constexpr std::size_t FAVORITES_TAB = 9;
inline constexpr std::size_t USER_TAB = 10;
inline constexpr std::size_t ARTISTS_TAB = 11;

inline constexpr std::string_view INIT_ROW_DESCRIPTION = "INIT: a clean start, every control at its default";
inline constexpr std::string_view USER_PRESET_DESCRIPTION = "User preset";

// A row shown this frame; views into the lists it came from.
struct PresetRowView {
    std::string_view name;
    std::string_view description;
    bool operator==(const PresetRowView&) const = default;
};

// What narrows the lists: the search text lower-cased, the chip and the tag cache.
struct PresetListFilter {
    std::string_view needle;
    TagChip chip;
    const PresetTagCache& cache;
};

// The Favorites tab's row of one preset: when its name is a favourite and it passes the filter,
// the name with the factory preset's description or with "User preset" (so "user" finds it).
[[nodiscard]] std::optional<PresetRowView> favorite_factory_match(const FactoryPreset& preset,
                                                                  std::span<const std::string> favorites,
                                                                  const PresetListFilter& filter);
[[nodiscard]] std::optional<PresetRowView> favorite_user_match(const UserPreset& preset,
                                                               std::span<const std::string> favorites,
                                                               const PresetListFilter& filter);

// The User tab's row of one user preset: when its name passes the filter (with no description to
// search), the name with "User preset".
[[nodiscard]] std::optional<PresetRowView> user_preset_match(const UserPreset& preset,
                                                             const PresetListFilter& filter);

// The rows of tab `tab` (the factory tabs and Favorites, 0..9; none for the tabs after them) in the order
// shown, or of the "More like this" view when `like` is given (any tab). Every row passes the filter, except
// that "Init" leads the factory tabs while nothing is typed.
[[nodiscard]] std::vector<PresetRowView> preset_page_rows(std::size_t tab, const PresetListFilter& filter,
                                                          std::span<const FactoryPreset* const> factory,
                                                          std::span<const UserPreset> user,
                                                          std::span<const std::string> favorites,
                                                          const std::vector<PresetRow>* like);

// The text shown when the list is empty: the Favorites hint on that tab, else "Nothing matches
// that search.".
[[nodiscard]] std::string_view preset_empty_list_text(std::size_t tab);

// The current preset's name as a row name: without the trailing "*" of an edited sound.
[[nodiscard]] std::string_view preset_name_unedited(std::string_view name);

// The favourites after a star click on `name`: every entry of it removed when starred, else
// appended at the end.
void toggle_favorite(std::vector<std::string>& favorites, std::string_view name);

}  // namespace keld
