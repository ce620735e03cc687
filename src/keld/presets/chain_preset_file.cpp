#include "keld/presets/chain_preset_file.h"

#include <algorithm>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "keld/presets/preset_list_order.h"
#include "keld/presets/user_presets.h"
#include "platform/atomic_file.h"

namespace keld {

namespace {

void sort_by_name(std::vector<ChainPreset>& chains) {
    std::ranges::stable_sort(chains, preset_list_less, &ChainPreset::name);
}

template <class Change>
ChainPresetsWrite rewrite_chain_presets(Change&& change) {
    return rewrite_user_list<ChainPreset>(
        chain_presets_path(), chain_presets_from_text,
        [](std::span<const ChainPreset> list) { return chain_presets_text(list); },
        std::forward<Change>(change));
}

// The CHAIN PRESETS popup reads the file on every frame it is open, and parsing a file of
// captured chains takes far longer than a frame: the list parsed last is kept with the exact
// bytes it came from, and only other bytes (another instance's write included) are parsed again.
// Keyed by path and content, so it is the file's own state, shared by the process's instances.
struct ParsedChainFile {
    std::mutex mutex;
    std::filesystem::path path;
    std::string bytes;
    std::vector<ChainPreset> list;
};

ParsedChainFile& parsed_chain_file() {
    static ParsedChainFile parsed;
    return parsed;
}

}  // namespace

std::filesystem::path chain_presets_path() {
    return user_presets_path().replace_filename(CHAIN_PRESETS_FILE);
}

std::string chain_presets_text(std::span<const ChainPreset> chains) {
    return json_write_text(std::vector<ChainPreset>(chains.begin(), chains.end()), JsonLayout::pretty);
}

std::expected<std::vector<ChainPreset>, std::string> chain_presets_from_text(std::string_view text) {
    auto list = json_read_text<std::vector<ChainPreset>>(text);
    if (!list) return std::unexpected(fmt::format("{}: {}", CHAIN_PRESETS_FILE, list.error().describe()));
    return *std::move(list);
}

std::vector<ChainPreset> load_chain_presets() {
    const std::filesystem::path path = chain_presets_path();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    auto bytes = platform::read_file(path, platform::SHARED_FILE_MAX_BYTES);
    if (!bytes) return {};
    ParsedChainFile& parsed = parsed_chain_file();
    const std::lock_guard lock(parsed.mutex);
    if (parsed.path != path || parsed.bytes != *bytes) {
        auto list = chain_presets_from_text(*bytes);
        parsed.list = list ? *std::move(list) : std::vector<ChainPreset>{};
        parsed.path = path;
        parsed.bytes = *std::move(bytes);
    }
    return parsed.list;
}

ChainPresetsWrite save_chain_presets(std::span<const ChainPreset> chains) {
    return rewrite_chain_presets([&](std::vector<ChainPreset>& list) {
        list.assign(chains.begin(), chains.end());
        sort_by_name(list);
    });
}

ChainPresetsWrite merge_chain_presets(std::span<const ChainPreset> incoming) {
    return rewrite_chain_presets([&](std::vector<ChainPreset>& list) {
        for (const ChainPreset& chain : incoming) {
            std::erase_if(list, [&](const ChainPreset& c) { return c.name == chain.name; });
            list.push_back(chain);
        }
        sort_by_name(list);
    });
}

ChainPresetsWrite delete_chain_preset(std::size_t index, std::string_view name) {
    return rewrite_chain_presets([&](std::vector<ChainPreset>& list) {
        if (index < list.size() && list[index].name == name) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
            return;
        }
        if (const auto it = std::ranges::find(list, name, &ChainPreset::name); it != list.end())
            list.erase(it);
    });
}

}  // namespace keld
