/*
 * Supplies colours, captions and value ranges for macros, and turns a grabbed knob into a macro
 * target. The lookups that take a list pointer accept null and fall back to a default.
 * macro_assign_click is the part that changes editor state: it reads the macro list, decides
 * whether the target is new, writes it if so, and then ends the linking.
 */
#include "keld/editor/core/macro_linking.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"

namespace keld {

namespace {

constexpr float LINK_SPAN = 0.3f;
constexpr std::array<Rgba, 5> FIXED_MACRO_COLORS{Rgba{255, 110, 150, 255}, Rgba{110, 230, 140, 255},
                                                 Rgba{120, 200, 255, 255}, Rgba{190, 140, 255, 255},
                                                 Rgba{255, 205, 90, 255}};

}  // namespace

Rgba macro_palette_color(const Theme& theme, std::size_t index) noexcept {
    switch (index) {
        case 0:
            return theme[ACCENT_1];
        case 1:
            return theme[HIGHLIGHT];
        case 2:
            return theme[ACCENT_2];
        default:
            // Indices 3 to 7 read entries 0 to 4. The cap at MACRO_SLOTS - 1 = 7 keeps a larger
            // index inside the array: 12 becomes 7 and reads entry 4.
            return FIXED_MACRO_COLORS[std::min<std::size_t>(index, MACRO_SLOTS - 1) - 3];
    }
}

std::string default_macro_caption(std::size_t index) {
    return fmt::format("MACRO {}", index + 1);
}

std::string macro_caption(const std::vector<MacroDef>* list, std::size_t index) {
    if (list != nullptr && index < list->size()) return (*list)[index].name;
    return default_macro_caption(index);
}

std::size_t macro_target_count(const std::vector<MacroDef>* list, std::string_view caption) {
    if (list == nullptr) return 0;
    const auto it = std::ranges::find(*list, caption, &MacroDef::name);
    return it != list->end() ? it->targets.size() : 0;
}

// The size before each push is the new entry's index, so a list of three gains "MACRO 4" first. A
// list already at eight or more is left as it is.
void pad_macro_list(std::vector<MacroDef>& list) {
    while (list.size() < MACRO_SLOTS) list.push_back(MacroDef{default_macro_caption(list.size()), {}});
}

std::pair<float, float> macro_link_range(const fw::Param& param, float v) noexcept {
    // The second end steps down only where stepping up would pass 1: v = 0.5 gives 0.5 and 0.8, v
    // = 0.9 gives 0.9 and 0.6.
    const bool low = !(v > 1.0f - LINK_SPAN);  // NaN counts as low
    return {param.normalized_to_plain(v), param.normalized_to_plain(low ? v + LINK_SPAN : v - LINK_SPAN)};
}

void macro_assign_click(EditorState& state, const ParamRef& param) {
    if (!state.linking_macro) return;
    const auto& entries = state.param_list.entries;
    const auto it = std::ranges::find(entries, param, &EditorParam::ref);
    if (it == entries.end()) return;
    // A macro never moves a macro: linking goes on.
    if (it->id.starts_with("mac")) return;

    const std::size_t macro = *state.linking_macro;
    // Uses the unmodulated value, so FROM is where the knob itself is set and not where modulation
    // has moved it at this moment.
    const auto [from, to] = macro_link_range(*param.param, param.param->unmodulated_normalized());
    auto& macros = instance_fields(state).macros;
    // False when the list can't be read, the macro index is past its end, or the target is already
    // there; linking still ends below in each case. The read handle goes away with the lambda,
    // before the write is requested.
    const bool fresh = [&] {
        const auto list = macros.read();
        return list && macro < list->size() &&
               std::ranges::find((*list)[macro].targets, it->id, &MacroTarget::id) ==
                   (*list)[macro].targets.end();
    }();
    // Only the editor writes the list, so what was read still holds under the write lock.
    if (fresh) {
        if (auto list = macros.write()) {
            MacroDef& def = (*list)[macro];
            def.targets.push_back(MacroTarget{it->id, from, to});
            state.assist_log.push_back(
                AssistLine{false, fmt::format("{} now moves {}.", def.name, param.param->name())});
        }
    }
    state.linking_macro.reset();
    state.macros_open = true;
}

}  // namespace keld
