/*
 * Works out the parameter values that turn a sound into its variant for one part of a song. A
 * preset with its own row in the recipe table gets that row's change groups, folded in order onto
 * the values read through `lookup`; a name without a row gets the fixed formulas in
 * generic_changes. Both paths return finished absolute values, not deltas, and read the sound only
 * through finite_value.
 */
#include "keld/assistant/section_style_changes.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "keld/assistant/scene_recipes_table.h"

namespace keld {

namespace {

float finite_value(const SceneValueLookup& lookup, std::string_view id) {
    const float v = lookup(id);
    return std::isfinite(v) ? v : 0.0f;
}

SceneChanges generic_changes(int type, const SceneValueLookup& lookup) {
    const auto v = [&](std::string_view id) { return finite_value(lookup, id); };
    switch (type) {
        case 1:
            // The limits work on the result, so they can also lower a high starting value: "dbl" 0
            // gives 15, 20 gives 32 and 40 gives 45, while "wmid" 190 comes down to 170.
            return {{"dbl", std::clamp(v("dbl") + 12.0f, 15.0f, 45.0f)},
                    {"wmid", std::min(v("wmid") + 20.0f, 170.0f)},
                    {"whigh", std::min(v("whigh") + 25.0f, 180.0f)},
                    {"rev", std::min(1.25f * v("rev") + 4.0f, 45.0f)},
                    {"dly", std::min(v("dly") + 3.0f, 35.0f)},
                    {"air", std::min(v("air") + 1.0f, 8.0f)}};
        case 2:
            return {{"rev", std::min(v("rev") + 10.0f, 50.0f)},
                    {"rsize", std::min(v("rsize") + 10.0f, 95.0f)},
                    {"dly", std::min(v("dly") + 6.0f, 40.0f)},
                    {"dlyfb", std::min(v("dlyfb") + 10.0f, 60.0f)},
                    {"air", v("air") - 1.0f},  // no floor: the parameter's range applies when written
                    {"dbl", 0.6f * v("dbl")}};
        case 3: {
            const float hpf = v("hpf");
            // A cut already above 200 stays; anything lower is raised to 200.
            return {{"hpf", hpf > 200.0f ? hpf : 200.0f},
                    {"pres", std::min(v("pres") + 2.0f, 8.0f)},
                    {"dly", std::min(v("dly") + 14.0f, 40.0f)},
                    {"dlydiv", 11.0f},  // the 1/8 division
                    {"dlyfb", std::min(v("dlyfb") + 10.0f, 55.0f)},
                    {"rev", 0.7f * v("rev")},
                    {"dbl", 0.0f},
                    {"wmid", 80.0f},
                    {"drive", std::min(v("drive") + 10.0f, 45.0f)}};
        }
        default:
            return {};
    }
}

}  // namespace

std::optional<SceneChanges> preset_scene_recipe(std::string_view preset_name, int type,
                                                const SceneValueLookup& lookup) {
    const std::span<const SceneRecipe> rows = signature_scene_recipes();
    const auto row = std::ranges::find(rows, preset_name, &SceneRecipe::name);
    if (row == rows.end()) return std::nullopt;
    SceneChanges out;
    // Keeps type - 1 within 0 to 2 for the index below.
    if (type < 1 || type > 3) return out;
    for (const ChangeGroup group : row->types[static_cast<std::size_t>(type - 1)]) {
        for (const RecipeChange& c : group) {
            const auto it = std::ranges::find(out, c.id, &SceneChanges::value_type::first);
            // Read the base before the erase, which invalidates `it`. An earlier result wins over
            // the sound's own value, so "dbl" 20 under add 12 and then multiply 0.5 gives 32, then
            // 16.
            const float base = it != out.end() ? it->second : finite_value(lookup, c.id);
            if (it != out.end()) out.erase(it);
            float value = c.value;
            if (c.op == RecipeOp::add) value = base + c.value;
            if (c.op == RecipeOp::multiply) value = base * c.value;
            out.emplace_back(c.id, value);
        }
    }
    return out;
}

SceneChanges section_style_changes(std::string_view preset_name, int type, const SceneValueLookup& lookup) {
    if (std::optional<SceneChanges> recipe = preset_scene_recipe(preset_name, type, lookup))
        return std::move(*recipe);
    return generic_changes(type, lookup);
}

}  // namespace keld
