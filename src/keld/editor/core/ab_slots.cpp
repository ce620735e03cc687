// Index
// - [SECTION] Helpers
// - [SECTION] Capture and apply
// - [SECTION] Blend
// - [SECTION] Switch, blend and merge

#include "keld/editor/core/ab_slots.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/level_match.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/params/param_classifiers.h"
#include "keld/plugin/scene_morph.h"

namespace keld {

// [SECTION] Helpers

float ab_share_clamp(float share) noexcept {
    // std::clamp would hand a NaN straight back, since every comparison with it is false, so it is
    // caught first.
    if (std::isnan(share)) return AB_SHARE_MIN;
    return std::clamp(share, AB_SHARE_MIN, AB_SHARE_MAX);
}

// Any number other than AB_SLOT_A reads as B, including a blend direction. Pass only a slot here
// and use ab_main_letter for directions.
std::string_view ab_slot_letter(std::uint64_t slot) noexcept {
    return slot == AB_SLOT_A ? "A" : "B";
}
std::string_view ab_main_letter(std::uint64_t direction) noexcept {
    return direction == AB_BLEND_A ? "A" : "B";
}
std::string_view ab_other_letter(std::uint64_t direction) noexcept {
    return direction == AB_BLEND_A ? "B" : "A";
}

namespace {

// Returns a copy, so the caller holds no lock on the field afterwards. The fallback is used when
// the read gives nothing.
template <class T>
T read_or(const fw::Persisted<T>& field, T fallback) {
    if (const auto r = field.read()) return *r;
    return fallback;
}

template <class T>
void write_field(fw::Persisted<T>& field, const T& value) {
    T copy = value;  // copied before the lock; the old value is freed after it
    // When no write access is given, the field silently keeps its old value.
    if (auto w = field.write()) std::swap(*w, copy);
}

// The scene choice and `byp` belong to neither slot: they are left out when values are collected
// and skipped again when values are written, so a list that does contain them cannot change them.
bool never_changed_by_ab(std::string_view id) noexcept {
    return id == "scene" || id == "byp";
}

// The values of `list` into the instance: one gesture per value that differs from the live one,
// none into locked sections or voices, none for ids that are not found.
void write_ab_values(EditorState& state, HostSetter& setter, const ParamSnapshot& list) {
    std::vector<std::string> locks;
    // The list is copied out, so the lock on this field is not held while the parameters are set
    // below.
    if (const auto stored = instance_fields(state).locks.read()) locks = *stored;
    for (const ParamValue& entry : list) {
        if (never_changed_by_ab(entry.id)) continue;
        const auto param = find_param(state, entry.id);
        if (!param) continue;
        if (harmony_voice_locked(state, entry.id) ||
            (!locks.empty() && std::ranges::find(locks, param_section(entry.id)) != locks.end()))
            continue;
        // Stored values may be damaged: a NaN becomes 0 and anything outside 0 to 1 is pulled to
        // the nearer end before it reaches the host.
        const float value = std::isnan(entry.value) ? 0.0f : std::clamp(entry.value, 0.0f, 1.0f);
        // An exact comparison is enough, since a value captured and never touched is the same
        // float. Skipping it spares the host an empty gesture.
        if (param->param->unmodulated_normalized() == value) continue;
        set_param_normalized(setter, *param, value);
    }
}

void add_log_line(EditorState& state, std::string text) {
    state.assist_log.push_back(AssistLine{false, std::move(text)});
}

}  // namespace

// [SECTION] Capture and apply

ParamSnapshot collect_ab_values(const EditorState& state) {
    // Takes normalised values without modulation, so a slot stores where the controls stand and
    // not where a modulator happened to push them at that moment.
    ParamSnapshot values;
    values.reserve(state.param_list.size());
    for (const EditorParam& entry : state.param_list.entries)
        if (!never_changed_by_ab(entry.id))
            values.push_back(ParamValue{entry.id, entry.ref.param->unmodulated_normalized()});
    return values;
}

// Gathers the part of the sound that is not a parameter. Each field is read under its own lock,
// one after another. A field added here also needs its line in apply_ab_snapshot, or it would be
// stored but never come back.
AbExtra capture_ab_snapshot(const EditorState& state) {
    const PersistedFields& f = instance_fields(state);
    AbExtra x;
    x.preset_name = read_or(f.preset_name, {});
    x.mod_cfg = read_or(f.mod_cfg, mod_config_default());
    x.macros = read_or(f.macros, {});
    x.pad_cfg = read_or(f.pad_cfg, {});
    x.arp_grid = read_or(f.arp_grid, {});
    const ChainOrder order = current_chain_order(state);
    x.chain_order.assign(order.begin(), order.end());
    x.section_names = read_or(f.section_names, {});
    x.scenes = read_or(f.scenes, {});
    x.harm_snaps = read_or(f.harm_snaps, {});
    x.dbl_mirror = read_or(f.dbl_mirror, false);
    x.harm_mirror = read_or(f.harm_mirror, false);
    x.harm_anchor = read_or(f.harm_anchor, std::uint8_t{0});
    x.morph_path = read_or(f.morph_path, {});
    x.place_off = read_or(f.place_off, std::uint32_t{0});
    return x;
}

// Fields are treated in two ways. Macros, pads, arp grid, chain order, scenes and harmony snaps
// are written only when the snapshot has some, so an empty one leaves the live field alone. The
// preset name, section names, morph path, mirrors, anchor and `place_off` are always written, so
// an empty name or path does clear the live one.
void apply_ab_snapshot(EditorState& state, const AbExtra& x) {
    PersistedFields& f = instance_fields(state);
    write_field(f.preset_name, x.preset_name);
    // A copy, because the snapshot is const and any defaults must be filled in before the config
    // is stored.
    ModConfig config = x.mod_cfg;
    mod_config_fill_defaults(config);
    if (auto w = f.mod_cfg.write()) store_mod_config(*w, std::move(config), state.shared->mod_generation);
    if (!x.macros.empty()) write_field(f.macros, x.macros);
    if (!x.pad_cfg.empty()) write_field(f.pad_cfg, x.pad_cfg);
    if (!x.arp_grid.empty()) write_field(f.arp_grid, x.arp_grid);
    if (!x.chain_order.empty()) set_chain_order(state, normalize_order(x.chain_order));
    write_field(f.section_names, x.section_names);
    if (!x.scenes.empty()) write_field(f.scenes, x.scenes);
    if (!x.harm_snaps.empty()) write_field(f.harm_snaps, x.harm_snaps);
    write_field(f.dbl_mirror, x.dbl_mirror);
    write_field(f.harm_mirror, x.harm_mirror);
    write_field(f.harm_anchor, x.harm_anchor);
    write_field(f.morph_path, x.morph_path);
    write_field(f.place_off, x.place_off);
}

// [SECTION] Blend

ParamSnapshot blend_ab_values(const ParamSnapshot& main, const ParamSnapshot& other, float amount,
                              const EditorState& state) {
    // The first entry of each id counts.
    std::unordered_map<std::string_view, float> other_values;
    // The keys are views of the ids inside the two snapshots, so both must stay unchanged while
    // these maps are in use.
    other_values.reserve(other.size());
    for (const ParamValue& e : other) other_values.try_emplace(e.id, e.value);
    std::unordered_map<std::string_view, float> main_values;
    main_values.reserve(main.size());
    for (const ParamValue& e : main) main_values.try_emplace(e.id, e.value);

    // The result follows `main`: it has the same entries in the same order, and an id that only
    // `other` holds is dropped.
    ParamSnapshot result;
    result.reserve(main.size());
    std::unordered_map<std::string_view, std::size_t> position;
    for (const ParamValue& e : main) {
        const float vm = e.value;
        const auto o = other_values.find(e.id);
        // An id missing from `other` uses the main value on both sides, so the blend leaves it as
        // it is.
        const float vo = o != other_values.end() ? o->second : vm;
        const auto param = state.param_list.find(e.id);
        float value = 0.0f;
        // Only Float parameters glide. With amount 0.75, main 0.8 and other 0.4 the result is 0.4
        // * 0.25 + 0.75 * 0.8 = 0.7. Switches, choices and ids not in the parameter list have no
        // useful middle, so they take the main value from 0.5 up and the other value below that.
        if (param && param->kind() == fw::ParamKind::Float)
            value = vo * (1.0f - amount) + amount * vm;
        else
            value = amount >= 0.5f ? vm : vo;
        position.try_emplace(e.id, result.size());
        result.push_back(ParamValue{e.id, value});
    }

    // A section on in only one slot stays on at that slot's share of its mix.
    for (const SectionFadePair& pair : SECTION_FADE_PAIRS) {
        const auto main_on = main_values.find(pair.on), other_on = other_values.find(pair.on);
        if (main_on == main_values.end() || other_on == other_values.end()) continue;
        const bool m_on = main_on->second > 0.5f, o_on = other_on->second > 0.5f;
        // When both slots agree on the switch, the plain blend above is already right.
        if (m_on == o_on) continue;
        const auto mix_of = [&](const std::unordered_map<std::string_view, float>& values) {
            const auto mix = values.find(pair.mix);
            return mix != values.end() ? mix->second : 1.0f;
        };
        const float mm = mix_of(main_values), mo = mix_of(other_values);
        // at() cannot throw here: the id was found in main_values, and both maps were filled from
        // the same list.
        result[position.at(pair.on)].value = 1.0f;
        // The slot where the section is off counts as a mix of 0, so the section fades instead of
        // jumping at the halfway point. On in main only, with mix 0.8 and amount 0.75, it plays at
        // 0.6; on in the other slot only, with mix 1, it plays at 0.25. A slot without a mix value
        // counts as 1.
        const float mix = (o_on ? mo : 0.0f) * (1.0f - amount) + (m_on ? mm : 0.0f) * amount;
        if (const auto at = position.find(pair.mix); at != position.end()) result[at->second].value = mix;
    }
    return result;
}

// [SECTION] Switch, blend and merge

void switch_ab_slot(EditorState& state, HostSetter& setter, std::uint64_t target) {
    // The undo step is pushed before anything changes, so it holds the sound from before the
    // switch.
    mark_level_match_change(state);
    push_undo_step(state);
    // Both captures are finished before the slots are locked, so no other field is read while that
    // lock is held.
    ParamSnapshot live = collect_ab_values(state);
    std::optional<AbExtra> live_extra = capture_ab_snapshot(state);
    ParamSnapshot target_values;
    std::optional<AbExtra> target_extra;
    {
        auto slots = instance_fields(state).ab_slots.write();
        if (!slots) return;
        const bool to_a = target == AB_SLOT_A;
        // Copied before the swap below, which may replace the contents of this same slot.
        target_values = to_a ? slots->a : slots->b;
        target_extra = to_a ? slots->xa : slots->xb;
        // The live sound goes back into a slot only when a slot is playing. While a blend plays,
        // `active` holds a direction, and saving then would overwrite a slot with the mix.
        if (slots->active == AB_SLOT_A || slots->active == AB_SLOT_B) {
            const bool from_a = slots->active == AB_SLOT_A;
            (from_a ? slots->a : slots->b).swap(live);
            (from_a ? slots->xa : slots->xb).swap(live_extra);
        }
        slots->active = to_a ? AB_SLOT_A : AB_SLOT_B;
    }
    // Runs after the slot lock is released. A slot that was never filled has an empty list, so the
    // live sound simply plays on.
    write_ab_values(state, setter, target_values);
    if (target_extra) apply_ab_snapshot(state, *target_extra);
    set_undo_label(state, fmt::format("Switched to {}", ab_slot_letter(target)));
}

// A Select starts or reselects a blend: it uses the amount remembered for that direction and also
// brings over the fields that are not parameters. Other kinds use the amount passed in and only
// set values.
void apply_ab_blend(EditorState& state, HostSetter& setter, std::uint64_t direction, float amount,
                    AbBlendKind kind) {
    mark_level_match_change(state);
    const std::size_t side = direction == AB_BLEND_A ? 0 : 1;
    amount = ab_share_clamp(kind == AbBlendKind::Select ? state.ab_blend_amounts[side] : amount);
    ParamSnapshot live = collect_ab_values(state);
    std::optional<AbExtra> live_extra = capture_ab_snapshot(state);
    ParamSnapshot a, b;
    std::optional<AbExtra> xa, xb;
    std::uint64_t was_active = 0;
    {
        auto slots = instance_fields(state).ab_slots.write();
        if (!slots) return;
        // Keeps edits made in the playing slot, so the blend mixes the sound as it stands now.
        // Once a blend is active this is skipped and the slots stay as they were.
        if (slots->active == AB_SLOT_A || slots->active == AB_SLOT_B) {
            const bool from_a = slots->active == AB_SLOT_A;
            (from_a ? slots->a : slots->b).swap(live);
            (from_a ? slots->xa : slots->xb).swap(live_extra);
        }
        a = slots->a;
        b = slots->b;
        xa = slots->xa;
        xb = slots->xb;
        was_active = slots->active;
    }
    // Checked after the save above, so a slot that is playing counts as filled. Up to here no
    // parameter, active slot or share has changed.
    if (a.empty() || b.empty()) {
        add_log_line(state, std::string(AB_NEEDS_BOTH));
        return;
    }
    // The push comes before `active` and the values change, so one UNDO leaves the blend.
    const bool new_step = kind == AbBlendKind::Select && was_active != direction;
    if (new_step) push_undo_step(state);
    if (auto slots = instance_fields(state).ab_slots.write()) {
        slots->active = direction;
        slots->share = amount;
    }
    const bool main_a = direction == AB_BLEND_A;
    // The amount is the main side's share: direction A at 0.7 plays 70 % of A and 30 % of B.
    write_ab_values(state, setter, blend_ab_values(main_a ? a : b, main_a ? b : a, amount, state));
    if (kind != AbBlendKind::Select) return;
    // Things like a chain order or a name cannot be mixed, so they come whole from the main slot.
    if (const auto& extra = main_a ? xa : xb) apply_ab_snapshot(state, *extra);
    // Only the step this selection pushed is named: a click on the blend already playing must
    // not rename an older step.
    if (new_step)
        set_undo_label(state,
                       fmt::format("Blend {} {:.0f} %", direction == AB_BLEND_A ? "A\u2194B" : "B\u2194A",
                                   amount * 100.0f));
}

// Stores the live sound in the chosen slot and makes that slot the active one. No parameter is
// written, so what plays does not change.
void save_ab_merge(EditorState& state, std::uint64_t slot) {
    push_undo_step(state);
    const bool to_a = slot == AB_SLOT_A;
    // Starts out holding the new contents. After the two swaps below it holds the slot's old
    // contents instead, which is what the undo step needs.
    AbSlotKeep kept{to_a ? AB_SLOT_A : AB_SLOT_B, collect_ab_values(state), capture_ab_snapshot(state)};
    {
        auto slots = instance_fields(state).ab_slots.write();
        if (!slots) return;
        (to_a ? slots->a : slots->b).swap(kept.values);
        (to_a ? slots->xa : slots->xb).swap(kept.extra);
        slots->active = kept.slot;
    }
    // The step just pushed (or the newest, when the sound equalled it) brings the old slot back.
    UndoHistory& h = state.history;
    // `extras` runs parallel to `steps`, so the old slot is attached only when their sizes match.
    // A step that already carries a slot keeps it: after two merges onto the same step, UNDO
    // brings back the contents from before the first.
    if (!h.steps.empty() && h.extras.size() == h.steps.size() && !h.extras.back().ab_slot)
        h.extras.back().ab_slot = std::move(kept);
    set_undo_label(state, fmt::format("Merge saved as {}", ab_slot_letter(slot)));
    add_log_line(state, fmt::format("The merge is now slot {}.", ab_slot_letter(slot)));
}

}  // namespace keld
