/*
 * Turns factory and user presets into the rows a list shows, testing them against the search text
 * and tag chip through preset_passes_filter. The builder takes its rows from one source: the
 * likeness list when given, the starred presets on Favorites, or the factory presets on a category
 * tab. The Favorites branch goes through the one-preset matchers, which join the star test to the
 * filter. Rows hold views and copy no text, so the lists behind them must stay unchanged while the
 * rows are in use.
 */
#include "keld/presets/preset_page_rows.h"

#include <algorithm>

namespace keld {

namespace {

// Compares whole names, letter case included.
bool is_favorite(std::span<const std::string> favorites, std::string_view name) {
    return std::ranges::find(favorites, name) != favorites.end();
}

bool passes(const PresetListFilter& f, std::string_view name, std::string_view description) {
    return preset_passes_filter(f.needle, name, description, f.chip, f.cache);
}

}  // namespace

std::optional<PresetRowView> favorite_factory_match(const FactoryPreset& preset,
                                                    std::span<const std::string> favorites,
                                                    const PresetListFilter& filter) {
    if (!is_favorite(favorites, preset.name) || !passes(filter, preset.name, preset.description))
        return std::nullopt;
    return PresetRowView{preset.name, preset.description};
}

std::optional<PresetRowView> favorite_user_match(const UserPreset& preset,
                                                 std::span<const std::string> favorites,
                                                 const PresetListFilter& filter) {
    if (!is_favorite(favorites, preset.name) || !passes(filter, preset.name, USER_PRESET_DESCRIPTION))
        return std::nullopt;
    return PresetRowView{preset.name, USER_PRESET_DESCRIPTION};
}

std::optional<PresetRowView> user_preset_match(const UserPreset& preset, const PresetListFilter& filter) {
    // The empty description keeps the shown text out of the search: typing "user" finds only
    // presets with it in their name.
    if (!passes(filter, preset.name, "")) return std::nullopt;
    return PresetRowView{preset.name, USER_PRESET_DESCRIPTION};
}

std::vector<PresetRowView> preset_page_rows(std::size_t tab, const PresetListFilter& filter,
                                            std::span<const FactoryPreset* const> factory,
                                            std::span<const UserPreset> user,
                                            std::span<const std::string> favorites,
                                            const std::vector<PresetRow>* like) {
    std::vector<PresetRowView> rows;
    // A given list wins over the tab; given but empty, it yields no rows instead of falling back
    // to the tab.
    if (like != nullptr) {
        for (const PresetRow& r : *like)
            if (passes(filter, r.name, r.description)) rows.push_back({r.name, r.description});
        return rows;
    }
    if (tab == FAVORITES_TAB) {
        for (const FactoryPreset* p : factory)
            if (const auto row = favorite_factory_match(*p, favorites, filter)) rows.push_back(*row);
        for (const UserPreset& p : user)
            if (const auto row = favorite_user_match(p, favorites, filter)) rows.push_back(*row);
        return rows;
    }
    // Must come before the table lookup below, as it also keeps an index of 13 or more out of
    // PRESET_TABS.
    if (tab >= FAVORITES_TAB) return rows;
    const std::string_view category = PRESET_TABS[tab].label;
    const auto init = std::ranges::find(factory, std::string_view("Init"), &FactoryPreset::name);
    // With nothing typed, Init leads even if the chip is on and Init lacks that tag. Once text is
    // typed it must pass both tests, judged by its own description and not by the fixed one shown.
    if (init != factory.end() &&
        (filter.needle.empty() || passes(filter, (*init)->name, (*init)->description)))
        rows.push_back({(*init)->name, INIT_ROW_DESCRIPTION});
    // Typing or a chip searches every category.
    const bool all = !filter.needle.empty() || filter.chip.on;
    // Init was handled above, so it is skipped here to avoid a second row.
    for (const FactoryPreset* p : factory)
        if (p->name != "Init" && (all || p->category == category) && passes(filter, p->name, p->description))
            rows.push_back({p->name, p->description});
    return rows;
}

std::string_view preset_empty_list_text(std::size_t tab) {
    return tab == FAVORITES_TAB ? "No favorites yet: click the star on any preset."
                                : "Nothing matches that search.";
}

// Strips all trailing stars: "Warm**" gives "Warm", and a name of stars alone gives an empty view.
std::string_view preset_name_unedited(std::string_view name) {
    while (name.ends_with('*')) name.remove_suffix(1);
    return name;
}

void toggle_favorite(std::vector<std::string>& favorites, std::string_view name) {
    // std::erase returns the number of entries removed; zero means the name was not starred.
    if (std::erase(favorites, name) == 0) favorites.emplace_back(name);
}

}  // namespace keld
