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

struct SetupValueHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const noexcept { return std::hash<std::string_view>{}(id); }
};
// Plain values by parameter id.
using SetupValues = std::unordered_map<std::string, float, SetupValueHash, std::equal_to<>>;

struct VoiceSetup {
    std::string start_line;  // empty, or a sentence ending in a space
    std::vector<SetupChange> changes;
    SetupValues values;
    const FactoryPreset* preset = nullptr;  // the factory preset it starts from, if any
};

// `base`: normalised values in parameter-list order (current_param_values). `start_chosen` false
// keeps the current sound; else `style` -1 is CLEAN START and 0..16 a style group. `scene` 0..3
// is the scene type of section_style_changes.
[[nodiscard]] VoiceSetup build_voice_setup(const EditorState& state, std::span<const float> base,
                                           const Profile& profile, bool start_chosen, int style, int scene);

}  // namespace keld
