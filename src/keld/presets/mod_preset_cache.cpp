#include "keld/presets/mod_preset_cache.h"

#include "keld/presets/mod_preset_files.h"

namespace keld {
namespace {

template <class T, class Read>
void refresh(CachedUserList<T>& list, const std::filesystem::path& path, Read read) {
    // The stamp is taken before the read: a change in between reads again next time, and so does
    // a file changed too recently for its stamp to tell the next change apart.
    const platform::FileStamp stamp = platform::file_stamp(path);
    if (list.read && list.path == path && list.stamp == stamp) return;
    list.items = read();
    list.path = path;
    list.stamp = stamp;
    list.read = stamp.settled;
}

}  // namespace

const ModPresetFilesCache& refresh_mod_preset_files(ModPresetFilesCache& cache) {
    refresh(cache.presets, mod_presets_path(), read_user_mod_presets);
    refresh(cache.favorites, mod_favorites_path(), read_mod_favorites);
    return cache;
}

}  // namespace keld
