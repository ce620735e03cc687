/*
 * Feeds id strings to the functions that sort parameters by name, one returning a section title
 * and five answering yes or no. The functions see nothing but the id, so the tables can use
 * made-up ids to mark the borders of the matching rules: missing numbers, stray letters, unknown
 * endings and the empty string.
 */
#include "keld/params/param_classifiers.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace keld {
namespace {

TEST(ParamClassifiers, SectionOfEdgeIds) {
    struct Case {
        std::string_view id, title;
    };
    // A numbered stem needs its underscore: "hon_3" and even "hon_" match, "hon" does not, and a
    // letter after the digit spoils it. Unnumbered ids reject a suffix, so "pnrv" is REVERB but
    // "pnrv_1" is OTHER. An "x2_" prefix is not stripped before matching, which is why "x2_g_3"
    // differs from "g_12".
    constexpr std::array cases{
        Case{"hon_3", "HARMONY"},   Case{"hon_", "HARMONY"},    Case{"hon", "OTHER"},
        Case{"hon_3x", "OTHER"},    Case{"hon_3_4", "HARMONY"}, Case{"hpf_1", "OTHER"},
        Case{"mt_on", "OUTPUT"},    Case{"arp", "KELD ARP"},    Case{"arp_on", "KELD ARP"},
        Case{"pnzz", "OTHER"},      Case{"pnrv_1", "OTHER"},    Case{"", "OTHER"},
        Case{"pnrv", "REVERB"},     Case{"wdar", "KELD ARP"},   Case{"vlock_1", "OTHER"},
        Case{"hlock_7", "HARMONY"}, Case{"g_12", "EQ"},         Case{"n_10", "TUNE"},
        Case{"mtg_1", "OUTPUT"},    Case{"x2_g_3", "OTHER"},    Case{"x2_thr", "OTHER"},
        Case{"dly", "DELAY"},       Case{"in", "OTHER"},        Case{"rkk_6", "RACK"},
        Case{"Hpf", "OTHER"},       Case{"c_on", "CLEANUP"},    Case{"eq_on", "EQ"},
    };
    // The id is printed in quotes so that a failure on the empty id can be recognised.
    for (const auto& c : cases) EXPECT_EQ(param_section(c.id), c.title) << "id \"" << c.id << "\"";
}

TEST(ParamClassifiers, ClassPredicatesOnEdgeIds) {
    struct Case {
        std::string_view id;
        bool global, performance, match, remover_bus, pan_width;
    };
    // Classes may overlap: the performance and match rows here are global as well, while the pan
    // and width rows are not. Neighbouring rows show the limits, such as "qk7" against "qk12",
    // "pad9" against "pad" and "mtg_" against "mtg". "pnzz" counts as a pan although the section
    // test above files it under OTHER.
    constexpr std::array cases{
        Case{"qk7", true, true, false, false, false},
        Case{"pad9", true, true, false, false, false},
        Case{"qk12", false, false, false, false, false},
        Case{"pad", false, false, false, false, false},
        Case{"pnzz", false, false, false, false, true},
        Case{"pnc", false, false, false, false, false},
        Case{"x2_", true, false, false, false, false},
        Case{"x9_hpf", false, false, false, false, false},
        Case{"n_", true, false, false, false, false},
        Case{"mtg_", true, false, true, false, false},
        Case{"mtg", false, false, false, false, false},
        Case{"hlock", true, true, false, false, false},
        Case{"vlock_4", true, true, false, false, false},
        Case{"busfollow", true, false, true, true, false},
        Case{"rnoise", true, false, true, true, false},
        Case{"pkmax", true, false, true, false, false},
        Case{"micfromsw", true, false, false, false, false},
        Case{"hpf", false, false, false, false, false},
        Case{"scnchain", true, true, false, false, false},
        Case{"wdrv", false, false, false, false, true},
    };
    for (const auto& c : cases) {
        // Five checks share this loop body, and the trace tells which id a failure belongs to.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(is_global_param(c.id), c.global);
        EXPECT_EQ(is_performance_param(c.id), c.performance);
        EXPECT_EQ(is_match_param(c.id), c.match);
        EXPECT_EQ(is_remover_or_bus_param(c.id), c.remover_bus);
        EXPECT_EQ(is_pan_width_param(c.id), c.pan_width);
    }
}

}  // namespace
}  // namespace keld
