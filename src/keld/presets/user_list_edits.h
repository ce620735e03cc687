#pragma once
// Edits of the user's own lists that several callers share: a profile upgraded or put into the
// artist list, and the name of a user preset saved without a typed name. No Dear ImGui here.
// [thread-safe]

#include <span>
#include <string>
#include <vector>

#include "keld/presets/user_files.h"
#include "keld/presets/user_presets.h"

namespace keld {

// A stored profile brought up to the current level in place: its values and every non-empty scene.
void migrate_artist(Artist& artist);
// Removes every profile named exactly `artist.name`, appends `artist` and sorts by
// preset_list_order (identical names keep their order).
void put_artist(std::vector<Artist>& artists, Artist artist);

// The name of a save without a typed name: "My Keld N" with the first N from count + 1 that no
// preset of the list holds, so it never replaces an earlier one.
[[nodiscard]] std::string default_user_preset_name(std::span<const UserPreset> presets);

}  // namespace keld
