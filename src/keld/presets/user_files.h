#pragma once
// Three small user files of the user folder and the packs folder: artists.json (artist
// profiles), favorites.json (starred preset names) and section_presets.json (the user's own
// section presets). Each is one compact JSON array, changed under the file's lock on the list the
// file holds at that moment (so two instances keep each other's entries); values are
// normalised [id, value] pairs tagged with the value layout level "ver" they were stored at, and
// records of older levels are brought up to the current one when read.
//
// A file that exists but does not read (not UTF-8, not JSON, one bad entry, larger than the cap)
// reads as an empty list. It is never lost: the next change first moves it aside ("<file>.bad",
// ".bad.1" ...). No Dear ImGui here.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/params/persisted_fields.h"
#include "keld/presets/user_list_file.h"
#include "keld/records/param_snapshot.h"

namespace keld {

// The value layout level this build writes; lower levels are upgraded when read.
inline constexpr std::uint32_t USER_VALUE_LEVEL = 49;
// Larger files are not read.
inline constexpr std::size_t USER_FILE_MAX_BYTES = platform::SHARED_FILE_MAX_BYTES;

// <USERPROFILE, else HOME, else ".">/Documents/ZT KELD Packs. Creates nothing. [thread-safe]
[[nodiscard]] std::filesystem::path packs_dir();

inline constexpr std::string_view ARTISTS_FILE = "artists.json";
inline constexpr std::string_view FAVORITES_FILE = "favorites.json";
inline constexpr std::string_view SECTION_PRESETS_FILE = "section_presets.json";

struct SectionPreset {
    std::string section;  // the section's title as its frame names it ("EQ", "DYNAMICS", ...)
    std::string name;
    ParamSnapshot values;  // normalised, in the editor's parameter order
    std::uint32_t ver = USER_VALUE_LEVEL;
    bool operator==(const SectionPreset&) const = default;
};

struct Artist {
    std::string name;
    ParamSnapshot values;  // normalised: the whole sound
    SceneSet scenes;       // slot 0 first; an empty slot is none
    std::uint32_t ver = USER_VALUE_LEVEL;
    bool operator==(const Artist&) const = default;
};

// Brings normalised values stored at level `ver` up to the current level, in place: at most 24
// the old rack-division and delay-division remap, at most 43 the rack effect choices ("rkk_N",
// no copy prefix) onto the 32-step grid of 28 effects, at most 48 the grown choice lists.
// Returns the new level (`ver` itself when it was already current). [thread-safe]
std::uint32_t upgrade_stored_values(ParamSnapshot& values, std::uint32_t ver);

// The file's text for a list: compact, keys in the order of the records above, numbers in the
// shortest text that reads back as the same f32. [thread-safe]
[[nodiscard]] std::string artists_text(std::span<const Artist> artists);
[[nodiscard]] std::string favorites_text(std::span<const std::string> names);
[[nodiscard]] std::string section_presets_text(std::span<const SectionPreset> presets);

// The records a text holds, as stored (no upgrade, no sorting); keys in any order, unknown keys
// skipped; an error saying what was wrong when the text or any entry does not read. [thread-safe]
[[nodiscard]] std::expected<std::vector<Artist>, std::string> artists_from_text(std::string_view text);
[[nodiscard]] std::expected<std::vector<std::string>, std::string> favorites_from_text(std::string_view text);
[[nodiscard]] std::expected<std::vector<SectionPreset>, std::string> section_presets_from_text(
    std::string_view text);

// What a load read: the list, and the file and cause when it exists but did not read.
template <class T>
struct UserFileRead {
    std::vector<T> list;
    std::optional<std::string> problem;
};

// The lists from user_data_dir(): artists upgraded and sorted by preset_list_order (identical
// names keep file order); favourites with old factory names replaced by current ones (order and
// duplicates kept); section presets upgraded, in file order. A missing file is an empty list
// without a problem. [editor or main-thread]
[[nodiscard]] UserFileRead<Artist> load_artists();
[[nodiscard]] UserFileRead<std::string> load_favorites();
[[nodiscard]] UserFileRead<SectionPreset> load_section_presets();

// One change of a file's list, made on the list the file holds now (stored records, before any
// upgrade), creating the folder; an unreadable file is moved aside first. The result holds the
// list as the matching load_* would give it. The error names the file and the cause; the file is
// then unchanged. [editor-thread]
template <class T>
using UserListChange = std::function<void(std::vector<T>&)>;
std::expected<UserListWrite<Artist>, std::string> update_artists(const UserListChange<Artist>& change);
std::expected<UserListWrite<std::string>, std::string> update_favorites(
    const UserListChange<std::string>& change);
std::expected<UserListWrite<SectionPreset>, std::string> update_section_presets(
    const UserListChange<SectionPreset>& change);

}  // namespace keld
