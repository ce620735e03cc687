#pragma once
// The voice builder: a measured voice and the listen page's choices turned into one complete
// proposed sound, kept as plain values by parameter id. It starts from the current sound, the
// clean "Init" preset or the best-fitting preset of a style group, applies the voice rules and
// then the scene's changes. Nothing is written to parameters here. No Dear ImGui here.
// [editor-thread] for everything below.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "keld/assistant/voice_rules.h"
#include "keld/records/voice_profile.h"

namespace keld {

struct EditorState;
struct FactoryPreset;

// Plain values by parameter id. The ids view the editor's parameter list (or the static tables
// of the scene changes): a map lives no longer than the editor state it was built from.
using SetupValues = std::unordered_map<std::string_view, float>;

struct VoiceSetup {
    std::string start_line;  // empty, or a sentence ending in a space
    std::vector<SetupChange> changes;
    SetupValues values;
    const FactoryPreset* preset = nullptr;  // the factory preset it starts from, if any
};

// How well candidate `k` (its place in the style group's list) of a style group fits the voice: a
// Signature Styles preset gets 5 when it is a rap style exactly when the voice is mostly rap
// (sung < 0.45), 8 when it suits a higher voice exactly when the voice is higher (165 Hz or
// more), less 6; every candidate loses k / 4 (whole quarters). The highest wins, the earliest on
// ties.
[[nodiscard]] int voice_candidate_score(const FactoryPreset& preset, std::size_t k, const Profile& profile);

// `base`: normalised values in parameter-list order (current_param_values). `start_chosen` false
// keeps the current sound; else `style` -1 is CLEAN START and 0..16 a style group. `scene` 0..3
// is the scene type of section_style_changes.
[[nodiscard]] VoiceSetup build_voice_setup(const EditorState& state, std::span<const float> base,
                                           const Profile& profile, bool start_chosen, int style, int scene);

}  // namespace keld
