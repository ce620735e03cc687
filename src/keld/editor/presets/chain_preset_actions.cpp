/*
 * Turns the live chain of the editor state into something kept: a user chain, an exported pack or
 * one of the two morph sides. Saving and exporting both take their name from state.chain_name_text
 * and build the chain with capture_current_chain. The morph functions share the chain_morph field,
 * whose read() and write() handles can come back empty, so each use tests the handle first.
 */
#include "keld/editor/presets/chain_preset_actions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "framework/unicode.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/user_file_lines.h"
#include "keld/editor/presets/chain_load.h"
#include "keld/params/param_classifiers.h"
#include "keld/presets/chain_preset_file.h"
#include "keld/presets/preset_pack.h"

namespace keld {

namespace {

// A whole number by the current rounding mode, which is to nearest with halves to even.
long whole_percent(double share) {
    // Halves to even keep the two shares of the morph bar at a sum of 100: 0.875 gives 87.5, so
    // 88, and 0.125 gives 12.5, so 12. Rounding both halves up would show 88 and 13.
    return std::lrint(share * 100.0);
}

}  // namespace

void save_chain_from_box(EditorState& state) {
    const std::string name(fw::trim_white_space(state.chain_name_text));
    if (name.empty()) return;
    const ChainPreset chain = capture_current_chain(state, name);
    const ChainPresetsWrite written = merge_chain_presets(std::span(&chain, 1));
    if (!written) {
        post_assist_line(state, fmt::format("Chain \"{}\" was not saved: {}", name, written.error()));
        return;
    }
    if (written->kept_as) say_file_kept(state, *written->kept_as);
    post_assist_line(state, fmt::format("Chain \"{}\" saved.", name));
    // Reached only after a successful write; a failed one returns above, so the typed name stays
    // in the box for another try.
    state.chain_name_text.clear();
}

void delete_user_chain(EditorState& state, std::size_t index, std::string_view name) {
    // A successful delete is silent except when kept_as is set, which still posts the notice about
    // the kept file.
    const ChainPresetsWrite written = delete_chain_preset(index, name);
    if (!written)
        post_assist_line(state, fmt::format("Chain \"{}\" was not deleted: {}", name, written.error()));
    else if (written->kept_as)
        say_file_kept(state, *written->kept_as);
}

void export_chain_from_box(EditorState& state) {
    std::string name(fw::trim_white_space(state.chain_name_text));
    if (name.empty()) name = "My Chain";
    UserPresetData sound{name + " (sound)", {}};
    // This filter differs from the one in live_chain_side: here global and performance controls
    // are dropped and plain values taken, there performance and match controls are dropped and
    // normalised values taken.
    for (const EditorParam& entry : state.param_list.entries)
        if (!is_global_param(entry.id) && !is_performance_param(entry.id))
            sound.values.emplace(entry.id, entry.ref.param->unmodulated_plain());
    std::optional<ChainMorph> sides;
    // The sides are copied out, and the read handle ends with this statement, so it is not held
    // while the pack is written. A single stored side is left out.
    if (const auto morph = instance_fields(state).chain_morph.read(); morph && morph->a && morph->b)
        sides = *morph;
    const auto written =
        export_pack(name, {std::move(sound)}, {capture_current_chain(state, name)}, std::move(sides));
    post_assist_line(state, written ? fmt::format("Exported the chain \"{}\" to {}", name, written->string())
                                    : fmt::format("Couldn't write the file ({}).", written.error()));
}

ChainSide live_chain_side(const EditorState& state) {
    const PersistedFields& f = instance_fields(state);
    ChainSide side;
    side.vals.reserve(state.param_list.size());
    for (const EditorParam& entry : state.param_list.entries)
        if (!is_performance_param(entry.id) && !is_match_param(entry.id))
            side.vals.push_back({entry.id, entry.ref.param->unmodulated_normalized()});
    const ChainOrder order = current_chain_order(state);
    side.order.assign(order.begin(), order.end());
    side.tabs = read_persisted_list(f.section_copies);
    side.at = read_persisted_list(f.section_copies_at);
    side.opts = read_persisted_list(f.section_copies_opts);
    side.names = read_persisted_list(f.section_copies_names);
    side.sec_opts = read_persisted_list(f.section_opts);
    return side;
}

void store_chain_morph_side(EditorState& state, HostSetter& setter, MorphSide side, bool other_stored) {
    // Built before the write handle is taken, so chain_morph is not held while the other persisted
    // fields are read.
    ChainSide stored = live_chain_side(state);
    if (auto morph = instance_fields(state).chain_morph.write()) {
        (side == MorphSide::a ? morph->a : morph->b) = std::move(stored);
        // Raised under the same handle as the new side, so a reader of the field gets both
        // together.
        ++morph->gen;
    }
    const float end = side == MorphSide::a ? 0.0f : 1.0f;
    if (const auto amount = state.param_list.find("chmorph"))
        set_param_normalized(setter, *amount, static_cast<float>(amount->param->plain_to_normalized(end)));
    post_assist_line(state, fmt::format("Chain {} stored. {}", side == MorphSide::a ? 'A' : 'B',
                                        other_stored ? "Turn MORPH to blend A into B."
                                                     : "Now build the other chain and store it too."));
}

void clear_chain_morph(EditorState& state) {
    if (auto morph = instance_fields(state).chain_morph.write()) {
        morph->a.reset();
        morph->b.reset();
        ++morph->gen;
    }
}

std::string chain_morph_bar_text(bool both_stored, float morph) {
    if (!both_stored) return "store A and B to morph";
    // Out-of-range amounts show as the nearest end: 1.2 reads as A 0% and B 100%.
    const double m = std::clamp(static_cast<double>(morph), 0.0, 1.0);
    return fmt::format("A {}%  \u00b7  B {}%", whole_percent(1.0 - m), whole_percent(m));
}

}  // namespace keld
