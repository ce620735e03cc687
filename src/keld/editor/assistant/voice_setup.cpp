/*
 * Turns a voice profile and the chosen start into a map of plain parameter values, and touches no
 * live parameter. The map is filled in layers, and a later layer overrides an earlier one: the
 * current sound, then the starting preset, then the changes from the voice profile, then those for
 * the scene. The last two read the map through one lookup, so each sees what the layers before it
 * left there. For a style group, the preset comes from scoring the group's candidates against the
 * profile.
 */
#include "keld/editor/assistant/voice_setup.h"

#include <fmt/format.h>

#include <algorithm>

#include "keld/assistant/style_groups.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/params/param_classifiers.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/preset_value.h"
#include "keld/presets/randomize.h"

namespace keld {

namespace {

constexpr float NO_PITCH_HZ = 40.0f;
constexpr float HIGHER_VOICE_HZ = 165.0f;
constexpr float MOSTLY_RAP_BELOW = 0.45f;

bool listed(std::span<const std::string_view> list, std::string_view name) {
    return std::ranges::find(list, name) != list.end();
}

struct Start {
    const FactoryPreset* preset = nullptr;
    std::string line;
};

// The best candidate of a style group for this voice: Signature Styles presets earn points for
// matching the delivery and the range, every candidate loses a quarter point per place.
Start group_start(const GenreRecipe& group, const Profile& p) {
    // Also the answer when no pitch was measured; front() needs a group with at least one preset.
    const FactoryPreset* first = find_factory_preset(group.presets.front());
    // Written as a negated comparison so that a NaN pitch also takes this branch.
    if (!(p.pitch_hz > NO_PITCH_HZ)) {
        if (!first) return {};
        return {first, fmt::format("Started from {} ({}: {}) ", first->name, group.genre, group.blurb)};
    }
    const bool rap = p.sung < MOSTLY_RAP_BELOW, higher = p.pitch_hz >= HIGHER_VOICE_HZ;
    const FactoryPreset* best = nullptr;
    int best_score = 0;
    for (std::size_t k = 0; k < group.presets.size(); ++k) {
        const FactoryPreset* preset = find_factory_preset(group.presets[k]);
        if (!preset) continue;
        const int score = voice_candidate_score(*preset, k, p);
        // The first preset found is taken even with a negative score; after that only a strictly
        // higher score replaces it, so the earlier one keeps a tie.
        if (!best || score > best_score) {
            best = preset;
            best_score = score;
        }
    }
    if (!best) return {};
    return {best,
            fmt::format("Started from {} ({}, picked because your voice is in the {} range and you {}) ",
                        best->name, group.genre, higher ? "higher" : "lower",
                        rap ? "mostly rap" : "mostly sing")};
}

}  // namespace

int voice_candidate_score(const FactoryPreset& preset, std::size_t k, const Profile& p) {
    // Whole-number division: places 0 to 3 lose nothing and place 9 loses 2. A Signature Styles
    // preset there that matches the delivery but not the range gets -2 + 5 + 0 - 6 = -3.
    int score = -static_cast<int>(k / 4);
    if (preset.category == "Signature Styles")
        score += (listed(RAP_STYLES, preset.name) == (p.sung < MOSTLY_RAP_BELOW) ? 5 : 0) +
                 (listed(HIGHER_VOICE_STYLES, preset.name) == (p.pitch_hz >= HIGHER_VOICE_HZ) ? 8 : 0) - 6;
    return score;
}

VoiceSetup build_voice_setup(const EditorState& state, std::span<const float> base, const Profile& profile,
                             bool start_chosen, int style, int scene) {
    VoiceSetup out;
    const auto& entries = state.param_list.entries;
    out.values.reserve(entries.size());
    // Stops at the shorter of the two lists, so a short `base` leaves the remaining ids without a
    // value.
    for (std::size_t i = 0; i < entries.size() && i < base.size(); ++i)
        out.values.try_emplace(std::string_view(entries[i].id),
                               entries[i].ref.param->normalized_to_plain(base[i]));

    std::optional<std::string_view> style_name;
    if (start_chosen && style < 0) {
        out.preset = find_factory_preset("Init");
        out.start_line = "Started clean (no effects added) ";
        style_name = "";
    } else if (start_chosen && static_cast<std::size_t>(style) < GENRE_RECIPES.size()) {
        const GenreRecipe& group = GENRE_RECIPES[static_cast<std::size_t>(style)];
        style_name = group.genre;
        Start start = group_start(group, profile);
        out.preset = start.preset;
        out.start_line = std::move(start.line);
    }

    if (out.preset) {
        // Read once: a pass over thousands of ids need not ask each one when nothing is locked.
        const bool locks = any_section_locked(state);
        const auto chain = genre_base_chain(*out.preset);
        for (const EditorParam& entry : entries) {
            const std::string_view id = entry.id;
            // Skipped ids keep their current value from the first layer.
            if (id == "scn_on" || id == "scene" || is_global_param(id) ||
                (locks && is_section_locked(state, id)))
                continue;
            if (const std::optional<float> v = preset_value(*out.preset, id, chain))
                out.values.insert_or_assign(id, *v);
            else if (!(id.size() == 4 && (id.starts_with("pn") || id.starts_with("wd"))))
                out.values.insert_or_assign(id, entry.ref.param->default_plain());
        }
    }

    // Captures the map by reference, so section_style_changes below reads values that already
    // include the voice changes. An id without a value reads as 0.
    const SceneValueLookup lookup = [&](std::string_view id) {
        const auto it = out.values.find(id);
        return it == out.values.end() ? 0.0f : it->second;
    };
    out.changes = setup_from_profile(profile, style_name, lookup);
    for (const SetupChange& c : out.changes) {
        // Keyed by the parameter list's own id; a change of an id the list lacks sets nothing.
        const std::optional<std::size_t> at = state.param_list.position(c.id);
        if (!at) continue;
        const auto [it, added] = out.values.try_emplace(std::string_view(entries[*at].id), 0.0f);
        // A relative change adds to the value so far: 3 with an added 2 gives 5.
        it->second = c.add ? it->second + c.value : c.value;
    }
    for (const auto& [id, value] : section_style_changes(out.preset ? out.preset->name : "", scene, lookup))
        out.values.insert_or_assign(id, value);
    return out;
}

}  // namespace keld
