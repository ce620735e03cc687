#include "keld/presets/mod_preset_files.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "framework/unicode.h"
#include "keld/presets/preset_list_order.h"
#include "keld/presets/user_presets.h"
#include "keld/records/json_codec.h"
#include "keld/records/mod_config_json.h"
#include "platform/atomic_file.h"

namespace keld {

namespace {

void sort_by_name(std::vector<ModPreset>& presets) {
    std::ranges::stable_sort(presets, preset_list_less, &ModPreset::name);
}

// The list a file holds, empty when it is missing or does not read.
template <class T, class FromText>
std::vector<T> read_list(const std::filesystem::path& path, FromText from_text) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    const auto bytes = platform::read_file(path, platform::SHARED_FILE_MAX_BYTES);
    if (!bytes) return {};
    auto list = from_text(*bytes);
    return list ? *std::move(list) : std::vector<T>{};
}

template <class Change>
ModPresetsWrite rewrite_mod_presets(Change&& change) {
    return rewrite_user_list<ModPreset>(
        mod_presets_path(), mod_presets_from_text,
        [](std::span<const ModPreset> list) { return mod_presets_text(list); }, std::forward<Change>(change));
}

}  // namespace

std::filesystem::path mod_presets_path() {
    return user_presets_path().replace_filename(MOD_PRESETS_FILE);
}
std::filesystem::path mod_favorites_path() {
    return user_presets_path().replace_filename(MOD_FAVORITES_FILE);
}

std::string mod_presets_text(std::span<const ModPreset> presets) {
    return write_mod_presets_text({presets.begin(), presets.end()});
}

std::expected<std::vector<ModPreset>, std::string> mod_presets_from_text(std::string_view text) {
    auto list = read_mod_presets_text(text);
    if (!list) return std::unexpected(fmt::format("{}: {}", MOD_PRESETS_FILE, list.error().describe()));
    return *std::move(list);
}

std::string mod_favorites_text(std::span<const std::string> names) {
    return json_write_text(std::vector<std::string>(names.begin(), names.end()), JsonLayout::pretty);
}

std::expected<std::vector<std::string>, std::string> mod_favorites_from_text(std::string_view text) {
    auto list = json_read_text<std::vector<std::string>>(text);
    if (!list) return std::unexpected(fmt::format("{}: {}", MOD_FAVORITES_FILE, list.error().describe()));
    return *std::move(list);
}

std::vector<ModPreset> read_user_mod_presets() {
    return read_list<ModPreset>(mod_presets_path(), mod_presets_from_text);
}

std::vector<std::string> read_mod_favorites() {
    return read_list<std::string>(mod_favorites_path(), mod_favorites_from_text);
}

ModPresetsWrite save_user_mod_presets(std::span<const ModPreset> presets) {
    return rewrite_mod_presets([&](std::vector<ModPreset>& list) {
        list.assign(presets.begin(), presets.end());
        sort_by_name(list);
    });
}

std::expected<ModPreset, std::string> user_mod_preset(std::string_view typed_name, const ModConfig& config) {
    const std::string_view name = fw::trim_white_space(typed_name);
    if (name.empty()) return std::unexpected("A modulation preset needs a name.");
    const std::size_t n = config.routes.size();
    if (n == 0) return std::unexpected("There is no routing to save.");
    return ModPreset{.name = std::string(name),
                     .desc = fmt::format("{} routing{}", n, n == 1 ? "" : "s"),
                     .cfg = config,
                     .needs = {},
                     .category = ""};
}

ModPresetsWrite put_user_mod_preset(const ModPreset& preset) {
    return rewrite_mod_presets([&](std::vector<ModPreset>& list) {
        std::erase_if(list, [&](const ModPreset& p) { return p.name == preset.name; });
        list.push_back(preset);
        sort_by_name(list);
    });
}

ModPresetsWrite delete_user_mod_preset(std::string_view name) {
    return rewrite_mod_presets([&](std::vector<ModPreset>& list) {
        if (const auto it = std::ranges::find(list, name, &ModPreset::name); it != list.end()) list.erase(it);
    });
}

ModFavoritesWrite toggle_mod_favorite(std::string_view name) {
    return rewrite_user_list<std::string>(
        mod_favorites_path(), mod_favorites_from_text,
        [](std::span<const std::string> list) { return mod_favorites_text(list); },
        [&](std::vector<std::string>& list) {
            if (std::ranges::find(list, name) != list.end()) {
                std::erase(list, name);
                return;
            }
            list.emplace_back(name);
            std::ranges::stable_sort(list, preset_list_less);
        });
}

}  // namespace keld
