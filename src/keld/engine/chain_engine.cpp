#include "keld/engine/chain_engine.h"

#include <cmath>
#include <limits>
#include <utility>

#include "keld/engine/float_convert.h"
#include "keld/engine/quality_mode.h"

namespace keld {
namespace {

constexpr float LOOKAHEAD_MS = 1.5f;
constexpr std::uint64_t COPY_QUALITY_MODE = 4;  // copies add no latency

// No real snapshot has a NaN input level: the first block sees every field as changed.
Settings marked_settings() noexcept {
    Settings s{};
    s.input_db = std::numeric_limits<float>::quiet_NaN();
    return s;
}

}  // namespace

ChainEngine chain_engine_new(float sample_rate, std::uint64_t quality_mode, std::uint64_t copy_index) {
    const QualityMode& mode = quality_mode_row(quality_mode);
    ChainEngine e;
    e.sample_rate = sample_rate;
    e.quality_mode = quality_mode;
    e.copy_index = copy_index;
    e.tuner_bypassed = mode.tuner_bypassed;
    e.oversampling_latency = mode.oversampling_latency;
    if (mode.lookahead) {
        const auto ms = saturating_cast<std::uint64_t>(std::round(sample_rate * LOOKAHEAD_MS / 1000.0f));
        e.limiter_lookahead = std::max<std::uint64_t>(1, ms);
        e.limiter_lookahead_2x = 2 * e.limiter_lookahead;
    }

    // A copy runs one segment over its copyable sections: it never parks a record between
    // segments, and only the spreaders of those sections with a placement of their own can run.
    if (copy_index == 0) {
        e.control = std::make_unique<ControlLanes>();
        e.copy_dry = std::make_unique<CopyDry>();
    }
    e.aux = std::make_unique<AuxLanes>();
    e.sidechain_in = std::make_unique<SidechainLanes>();
    for (SectionId id = 0; id < SECTION_COUNT; ++id) {
        if (copy_index == 0 || (copy_runs(id) && has_own_placement(id)))
            e.spreaders[id] = spreader_new(sample_rate);
    }
    for (auto& os : e.oversamplers) os = oversampler_new();
    for (auto& anchors : e.copy_anchor) anchors.fill(TAP_OFF);
    e.section_width.fill(1.0f);
    e.copy_coefs = copy_coefs(sample_rate);
    e.previous_settings = marked_settings();

    if (copy_index == 0) {
        for (std::uint64_t i = 1; i <= COPY_COUNT; ++i) {
            e.copies.push_back(
                std::make_unique<ChainEngine>(chain_engine_new(sample_rate, COPY_QUALITY_MODE, i)));
        }
    }
    return e;
}

void chain_engine_rebuild(ChainEngine& engine) {
    std::array<std::shared_ptr<PitchHistory>, COPY_COUNT> handles{};
    for (std::size_t i = 0; i < engine.copies.size() && i < COPY_COUNT; ++i) {
        handles[i] = std::move(engine.copies[i]->history_handle);
    }
    auto own = std::move(engine.history_handle);
    engine = chain_engine_new(engine.sample_rate, engine.quality_mode, engine.copy_index);
    engine.history_handle = std::move(own);
    for (std::size_t i = 0; i < engine.copies.size() && i < COPY_COUNT; ++i) {
        engine.copies[i]->history_handle = std::move(handles[i]);
    }
}

void update_pitch_edit_flag(ChainEngine& engine, std::span<const std::uint8_t> stored_order) noexcept {
    engine.pitch_edit_separate = pitch_edit_apart(engine.tuner_bypassed, stored_order);
}

}  // namespace keld
