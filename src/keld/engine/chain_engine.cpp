#include "keld/engine/chain_engine.h"

#include <cmath>
#include <memory>
#include <utility>

#include "keld/dsp/float_convert.h"
#include "keld/engine/quality_mode.h"

namespace keld {
namespace {

constexpr float LOOKAHEAD_MS = 1.5f;
constexpr std::uint64_t COPY_QUALITY_MODE = 4;  // copies add no latency

// The dry path and the stem rings hold any latency the engine can report: a second beyond the
// fixed terms.
std::uint64_t max_engine_latency(float sample_rate) noexcept {
    return static_cast<std::uint64_t>(sample_rate) + LINEAR_EQ_LATENCY;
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
    if (copy_index == 0 && mode.oversampling_latency > 0)
        e.true_peak_delay = true_peak_guard_delay(sample_rate);

    // A copy runs one segment over its copyable sections: it never parks a record between
    // segments, and only the spreaders of those sections with a placement of their own can run.
    if (copy_index == 0) {
        e.control = std::make_unique<ControlLanes>();
        e.copy_dry = std::make_unique<CopyDry>();
    }
    e.aux = std::make_unique<AuxLanes>();
    e.sidechain_in = std::make_unique<SidechainLanes>();
    e.records = std::make_unique<RecordLanes>();  // scratch, written in full before each use
    for (SectionId id = 0; id < SECTION_COUNT; ++id) {
        const bool space = id == section::DELAY || id == section::REVERB;  // pan and width of their wet pair
        if (copy_index == 0 || (copy_runs(id) && (has_own_placement(id) || space)))
            e.spreaders[id] = spreader_new(sample_rate);
    }
    for (auto& os : e.oversamplers) os = oversampler_new();
    for (auto& anchors : e.copy_anchor) anchors.fill(TAP_OFF);
    e.section_width.fill(1.0f);
    e.copy_coefs = copy_coefs(sample_rate);
    if (copy_index == 0) {
        e.output = output_stage_new(sample_rate, mode.oversampling_latency > 0, e.limiter_lookahead,
                                    e.limiter_lookahead_2x, max_engine_latency(sample_rate));
        e.loudness = loudness_meter_new(sample_rate);
        e.live = live_analysis_new(sample_rate);
    }
    e.frames = frame_recorder_new(sample_rate);
    frame_restart_a(e.peak_frame);
    e.tune = tune_state_new(sample_rate, quality_mode, copy_index == 0, max_engine_latency(sample_rate));
    e.arp = arp_section_new(sample_rate, quality_mode, copy_index == 0, max_engine_latency(sample_rate));
    e.tone = tone_new(sample_rate, e.oversampling_latency);
    e.fx = fx_new(sample_rate, e.oversampling_latency);
    if (copy_index == 0) e.imager = imager_new(sample_rate);
    e.cleanup = cleanup_new(sample_rate);
    e.eq = eq_section_new(sample_rate, copy_index == 0 && mode.latency_features);
    e.dynamics = dynamics_new(sample_rate);
    // Copies never run the doubler, and build their delay and reverb when a slot runs them.
    if (copy_index == 0) {
        e.space = space_new(sample_rate, true);
    } else {
        e.space_handover = std::make_unique<fw::Handover<SpaceState>>();
    }
    e.rack = rack_new(sample_rate);
    if (copy_index == 0) {
        e.perform = perform_new(sample_rate);
        e.auto_throw = auto_throw_new(sample_rate);
    }
    if (copy_index == 0 && mode.latency_features) e.restore = spectral_processor_new(sample_rate);
    e.mic = {mic_modeler_new(sample_rate), {}};

    if (copy_index == 0) {
        for (std::uint64_t i = 1; i <= COPY_COUNT; ++i) {
            e.copies.push_back(
                std::make_unique<ChainEngine>(chain_engine_new(sample_rate, COPY_QUALITY_MODE, i)));
        }
    }
    return e;
}

void chain_engine_reset(ChainEngine& e) noexcept {
    // Lanes are value-initialised where they live: a temporary would be a megabyte on the stack.
    if (e.control) std::construct_at(e.control.get());
    if (e.aux) std::construct_at(e.aux.get());
    if (e.sidechain_in) std::construct_at(e.sidechain_in.get());
    if (e.copy_dry) std::construct_at(e.copy_dry.get());
    for (auto& copy : e.copies) chain_engine_reset(*copy);

    for (auto& row : e.copy_mix) row.fill({});
    e.stage_mix.fill({});
    e.tuner_note = 0.0f;
    e.tuner_target = 0.0f;
    e.tuner_voiced = false;
    e.tuner_confidence = 0.0f;
    e.pitch_class_hops.fill(0.0f);
    for (auto& spreader : e.spreaders) spreader_reset(spreader);
    for (auto& os : e.oversamplers) os = oversampler_new();
    tune_state_reset(e.tune);
    tone_reset(e.tone);
    fx_reset(e.fx);
    e.tone_inputs = {};
    e.fx_inputs = {};
    imager_reset(e.imager);
    e.imager_meters = {};

    cleanup_reset(e.cleanup);
    eq_section_reset(e.eq);
    dynamics_reset(e.dynamics);
    space_reset(e.space);
    rack_reset(e.rack);
    if (e.perform.rate != 0.0f) perform_reset(e.perform);
    if (e.auto_throw.rate != 0.0f) auto_throw_reset(e.auto_throw);
    // Undesigned, as built: the next sample with the model on designs it.
    e.mic = {mic_modeler_new(e.sample_rate), {}};
    // The next latency update switches restoration on again, with the frame it asks for.
    if (e.restore.max_n != 0) analysis_window_rebuild(e.restore, false);
    e.restore_latency = 0;
    e.tone_4x = false;
    e.fx_4x = false;
    e.arp_was_on = false;
    e.arp_latency = 0;
    arp_section_reset(e.arp);
    e.block_counter = 0;
    e.asleep = false;
    e.silent_samples = 0;
    e.sleep_blocks = 0;
    e.cpu_load = 0.0;
    e.beat_position = 0.0;
    e.free_beat_clock = 0.0;
    e.section_seconds.fill(0.0);
    e.output_seconds = 0.0;
    for (auto& row : e.copy_seconds) row.fill(0.0);

    e.input_gain = 1.0f;
    e.section_pan.fill(0.0f);
    e.section_width.fill(1.0f);
    e.peak_frame.fill(0.0f);
    frame_restart_a(e.peak_frame);
    frame_recorder_reset(e.frames);
    e.activity_in.fill(0.0f);
    e.activity_change.fill(0.0f);
    if (e.copy_index == 0) live_analysis_reset(e.live);
    e.block_input_peak = 0.0f;
    e.block_output_peak = 0.0f;
    e.meters = {};
    if (e.copy_index == 0) output_stage_reset(e.output, e.sample_rate);
    loudness_meter_clear(e.loudness);
}

void update_pitch_edit_flag(ChainEngine& engine, std::span<const std::uint8_t> stored_order) noexcept {
    engine.pitch_edit_separate = pitch_edit_apart(engine.tuner_bypassed, stored_order);
}

}  // namespace keld
