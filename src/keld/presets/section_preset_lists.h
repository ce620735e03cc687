#pragma once
// The section preset picker's lists, built from a section's factory groups and the user's own
// section presets: the picker list (INIT, the factory items group by group, then the user's
// entries of the section), the popup's categories, the sections' switch ids, the lookups an apply
// needs and the default name of a save. Each takes the groups it works on, so any catalogue (the
// factory one, a test's) can be used. No drawing here. [thread-safe] for everything below.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/presets/section_preset_table.h"
#include "keld/presets/user_files.h"

namespace keld {

inline constexpr std::string_view SECTION_INIT_NAME = "INIT";

// The on/off parameter of a section that has section presets ("eq_on" for "EQ"); empty for any
// other title.
[[nodiscard]] std::string_view section_switch_id(std::string_view title) noexcept;

// Whether a section preset of `title` sets `id` (an id without a copy prefix): the section's own
// parameters, save the global ones, the section's switch, its dry / wet ("...sec") and "eqmix",
// which stay as the user set them. [thread-safe]
[[nodiscard]] bool section_preset_sets(std::string_view title, std::string_view id) noexcept;

// The groups in list order: table order, except on DYNAMICS while the tab shows page 1
// (MULTIBAND), 2 (VOCAL RIDER) or 3 (SMOOTH), where the groups whose name holds "MULTIBAND",
// "RIDER" or "SMOOTH (RESONANCE" come first; both parts keep their table order.
[[nodiscard]] std::vector<SectionPresetGroup> section_groups_in_list_order(
    std::span<const SectionPresetGroup> groups, std::string_view title, std::uint8_t dynamics_page);

// One entry of the picker list: INIT (neither), a factory item, or a user entry by its index in
// the stored list.
struct SectionPresetEntry {
    const SectionPresetItem* item = nullptr;
    std::optional<std::size_t> user;
};

// The entry's name: "INIT", the item's, or the stored entry's (empty for an index out of range).
[[nodiscard]] std::string_view section_entry_name(const SectionPresetEntry& entry,
                                                  std::span<const SectionPreset> stored) noexcept;

// A category of the popup: its label, the full name of its first group, and its items.
struct SectionPresetCategory {
    std::string_view label;
    std::string_view group_name;
    std::vector<const SectionPresetItem*> items;
};

// A group's category label: its name up to the first "(", ":" or "·", without surrounding white
// space; "GENRES" reads "GENRES A-Z".
[[nodiscard]] std::string_view section_category_label(std::string_view group_name) noexcept;

// The categories of groups given in list order: groups with one label form one category where
// the first stands, each group's items in preset_list_order, an item skipped when its category
// already holds that name; "GENRES A-Z" sorted again by preset_list_order.
[[nodiscard]] std::vector<SectionPresetCategory> section_preset_categories(
    std::span<const SectionPresetGroup> groups_in_list_order);

// Everything the picker shows for one section.
struct SectionPresetLists {
    std::vector<SectionPresetEntry> list;  // INIT, factory items, user entries
    std::vector<SectionPresetCategory> categories;
    std::size_t factory_count = 0;  // factory items of all groups, INIT not counted
    std::size_t user_count = 0;     // the section's stored entries
};

// The lists of section `title` from its groups (table order) and the stored list.
[[nodiscard]] SectionPresetLists section_preset_lists(std::span<const SectionPresetGroup> groups,
                                                      std::span<const SectionPreset> stored,
                                                      std::string_view title, std::uint8_t dynamics_page);

// The position of the first entry named `name`, among the factory entries only (INIT included)
// or among all.
[[nodiscard]] std::optional<std::size_t> section_entry_position(std::span<const SectionPresetEntry> list,
                                                                std::span<const SectionPreset> stored,
                                                                std::string_view name, bool factory_only);

// The indexes of the stored entries of `title`, sorted by name_order (equal names keep their
// stored order).
[[nodiscard]] std::vector<std::size_t> section_user_presets_sorted(std::span<const SectionPreset> stored,
                                                                   std::string_view title);

// The popup's grid for the selected tab (0 ALL, 1 MY PRESETS, k + 2 category k) and search text:
// the user's entries (`user_sorted`, indexes into `stored`) on ALL and MY PRESETS, then the items
// of each category the tab shows. A search (trimmed, ASCII case ignored) covers every category
// whatever the tab, and keeps only the entries whose name holds it.
[[nodiscard]] std::vector<SectionPresetEntry> section_browser_entries(
    std::span<const SectionPresetCategory> categories, std::span<const std::size_t> user_sorted,
    std::span<const SectionPreset> stored, std::size_t selected, std::string_view search);

// What the popup says when its grid is empty: the SAVE hint on MY PRESETS while nothing is
// searched, else "Nothing matches that search." (a search that finds nothing says so on every
// tab).
[[nodiscard]] std::string_view section_browser_empty_text(std::size_t selected,
                                                          std::string_view search) noexcept;

// The first pair that sets `id`, or none.
[[nodiscard]] const SectionPresetPair* find_param_value(std::span<const SectionPresetPair> pairs,
                                                        std::string_view id) noexcept;

// The name a save takes: `typed` without surrounding white space; when that is empty,
// "My <title in lower case> <k>" with the first k from (the section's stored entries + 1) whose
// name is free, so a default name never replaces a preset saved earlier.
[[nodiscard]] std::string section_preset_save_name(std::span<const SectionPreset> stored,
                                                   std::string_view title, std::string_view typed);

}  // namespace keld
