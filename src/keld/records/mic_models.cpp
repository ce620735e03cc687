/*
 * Looks up rows of the microphone table by number or by name and words a choice for display.
 * Database indices count from 1 and array elements from 0, so each lookup converts between the
 * two.
 */
#include "keld/records/mic_models.h"

#include <array>

#include <fmt/format.h>

namespace keld {

namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    // Only A to Z are folded, whatever the locale; bytes of accented letters must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

std::span<const MicModel, MIC_MODEL_COUNT> mic_models() noexcept {
    return MIC_MODEL_ROWS;
}

const MicModel* mic_row(std::uint64_t db) noexcept {
    // Index 0 must be refused before the subtraction, which would wrap to a huge unsigned value.
    if (db < 1 || db > MIC_MODEL_COUNT) return nullptr;
    return &MIC_MODEL_ROWS[db - 1];
}

std::size_t mic_measured_count() noexcept {
    std::size_t n = 0;
    for (const MicModel& row : MIC_MODEL_ROWS) n += row.measured ? 1 : 0;
    return n;
}

std::size_t mic_variant_count(std::uint64_t db) noexcept {
    const MicModel* row = mic_row(db);
    return row ? row->variants.size() : 0;
}

std::optional<std::uint64_t> find_mic(std::string_view brand, std::string_view model) noexcept {
    for (std::size_t i = 0; i < MIC_MODEL_ROWS.size(); ++i)
        if (equal_ignoring_ascii_case(MIC_MODEL_ROWS[i].brand, brand) &&
            equal_ignoring_ascii_case(MIC_MODEL_ROWS[i].model, model))
            return i + 1;
    return std::nullopt;
}

std::string mic_choice_text(std::int32_t value) {
    // Negative values leave here, before the cast to an unsigned type. Then 939 reads element 938,
    // and 940 gives "slot 940 (empty)".
    if (value < 1) return "generic pick";
    if (static_cast<std::size_t>(value) > MIC_MODEL_COUNT) return fmt::format("slot {} (empty)", value);
    const MicModel& row = MIC_MODEL_ROWS[static_cast<std::size_t>(value) - 1];
    return fmt::format("{} {}", row.brand, row.model);
}

}  // namespace keld
