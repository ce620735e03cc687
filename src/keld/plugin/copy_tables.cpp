#include "keld/plugin/copy_tables.h"

#include <optional>
#include <tuple>

namespace keld {

namespace {

constexpr bool in_table(std::uint8_t section, std::uint8_t copy) noexcept {
    return section < COPY_SLOTS && copy < COPY_COUNT;
}

}  // namespace

CopyOptions copy_options_table(const SnapshotFields& fields) noexcept {
    CopyOptions table{};
    if (fields.section_copies_opts == nullptr) return table;
    const auto list = fields.section_copies_opts->try_read();
    if (!list) return table;
    for (const auto& [section, copy, opt] : *list) {
        if (in_table(section, copy)) table[copy][section] = copy_opt_checked(opt);
    }
    return table;
}

CopyPositions copy_positions_table(const SnapshotFields& fields) noexcept {
    CopyPositions table;
    for (auto& row : table) row.fill(COPY_POSITION_NONE);
    if (fields.section_copies == nullptr) return table;
    const auto copies = fields.section_copies->try_read();
    if (!copies) return table;
    // A busy or broken position list counts as absent: every listed copy reads 0xFF.
    std::optional<fw::Persisted<SectionCopyAtList>::Reader> at;
    if (fields.section_copies_at != nullptr) at.emplace(fields.section_copies_at->try_read());
    const SectionCopyAtList* positions = at && *at ? &**at : nullptr;

    for (const auto& [section, copy] : *copies) {
        if (!in_table(section, copy)) continue;
        std::uint8_t position = COPY_POSITION_UNSET;
        if (positions != nullptr) {
            for (const auto& [s, c, p] : *positions) {
                if (s == section && c == copy) {
                    position = p;
                    break;
                }
            }
        }
        table[copy][section] = position;
    }
    return table;
}

CopyFlags copy_section_flags(const SnapshotFields& fields) noexcept {
    CopyFlags flags{};
    if (fields.section_copies == nullptr) return flags;
    const auto copies = fields.section_copies->try_read();
    if (!copies) return flags;
    for (const auto& [section, copy] : *copies) {
        if (in_table(section, copy)) flags[copy][section] = true;
    }
    return flags;
}

}  // namespace keld
