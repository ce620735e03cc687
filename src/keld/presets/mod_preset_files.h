#pragma once
// The user's modulation presets (mod_presets.json) and starred modulation preset names
// (mod_favorites.json), beside user_presets.json. Both are read afresh whenever shown: the file is
// the only copy. Every change is made under the file's lock on the list the file holds at that
// moment and written whole, pretty-printed with a two-space indent, sorted by preset_list_order.
//
// A file that exists but does not read (not UTF-8, not JSON, one bad entry, larger than the cap)
// reads as an empty list. It is never lost: the next change first keeps it aside as "<file>.bad"
// (the result's `kept_as`). A failed write names the file and the cause and changes nothing.
// No Dear ImGui here. [editor-thread] for everything below.

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/presets/user_list_file.h"
#include "keld/records/mod_config.h"
#include "keld/records/mod_preset.h"

namespace keld {

inline constexpr std::string_view MOD_PRESETS_FILE = "mod_presets.json";
inline constexpr std::string_view MOD_FAVORITES_FILE = "mod_favorites.json";

// Beside user_presets.json. Create nothing. [thread-safe]
[[nodiscard]] std::filesystem::path mod_presets_path();
[[nodiscard]] std::filesystem::path mod_favorites_path();

// The files' texts for a list, and the lists a text holds (keys in any order, "name" and "cfg"
// required, a key given twice an error). [thread-safe]
[[nodiscard]] std::string mod_presets_text(std::span<const ModPreset> presets);
[[nodiscard]] std::expected<std::vector<ModPreset>, std::string> mod_presets_from_text(std::string_view text);
[[nodiscard]] std::string mod_favorites_text(std::span<const std::string> names);
[[nodiscard]] std::expected<std::vector<std::string>, std::string> mod_favorites_from_text(
    std::string_view text);

// The lists as the files hold them; empty for a missing or unreadable file.
[[nodiscard]] std::vector<ModPreset> read_user_mod_presets();
[[nodiscard]] std::vector<std::string> read_mod_favorites();

using ModPresetsWrite = std::expected<UserListWrite<ModPreset>, std::string>;
using ModFavoritesWrite = std::expected<UserListWrite<std::string>, std::string>;

// Replaces the whole file with `presets`, sorted.
ModPresetsWrite save_user_mod_presets(std::span<const ModPreset> presets);

// The user preset SAVE makes of a configuration: the name trimmed of white space, desc "1 routing"
// / "<n> routings", no needs, no category. Refused (an error, nothing written) for an empty name
// or a configuration without routes.
[[nodiscard]] std::expected<ModPreset, std::string> user_mod_preset(std::string_view typed_name,
                                                                    const ModConfig& config);
// Stores `preset` in place of any preset of exactly its name (case-sensitive).
ModPresetsWrite put_user_mod_preset(const ModPreset& preset);
// Removes the preset of exactly this name; the others keep their order.
ModPresetsWrite delete_user_mod_preset(std::string_view name);

// Takes the star off (every entry equal to the name) or puts it on (appended, then sorted).
ModFavoritesWrite toggle_mod_favorite(std::string_view name);

}  // namespace keld
