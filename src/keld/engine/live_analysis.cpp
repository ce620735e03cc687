#include "keld/engine/live_analysis.h"

#include <algorithm>

#include "keld/dsp/float_convert.h"
#include "keld/stages/take/analysis_publication.h"
#include "keld/stages/take/take_recorder.h"

namespace keld {

LiveAnalysis live_analysis_new(float rate) noexcept {
    LiveAnalysis live;
    live.analyzer = voice_analyzer_new(rate);
    live.publish_every = std::max<std::uint64_t>(1, saturating_cast<std::uint64_t>(0.25f * rate));
    return live;
}

void live_analysis_reset(LiveAnalysis& live) noexcept {
    analyzer_reset(live.analyzer);
    live.source = analysis_source::OFF;
    live.generation = 0;
    live.since_publish = 0;
}

void live_analysis_begin(LiveAnalysis& live, const TakeRecorder* take) noexcept {
    const std::uint8_t source =
        take ? take->analysis_source.load(std::memory_order_relaxed) : analysis_source::OFF;
    const std::uint64_t generation = take ? take->analysis_generation.load(std::memory_order_relaxed) : 0;
    if (source == live.source && generation == live.generation) return;
    // A new point or a new run never mixes with what was heard before.
    live.source = source;
    live.generation = generation;
    analyzer_reset(live.analyzer);
    live.since_publish = 0;
}

void live_analysis_publish(LiveAnalysis& live, TakeRecorder& take, std::size_t n) noexcept {
    if (live.source == analysis_source::OFF) return;
    live.since_publish += n;
    if (live.since_publish < live.publish_every) return;
    live.since_publish = 0;
    const auto values = profile_values(analyzer_profile(live.analyzer));
    publish_analysis_values(take, values, live::UNUSED);
}

}  // namespace keld
