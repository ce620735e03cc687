#pragma once
// What the update check needs to know of a product and of the maker's server. Product-neutral:
// each plug-in passes its own product word and running version.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>

namespace update {

struct Product {
    std::string word;     // "ztkeld", "zttarn": the version file's member and the cache file's name
    std::string version;  // the running version, "1.2.0"
};

struct UpdateSettings {
    std::string server_host;  // the version file is https://<server_host>/version.json
    std::string user_agent;
    std::string customer_link;  // the page the notice opens
    std::chrono::seconds connect_timeout{8};
    std::chrono::seconds request_timeout{15};
    long max_redirects = 5;
    std::size_t max_response_bytes = 64 * 1024;  // a version file is a few hundred bytes
    // Trust roots: the system's when empty; tests name a file holding their own certificate.
    std::filesystem::path ca_file;
};

// The settings the plug-ins ship with (server, user agent and customer page chosen at build
// time). [thread-safe]
[[nodiscard]] UpdateSettings default_update_settings();

// https://<host>/version.json. [thread-safe]
[[nodiscard]] std::string version_file_url(const UpdateSettings& settings);

}  // namespace update
