#include "update/update_check.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <limits>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/env.h"
#include "platform/folders.h"
#include "update/update_cache.h"
#include "update/version.h"

namespace update {

namespace {

constexpr std::size_t MAX_CACHE_BYTES = 64 * 1024;
// TLS handshakes and the resolver run on this stack: generous, as a crash here would take the host.
constexpr std::size_t CHECK_THREAD_STACK = std::size_t{2} << 20;

std::optional<UpdateCache> read_cache(const std::filesystem::path& path) {
    const auto text = platform::read_file(path, MAX_CACHE_BYTES);
    if (!text) return std::nullopt;
    auto cache = read_update_cache(*text);
    if (!cache) return std::nullopt;
    return std::move(*cache);
}

void write_cache(const std::filesystem::path& path, const UpdateCache& cache) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    (void)platform::write_file_atomic(path, write_update_cache(cache));
}

// The product's "version" and "note" strings; "" where missing or not a string.
std::pair<std::string, std::string> product_entry(const nlohmann::json& body, const std::string& word) {
    const auto text = [](const nlohmann::json& member, const char* key) {
        const auto it = member.find(key);
        return it != member.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (!body.is_object()) return {};
    const auto member = body.find(word);
    if (member == body.end() || !member->is_object()) return {};
    return {text(*member, "version"), text(*member, "note")};
}

}  // namespace

std::vector<std::filesystem::path> data_dirs() {
    std::vector<std::filesystem::path> dirs;
    if (const auto appdata = platform::env_var("APPDATA"))
        dirs.push_back(platform::join(*appdata, {"Quillmoor Keld"}));
    if (const auto local = platform::env_var("LOCALAPPDATA"))
        dirs.push_back(platform::join(*local, {"Quillmoor Keld"}));
    if (dirs.empty())
        if (const auto home = platform::env_var("HOME"))
            dirs.push_back(platform::join(*home, {".config", "quillmoor-keld"}));
    if (dirs.empty()) dirs.push_back(platform::join(platform::temp_folder(), {"Quillmoor Keld"}));
    return dirs;
}

std::filesystem::path cache_path(std::string_view product_word) {
    return data_dirs().front() / ("updates-" + std::string(product_word) + ".json");
}

std::optional<std::int64_t> seconds_since_1970() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(since).count();
}

CheckContext default_check_context(const UpdateSettings& settings) {
    return {.url = version_file_url(settings), .fetch = https_fetcher(settings)};
}

void check_for_update(const Product& product, bool force, const CheckContext& context) {
    const std::filesystem::path path = cache_path(product.word);
    const std::optional<UpdateCache> old = read_cache(path);
    // A plain pair, not an optional: g++ 12 sees a false maybe-uninitialised read in the latter.
    bool clock_read = false;
    std::int64_t now = 0;
    if (context.now)
        if (const auto t = context.now()) {
            clock_read = true;
            now = *t;
        }
    if (!force) {
        if (!clock_read) return;
        const std::int64_t checked_at = old ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                                  old->checked_at, std::numeric_limits<std::int64_t>::max()))
                                            : 0;
        const std::int64_t age = now > checked_at ? now - checked_at : 0;
        if (age < static_cast<std::int64_t>(CHECK_INTERVAL_SECONDS)) return;
    }
    if (!context.fetch) return;
    const std::atomic<bool> never{false};
    const auto body = context.fetch(context.url, context.cancel ? *context.cancel : never);
    if (!body) return;
    const nlohmann::json json = nlohmann::json::parse(*body, nullptr, false);
    if (json.is_discarded()) return;
    auto [latest, note] = product_entry(json, product.word);
    // A forced check with no clock, or a clock before 1970, stores 0.
    const UpdateCache fresh{.checked_at = now > 0 ? static_cast<std::uint64_t>(now) : 0,
                            .latest = std::move(latest),
                            .note = std::move(note),
                            .dismissed = old ? old->dismissed : std::string()};
    write_cache(path, fresh);
}

std::optional<PendingUpdate> pending_update(const Product& product) {
    const std::optional<UpdateCache> cache = read_cache(cache_path(product.word));
    if (!cache || !version_is_newer(cache->latest, product.version)) return std::nullopt;
    if (cache->latest == cache->dismissed) return std::nullopt;
    return PendingUpdate{cache->latest, cache->note};
}

void dismiss_update(const Product& product) {
    const std::filesystem::path path = cache_path(product.word);
    std::optional<UpdateCache> cache = read_cache(path);
    if (!cache) return;
    cache->dismissed = cache->latest;
    write_cache(path, *cache);
}

BackgroundCheck::BackgroundCheck(Product product, CheckContext context)
    : product_(std::move(product)), context_(std::move(context)) {
    context_.cancel = &cancel_;
    thread_ = platform::NamedThread::start("zt-update", CHECK_THREAD_STACK,
                                           [this] { check_for_update(product_, false, context_); });
}

BackgroundCheck::~BackgroundCheck() {
    cancel_.store(true);
    join();
}

void BackgroundCheck::join() {
    if (thread_ && thread_->joinable()) thread_->join();
}

}  // namespace update
