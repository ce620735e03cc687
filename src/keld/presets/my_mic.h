#pragma once
// The user's saved microphone ("my_mic.txt" in the user-data folder), written by the MY MIC panel
// as "generic:{type}" or "mic:{brand}|{model}|{variant}".

#include <filesystem>
#include <optional>
#include <string_view>

#include "keld/records/mic_models.h"

namespace keld {

// <APPDATA, else HOME + "/.config", else ".">/Quillmoor/ZT KELD/my_mic.txt. Creates nothing. [thread-safe]
std::filesystem::path my_mic_path();

// The saved choice in a file's text: "generic:n" (n 0..7) gives type n; "mic:brand|model[|variant]"
// gives the database index that `find_mic` finds, with the variant when it is below the row's
// variant count (else 0). Anything else, or a microphone not in the database, gives nothing. [thread-safe]
std::optional<MicChoice> parse_my_mic(std::string_view text);

// `parse_my_mic` of the file at `my_mic_path`; nothing when the file cannot be read. Reads the
// file. [main-thread or editor]
std::optional<MicChoice> load_my_mic();

}  // namespace keld
