#pragma once
// The user's own presets and their file, user_presets.json in the user folder: one JSON array of
// presets, pretty-printed (two-space indent) in list order, each with "name", "values", "ver" and
// (only when it has modulation) "modcfg", written in that order; "values" maps parameter ids in
// byte order to plain values as 32-bit floats in their shortest exact text.
//
// A file that exists but does not read (not UTF-8, not JSON, a record without "name" or
// "values", larger than the cap) counts as an empty list. It is never lost: the next write first
// moves it aside ("user_presets.json.bad", ".bad.1" ...). Every write changes the list the file
// holds at that moment, under its lock, so two instances keep each other's presets. No Dear ImGui
// here.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/presets/user_list_file.h"
#include "keld/records/mod_config.h"

namespace keld {

// The format version of values written by this version; older ones are migrated when read.
inline constexpr std::uint32_t USER_PRESET_VERSION = 25;
// Larger files are not read (a preset of every parameter is about 40 KB pretty-printed).
inline constexpr std::size_t USER_PRESETS_MAX_BYTES = platform::SHARED_FILE_MAX_BYTES;

struct UserPreset {
    std::string name;
    std::map<std::string, float> values;  // parameter id -> plain value; std::map keeps byte order
    std::uint32_t ver = USER_PRESET_VERSION;
    std::optional<ModConfig> modcfg;  // none: the preset has no modulation of its own
    bool operator==(const UserPreset&) const = default;
};

// user_data_dir() / "user_presets.json". Creates nothing. [thread-safe]
[[nodiscard]] std::filesystem::path user_presets_path();

// The records a file's text holds, as stored (no migration, no sorting); an error saying what was
// wrong when the text is not one array of valid records. [thread-safe]
[[nodiscard]] std::expected<std::vector<UserPreset>, std::string> user_presets_from_text(
    std::string_view text);
// The file's text for a list. [thread-safe]
[[nodiscard]] std::string user_presets_text(std::span<const UserPreset> presets);

// Stable sort by preset_list_order.
void sort_user_presets(std::vector<UserPreset>& presets);
// Removes every preset named exactly `preset.name`, appends `preset` and sorts.
void put_user_preset(std::vector<UserPreset>& presets, UserPreset preset);

struct UserPresetsRead {
    std::vector<UserPreset> presets;     // migrated to the current version and sorted
    std::optional<std::string> problem;  // names the file and the cause when it exists but did not read
};
// The user's presets from the file; a missing file is an empty list without a problem. Values of
// presets older than the current version are migrated in memory (the file keeps them until the
// next write). [editor or main-thread]
[[nodiscard]] UserPresetsRead read_user_presets();

// One change of the list the file holds now (stored records, not migrated), creating its
// folders; an existing file that does not read is moved aside first. The result's list is the
// file's as read_user_presets would give it. The error names the file and the cause; the file is
// then unchanged. [editor-thread]
std::expected<UserListWrite<UserPreset>, std::string> update_user_presets(
    const std::function<void(std::vector<UserPreset>&)>& change);

}  // namespace keld
