#pragma once
// The built ZT KELD as the integration tests load it: its .clap, the rate they run it at, and the
// switches of its sections, which the tests turn off so that none colours what they listen for.

#include <array>

namespace test::keld_in_host {

inline constexpr char KELD[] = ZT_KELD_CLAP;
inline constexpr double RATE = 48000;
inline constexpr std::array QUIET_SECTIONS{"c_on", "d_on",   "ds_on",  "t_on",   "h_on", "e_on", "f_on",
                                           "s_on", "dbl_on", "dly_on", "rev_on", "i_on", "rk_on"};

}  // namespace test::keld_in_host
