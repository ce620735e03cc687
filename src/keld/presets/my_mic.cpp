#include "keld/presets/my_mic.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include <fmt/format.h>

#include "framework/number_text.h"
#include "platform/atomic_file.h"
#include "platform/env.h"
#include "platform/folders.h"

namespace keld {

namespace {

constexpr std::uint64_t LAST_GENERIC_TYPE = 7;

// Digits with an optional leading "+", within u64; nothing else (no blanks, no minus).
std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::filesystem::path my_mic_path() {
    return platform::join(platform::roaming_app_data_base(), {"Quillmoor", "ZT KELD", "my_mic.txt"});
}

std::optional<MicChoice> parse_my_mic(std::string_view text) {
    text = fw::trim_text(text);
    constexpr std::string_view GENERIC = "generic:";
    constexpr std::string_view MIC = "mic:";
    if (text.starts_with(GENERIC)) {
        const auto type = parse_unsigned(fw::trim_text(text.substr(GENERIC.size())));
        if (!type || *type > LAST_GENERIC_TYPE) return std::nullopt;
        return MicChoice{.type = *type};
    }
    if (!text.starts_with(MIC)) return std::nullopt;
    const std::string_view fields = text.substr(MIC.size());
    const auto bar = fields.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    const std::string_view brand = fields.substr(0, bar);
    std::string_view model = fields.substr(bar + 1);
    std::uint64_t variant = 0;
    if (const auto last = model.rfind('|'); last != std::string_view::npos) {
        variant = parse_unsigned(fw::trim_text(model.substr(last + 1))).value_or(0);
        model = model.substr(0, last);
    }
    const auto db = find_mic(brand, model);
    if (!db) return std::nullopt;
    return MicChoice{.type = 0, .db = *db, .sw = variant < mic_variant_count(*db) ? variant : 0};
}

std::optional<MicChoice> load_my_mic() {
    const auto text = platform::read_file(my_mic_path(), MY_MIC_MAX_BYTES);
    if (!text) return std::nullopt;
    return parse_my_mic(*text);
}

std::string my_mic_text(const MicChoice& choice) {
    const MicModel* row = mic_row(choice.db);
    if (!row) return fmt::format("generic:{}", choice.type);
    return fmt::format("mic:{}|{}|{}", row->brand, row->model,
                       choice.sw < row->variants.size() ? choice.sw : 0);
}

std::expected<platform::SharedFileWrite, std::string> save_my_mic(const MicChoice& choice) {
    const std::string text = my_mic_text(choice);
    return platform::rewrite_shared_file(my_mic_path(), [&](std::optional<std::string_view> current) {
        // A file that is not MY MIC is kept aside rather than written over.
        if (current && !parse_my_mic(*current)) return std::optional<std::string>();
        return std::optional<std::string>(text);
    });
}

std::expected<void, std::string> forget_my_mic() {
    const std::filesystem::path file = my_mic_path();
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (ec) return std::unexpected(fmt::format("{}: {}", file.string(), ec.message()));
    return {};
}

}  // namespace keld
