/*
 * Reads and edits the rack's effect slots through host parameters, and builds the texts that
 * describe them. A slot function makes a parameter id from a base id and the slot's index, looks
 * it up in the editor state and skips it when absent. The edits check their indexes first, then
 * push one undo step, then write. The texts take names and knob labels from the effect catalogue,
 * with the kind limited to its range before it is used as an index.
 */
#include "keld/editor/core/rack_actions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "keld/dsp/float_convert.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/stages/rack/rack_catalogue.h"
#include "keld/stages/rack/rack_text.h"

namespace keld {

namespace {

std::string_view effect_name(std::uint64_t kind) {
    return RACK_CATALOGUE[std::min(kind, RACK_KIND_MAX)].name;
}

void set_slot_plain(HostSetter& setter, const EditorState& state, std::string_view id, std::size_t slot,
                    float plain) {
    set_param_plain(setter, state, rack_slot_id(id, slot), plain);
}

// The two switches are separate parameters: the slot's own and the one of the whole section.
// Setting both keeps a freshly chosen effect from sitting behind a section that is off.
void switch_slot_and_section_on(HostSetter& setter, const EditorState& state, std::size_t slot) {
    set_slot_plain(setter, state, "rko", slot, 1.0f);
    set_param_plain(setter, state, "rk_on", 1.0f);
}

// A knob label the picker's texts show: not empty, not "-", and (for the hover) not a button.
bool is_knob_label(std::string_view label) {
    return !label.empty() && label != "-";
}

}  // namespace

std::string rack_slot_id(std::string_view id, std::size_t slot) {
    return fmt::format("{}_{}", id, slot + 1);
}

std::uint64_t rack_slot_kind(const EditorState& state, std::size_t slot) {
    const auto kind = find_param(state, rack_slot_id("rkk", slot));
    if (!kind) return 0;
    const float k = kind->param->unmodulated_plain();
    // Catches NaN and negative values too, which must not reach the cast to an unsigned number.
    if (!(k > 0.0f)) return 0;
    return std::min(static_cast<std::uint64_t>(std::lround(k)), RACK_KIND_MAX);
}

std::array<float, 10> rack_slot_values(const EditorState& state, std::size_t slot) {
    std::array<float, 10> values{};
    // Positions follow RACK_SLOT_IDS, and `move_rack_slot` relies on that when it writes the
    // values back by the same index.
    for (std::size_t i = 0; i < RACK_SLOT_IDS.size(); ++i)
        if (const auto p = find_param(state, rack_slot_id(RACK_SLOT_IDS[i], slot)))
            values[i] = p->param->unmodulated_normalized();
    return values;
}

std::optional<std::size_t> rack_slot_preset(const EditorState& state, std::size_t slot) {
    const auto presets = rack_effect_presets(rack_slot_kind(state, slot));
    if (presets.empty()) return std::nullopt;
    std::array<float, 6> knobs{};
    for (std::size_t i = 0; i < knobs.size(); ++i) {
        const auto p = find_param(state, rack_slot_id(RACK_KNOB_IDS[i], slot));
        // A missing parameter becomes NaN, which equals no number, instead of a 0 that could pass
        // for a real setting.
        knobs[i] = p ? p->param->unmodulated_plain() : std::nanf("");
    }
    const auto mix = find_param(state, rack_slot_id("rkm", slot));
    return rack_preset_match(presets, knobs, mix ? mix->param->unmodulated_plain() : std::nanf(""));
}

// With 3 presets, stepping back from 0 gives 2 and stepping on from 2 gives 0. A `current` at or
// past `count` is treated as none. For an empty list the result is 0, which is no valid position,
// so the caller has to check for that case itself.
std::size_t rack_step_preset(std::optional<std::size_t> current, std::size_t count, int step) noexcept {
    if (count == 0) return 0;
    if (!current || *current >= count) return step < 0 ? count - 1 : 0;
    if (step < 0) return *current == 0 ? count - 1 : *current - 1;
    return *current + 1 == count ? 0 : *current + 1;
}

void apply_rack_preset(HostSetter& setter, EditorState& state, std::size_t slot_number, std::uint64_t kind,
                       const RackPreset& preset) {
    // The slot number counts from 1 here, while the other functions count from 0. The check comes
    // before the undo step, so a bad number leaves no step behind.
    if (slot_number < 1 || slot_number > RACK_SLOT_COUNT) return;
    const std::size_t slot = slot_number - 1;
    push_undo_step(state);
    set_slot_plain(setter, state, "rkk", slot, static_cast<float>(std::min(kind, RACK_KIND_MAX)));
    for (std::size_t i = 0; i < RACK_KNOB_IDS.size(); ++i)
        set_slot_plain(setter, state, RACK_KNOB_IDS[i], slot, preset.values[i]);
    set_slot_plain(setter, state, "rkm", slot, preset.mix);
    switch_slot_and_section_on(setter, state, slot);
    post_assist_line(state, fmt::format("Rack slot {}: {} \u00b7 \"{}\" ({})", slot_number, effect_name(kind),
                                        preset.name, preset.description));
}

void init_rack_slot(HostSetter& setter, EditorState& state, std::size_t slot, std::uint64_t kind) {
    if (slot >= RACK_SLOT_COUNT) return;
    kind = std::min(kind, RACK_KIND_MAX);
    push_undo_step(state);
    // These are the slot's parameters except its kind, written below, and its switch, which NONE
    // leaves as it was.
    for (const std::string_view id : {"rka", "rkb", "rkc", "rkd", "rke", "rkf", "rkg", "rkm"})
        if (const auto p = find_param(state, rack_slot_id(id, slot)))
            set_param_normalized(setter, *p, p->param->default_normalized());
    set_slot_plain(setter, state, "rkk", slot, static_cast<float>(kind));
    if (kind == 0) {
        post_assist_line(state, fmt::format("Rack slot {}: emptied.", slot + 1));
        return;
    }
    switch_slot_and_section_on(setter, state, slot);
    post_assist_line(state, fmt::format("Rack slot {}: {} at its defaults.", slot + 1, effect_name(kind)));
}

void move_rack_slot(HostSetter& setter, EditorState& state, std::size_t to, std::size_t from) {
    if (to >= RACK_SLOT_COUNT || from >= RACK_SLOT_COUNT || to == from) return;
    push_undo_step(state);
    std::array<std::array<float, 10>, RACK_SLOT_COUNT> old{};
    // All slots are read before the first write, because the loop below overwrites slots whose old
    // values later passes still need.
    for (std::size_t s = 0; s < RACK_SLOT_COUNT; ++s) old[s] = rack_slot_values(state, s);
    // order[i] is the old slot whose values go to slot i. Moving 0 to 2 gives 1, 2, 0, 3, 4, 5:
    // slots 0 and 1 take their right-hand neighbours, slot 2 takes the moved one. The list must
    // have RACK_SLOT_COUNT entries.
    std::vector<std::size_t> order{0, 1, 2, 3, 4, 5};
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(from));
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), from);
    for (std::size_t i = 0; i < RACK_SLOT_COUNT; ++i) {
        // Slots outside the moved stretch keep their content, so the host gets no gestures for
        // them.
        if (order[i] == i) continue;
        for (std::size_t k = 0; k < RACK_SLOT_IDS.size(); ++k)
            if (const auto p = find_param(state, rack_slot_id(RACK_SLOT_IDS[k], i)))
                set_param_normalized(setter, *p, clamp01(old[order[i]][k]));
    }
    post_assist_line(state, fmt::format("Moved rack slot {} to slot {}.", from + 1, to + 1));
}

void swap_rack_slots(HostSetter& setter, EditorState& state, std::size_t a, std::size_t b) {
    if (a >= RACK_SLOT_COUNT || b >= RACK_SLOT_COUNT || a == b) return;
    push_undo_step(state);
    for (const std::string_view id : RACK_SLOT_IDS) {
        const auto pa = find_param(state, rack_slot_id(id, a));
        const auto pb = find_param(state, rack_slot_id(id, b));
        if (!pa || !pb) continue;
        // Both values are read before either is written; otherwise the second slot would get its
        // own value back.
        const float va = pa->param->unmodulated_normalized();
        const float vb = pb->param->unmodulated_normalized();
        set_param_normalized(setter, *pa, vb);
        set_param_normalized(setter, *pb, va);
    }
}

std::string rack_used_slots(const EditorState& state, std::size_t page) {
    // Any page above 1 counts as page 1, which starts at index 3 and shows as slots 4-6.
    const std::size_t first = std::min<std::size_t>(page, 1) * RACK_SLOTS_PER_PAGE;
    std::string used;
    for (std::size_t s = first; s < first + RACK_SLOTS_PER_PAGE; ++s) {
        if (!used.empty()) used += ' ';
        used += rack_slot_kind(state, s) != 0 ? fmt::format("{}", s + 1) : std::string("-");
    }
    return fmt::format("Show rack slots {}-{} (used: {})", first + 1, first + RACK_SLOTS_PER_PAGE, used);
}

std::string rack_other_page_slots(const EditorState& state, std::size_t page) {
    const std::size_t first = (std::min<std::size_t>(page, 1) == 0 ? 1 : 0) * RACK_SLOTS_PER_PAGE;
    std::string text;
    for (std::size_t s = first; s < first + RACK_SLOTS_PER_PAGE; ++s) {
        if (!text.empty()) text += "   \u00b7   ";
        const std::uint64_t kind = rack_slot_kind(state, s);
        text += fmt::format("{}: {}", s + 1, kind != 0 ? effect_name(kind) : std::string_view("empty"));
    }
    return text;
}

std::string rack_effect_detail(std::uint64_t kind) {
    // Kind 0 has no detail line of its own and shows that of kind 1.
    const RackEffect& effect = RACK_CATALOGUE[std::clamp<std::uint64_t>(kind, 1, RACK_KIND_MAX)];
    std::string labels;
    for (const RackKnob& k : effect.knobs) {
        if (!is_knob_label(k.name)) continue;
        if (!labels.empty()) labels += " / ";
        labels += k.name;
    }
    return fmt::format("{}  \u00b7  {}", effect.name, labels);
}

std::string rack_preset_hover(std::uint64_t kind, const RackPreset& preset) {
    const RackEffect& effect = RACK_CATALOGUE[std::clamp<std::uint64_t>(kind, 1, RACK_KIND_MAX)];
    std::string parts;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string_view label = effect.knobs[i].name;
        if (!is_knob_label(label) || label == "HOLD" || label == "STOP") continue;
        // Each part ends with its separator, since the mix always follows as the last one.
        parts += fmt::format("{} {} \u00b7 ", label, rack_param_text(kind, i, preset.values[i]));
    }
    parts += fmt::format("mix {:.0f}%", preset.mix);
    return fmt::format("{}: {}  ({})", preset.name, preset.description, parts);
}

std::uint64_t rack_browsed_kind(std::optional<std::int64_t> stored, std::uint64_t slot_kind,
                                bool opened_now) noexcept {
    // Worked in signed numbers so that a negative stored choice is limited to 1 and does not wrap
    // to a huge kind. With 5 stored and kind 12 in the slot, the opening frame gives 12 and later
    // frames 5; over an empty slot the stored 5 holds from the start.
    std::int64_t browsed = stored ? *stored : (slot_kind != 0 ? static_cast<std::int64_t>(slot_kind) : 1);
    if (opened_now && slot_kind != 0) browsed = static_cast<std::int64_t>(slot_kind);
    return static_cast<std::uint64_t>(
        std::clamp<std::int64_t>(browsed, 1, static_cast<std::int64_t>(RACK_KIND_MAX)));
}

}  // namespace keld
