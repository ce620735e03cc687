#include "keld/records/section_copy_lists.h"

#include <array>
#include <optional>
#include <tuple>

namespace keld {

namespace {

// The cell of an entry; none outside the table.
template <class Entry>
std::optional<std::size_t> cell_of(const Entry& e) noexcept {
    const std::uint8_t section = std::get<0>(e), copy = std::get<1>(e);
    if (section >= COPY_SLOTS || copy >= COPY_COUNT) return std::nullopt;
    return std::size_t{copy} * COPY_SLOTS + section;
}

// The first entry of each cell, in stored order.
template <class Entry>
std::vector<Entry> first_of_each_cell(std::span<const Entry> stored) {
    std::array<bool, COPY_CELLS> seen{};
    std::vector<Entry> kept;
    for (const Entry& e : stored) {
        const auto cell = cell_of(e);
        if (!cell || seen[*cell]) continue;
        seen[*cell] = true;
        kept.push_back(e);
        if (kept.size() == COPY_CELLS) break;
    }
    return kept;
}

}  // namespace

std::vector<SectionCopy> section_copies_read(std::span<const SectionCopy> stored) {
    return first_of_each_cell(stored);
}

std::vector<SectionCopyAt> section_copies_at_read(std::span<const SectionCopyAt> stored) {
    return first_of_each_cell(stored);
}

std::vector<SectionCopyOpt> section_copies_opts_read(std::span<const SectionCopyOpt> stored) {
    // The last entry of each cell, found walking backwards, then put back in stored order.
    std::array<bool, COPY_CELLS> seen{};
    std::vector<SectionCopyOpt> kept;
    for (auto it = stored.rbegin(); it != stored.rend() && kept.size() < COPY_CELLS; ++it) {
        const auto cell = cell_of(*it);
        if (!cell || seen[*cell]) continue;
        seen[*cell] = true;
        kept.push_back(*it);
    }
    return {kept.rbegin(), kept.rend()};
}

}  // namespace keld
