// The cache record's JSON form: written compact in field order, read strictly.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "update/update_cache.h"

namespace {

using update::read_update_cache;
using update::UpdateCache;
using update::write_update_cache;

TEST(UpdateCache, WritesCompactInFieldOrderAndReadsBack) {
    const UpdateCache cache{1700000000, "1.3.0", "Faster \"fit\"", "1.2.9"};
    const std::string text = write_update_cache(cache);
    EXPECT_EQ(text,
              R"({"checked_at":1700000000,"latest":"1.3.0","note":"Faster \"fit\"","dismissed":"1.2.9"})");
    EXPECT_EQ(read_update_cache(text), cache);
    // Invalid UTF-8 from a server is written replaced, so the file still reads.
    EXPECT_TRUE(read_update_cache(write_update_cache({1, "1.0", "\xff", ""})));
}

TEST(UpdateCache, ReadsStrictly) {
    struct Case {
        std::string_view text;
        bool reads;
        UpdateCache want;
    };
    const std::array cases{
        Case{R"({"checked_at":5,"latest":"1.0","note":""})", true, {5, "1.0", "", ""}},
        Case{R"( {"note":"n","other":[1],"latest":"2","checked_at":7,"dismissed":"2"} )",
             true,
             {7, "2", "n", "2"}},
        Case{R"([9,"1.1","x","1.0"])", true, {9, "1.1", "x", "1.0"}},
        Case{R"({"checked_at":5,"latest":"1.0"})", false, {}},
        Case{R"({"checked_at":5,"latest":"1.0","note":"","latest":"2.0"})", false, {}},
        Case{R"({"checked_at":-5,"latest":"1.0","note":""})", false, {}},
        Case{R"({"checked_at":5.5,"latest":"1.0","note":""})", false, {}},
        Case{R"({"checked_at":5,"latest":1,"note":""})", false, {}},
        Case{R"({"checked_at":5,"latest":"1.0","note":"","dismissed":null})", false, {}},
        Case{R"({"checked_at":5,"latest":"1.0","note":""} x)", false, {}},
        Case{R"([9,"1.1","x"])", false, {}},
        Case{"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const auto cache = read_update_cache(c.text);
        ASSERT_EQ(cache.has_value(), c.reads);
        if (cache) {
            EXPECT_EQ(*cache, c.want);
        }
    }
}

}  // namespace
