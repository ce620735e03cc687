/*
 * Carries out the two random actions: a nudge that shifts a fixed set of controls from where they
 * stand, and a genre chain that rebuilds whole sections out of two factory presets. Both push an
 * undo step before the first change, skip locked sections, write through the host setter, update
 * the preset name and post a message to the assist log. They share `random_state`, which each
 * advances in its own way.
 */
#include "keld/editor/presets/randomize_action.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "framework/unicode.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/preset_value.h"
#include "keld/presets/randomize.h"

namespace keld {

namespace {

void post(EditorState& state, std::string text) {
    state.assist_log.push_back({false, std::move(text)});
}

}  // namespace

void randomize_nudge(EditorState& state, HostSetter& setter) {
    push_undo_step(state);
    state.random_state = random_lcg_step(state.random_state);
    // The draws are not kept: the next nudge starts again from the next step of the state.
    std::uint64_t x = state.random_state;
    std::size_t count = 0;
    for (const std::string_view id : NUDGE_IDS) {
        // Skipped ids use up no draw, so locking a section also changes the draws that later ids
        // receive.
        if (is_section_locked(state, id)) continue;
        const std::optional<ParamRef> param = find_param(state, id);
        if (!param) continue;
        x = random_draw(x);
        // Starts from the value without modulation, so that a momentary modulation offset is not
        // written into the parameter.
        set_param_normalized(setter, *param, nudged_value(param->param->unmodulated_normalized(), x));
        ++count;
    }
    // The star marks the name as edited and is added once, however often the nudge is repeated.
    if (auto name = instance_fields(state).preset_name.write(); name && !name->ends_with('*')) *name += '*';
    post(state,
         fmt::format("Randomized {} controls: press RANDOMIZE again for another idea, or UNDO to go back.",
                     count));
}

void randomize_genre_chain(EditorState& state, HostSetter& setter, std::size_t genre) {
    // A genre past the end falls back to the last recipe.
    const GenreRecipe& recipe = GENRE_RECIPES[std::min(genre, GENRE_COUNT - 1)];
    std::vector<const FactoryPreset*> found;
    for (const std::string_view name : recipe.presets)
        if (const FactoryPreset* preset = find_factory_preset(name)) found.push_back(preset);
    // Leaves before the undo step is pushed, so a recipe with no known preset adds no step that
    // changes nothing.
    if (found.empty()) return;

    push_undo_step(state);
    // The draw is made over the presets actually found, as `a` and `b` index that list.
    const GenreDraw draw = genre_draw(state.random_state, found.size());
    const FactoryPreset& a = *found[draw.a];
    const FactoryPreset& b = *found[draw.b];
    std::uint64_t x = draw.word;
    for (const EditorParam& entry : state.param_list.entries) {
        // Parameters that belong to no genre section keep their values, as locked ones do.
        const std::optional<std::size_t> section = genre_section_of(entry.id);
        if (!section || is_section_locked(state, entry.id)) continue;
        const fw::Param& p = *entry.ref.param;
        // A section comes wholly from its source: what that preset leaves open takes the default.
        const std::optional<float> plain = preset_value(draw.from_b[*section] ? b : a, entry.id);
        // Preset values are plain and need converting; the default is already normalized.
        float v = plain ? static_cast<float>(p.plain_to_normalized(*plain)) : p.default_normalized();
        if (is_jitter_id(entry.id)) {
            x = random_draw(x);
            v = jittered_value(v, x);
        }
        set_param_normalized(setter, entry.ref, v);
    }
    // Unlike the nudge, the last draw is kept, so the next chain continues from it.
    state.random_state = x;

    PersistedFields& fields = instance_fields(state);
    if (auto name = fields.preset_name.write()) *name = random_chain_name(recipe.genre);
    if (auto names = fields.section_names.write()) names->clear();
    std::string from_b;
    // `k` numbers the sections in the same order for the names and for the draw; if `b` supplied
    // none, the message says "nothing".
    for (std::size_t k = 0; k < GENRE_SECTIONS.size(); ++k) {
        if (!draw.from_b[k]) continue;
        if (!from_b.empty()) from_b += ", ";
        from_b += GENRE_SECTIONS[k];
    }
    if (from_b.empty()) from_b = "nothing";
    post(state, fmt::format("New {} chain from {} + {} ({} came from {}). Press it again for another one, or "
                            "UNDO to go back.",
                            fw::lower_full(recipe.genre), a.name, b.name, from_b, b.name));
}

}  // namespace keld
