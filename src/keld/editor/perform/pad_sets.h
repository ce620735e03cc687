#pragma once
// The user's saved pad sets in pad_sets.json (beside user_presets.json, shared by every instance
// and project): its text form, reading it (also for the LOAD SET list, every frame, parsed again
// only when the file changed), SAVE SET and loading a set onto the board. No Dear ImGui here.
//
// The file is a JSON array of [name, [pad, ...]]; a pad is an object with the keys "effect", "a",
// "b", "c", "mix", "name", "color" in that order (an array of the seven values reads too).
// Written pretty-printed with two-space indent. [editor-thread] unless marked.

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/records/pad_config.h"
#include "keld/records/pad_set.h"

namespace keld {

struct EditorState;

// <user folder>/pad_sets.json. Creates nothing. [thread-safe]
[[nodiscard]] std::filesystem::path pad_sets_path();

// The sets a file's text holds. The text must be an array of [name, pads] pairs, else it is an
// error (the file is then not the user's sets as this editor writes them). A pad without every
// field, or one of the wrong type, drops its set; knobs and mix are clamped to 0..1, the colour
// keeps its low three bits, an effect above the last reads as the last. [thread-safe]
[[nodiscard]] std::expected<std::vector<PadSet>, std::string> pad_sets_from_text(std::string_view text);
// The file's text for `sets`. [thread-safe]
[[nodiscard]] std::string pad_sets_text(std::span<const PadSet> sets);

// The saved sets in file order; none when the file is missing, larger than 64 MiB, unreadable
// or malformed. Never fails. [any thread but the audio thread]
[[nodiscard]] std::vector<PadSet> load_pad_sets();

// The saved sets for the LOAD SET list: the file is looked at on every call and parsed again only
// when its size or modification time changed.
[[nodiscard]] const std::vector<PadSet>& listed_pad_sets(EditorState& state);

struct PadSetSaved {
    std::string name;                                    // the name the set was saved under
    std::optional<std::filesystem::path> old_file_kept;  // where an unreadable old file went
};
// Saves `pads` as a set named `typed_name` trimmed, else "My Pads <sets in the file + 1>"; it
// replaces any set of that name and goes to the end. Read, changed and written under the file's
// lock, through a temporary file; a file that does not read is kept aside first; one above
// 64 MiB is left alone and nothing is written. The error names the cause.
// [any thread but the audio thread]
[[nodiscard]] std::expected<PadSetSaved, std::string> put_pad_set(std::string_view typed_name,
                                                                  std::span<const PadConfig> pads);

// SAVE SET: put_pad_set with the set name field's text; the toast says how it went.
void save_pad_set(EditorState& state, std::span<const PadConfig> pads);

// `pads` cut or filled to eight with THROW pads ("1/4", 0.6, 0.8, mix 1, colour 0). [thread-safe]
[[nodiscard]] std::vector<PadConfig> pads_of_set(std::span<const PadConfig> pads);

// A LOAD SET entry chosen: its pads (cut or filled to eight) replace "pad-cfg", its name goes into
// the set name field, and a toast says so.
void load_pad_set(EditorState& state, std::string_view name, std::span<const PadConfig> pads);

}  // namespace keld
