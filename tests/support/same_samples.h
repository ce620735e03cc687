#pragma once
// Two renders compared sample for sample: a fast path and its plain form give the same values, and
// a NaN where the other gives one (a NaN equals nothing, itself included).

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <span>

namespace test {

// The first sample that differs, if any. [test-thread]
inline ::testing::AssertionResult same_samples(std::span<const float> got, std::span<const float> want) {
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " samples, " << want.size() << " wanted";
    for (std::size_t k = 0; k < want.size(); ++k) {
        const bool same = std::isnan(want[k]) ? std::isnan(got[k]) : got[k] == want[k];
        if (!same)
            return ::testing::AssertionFailure() << "sample " << k << ": " << ::testing::PrintToString(got[k])
                                                 << ", wanted " << ::testing::PrintToString(want[k]);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace test
