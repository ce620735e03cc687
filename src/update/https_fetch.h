#pragma once
// One HTTPS GET through libcurl, as the update check needs it: HTTPS only (redirects too), the
// server certificate and host name checked, connection and whole-request timeouts, at most the
// settings' redirects, a capped body, and an error for any HTTP error status.

#include <atomic>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "update/update_settings.h"

namespace update {

// Fetches a URL's body; the error says why there is none. `cancel` becoming true aborts the
// transfer soon after. [any thread but the audio thread; blocks up to the request timeout]
using Fetcher = std::function<std::expected<std::string, std::string>(const std::string& url,
                                                                      const std::atomic<bool>& cancel)>;

// The libcurl fetcher for these settings. [thread-safe]
[[nodiscard]] Fetcher https_fetcher(UpdateSettings settings);

}  // namespace update
