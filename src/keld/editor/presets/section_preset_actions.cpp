/*
 * Applies factory and user presets to a single section, and saves or deletes the user ones.
 * Applying records the list position and name, ends any audition, pushes the undo step, and only
 * then sets parameters and logs a line. Factory entries hold plain values and reset what they
 * leave out, while user presets hold normalised values and leave the rest alone. Saving and
 * deleting both go through one helper that edits the stored file and then refreshes the list in
 * the editor state.
 */
#include "keld/editor/presets/section_preset_actions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "keld/editor/core/bulk_values.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/user_file_lines.h"
#include "keld/editor/perform/arp_grid_field.h"
#include "keld/editor/perform/arp_presets.h"
#include "keld/editor/presets/preset_base.h"
#include "keld/params/param_classifiers.h"
#include "keld/params/section_copies.h"
#include "keld/presets/preset_value.h"
#include "keld/presets/section_preset_lists.h"
#include "keld/presets/user_files.h"
#include "platform/text.h"

namespace keld {

namespace {

bool is_copy_id(std::string_view id) noexcept {
    return std::ranges::any_of(SECTION_COPY_PREFIX, [&](std::string_view p) { return id.starts_with(p); });
}

// The normalised value of a listed plain value: choices and whole numbers cut toward zero.
float listed_normalized(const fw::Param& p, double plain) {
    // For an Int, 3.9 becomes 3 and -3.9 becomes -3.
    const double v = p.kind() == fw::ParamKind::Int ? std::trunc(plain) : plain;
    return static_cast<float>(p.plain_to_normalized(static_cast<float>(v)));
}

// A section whose switch is not found is left as it is.
void switch_section_on(HostSetter& setter, const EditorState& state, std::string_view title) {
    if (const auto on = find_param(state, section_switch_id(title))) set_param_normalized(setter, *on, 1.0f);
}

// Puts the whole section in a known state, so nothing of the previous preset lingers: listed
// parameters take their value and unlisted ones their default. Unlisted pan and width controls are
// the exception and keep what the user set.
void set_section_params(HostSetter& setter, EditorState& state, std::string_view title,
                        std::span<const SectionPresetPair> values) {
    const std::string_view prefix = state.copy_prefix;
    for (const EditorParam& entry : state.param_list.entries) {
        std::string_view id = entry.id;
        // With no copy prefix the first instance is meant, so ids of copies are skipped. With one,
        // only that copy's ids pass, and the prefix is cut off because preset values are listed
        // under the bare ids. The write still goes to the copy through `entry.ref`.
        if (prefix.empty() ? is_copy_id(id) : !id.starts_with(prefix)) continue;
        id.remove_prefix(prefix.size());
        if (!section_preset_sets(title, id) || harmony_voice_locked(state, id)) continue;
        const fw::Param& p = *entry.ref.param;
        if (const SectionPresetPair* listed = find_param_value(values, id))
            set_param_normalized(setter, entry.ref, listed_normalized(p, listed->value));
        else if (!is_pan_width_param(id))
            set_param_normalized(setter, entry.ref, p.default_normalized());
    }
}

// Doubles the entry does not place on the stage stand in front by their pan and delay.
void place_doubles(HostSetter& setter, const EditorState& state, std::span<const SectionPresetPair> values) {
    for (std::size_t n = 1; n <= DOUBLER_DEFAULT_PANS.size(); ++n) {
        if (find_param_value(values, fmt::format("vfb_{}", n))) continue;
        const SectionPresetPair* pan = find_param_value(values, fmt::format("vpan_{}", n));
        const SectionPresetPair* delay = find_param_value(values, fmt::format("vdel_{}", n));
        // Pan is listed in percent: a `vpan_1` of -50 gives -0.5. Whichever of pan and delay is
        // not listed comes from the default tables, whose index is one below the number in the id.
        const float p = pan ? static_cast<float>(pan->value) / 100.0f : DOUBLER_DEFAULT_PANS[n - 1];
        const float d = delay ? static_cast<float>(delay->value) : DOUBLER_DEFAULT_DELAYS_MS[n - 1];
        set_param_plain(setter, state, fmt::format("vfb_{}", n),
                        std::round(100.0f * doubler_front_back(p, d)));
        if (const auto back = find_param(state, fmt::format("vback_{}", n)))
            set_param_normalized(setter, *back, 0.0f);
    }
}

void remember_position(EditorState& state, std::string_view title, std::size_t position) {
    const auto it = state.section_preset_positions.find(title);
    if (it != state.section_preset_positions.end())
        it->second = position;
    else
        state.section_preset_positions.emplace(std::string(title), position);
}

void log_line(EditorState& state, std::string text) {
    state.assist_log.push_back({false, std::move(text)});
}

// Makes one change of the stored list in the file as it stands now (another editor may have
// saved meanwhile) and shows the file's list; on failure the change is made in memory only and
// the cause goes to the log.
bool change_section_presets(EditorState& state, const UserListChange<SectionPreset>& change) {
    // Counted before the file is touched, so a change that ends up in memory only counts too.
    ++state.section_presets_changes;
    const auto written = update_section_presets(change);
    if (!written) {
        // The same change may run on the file's list or on this one, and the two can differ. It
        // must therefore find its entries by content, not by an index taken earlier.
        change(state.section_presets);
        log_line(state, written.error());
        return false;
    }
    // The whole list is replaced, so indexes and references into the old one no longer hold.
    state.section_presets = written->list;
    if (written->kept_as) say_file_kept(state, *written->kept_as);
    return true;
}

}  // namespace

void set_section_preset_name(EditorState& state, std::string_view title, std::string_view name) {
    request_preset_base(state, title);
    if (auto names = state.params->fields.section_names.write()) {
        // Erasing before adding keeps one name per section, even if the list held several.
        std::erase_if(*names, [&](const SectionName& e) { return std::get<0>(e) == title; });
        names->emplace_back(std::string(title), std::string(name));
    }
}

void apply_factory_section_preset(HostSetter& setter, EditorState& state, std::string_view title,
                                  std::string_view name, std::span<const SectionPresetPair> values,
                                  std::size_t position) {
    remember_position(state, title, position);
    set_section_preset_name(state, title, name);
    state.audition.reset();  // a section preset ends the trying of whole presets
    // The step comes before the first parameter write, so undo returns to the sound from before
    // the preset.
    push_undo_step(state);
    set_section_params(setter, state, title, values);
    // The harmony call gets the plain values as listed, neither cut to whole numbers nor
    // normalised.
    if (title == "HARMONY") {
        ParamSnapshot plain;
        plain.reserve(values.size());
        for (const SectionPresetPair& v : values)
            plain.push_back({std::string(v.id), static_cast<float>(v.value)});
        apply_harmony_values(setter, state, plain, true);
    }
    // Runs after the general pass, so the stage positions worked out here are written last.
    if (title == "DOUBLER") place_doubles(setter, state, values);
    // The grid is not among the listed values: it is found by the preset's name, and a name
    // without an arp preset leaves the grid alone.
    if (title == "KELD ARP")
        if (const ArpPreset* arp = find_arp_preset(name))
            replace_arp_grid(state, arp_grid_from_pattern(arp->pattern));
    // An entry without values only resets the section and does not force its switch on.
    if (!values.empty()) switch_section_on(setter, state, title);
    log_line(state, fmt::format("{}: \"{}\".", title, name));
}

void apply_user_section_preset(HostSetter& setter, EditorState& state, std::string_view title,
                               std::size_t index, std::size_t position) {
    // An index past the end returns before the position, name or undo history is touched.
    if (index >= state.section_presets.size()) return;
    // A copy: the stored list may change under the calls below.
    const SectionPreset preset = state.section_presets[index];
    remember_position(state, title, position);
    set_section_preset_name(state, title, preset.name);
    state.audition.reset();
    push_undo_step(state);
    for (const ParamValue& v : preset.values) {
        // Stored values that belong to another section or are global are skipped, so the preset
        // cannot reach outside its section.
        if (param_section(v.id) != title || is_global_param(v.id)) continue;
        if (const auto p = find_param(state, v.id)) set_param_normalized(setter, *p, v.value);
    }
    switch_section_on(setter, state, title);
    log_line(state, fmt::format("{}: \"{}\".", title, preset.name));
}

void delete_user_section_preset(EditorState& state, std::size_t index) {
    if (index >= state.section_presets.size()) return;
    // Copied because the index is only good for the list in memory. The change matches section and
    // name instead, which also works on a file list in another order.
    const SectionPreset gone = state.section_presets[index];
    change_section_presets(state, [&](std::vector<SectionPreset>& list) {
        std::erase_if(
            list, [&](const SectionPreset& p) { return p.section == gone.section && p.name == gone.name; });
    });
}

void save_section_preset(EditorState& state, std::string_view title) {
    SectionPreset preset{std::string(title), {}, {}, USER_VALUE_LEVEL};
    for (const EditorParam& entry : state.param_list.entries)
        if (param_section(entry.id) == title && !is_global_param(entry.id))
            preset.values.push_back({entry.id, entry.ref.param->unmodulated_normalized()});
    const std::string typed = std::move(state.section_preset_name_text);
    // A moved-from string has unspecified contents, so it is cleared to leave the field empty.
    state.section_preset_name_text.clear();
    // The default name is chosen against the file's list, so it never takes the name of a preset
    // another editor saved meanwhile.
    const bool saved = change_section_presets(state, [&](std::vector<SectionPreset>& list) {
        // The name is chosen inside the change and kept in `preset` for the log line below. An
        // existing preset of that section and name is replaced, and the new one goes to the end of
        // the list.
        preset.name = section_preset_save_name(list, title, typed);
        std::erase_if(list,
                      [&](const SectionPreset& p) { return p.section == title && p.name == preset.name; });
        list.push_back(preset);
    });
    // On failure the helper has already logged the cause, so no success line follows.
    if (saved)
        log_line(state, fmt::format("Saved {} preset \"{}\".", platform::ascii_lower(title), preset.name));
}

}  // namespace keld
