#include "platform/file_name.h"

#include <gtest/gtest.h>

namespace {

TEST(FileName, SanitizeReplacesOnlyTheNineUnsafeCharacters) {
    EXPECT_EQ(platform::sanitize_file_name("a/b\\c:d*e?f\"g<h>i|j"), "a-b-c-d-e-f-g-h-i-j");
    EXPECT_EQ(platform::sanitize_file_name("Caf\u00E9 . pack_1 (v2)"), "Caf\u00E9 . pack_1 (v2)");
    EXPECT_EQ(platform::sanitize_file_name(""), "");
}

}  // namespace
