/*
 * Checks that the scope guard turns flush-to-zero on for its lifetime and afterwards puts back the
 * mode it found, whether that was off or on.
 */
#include "framework/flush_to_zero.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <limits>

namespace {

float halve(float x) {
    volatile float v = x;  // keeps the multiply at run time, under the current mode
    return v * 0.5f;
}

TEST(ScopedFlushToZero, FlushesDenormalsOnlyInsideAndRestores) {
    const float smallest_normal = std::numeric_limits<float>::min();
    ASSERT_EQ(_MM_GET_FLUSH_ZERO_MODE(), _MM_FLUSH_ZERO_OFF);
    // Half the smallest normal float is still representable, but only as a denormal, so it is
    // nonzero until flushing is on.
    EXPECT_NE(halve(smallest_normal), 0.0f) << "a denormal result outside the scope";
    {
        fw::ScopedFlushToZero ftz;
        EXPECT_EQ(halve(smallest_normal), 0.0f) << "denormal result not flushed";
    }
    EXPECT_EQ(_MM_GET_FLUSH_ZERO_MODE(), _MM_FLUSH_ZERO_OFF) << "mode not restored";
}

TEST(ScopedFlushToZero, LeavesAModeSetByTheHost) {
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    { fw::ScopedFlushToZero ftz; }
    EXPECT_EQ(_MM_GET_FLUSH_ZERO_MODE(), _MM_FLUSH_ZERO_ON);
    // The mode belongs to the thread and would otherwise leak into later tests, such as one that
    // expects it off at the start.
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_OFF);
}

}  // namespace
