#pragma once
// The daily update check and its notice, shared by both products.
//
// `check_for_update` asks the maker's version file for the newest version of a product and
// stores the answer in that product's cache file (at most once a day unless forced);
// `pending_update` says whether the cached version is newer than the running one and not
// dismissed; `dismiss_update` hides the notice for that version. They share nothing but the
// cache file, read whole and rewritten whole (atomically). Every failure is silent: the cache
// stays as it was.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/thread.h"
#include "update/https_fetch.h"
#include "update/update_settings.h"

namespace update {

inline constexpr std::uint64_t CHECK_INTERVAL_SECONDS = 86'400;

// Candidate folders of the cache, never empty: APPDATA/"Quillmoor Keld" and LOCALAPPDATA/
// "Quillmoor Keld" (each when set), else HOME/".config/quillmoor-keld", else the temporary
// folder/"Quillmoor Keld". The first is used. [thread-safe]
[[nodiscard]] std::vector<std::filesystem::path> data_dirs();
// updates-<word>.json in the first folder. [thread-safe]
[[nodiscard]] std::filesystem::path cache_path(std::string_view product_word);

// Seconds since 1970 UTC; nothing when the clock cannot be read. [thread-safe]
[[nodiscard]] std::optional<std::int64_t> seconds_since_1970();

// What one check uses besides the product: the version file, the fetcher and the clock.
struct CheckContext {
    std::string url;
    Fetcher fetch;
    std::function<std::optional<std::int64_t>()> now = &seconds_since_1970;
    const std::atomic<bool>* cancel = nullptr;  // aborts the fetch when it becomes true
};

// The real server, fetched with libcurl. [thread-safe]
[[nodiscard]] CheckContext default_check_context(const UpdateSettings& settings);

// One check: unless `force`, only when the cached check is at least a day old (an unreadable
// cache counts as none). A successful answer is stored, even one naming no version; the
// dismissed version is carried over. Never reports an error. Blocks up to the request timeout.
// [background thread]
void check_for_update(const Product& product, bool force, const CheckContext& context);

struct PendingUpdate {
    std::string latest;
    std::string note;
    bool operator==(const PendingUpdate&) const = default;
};

// The cached version and note when it is newer than the running version and not dismissed.
// [editor thread]
[[nodiscard]] std::optional<PendingUpdate> pending_update(const Product& product);
// Hides the notice for the cached version. [editor thread]
void dismiss_update(const Product& product);

// The check on its own thread, started at once: one per plug-in instance. Going away cancels a
// fetch under way and waits for the thread (a fraction of a second). [main-thread]
class BackgroundCheck {
  public:
    BackgroundCheck(Product product, CheckContext context);
    ~BackgroundCheck();
    BackgroundCheck(const BackgroundCheck&) = delete;
    BackgroundCheck& operator=(const BackgroundCheck&) = delete;
    // Waits for the check to end. [main-thread; tests]
    void join();

  private:
    std::atomic<bool> cancel_{false};
    Product product_;
    CheckContext context_;
    std::optional<platform::NamedThread> thread_;  // none when no thread could start
};

}  // namespace update
