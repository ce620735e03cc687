#include "keld/editor/core/undo_history.h"

#include <algorithm>
#include <utility>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"

namespace keld {

namespace {

template <class T>
T copy_of(const fw::Persisted<T>& field, T fallback) {
    if (const auto reader = field.read()) return *reader;
    return fallback;
}

// Writes `value` only when it differs from the live one; the comparison and the store each hold
// the lock alone. A broken lock writes nothing.
template <class T>
bool store_if_changed(fw::Persisted<T>& field, const T& value) {
    if (const auto live = field.read(); !live || *live == value) return false;
    if (auto writer = field.write()) {
        *writer = value;
        return true;
    }
    return false;
}

// Equal as numbers: same length and every pair ==, so a NaN never matches.
bool same_values(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Names and extras brought to the number of steps: padded with empty names and copies of the
// live extra, cut when longer.
void align_lists(UndoHistory& h, const UndoExtra& live) {
    h.names.resize(h.steps.size());
    if (h.extras.size() > h.steps.size()) h.extras.resize(h.steps.size());
    while (h.extras.size() < h.steps.size()) h.extras.push_back(live);
}

// Appends (values, extra) unless they equal the newest step; returns the number of old steps
// dropped by the limit.
std::size_t record(EditorState& state, std::vector<float> values, UndoExtra extra) {
    UndoHistory& h = state.history;
    if (!h.steps.empty() && same_values(h.steps.back(), values) && !h.extras.empty() &&
        h.extras.back() == extra)
        return 0;
    align_lists(h, extra);
    h.steps.push_back(std::move(values));
    h.names.emplace_back();
    h.extras.push_back(std::move(extra));
    const std::size_t before = h.steps.size();
    trim_undo_history(state);
    return before - h.steps.size();
}

void restore_extra(EditorState& state, const UndoExtra& extra) {
    PersistedFields& fields = instance_fields(state);
    // The modulation store also tells the audio side, through the shared generation counter.
    bool mod_changed = false;
    if (const auto live = fields.mod_cfg.read()) mod_changed = !mod_config_eq(*live, extra.mod_cfg);
    if (mod_changed)
        if (auto writer = fields.mod_cfg.write())
            store_mod_config(*writer, extra.mod_cfg, state.shared->mod_generation);
    store_if_changed(fields.section_copies_opts, extra.section_copies_opts);
    store_if_changed(fields.section_opts, extra.section_opts);
    store_if_changed(fields.section_copies_names, extra.section_copies_names);
    bool copies_changed = true;
    {
        const auto copies = fields.section_copies.read();
        const auto at = fields.section_copies_at.read();
        copies_changed = !copies || !at || *copies != extra.section_copies || *at != extra.section_copies_at;
    }
    if (copies_changed) {
        if (auto writer = fields.section_copies.write()) *writer = extra.section_copies;
        if (auto writer = fields.section_copies_at.write()) *writer = extra.section_copies_at;
    }
    if (extra.scenes) {
        if (auto writer = fields.scenes.write()) *writer = *extra.scenes;
        state.hook_countdown = 0;
    }
    if (extra.ab_slot) {
        // Copied before the lock, swapped in under it: what the slot held is freed after it.
        ParamSnapshot values = extra.ab_slot->values;
        std::optional<AbExtra> slot_extra = extra.ab_slot->extra;
        if (auto slots = fields.ab_slots.write()) {
            const bool a = extra.ab_slot->slot == 0;
            (a ? slots->a : slots->b).swap(values);
            (a ? slots->xa : slots->xb).swap(slot_extra);
        }
    }
    if (state.copy_view) {
        const SectionCopy shown{state.copy_view->section, state.copy_view->slot};
        if (std::ranges::find(extra.section_copies, shown) == extra.section_copies.end())
            state.copy_view.reset();
    }
}

}  // namespace

UndoExtra capture_extra_state(const EditorState& state) {
    const PersistedFields& f = instance_fields(state);
    UndoExtra x;
    if (const auto r = f.mod_cfg.read())
        x.mod_cfg = *r;
    else
        x.mod_cfg = mod_config_default();
    x.section_copies = copy_of(f.section_copies, {});
    x.section_copies_at = copy_of(f.section_copies_at, {});
    x.section_copies_opts = copy_of(f.section_copies_opts, {});
    x.section_copies_names = copy_of(f.section_copies_names, {});
    x.section_opts = copy_of(f.section_opts, {});
    return x;
}

void push_undo_step(EditorState& state) {
    UndoHistory& h = state.history;
    if (h.last_push_frame == state.frame_count && !h.browsing && !h.steps.empty()) return;
    h.last_push_frame = state.frame_count;
    h.browsing = false;
    record(state, current_param_values(state), capture_extra_state(state));
}

void trim_undo_history(EditorState& state) {
    UndoHistory& h = state.history;
    while (h.steps.size() > UNDO_STEP_LIMIT) {
        h.steps.erase(h.steps.begin());
        if (!h.names.empty()) h.names.erase(h.names.begin());
        if (!h.extras.empty()) h.extras.erase(h.extras.begin());
        if (h.position > 0) --h.position;
    }
}

void undo_redo(EditorState& state, HostSetter& setter, std::size_t target) {
    UndoHistory& h = state.history;
    UndoExtra live = capture_extra_state(state);
    if (!h.browsing) {
        const std::size_t dropped = record(state, current_param_values(state), live);
        target -= std::min(target, dropped);
    }
    align_lists(h, live);
    if (h.steps.empty()) return;
    target = std::min(target, h.steps.size() - 1);
    apply_param_values(state, setter, h.steps[target]);
    restore_extra(state, h.extras[target]);
    if (target + 1 < h.steps.size()) {
        h.browsing = true;
    } else {
        // The newest step is the live state stored by the first jump (or equal to it).
        h.steps.pop_back();
        h.names.pop_back();
        h.extras.pop_back();
        h.browsing = false;
    }
    h.position = target;
}

void set_undo_label(EditorState& state, std::string label) {
    UndoHistory& h = state.history;
    if (h.steps.empty()) return;
    h.names.resize(h.steps.size());
    h.names.back() = std::move(label);
}

}  // namespace keld
