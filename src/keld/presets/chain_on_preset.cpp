#include "keld/presets/chain_on_preset.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "framework/unicode.h"
#include "keld/presets/user_settings.h"
#include "platform/atomic_file.h"

namespace keld {

std::filesystem::path chain_on_preset_path() {
    return user_data_dir() / "chain_on_preset.txt";
}

std::string_view chain_on_preset_word(ChainOnPreset answer) noexcept {
    switch (answer) {
        case ChainOnPreset::keep:
            return "keep";
        case ChainOnPreset::standard:
            return "standard";
        case ChainOnPreset::ask:
            break;
    }
    return "ask";
}

std::string_view chain_on_preset_caption(ChainOnPreset answer) noexcept {
    switch (answer) {
        case ChainOnPreset::keep:
            return "KEEP MINE";
        case ChainOnPreset::standard:
            return "STANDARD";
        case ChainOnPreset::ask:
            break;
    }
    return "ASK";
}

ChainOnPreset next_chain_on_preset(ChainOnPreset answer) noexcept {
    switch (answer) {
        case ChainOnPreset::ask:
            return ChainOnPreset::keep;
        case ChainOnPreset::keep:
            return ChainOnPreset::standard;
        case ChainOnPreset::standard:
            break;
    }
    return ChainOnPreset::ask;
}

ChainOnPreset chain_on_preset_from_text(std::string_view text) {
    const std::string_view word = fw::trim_white_space(text);
    if (word == "standard") return ChainOnPreset::standard;
    if (word == "keep") return ChainOnPreset::keep;
    return ChainOnPreset::ask;
}

ChainOnPreset read_chain_on_preset() {
    const auto text = platform::read_file(chain_on_preset_path(), CHAIN_ON_PRESET_MAX_BYTES);
    return text ? chain_on_preset_from_text(*text) : ChainOnPreset::ask;
}

std::expected<void, std::string> write_chain_on_preset(ChainOnPreset answer) {
    return platform::write_file_atomic(chain_on_preset_path(), chain_on_preset_word(answer));
}

bool copy_opt_changed(const CopyOpt& opt) noexcept {
    return opt.parallel || opt.auto_match || opt.invert || std::fabs(opt.trim_db) > 0.01f;
}

std::string own_chain_reasons(const ChainOrder& order, std::span<const SectionCopy> copies,
                              std::span<const SectionOpt> options) {
    std::string reasons;
    const auto add = [&](std::string_view reason) {
        if (!reasons.empty()) reasons += ", ";
        reasons += reason;
    };
    if (order != DEFAULT_ORDER) add("your own section order");
    if (const std::size_t n = copies.size(); n > 0)
        add(fmt::format("{} section cop{}", n, n == 1 ? "y" : "ies"));
    const auto m = static_cast<std::size_t>(std::ranges::count_if(
        options, [](const SectionOpt& entry) { return copy_opt_changed(std::get<1>(entry)); }));
    if (m > 0) add(fmt::format("options on {} section{}", m, m == 1 ? "" : "s"));
    return reasons;
}

}  // namespace keld
