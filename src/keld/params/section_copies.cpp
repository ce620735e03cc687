/*
 * Builds the extra parameter sets behind the section copies and lists those of their parameters
 * that the host is to see. Building renames the parameters inside each set and records entries
 * that point to them; appending then adds these entries to a larger list. The sets must outlive
 * any list that uses the entries.
 */
#include "keld/params/section_copies.h"

#include <algorithm>

#include <fmt/format.h>

#include "keld/params/keld_params.h"
#include "keld/params/param_classifiers.h"

namespace keld {

SectionCopies build_section_copies(const KeldParamsInit& init) {
    SectionCopies result;
    result.copies.reserve(SECTION_COPY_COUNT);
    result.entries.reserve(SECTION_COPY_COUNT * COPY_PARAM_COUNT);
    for (std::size_t k = 0; k < SECTION_COPY_COUNT; ++k) {
        const std::size_t number = FIRST_COPY_NUMBER + k;
        auto copy = keld_params_new(init, true);
        for (auto& entry : param_map(*copy)) {
            // The section is found from the id before the prefix is added. For k = 1, an EQ
            // parameter "abc" becomes "x3_abc" in a group starting "Copy 3 EQ/".
            const std::string_view section = param_section(entry.id);
            if (std::ranges::find(COPYABLE_SECTIONS, section) == COPYABLE_SECTIONS.end()) continue;
            // Renamed in the copy's own object, so host, editor and value texts all see it.
            entry.param->set_name(fmt::format("[{}] {}", number, entry.param->name()));
            result.entries.push_back({fmt::format("{}{}", SECTION_COPY_PREFIX[k], entry.id), entry.param,
                                      fmt::format("Copy {} {}/{}", number, section, entry.group)});
        }
        // Moves only the smart pointer; the set stays where it is, so the entries recorded above
        // remain valid.
        result.copies.push_back(std::move(copy));
    }
    return result;
}

void append_section_copy_entries(fw::ParamList& out, const SectionCopies& copies) {
    for (const auto& entry : copies.entries)
        out.push_back({entry.id, entry.param,
                       entry.group.empty() ? std::string("Section Copies")
                                           : fmt::format("Section Copies/{}", entry.group)});
}

}  // namespace keld
