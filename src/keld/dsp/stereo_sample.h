#pragma once

namespace keld {

// One sample of a stereo pair.
struct StereoSample {
    float left = 0.0f;
    float right = 0.0f;
};

}  // namespace keld
