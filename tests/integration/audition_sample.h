#pragma once
// Which entries of the long preset lists a run hears. A sanitized build renders many times slower
// than the release build: there every AUDITION_STEP-th entry is heard, which still walks the
// engine through a spread of settings under the sanitizers, while the release run hears every
// entry and keeps the sound checks whole.

#include <cstddef>
#include <vector>

namespace testhost {

inline constexpr std::size_t AUDITION_STEP = ZT_AUDITION_STEP;
static_assert(AUDITION_STEP > 0);

template <class T>
[[nodiscard]] std::vector<T> audition_sample(const std::vector<T>& all) {
    std::vector<T> heard;
    for (std::size_t i = 0; i < all.size(); i += AUDITION_STEP) heard.push_back(all[i]);
    return heard;
}

}  // namespace testhost
