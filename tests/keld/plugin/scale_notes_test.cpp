#include "keld/stages/tuner/scale_notes.h"

#include <gtest/gtest.h>
#include <array>
#include <cstdint>

namespace keld {
namespace {

using Mask = std::array<std::uint8_t, 12>;

TEST(ScaleNoteMask, ScaleNotesSnapFromTheRoot) {
    struct Case {
        std::uint64_t root, scale;
        Mask want;
    };
    constexpr Mask all_snap{};
    const std::array cases{
        Case{0, 1, {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0}},   // C major: white keys
        Case{2, 1, {1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0}},   // D major: F# and C#
        Case{14, 1, {1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0}},  // root taken mod 12
        Case{9, 2, {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0}},   // A minor = C major's classes
        Case{11, 5, {1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0}},  // B minor pentatonic: B D E F# A
        Case{0, 0, all_snap},                               // chromatic
        Case{3, 10, all_snap},                              // custom: the Note parameters decide
        Case{3, 32, all_snap},                              // past the table
        Case{3, UINT64_MAX, all_snap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "root " << c.root << " scale " << c.scale);
        EXPECT_EQ(scale_note_mask(c.root, c.scale), c.want);
    }
}

TEST(ScaleNoteMask, EveryNamedScaleSnapsAsManyClassesAsItHasFlags) {
    for (std::uint64_t s = 0; s < SCALE_COUNT; ++s) {
        if (s == CUSTOM_SCALE) continue;
        std::size_t flags = 0;
        for (char f : SCALES[s].flags) flags += f == '1';
        for (std::uint64_t root = 0; root < 12; ++root) {
            const Mask m = scale_note_mask(root, s);
            std::size_t snapped = 0;
            for (auto e : m) snapped += e == 0;
            EXPECT_EQ(snapped, flags) << SCALES[s].name << " root " << root;
            EXPECT_EQ(m[root], 0) << "the root is always a scale note";
        }
    }
}

}  // namespace
}  // namespace keld
