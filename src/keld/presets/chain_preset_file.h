#pragma once
// The user's chain presets: chain_presets.json beside user_presets.json, one JSON array of
// `ChainPreset` pretty-printed with a two-space indent, sorted by preset_list_order (lower-case
// names, ties by the exact bytes). The file is the only copy: it is read afresh whenever shown,
// and every change is made under the file's lock on the list the file holds at that moment.
//
// A file that exists but does not read (not UTF-8, not JSON, a bad record, a key given twice,
// larger than the cap) lists no chains. It is never lost: the next change first keeps it aside as
// "chain_presets.json.bad" (the result's `kept_as`). A failed write names the file and the cause
// and leaves the file as it was. No Dear ImGui here. [editor-thread] for everything below.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/presets/chain_preset.h"
#include "keld/presets/user_list_file.h"

namespace keld {

inline constexpr std::string_view CHAIN_PRESETS_FILE = "chain_presets.json";

// Beside user_presets.json. Creates nothing. [thread-safe]
[[nodiscard]] std::filesystem::path chain_presets_path();

// The file's text for a list, and the list a text holds (an error saying what was wrong).
// [thread-safe]
[[nodiscard]] std::string chain_presets_text(std::span<const ChainPreset> chains);
[[nodiscard]] std::expected<std::vector<ChainPreset>, std::string> chain_presets_from_text(
    std::string_view text);

// The user's chains as the file holds them; empty for a missing or unreadable file.
[[nodiscard]] std::vector<ChainPreset> load_chain_presets();

using ChainPresetsWrite = std::expected<UserListWrite<ChainPreset>, std::string>;

// Replaces the whole file with `chains`, sorted.
ChainPresetsWrite save_chain_presets(std::span<const ChainPreset> chains);
// Each incoming chain in turn replaces every chain of exactly its name, then the list is sorted
// (stable, so a chain keeps its place among chains of the same name). Used by SAVE and by a pack
// import.
ChainPresetsWrite merge_chain_presets(std::span<const ChainPreset> incoming);
// Removes the chain at `index` of the list as last read, when the file still holds `name` there;
// else the first chain of exactly that name. Nothing else moves.
ChainPresetsWrite delete_chain_preset(std::size_t index, std::string_view name);

}  // namespace keld
