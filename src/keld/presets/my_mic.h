#pragma once
// The user's saved microphone ("my_mic.txt" in the user-data folder), written by the MY MIC panel
// as "generic:{type}" or "mic:{brand}|{model}|{variant}".

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shared_file.h"

#include "keld/records/mic_models.h"

namespace keld {

// <APPDATA, else HOME + "/.config", else ".">/Quillmoor/ZT KELD/my_mic.txt. Creates nothing. [thread-safe]
std::filesystem::path my_mic_path();

// Larger files hold no MY MIC: the longest brand and model of the table fit many times over.
inline constexpr std::size_t MY_MIC_MAX_BYTES = 4096;

// The saved choice in a file's text: "generic:n" (n 0..7) gives type n; "mic:brand|model[|variant]"
// gives the database index that `find_mic` finds, with the variant when it is below the row's
// variant count (else 0, also when it is no number). Anything else, or a microphone not in the
// database, gives nothing. [thread-safe]
std::optional<MicChoice> parse_my_mic(std::string_view text);

// `parse_my_mic` of the file at `my_mic_path`; nothing when the file cannot be read or is larger
// than MY_MIC_MAX_BYTES. Reads the file. [main-thread or editor]
std::optional<MicChoice> load_my_mic();

// The file's text for a choice: "generic:{type}" without a listed mic, else
// "mic:{brand}|{model}|{setting}" (setting 0 unless below the mic's setting count). [thread-safe]
std::string my_mic_text(const MicChoice& choice);

// Replaces the file with `my_mic_text(choice)`, creating its folder; a file that does not read as
// MY MIC is kept aside first. The error names the file and the cause. [editor-thread]
std::expected<platform::SharedFileWrite, std::string> save_my_mic(const MicChoice& choice);

// Deletes the file; a missing file counts as forgotten. The error names the file and the cause.
// [editor-thread]
std::expected<void, std::string> forget_my_mic();

}  // namespace keld
