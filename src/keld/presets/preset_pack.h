#pragma once
// Preset packs: one ".ztkeld" file that carries user presets, artist profiles, chain presets and a
// CHAIN MORPH pair from one installation to another. The file is one JSON object, pretty-printed
// (two-space indent, "[]" and "{}" for empty lists and maps, no line break at the end), keys in
// this order: "format", "name", "presets", "artists", "chains", "morph".
//
// Packs come from other people: a file larger than PACK_MAX_BYTES, not UTF-8 or failing any check
// below does not read at all (never a part of it). No Dear ImGui here. [thread-safe] unless noted.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/presets/chain_preset.h"
#include "keld/presets/user_files.h"
#include "keld/presets/user_presets.h"
#include "keld/records/chain_side.h"

namespace keld {

// The tag written now. Packs with another tag hold preset values of the layout before level 25.
inline constexpr std::string_view PACK_FORMAT = "ztkeld-pack-2";
inline constexpr std::string_view PACK_EXTENSION = ".ztkeld";
inline constexpr std::size_t PACK_MAX_BYTES = 64u << 20;

// One user preset in a pack: {"name", "values"}, both required; values are plain (the
// parameter's own units), written in byte order of the ids.
struct UserPresetData {
    std::string name;
    std::map<std::string, float> values;
    bool operator==(const UserPresetData&) const = default;
};

// The pack form of user presets: each one's name and a copy of its values, in order.
[[nodiscard]] std::vector<UserPresetData> user_preset_summary(std::span<const UserPreset> presets);

// "format", "name", "presets" and "artists" are required; "chains" defaults to empty and "morph"
// to null. Artists are the records of artists.json (normalised values).
struct Pack {
    std::string format{PACK_FORMAT};
    std::string name;
    std::vector<UserPresetData> presets;
    std::vector<Artist> artists;
    std::vector<ChainPreset> chains;
    std::optional<ChainMorph> morph;
    bool operator==(const Pack&) const = default;
};

[[nodiscard]] std::string pack_text(const Pack& pack);
// The pack a text holds, or what was wrong.
[[nodiscard]] std::expected<Pack, std::string> pack_from_text(std::string_view text);
// The pack in a file (a folder or an unreadable file fails with the cause). [editor-thread]
[[nodiscard]] std::expected<Pack, std::string> read_pack_file(const std::filesystem::path& file);

// Whether a folder entry is offered for import: its name ends in exactly ".ztkeld" (letter case
// counts). A name that is only ".ztkeld", which an empty pack name gives, counts too.
[[nodiscard]] bool is_pack_file(const std::filesystem::path& entry);
// The pack files directly in `folder`, in the order the folder lists them; entries that cannot be
// read are skipped, a folder that cannot be listed gives none. [editor-thread]
[[nodiscard]] std::vector<std::filesystem::path> list_pack_files(const std::filesystem::path& folder);
// packs_dir() / (sanitize_file_name(name) + ".ztkeld").
[[nodiscard]] std::filesystem::path pack_path(std::string_view name);

// Writes `pack` to pack_path(pack.name), creating the packs folder and replacing a file of that
// name without asking (through a temporary file, so a failed write leaves the old file). The
// written path, or the cause. [editor-thread]
std::expected<std::filesystem::path, std::string> write_pack(const Pack& pack);

// A pack of `presets`, `chains` and `morph` (no artists) under `name`, written by write_pack.
// [editor-thread]
std::expected<std::filesystem::path, std::string> export_pack(std::string_view name,
                                                              std::vector<UserPresetData> presets,
                                                              std::vector<ChainPreset> chains,
                                                              std::optional<ChainMorph> morph);

}  // namespace keld
