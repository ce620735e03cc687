/*
 * Builds the texts that tell section copies apart and works out where a setting lands when it is
 * carried to another copy. Names and colours come from shared records read under their lock; the
 * options text is made from its two arguments alone. Carrying handles one parameter entry at a
 * time and only computes the new id and value, so the caller walks the list and does the writing.
 */
#include "keld/editor/core/section_copy_labels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "framework/unicode.h"
#include "keld/editor/core/editor_state.h"
#include "keld/params/param_classifiers.h"
#include "keld/params/section_copies.h"

namespace keld {

namespace {

constexpr std::array<std::string_view, 5> CHANNEL_TEXTS{"both sides", "mid only", "sides only", "left only",
                                                        "right only"};
constexpr float OPTION_EPSILON = 0.01f;

bool differs(float a, float b) noexcept {
    // Written as a negated <= so that a NaN on either side counts as a difference; 0.0 against
    // 0.005 does not.
    return !(std::fabs(a - b) <= OPTION_EPSILON);
}

}  // namespace

CopyDisplayName copy_display_name(const EditorState& state, std::uint8_t section, std::uint8_t slot) {
    CopyDisplayName out;
    std::uint8_t colour = 0;
    if (const auto names = instance_params_of(state).fields.section_copies_names.read()) {
        for (const auto& [entry_section, entry_slot, name, colour_index] : *names) {
            if (entry_section != section || entry_slot != slot) continue;
            // A name of only white space is passed over, yet its colour is still taken; any other
            // name is kept untrimmed. The first matching entry ends the search, so a later
            // duplicate has no effect.
            if (!fw::trim_white_space(name).empty()) out.name = name;
            colour = colour_index;
            break;
        }
    }
    if (out.name.empty())
        out.name = fmt::format(
            "{} {}", COPYABLE_SECTIONS[std::min<std::size_t>(section, COPYABLE_SECTIONS.size() - 1)],
            slot + FIRST_COPY_NUMBER);
    if (colour >= 1 && colour < COPY_COLOURS.size()) {
        out.coloured = true;
        out.colour = COPY_COLOURS[colour];
    }
    return out;
}

std::string copy_options_summary(const CopyOpt& reference, const CopyOpt& changed) {
    std::vector<std::string> parts;
    if (changed.parallel != reference.parallel)
        parts.emplace_back(changed.parallel ? "parallel" : "in series");
    // A channel past the table takes the last text: 9 reads as "right only" instead of indexing
    // beyond the array.
    if (changed.chan != reference.chan)
        parts.emplace_back(CHANNEL_TEXTS[std::min<std::size_t>(changed.chan, CHANNEL_TEXTS.size() - 1)]);
    if (changed.follow != reference.follow)
        parts.emplace_back(changed.follow != 0 ? "follows the voice" : "follow off");
    if (changed.auto_match != reference.auto_match)
        parts.emplace_back(changed.auto_match ? "level match on" : "level match off");
    if (changed.invert != reference.invert)
        parts.emplace_back(changed.invert ? "phase flipped" : "phase normal");
    if (differs(changed.trim_db, reference.trim_db))
        parts.push_back(fmt::format("trim {:+.1f} dB", changed.trim_db));
    if (differs(changed.level, reference.level))
        parts.push_back(fmt::format("level {:+.1f} dB", changed.level));
    if (differs(changed.thresh, reference.thresh)) parts.emplace_back("threshold");
    if (parts.empty()) return "changed";
    std::string text = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) text += ", " + parts[i];
    return text;
}

std::optional<RemappedValue> copy_param_remap(std::string_view from_prefix, std::uint8_t section,
                                              std::string_view to_prefix, const EditorParam& entry) {
    std::string_view rest = entry.id;
    if (!from_prefix.empty()) {
        if (!rest.starts_with(from_prefix)) return std::nullopt;
        rest.remove_prefix(from_prefix.size());
    } else if (std::any_of(SECTION_COPY_PREFIX.begin(), SECTION_COPY_PREFIX.end(),
                           [&](std::string_view prefix) { return rest.starts_with(prefix); })) {
        // An empty prefix matches every id, so the main set has to turn away the copies' ids
        // explicitly.
        return std::nullopt;
    }
    // The index check comes first and so guards the table lookup. Going from "x2_" to "x3_", the
    // id "x2_eq_on" is cut to "eq_on", classified in that form, and leaves as "x3_eq_on" if its
    // section is the one asked for.
    if (section >= COPYABLE_SECTIONS.size() || param_section(rest) != COPYABLE_SECTIONS[section])
        return std::nullopt;
    return RemappedValue{std::string(to_prefix) + std::string(rest),
                         entry.ref.param->unmodulated_normalized()};
}

}  // namespace keld
