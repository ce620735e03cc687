#include "tarn/editor_window_state.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

namespace tarn {

namespace {

std::expected<WindowSize, std::string> read_pair(const nlohmann::json& pair) {
    const auto side = [](const nlohmann::json& v) -> std::optional<std::uint32_t> {
        if (!v.is_number_unsigned()) return std::nullopt;
        const auto n = v.get<std::uint64_t>();
        if (n > UINT32_MAX) return std::nullopt;
        return static_cast<std::uint32_t>(n);
    };
    if (!pair.is_array() || pair.size() != 2)
        return std::unexpected(std::string("\"size\" must be [width, height]"));
    const auto w = side(pair[0]), h = side(pair[1]);
    if (!w || !h) return std::unexpected(std::string("\"size\" must hold two unsigned 32-bit integers"));
    return WindowSize{*w, *h};
}

}  // namespace

std::string window_size_json(WindowSize size) {
    return fmt::format(R"({{"size":[{},{}]}})", size.width, size.height);
}

std::expected<WindowSize, std::string> window_size_read(std::string_view text) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return std::unexpected(std::string("not JSON"));
    if (json.is_array()) {
        if (json.size() != 1) return std::unexpected(std::string("the array form holds one value"));
        return read_pair(json[0]);
    }
    if (!json.is_object() || !json.contains("size")) return std::unexpected(std::string("missing \"size\""));
    return read_pair(json.at("size"));
}

std::expected<void, std::string> EditorWindowStateField::load(std::string_view json) {
    const auto size = window_size_read(json);
    if (!size) return std::unexpected("editor-state: " + size.error());
    set_size(*size);
    return {};
}

}  // namespace tarn
