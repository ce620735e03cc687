// Fuzz entry for the WAV reader of reference vocals: any bytes either fail with a message or give
// audio that lies inside the input, with finite samples; the analysis of the same bytes ends too.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "keld/assistant/reference_vocal.h"
#include "keld/assistant/wav_reader.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto audio = keld::read_wav(bytes, keld::REFERENCE_MAX_SECONDS);
    if (!audio) {
        if (audio.error().empty()) fail("a refused file has no message");
    } else {
        // The smallest frame is two bytes.
        if (audio->frames.size() > size / 2) fail("more frames than the input holds");
        if (!(audio->sample_rate >= 8000.0f)) fail("a sample rate below 8000 Hz was accepted");
        for (const auto& f : audio->frames)
            if (!std::isfinite(f.left) || !std::isfinite(f.right)) fail("a sample is not finite");
    }
    const auto profile = keld::analyze_reference_wav(bytes);
    if (profile && !std::isfinite(profile->level_db)) fail("a profile level is not finite");
    return 0;
}
