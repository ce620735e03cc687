/*
 * Builds what a section's preset list and browser show, out of factory groups and the user's
 * stored presets. section_preset_lists orders the groups, sorts the items inside each, appends the
 * stored presets of the section and folds the groups into categories; section_browser_entries then
 * filters those categories and a sorted list of user indexes. An entry holds either a pointer to a
 * factory item or an index into the stored presets, so indexes go stale once that list is
 * reordered or shortened. The remaining functions look up names and ids, decide which parameters a
 * preset covers and choose a name for saving.
 */
#include "keld/presets/section_preset_lists.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "keld/params/param_classifiers.h"
#include "keld/presets/preset_list_order.h"

namespace keld {

namespace {

struct SwitchRow {
    std::string_view title, id;
};
// A section without a row here has no known switch, so section_preset_sets could not leave its
// switch out.
constexpr std::array<SwitchRow, 13> SECTION_SWITCHES{{{"CLEANUP", "c_on"},
                                                      {"EQ", "eq_on"},
                                                      {"DYNAMICS", "d_on"},
                                                      {"TUNE", "t_on"},
                                                      {"HARMONY", "h_on"},
                                                      {"TONE", "e_on"},
                                                      {"FX", "f_on"},
                                                      {"RACK", "rk_on"},
                                                      {"DOUBLER", "dbl_on"},
                                                      {"DELAY", "dly_on"},
                                                      {"REVERB", "rev_on"},
                                                      {"IMAGER", "i_on"},
                                                      {"KELD ARP", "arp_on"}}};

// What a DYNAMICS page's groups hold in their names, by page (0: no page moves groups).
constexpr std::array<std::string_view, 4> DYNAMICS_PAGE_GROUPS{"", "MULTIBAND", "RIDER", "SMOOTH (RESONANCE"};

// The cleaned name GENRES is replaced by the second label, and that label is also what makes
// section_preset_categories sort the whole category.
constexpr std::string_view GENRES = "GENRES";
constexpr std::string_view GENRES_A_Z = "GENRES A-Z";
constexpr std::string_view WHITE_SPACE = " \t\r\n\f\v";

// Returns a view into s, so the text must outlive it. The early return is needed because substr
// throws on a start of npos, and in a noexcept function that ends the program.
std::string_view trim(std::string_view s) noexcept {
    const auto first = s.find_first_not_of(WHITE_SPACE);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(WHITE_SPACE) - first + 1);
}

// The sort is stable, so names that compare equal keep the order they came in.
void sort_by_name(std::vector<const SectionPresetItem*>& items) {
    std::ranges::stable_sort(items, [](const SectionPresetItem* a, const SectionPresetItem* b) {
        return preset_list_less(a->name, b->name);
    });
}

// The pointers lead to the group's own items, which must outlive the returned list.
std::vector<const SectionPresetItem*> items_in_list_order(const SectionPresetGroup& group) {
    std::vector<const SectionPresetItem*> items;
    items.reserve(group.items.size());
    for (const SectionPresetItem& item : group.items) items.push_back(&item);
    sort_by_name(items);
    return items;
}

// Changes ASCII capitals only; other bytes stay as they are, so UTF-8 text remains intact.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    std::ranges::transform(out, out.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return out;
}

}  // namespace

std::string_view section_switch_id(std::string_view title) noexcept {
    const auto row = std::ranges::find(SECTION_SWITCHES, title, &SwitchRow::title);
    return row != SECTION_SWITCHES.end() ? row->id : std::string_view{};
}

// Decides whether a preset of this section covers a parameter. The section's on/off switch is left
// out, as are plug-in-wide controls, ids ending in "sec" and "eqmix": for EQ, "eq_on" is refused
// even though it belongs to the section.
bool section_preset_sets(std::string_view title, std::string_view id) noexcept {
    return param_section(id) == title && !is_global_param(id) && id != section_switch_id(title) &&
           !id.ends_with("sec") && id != "eqmix";
}

std::vector<SectionPresetGroup> section_groups_in_list_order(std::span<const SectionPresetGroup> groups,
                                                             std::string_view title,
                                                             std::uint8_t dynamics_page) {
    std::vector<SectionPresetGroup> ordered(groups.begin(), groups.end());
    if (title == "DYNAMICS" && dynamics_page > 0 && dynamics_page < DYNAMICS_PAGE_GROUPS.size()) {
        const std::string_view mark = DYNAMICS_PAGE_GROUPS[dynamics_page];
        // Brings the open page's groups to the front and keeps the order within both halves. On
        // page 2, groups with "RIDER" in their name come first; page 0 or a page above 3 never
        // gets here.
        std::ranges::stable_partition(ordered, [&](const SectionPresetGroup& g) {
            return g.name.find(mark) != std::string_view::npos;
        });
    }
    return ordered;
}

std::string_view section_entry_name(const SectionPresetEntry& entry,
                                    std::span<const SectionPreset> stored) noexcept {
    // An entry with neither an item nor a user index is the init entry. A user index past the end
    // of the stored list gives an empty name instead of an out-of-range read.
    if (entry.item != nullptr) return entry.item->name;
    if (entry.user)
        return *entry.user < stored.size() ? std::string_view(stored[*entry.user].name) : std::string_view{};
    return SECTION_INIT_NAME;
}

// Cuts the name at the first bracket, colon or middle dot and trims the rest, so "RIDER (SOFT)"
// and "RIDER: LOUD" share the label "RIDER". A missing mark gives npos, which is larger than the
// current cut and so changes nothing.
std::string_view section_category_label(std::string_view group_name) noexcept {
    std::size_t cut = group_name.size();
    for (const std::string_view mark :
         {std::string_view("("), std::string_view(":"), std::string_view("\u00b7")})
        cut = std::min(cut, group_name.find(mark));
    const std::string_view label = trim(group_name.substr(0, cut));
    return label == GENRES ? GENRES_A_Z : label;
}

std::vector<SectionPresetCategory> section_preset_categories(
    std::span<const SectionPresetGroup> groups_in_list_order) {
    std::vector<SectionPresetCategory> categories;
    // Maps to an index, not a pointer, because the categories move in memory as their vector
    // grows. The name sets below run parallel to the categories and must grow with them.
    std::unordered_map<std::string_view, std::size_t> by_label;
    std::vector<std::unordered_set<std::string_view>> names;
    for (const SectionPresetGroup& group : groups_in_list_order) {
        const std::string_view label = section_category_label(group.name);
        auto [at, added] = by_label.try_emplace(label, categories.size());
        if (added) {
            categories.push_back({label, group.name, {}});
            names.emplace_back();
        }
        SectionPresetCategory& category = categories[at->second];
        // A name already in the category is skipped, so the earliest group in list order supplies
        // the item.
        for (const SectionPresetItem* item : items_in_list_order(group))
            if (names[at->second].insert(item->name).second) category.items.push_back(item);
    }
    // Several groups can share this label, each sorted only within itself; sorting again
    // interleaves them. Other categories keep their groups one after another.
    for (SectionPresetCategory& category : categories)
        if (category.label == GENRES_A_Z) sort_by_name(category.items);
    return categories;
}

SectionPresetLists section_preset_lists(std::span<const SectionPresetGroup> groups,
                                        std::span<const SectionPreset> stored, std::string_view title,
                                        std::uint8_t dynamics_page) {
    SectionPresetLists lists;
    const std::vector<SectionPresetGroup> ordered =
        section_groups_in_list_order(groups, title, dynamics_page);
    for (const SectionPresetGroup& group : ordered) lists.factory_count += group.items.size();
    lists.list.reserve(1 + lists.factory_count);
    // The init entry takes position 0 and is in neither count. With 15 factory items and 3 user
    // presets the list has 19 entries: factory ones at 1 to 15, user ones at 16 to 18.
    lists.list.push_back({});
    for (const SectionPresetGroup& group : ordered)
        for (const SectionPresetItem* item : items_in_list_order(group))
            lists.list.push_back({item, std::nullopt});
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (stored[i].section == title) {
            // Stores the position in the whole stored list, not among this section's presets,
            // since section_entry_name looks it up there.
            lists.list.push_back({nullptr, i});
            ++lists.user_count;
        }
    lists.categories = section_preset_categories(ordered);
    return lists;
}

// The first match wins, so in a list from section_preset_lists a factory preset comes before a
// user preset of the same name. With factory_only the init entry can still match.
std::optional<std::size_t> section_entry_position(std::span<const SectionPresetEntry> list,
                                                  std::span<const SectionPreset> stored,
                                                  std::string_view name, bool factory_only) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (factory_only && list[i].user) continue;
        if (section_entry_name(list[i], stored) == name) return i;
    }
    return std::nullopt;
}

// Sorts positions instead of presets, so the stored list stays untouched and the results can go
// straight into browser entries.
std::vector<std::size_t> section_user_presets_sorted(std::span<const SectionPreset> stored,
                                                     std::string_view title) {
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (stored[i].section == title) indexes.push_back(i);
    std::ranges::stable_sort(
        indexes, [&](std::size_t a, std::size_t b) { return name_less(stored[a].name, stored[b].name); });
    return indexes;
}

// A selection of 0 means everything, 1 the user's presets, and k + 2 the category at index k. A
// search scans every category whatever is selected, while user presets are listed only for 0 and
// 1.
std::vector<SectionPresetEntry> section_browser_entries(std::span<const SectionPresetCategory> categories,
                                                        std::span<const std::size_t> user_sorted,
                                                        std::span<const SectionPreset> stored,
                                                        std::size_t selected, std::string_view search) {
    const std::string needle = ascii_lower(trim(search));
    const auto matches = [&](std::string_view name) {
        if (needle.empty()) return true;
        if (name.size() < needle.size()) return false;
        // Tries the needle at each start and lower-cases the name as it goes, so no copy is made
        // per name: "rid" is found in "Vocal Rider" at 6.
        for (std::size_t at = 0; at + needle.size() <= name.size(); ++at)
            if (std::equal(
                    needle.begin(), needle.end(), name.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char n, char c) { return n == (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c); }))
                return true;
        return false;
    };
    std::vector<SectionPresetEntry> entries;
    if (selected <= 1)
        for (const std::size_t i : user_sorted)
            if (i < stored.size() && matches(stored[i].name)) entries.push_back({nullptr, i});
    for (std::size_t k = 0; k < categories.size(); ++k) {
        if (needle.empty() && selected != 0 && selected != k + 2) continue;
        for (const SectionPresetItem* item : categories[k].items)
            if (matches(item->name)) entries.push_back({item, std::nullopt});
    }
    return entries;
}

std::string_view section_browser_empty_text(std::size_t selected, std::string_view search) noexcept {
    // A search of blanks counts as none, matching the trimming in section_browser_entries.
    return selected == 1 && trim(search).empty() ? "Dial in a sound, name it above and press SAVE."
                                                 : "Nothing matches that search.";
}

// Returns a pointer into pairs, valid only as long as they are; of repeated ids the first counts.
const SectionPresetPair* find_param_value(std::span<const SectionPresetPair> pairs,
                                          std::string_view id) noexcept {
    const auto it = std::ranges::find(pairs, id, [](const SectionPresetPair& p) { return p.id.view(); });
    return it != pairs.end() ? &*it : nullptr;
}

std::string section_preset_save_name(std::span<const SectionPreset> stored, std::string_view title,
                                     std::string_view typed) {
    // A typed name is taken as it is after trimming, even if a stored preset already has it.
    if (const std::string_view name = trim(typed); !name.empty()) return std::string(name);
    const auto taken = [&](const std::string& name) {
        return std::ranges::any_of(
            stored, [&](const SectionPreset& p) { return p.section == title && p.name == name; });
    };
    const auto count = static_cast<std::size_t>(std::ranges::count(stored, title, &SectionPreset::section));
    const std::string lower = ascii_lower(title);
    // Starts one above the section's preset count: with two EQ presets the first try is "My eq 3".
    // The loop ends because those presets can block no more names than there are of them.
    for (std::size_t k = count + 1;; ++k)
        if (std::string name = fmt::format("My {} {}", lower, k); !taken(name)) return name;
}

}  // namespace keld
