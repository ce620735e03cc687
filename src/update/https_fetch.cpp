#include "update/https_fetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace update {

namespace {

struct Transfer {
    std::string body;
    std::size_t cap = 0;
    bool too_large = false;
    const std::atomic<bool>* cancel = nullptr;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t.body.size() + n > t.cap) {
        t.too_large = true;
        return 0;  // fewer bytes taken than given: libcurl ends the transfer with an error
    }
    t.body.append(data, n);
    return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancel->load() ? 1 : 0;  // non-zero aborts
}

// curl_global_init is not thread-safe: once per process, before the first handle.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::expected<std::string, std::string> fetch(const UpdateSettings& s, const std::string& url,
                                              const std::atomic<bool>& cancel) {
    init_curl_once();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return std::unexpected(std::string("no HTTP client"));
    Transfer t{.cap = s.max_response_bytes, .cancel = &cancel};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, s.max_redirects);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, s.ca_file.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connect_timeout.count() * 1000));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(s.request_timeout.count() * 1000));
    curl_easy_setopt(h, CURLOPT_USERAGENT, s.user_agent.c_str());
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    // Plug-in hosts may not expect SIGPIPE or signal-based resolver timeouts from our thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    if (s.max_response_bytes > 0)
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.max_response_bytes));
    const CURLcode rc = curl_easy_perform(h);
    if (t.too_large) return std::unexpected(std::string("the response is larger than allowed"));
    if (rc != CURLE_OK) return std::unexpected(std::string(curl_easy_strerror(rc)));
    return std::move(t.body);
}

}  // namespace

Fetcher https_fetcher(UpdateSettings settings) {
    return [s = std::move(settings)](const std::string& url, const std::atomic<bool>& cancel) {
        return fetch(s, url, cancel);
    };
}

}  // namespace update
