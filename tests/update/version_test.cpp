// Version texts: parsing and the newer-than rule.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "update/version.h"

namespace {

using update::parse_version;
using update::version_is_newer;

TEST(Version, ParsesDottedNumbersAndCountsTheRestAsZero) {
    struct Case {
        std::string_view text;
        std::vector<std::uint32_t> parts;
    };
    const std::array cases{
        Case{"1.2.0", {1, 2, 0}}, Case{"", {0}},
        Case{" 1 . +2 ", {1, 2}}, Case{"1.3-beta", {1, 0}},
        Case{"1..2", {1, 0, 2}},  Case{"4294967296.1", {0, 1}},
        Case{"-1.+", {0, 0}},     Case{"4294967295", {4294967295u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(parse_version(c.text), c.parts);
    }
}

TEST(Version, NewerComparesNumbersAndALongerListWins) {
    struct Case {
        std::string_view latest, running;
        bool newer;
    };
    const std::array cases{
        Case{"0.57.0", "0.57.0", false}, Case{"0.58", "0.57.0", true},  Case{"0.57.0.1", "0.57.0", true},
        Case{"", "0.57.0", false},       Case{"0.57", "0.57.0", false}, Case{"1.10", "1.9", true},
        Case{"1.2.0", "1.2", true},      Case{"1.2", "1.2.0", false},   Case{"1.9", "1.10", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.latest) + " against " + std::string(c.running));
        EXPECT_EQ(version_is_newer(c.latest, c.running), c.newer);
    }
}

}  // namespace
