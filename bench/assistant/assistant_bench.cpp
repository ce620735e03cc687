// The assistant's language core on the editor thread, where one request must fit well inside a
// frame (16.7 ms at 60 Hz): a short request that only the word-overlap guess answers, the same
// words repeated up to the 2,048-byte cap (the longest text that is still read), and the
// classification of a clause at the cap.
#include <benchmark/benchmark.h>

#include <string>

#include "keld/assistant/request_classify.h"
#include "keld/assistant/request_text.h"
#include "keld/assistant/sound_request.h"

namespace {

using namespace keld;

// Words no keyword holds whole, but whose stems meet several rules' keywords.
constexpr std::string_view FALLBACK_WORDS = "those mids need taming ";

std::string at_cap(std::string_view words) {
    std::string text;
    while (text.size() + words.size() <= MAX_REQUEST_BYTES) text += words;
    return text;
}

void BM_SoundRequestFallback(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(parse_sound_request(FALLBACK_WORDS));
}
BENCHMARK(BM_SoundRequestFallback)->Unit(benchmark::kMicrosecond);

void BM_SoundRequestFallbackAtCap(benchmark::State& state) {
    const std::string text = at_cap(FALLBACK_WORDS);
    for (auto _ : state) benchmark::DoNotOptimize(parse_sound_request(text));
}
BENCHMARK(BM_SoundRequestFallbackAtCap)->Unit(benchmark::kMicrosecond);

void BM_ClassifyAtCap(benchmark::State& state) {
    const std::string text = at_cap(FALLBACK_WORDS);
    for (auto _ : state) benchmark::DoNotOptimize(classify_request(text));
}
BENCHMARK(BM_ClassifyAtCap)->Unit(benchmark::kMicrosecond);

}  // namespace
