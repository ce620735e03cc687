#pragma once
// The 14 section tabs in tab order and how they relate to the chain's sections: tab 4 (HARMONY)
// has no place of its own in the chain order and stands with tune and harmony (3); KELD ARP and
// PITCH EDIT swap between tab and section numbers. No Dear ImGui here.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "keld/records/section_order.h"

namespace keld {

struct SectionTab {
    std::string_view title;
    std::string_view on_off_id;              // the section's on/off switch
    SectionId section;                       // its bit in the shared solo mask is 1 << section
    SectionId chain_section;                 // the place it takes in the chain order
    std::optional<std::uint8_t> copy_index;  // copy section index 0..6 when it can be copied
};

inline constexpr std::size_t TAB_COUNT = 14;
inline constexpr std::uint8_t HARMONY_TAB = 4;

inline constexpr std::array<SectionTab, TAB_COUNT> SECTION_TABS{{
    {"CLEANUP", "c_on", 0, 0, std::nullopt},
    {"EQ", "eq_on", 1, 1, 0},
    {"DYNAMICS", "d_on", 2, 2, 1},
    {"TUNE", "t_on", 3, 3, std::nullopt},
    {"HARMONY", "h_on", 11, 3, std::nullopt},
    {"TONE", "e_on", 4, 4, 2},
    {"FX", "f_on", 5, 5, 3},
    {"RACK", "rk_on", 6, 6, 4},
    {"DOUBLER", "dbl_on", 7, 7, std::nullopt},
    {"DELAY", "dly_on", 8, 8, 5},
    {"REVERB", "rev_on", 9, 9, 6},
    {"IMAGER", "i_on", 10, 10, std::nullopt},
    {"KELD ARP", "arp_on", 13, 13, std::nullopt},
    {"PITCH EDIT", "pe_on", 12, 12, std::nullopt},
}};

// The tab that shows a chain section; any number that is no chain section shows as IMAGER (11).
[[nodiscard]] constexpr std::uint8_t tab_of_section(SectionId id) noexcept {
    for (std::uint8_t tab = 0; tab < TAB_COUNT; ++tab)
        if (tab != HARMONY_TAB && SECTION_TABS[tab].chain_section == id) return tab;
    return 11;
}

// The section's bit in the shared solo mask.
[[nodiscard]] constexpr std::uint64_t tab_solo_bit(std::uint8_t tab) noexcept {
    return tab < TAB_COUNT ? std::uint64_t{1} << SECTION_TABS[tab].section : 0;
}

}  // namespace keld
