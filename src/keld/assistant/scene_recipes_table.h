#pragma once
// The Signature Styles presets' own Hook, Bridge and Ad-Lib recipes: 191 rows, each a preset
// name and, per song part, one to three change groups applied in order. Most rows are built
// from the shared groups below; the groups a single row uses alone live with the rows in the
// .cpp (written by scripts/assistant/gen_scene_recipes.py). Static and read-only. [thread-safe]

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace keld {

enum class RecipeOp : std::uint8_t { set = 0, add = 1, multiply = 2 };

// One move on a plain parameter value: set to `value`, add `value`, or multiply by `value`.
struct RecipeChange {
    RecipeOp op = RecipeOp::set;
    float value = 0.0f;
    std::string_view id;
};

using ChangeGroup = std::span<const RecipeChange>;

inline constexpr std::size_t SCENE_RECIPE_COUNT = 191;
inline constexpr std::size_t MAX_RECIPE_GROUPS = 3;

struct SceneRecipe {
    std::string_view name;  // the factory preset's name, exact bytes
    // types[t - 1] for type t (1 Hook, 2 Bridge, 3 Ad-Lib); the list ends at the first empty group.
    std::array<std::array<ChangeGroup, MAX_RECIPE_GROUPS>, 3> types{};
};

// [SECTION] Shared change groups

namespace recipe_groups {

constexpr RecipeChange set(std::string_view id, float v) {
    return {RecipeOp::set, v, id};
}
constexpr RecipeChange add(std::string_view id, float v) {
    return {RecipeOp::add, v, id};
}
constexpr RecipeChange mul(std::string_view id, float v) {
    return {RecipeOp::multiply, v, id};
}

inline constexpr std::array GROUP_A{add("dbl", 12), add("wmid", 15), add("whigh", 15), add("rev", 4),
                                    add("dly", 3)};
inline constexpr std::array GROUP_B{mul("dbl", 0.5f), add("rev", 10),   add("rsize", 12),
                                    add("dly", 6),    add("dlyfb", 10), add("air", -1)};
inline constexpr std::array GROUP_C{set("hpf", 220), set("dbl", 0), set("wmid", 150), set("whigh", 155),
                                    add("pres", 1)};
inline constexpr std::array GROUP_D{set("h_on", 1),   set("hmode", 1),    set("hmix", 20),    set("hon_1", 1),
                                    set("hint_1", 2), set("hlev_1", -16), set("hpan_1", -55), set("hon_2", 1),
                                    set("hint_2", 4), set("hlev_2", -17), set("hpan_2", 55)};
inline constexpr std::array GROUP_E{add("dbl", 8), add("wmid", 12), add("whigh", 15), add("rev", 4),
                                    add("air", 0.5f)};
inline constexpr std::array GROUP_F{add("rev", 8), add("rsize", 10), add("dly", 4), add("dlyfb", 8)};
inline constexpr std::array GROUP_G{set("hpf", 200), set("dbl", 0), set("wmid", 145), set("whigh", 150),
                                    add("rev", 8)};
inline constexpr std::array GROUP_H{add("dbl", 15), add("wmid", 12), add("whigh", 12)};
inline constexpr std::array GROUP_I{set("hpf", 230), set("dbl", 0), set("wmid", 150), set("whigh", 150),
                                    add("pres", 1.5f)};
inline constexpr std::array GROUP_J{add("rev", 6), add("dly", 4)};
inline constexpr std::array GROUP_K{
    set("h_on", 1),     set("hmode", 1),    set("hmix", 30),   set("hon_1", 1),    set("hint_1", 2),
    set("hlev_1", -12), set("hpan_1", -70), set("hon_2", 1),   set("hint_2", 4),   set("hlev_2", -13),
    set("hpan_2", 70),  set("hon_3", 1),    set("hint_3", -3), set("hlev_3", -16), set("hpan_3", 0)};
inline constexpr std::array GROUP_L{set("t_on", 1), set("tmix", 0), set("speed", 0), set("amt", 0)};
inline constexpr std::array GROUP_M{add("dbl", 12), add("wmid", 12), add("whigh", 12), add("rev", 4)};
inline constexpr std::array GROUP_N{add("rev", 8), add("rsize", 10), add("dly", 5), add("dlyfb", 8)};
inline constexpr std::array GROUP_O{set("hpf", 180), add("drive", 8), add("dly", 10), add("rev", 4),
                                    set("wmid", 130)};
inline constexpr std::array GROUP_P{add("dbl", 15), add("wmid", 18), add("whigh", 18)};
inline constexpr std::array GROUP_Q{add("rev", 6), add("rsize", 8), add("dly", 4)};
inline constexpr std::array GROUP_R{set("hpf", 220),   add("drive", 10), add("dly", 10),
                                    set("dlydiv", 11), set("dbl", 0),    set("wmid", 140)};
inline constexpr std::array GROUP_S{add("dbl", 15), add("wmid", 15), add("whigh", 15), add("rev", 3)};
inline constexpr std::array GROUP_T{add("rev", 12), add("rsize", 15), add("dly", 6), add("dlyfb", 8),
                                    add("air", -1)};
inline constexpr std::array GROUP_U{set("hpf", 200), add("dist", 12), add("drive", 8), add("dly", 8),
                                    set("wmid", 140)};

}  // namespace recipe_groups

// The rows in table order.
[[nodiscard]] std::span<const SceneRecipe> signature_scene_recipes() noexcept;

}  // namespace keld
