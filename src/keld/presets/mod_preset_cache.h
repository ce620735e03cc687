#pragma once
// The user's modulation presets and starred names as last read, kept by whoever shows them every
// frame: each file is read again only when its stamp (identity, size, change times) or its path
// differs from the last read (or the file had changed just before that read), so an outside
// change shows at the next look while a large mod_presets.json is not parsed on every frame.
// No Dear ImGui here. [editor-thread]

#include <filesystem>
#include <string>
#include <vector>

#include "keld/records/mod_preset.h"
#include "platform/file_stamp.h"

namespace keld {

template <class T>
struct CachedUserList {
    std::filesystem::path path;
    platform::FileStamp stamp;
    bool read = false;  // `items` hold what the file held at `stamp`
    std::vector<T> items;
};

struct ModPresetFilesCache {
    CachedUserList<ModPreset> presets;
    CachedUserList<std::string> favorites;
};

// Brings both lists up to date with the files; returns the cache.
const ModPresetFilesCache& refresh_mod_preset_files(ModPresetFilesCache& cache);

}  // namespace keld
