#include "update/update_cache.h"

#include <nlohmann/json.hpp>

#include <set>
#include <vector>

namespace update {

namespace {

using Json = nlohmann::json;

// nlohmann keeps the last of two equal keys; this parse refuses them instead.
std::expected<Json, std::string> parse_without_repeats(std::string_view text) {
    std::vector<std::set<std::string>> open_objects;
    bool repeated = false;
    const Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
                open_objects.emplace_back();
                break;
            case Json::parse_event_t::object_end:
                open_objects.pop_back();
                break;
            case Json::parse_event_t::key:
                if (!open_objects.back().insert(parsed.get<std::string>()).second) repeated = true;
                break;
            default:
                break;
        }
        return true;
    };
    Json json = Json::parse(text, watch, false);
    if (json.is_discarded()) return std::unexpected(std::string("not a JSON value"));
    if (repeated) return std::unexpected(std::string("a key is repeated"));
    return json;
}

std::expected<std::uint64_t, std::string> read_seconds(const Json& v) {
    if (!v.is_number_unsigned())
        return std::unexpected(std::string("\"checked_at\" must be a whole number >= 0"));
    return v.get<std::uint64_t>();
}

std::expected<std::string, std::string> read_text(const Json& v, const char* key) {
    if (!v.is_string()) return std::unexpected(std::string("\"") + key + "\" must be a string");
    return v.get<std::string>();
}

}  // namespace

std::string write_update_cache(const UpdateCache& cache) {
    nlohmann::ordered_json json;
    json["checked_at"] = cache.checked_at;
    json["latest"] = cache.latest;
    json["note"] = cache.note;
    json["dismissed"] = cache.dismissed;
    // Invalid UTF-8 from the server is replaced, never thrown over.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::expected<UpdateCache, std::string> read_update_cache(std::string_view text) {
    auto json = parse_without_repeats(text);
    if (!json) return std::unexpected(json.error());
    UpdateCache cache;
    if (json->is_array()) {
        if (json->size() != 4) return std::unexpected(std::string("the array form holds four values"));
        auto at = read_seconds((*json)[0]);
        auto latest = read_text((*json)[1], "latest");
        auto note = read_text((*json)[2], "note");
        auto dismissed = read_text((*json)[3], "dismissed");
        if (!at) return std::unexpected(at.error());
        if (!latest) return std::unexpected(latest.error());
        if (!note) return std::unexpected(note.error());
        if (!dismissed) return std::unexpected(dismissed.error());
        return UpdateCache{*at, std::move(*latest), std::move(*note), std::move(*dismissed)};
    }
    if (!json->is_object()) return std::unexpected(std::string("expected an object"));
    for (const char* key : {"checked_at", "latest", "note"})
        if (!json->contains(key)) return std::unexpected(std::string("missing \"") + key + "\"");
    auto at = read_seconds(json->at("checked_at"));
    auto latest = read_text(json->at("latest"), "latest");
    auto note = read_text(json->at("note"), "note");
    if (!at) return std::unexpected(at.error());
    if (!latest) return std::unexpected(latest.error());
    if (!note) return std::unexpected(note.error());
    cache.checked_at = *at;
    cache.latest = std::move(*latest);
    cache.note = std::move(*note);
    if (json->contains("dismissed")) {
        auto dismissed = read_text(json->at("dismissed"), "dismissed");
        if (!dismissed) return std::unexpected(dismissed.error());
        cache.dismissed = std::move(*dismissed);
    }
    return cache;
}

}  // namespace update
