/*
 * Converts between the live chain and a chain preset. Capturing stores each copy's settings as
 * plain values under ids without the slot prefix; applying puts the prefix back and normalises the
 * values again. Both directions must therefore agree on the prefix and the id form.
 */
#include "keld/editor/presets/chain_load.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/level_match.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/params/param_classifiers.h"
#include "keld/params/section_copies.h"
#include "keld/presets/assist_chain.h"
#include "keld/presets/builtin_chains.h"

namespace keld {

namespace {

template <class T>
void write_list(fw::Persisted<std::vector<T>>& field, const std::vector<T>& list) {
    // A lock that can't be taken leaves this list unchanged while the others are still written.
    if (auto writer = field.write()) *writer = list;
}

// Slots past the last one share its prefix, which keeps the lookup in range; loading skips such
// slots before it sets any value.
std::string_view slot_prefix(std::uint8_t slot) {
    return SECTION_COPY_PREFIX[std::min<std::size_t>(slot, SECTION_COPY_COUNT - 1)];
}

std::string undo_label(std::string_view name) {
    if (name == ASSIST_CHAIN_NAME) return "ASSIST built a chain";
    while (name.starts_with(PRO_PREFIX)) name.remove_prefix(PRO_PREFIX.size());
    return "Chain: " + std::string(name);
}

}  // namespace

ChainPreset capture_current_chain(const EditorState& state, std::string name) {
    const PersistedFields& f = instance_fields(state);
    ChainPreset chain;
    chain.name = std::move(name);
    const ChainOrder order = current_chain_order(state);
    chain.order.assign(order.begin(), order.end());
    chain.tabs = read_persisted_list(f.section_copies);
    chain.at = read_persisted_list(f.section_copies_at);
    chain.opts = read_persisted_list(f.section_copies_opts);
    chain.names = read_persisted_list(f.section_copies_names);
    for (const auto& [kind, slot] : chain.tabs) {
        const CopyKindRow* row = copy_kind_row(kind);
        if (row == nullptr) continue;
        const std::string_view prefix = slot_prefix(slot);
        for (const EditorParam& entry : state.param_list.entries) {
            const std::string_view id = entry.id;
            if (id.size() < 3 || !id.starts_with(prefix)) continue;
            const std::string_view rest = id.substr(prefix.size());
            // Copies of different kinds can share a slot and so its prefix; the section title
            // picks out the parameters of this kind. The stored id is the part after the prefix.
            if (param_section(rest) != row->title) continue;
            const fw::Param& p = *entry.ref.param;
            // The unmodulated value is taken, so host modulation at the moment of capture doesn't
            // end up in the preset.
            chain.vals.push_back(
                {kind, slot, std::string(rest), p.normalized_to_plain(p.unmodulated_normalized())});
        }
    }
    return chain;
}

void apply_chain_preset(EditorState& state, HostSetter& setter, const ChainPreset& chain) {
    mark_level_match_change(state);
    // The undo step has to be pushed before the order, lists or values change, or undo would
    // restore a partly loaded chain.
    push_undo_step(state);
    set_undo_label(state, undo_label(chain.name));
    set_chain_order(state, normalize_order(chain.order));
    if (!chain.order_only) {
        PersistedFields& f = instance_fields(state);
        write_list(f.section_copies, chain.tabs);
        write_list(f.section_copies_at, chain.at);
        write_list(f.section_copies_opts, chain.opts);
        write_list(f.section_copies_names, chain.names);
        // Without stored values the lists are still replaced, but the copies' parameters keep what
        // they hold.
        if (!chain.vals.empty()) {
            for (const auto& [kind, slot] : chain.tabs) {
                const CopyKindRow* row = copy_kind_row(kind);
                if (row == nullptr || slot > CHAIN_COPY_SLOT_MAX) continue;
                // Reset first, so settings the preset doesn't mention get defaults and not the
                // previous chain's values. The switch goes on before the stored values are set, so
                // a stored switch value has the last word.
                reset_copy_section_params(setter, state, kind, slot);
                if (const auto on =
                        state.param_list.find(std::string(slot_prefix(slot)) + std::string(row->on_switch)))
                    set_param_normalized(setter, *on, 1.0f);
            }
            for (const ChainValue& v : chain.vals) {
                if (v.slot > CHAIN_COPY_SLOT_MAX || !std::isfinite(v.value)) continue;
                // Rebuilds the full id: slot 0 with "abc" looks up "x2_abc". An id that isn't
                // found is skipped.
                if (const auto p = state.param_list.find(std::string(slot_prefix(v.slot)) + v.id))
                    set_param_normalized(setter, *p,
                                         static_cast<float>(p->param->plain_to_normalized(v.value)));
            }
        }
        // The open copy view is compared by section and slot together; without this it could go on
        // pointing at a copy that no longer exists.
        if (state.copy_view &&
            std::ranges::find(chain.tabs, SectionCopy{state.copy_view->section, state.copy_view->slot}) ==
                chain.tabs.end())
            state.copy_view.reset();
    }
    if (chain.name != ASSIST_CHAIN_NAME)
        state.assist_log.push_back({false, fmt::format("Chain \"{}\" loaded.", chain.name)});
}

}  // namespace keld
