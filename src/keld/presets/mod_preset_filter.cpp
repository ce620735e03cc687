#include "keld/presets/mod_preset_filter.h"

#include <algorithm>

#include "framework/unicode.h"

namespace keld {

bool mod_preset_matches(const ModPresetFilter& filter, const ModPreset& preset) {
    if (!filter.query.empty()) {
        const auto has = [&](std::string_view text) {
            return fw::lower_full(text).find(filter.query) != std::string::npos;
        };
        return has(preset.name) || has(preset.desc) || has(preset.category);
    }
    if (filter.tab >= MOD_PRESET_TABS.size()) return false;
    if (filter.tab == MOD_TAB_ALL) return true;
    if (filter.tab == MOD_TAB_FAVORITES)
        return std::ranges::find(filter.favorites, preset.name) != filter.favorites.end();
    return preset.category == MOD_PRESET_TABS[filter.tab] || preset.name == "INIT";
}

}  // namespace keld
