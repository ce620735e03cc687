#pragma once
// What the audition tests through zt_keld.clap share: the plug-in they hear and the names of
// their cases, one per preset or recipe named.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace testhost {

inline constexpr char KELD[] = ZT_KELD_CLAP;

// "<index>_<name>", every character of the name that gtest would refuse as '_'.
inline std::string audition_case_name(const ::testing::TestParamInfo<std::string_view>& info) {
    std::string name = std::to_string(info.index) + "_";
    for (const char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    return name;
}

}  // namespace testhost
