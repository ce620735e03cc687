#pragma once
// The Match EQ's twelve bells, band 1 first: their centres. The engine's stage, the reference
// match and its plot read this one table.

#include <array>

namespace keld {

inline constexpr std::array<float, 12> MATCH_EQ_CENTRES_HZ{100,  160,  250,  400,  630,   1000,
                                                           1600, 2500, 4000, 6300, 10000, 14000};

}  // namespace keld
