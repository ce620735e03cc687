#pragma once
// The input stage: runs once per sample before the first chain position. Input gain, the mono
// voice, the live-analysis feed, the microphone model and restoration, and the input meters.

#include <cstddef>
#include <optional>
#include <span>

#include "keld/dsp/stereo_sample.h"
#include "keld/engine/chain_engine.h"
#include "keld/engine/chain_process.h"
#include "keld/records/settings.h"

namespace keld {

// Per-block values the input stage reads.
struct InputBlock {
    float gain_coef = 0.0f;         // 20 ms smoothing step of every gain
    float gain_target = 1.0f;       // linear of `input_db`, exactly 1 at 0 dB
    bool placement_moving = false;  // some section pan or width is away from its target
};

// The block's input-stage values from the settings. [audio-thread]
InputBlock input_block(const ChainEngine& e, const Settings& s) noexcept;

// Block start: the post-gain peaks fall by exp(-n / (0.25 x rate)) before the block's samples
// raise them. [audio-thread]
void input_meters_begin(ChainEngine& e, std::size_t n) noexcept;

// The mono voice through the microphone model (while `mic_on`) and restoration (while the engine
// holds a restoration latency), in that order.
// [audio-thread]
float input_voice_units(ChainEngine& e, const Settings& s, float mono) noexcept;

// A run of samples, `in_l.size()` of them: gains smoothed, input gain applied, the voice made mono
// and measured, each step over the run in turn. The main engine continues with the processed mono
// on both channels, a section copy with its own pair, into `out`. `side` is the run's sidechain
// pair when one is connected. The section pans and widths glide one step per sample, so a caller
// whose sections read them runs one sample at a time. [audio-thread]
void input_stage_run(ChainEngine& e, const Settings& s, const InputBlock& b, std::span<const float> in_l,
                     std::span<const float> in_r, const std::optional<Sidechain>& side,
                     std::span<StereoSample> out) noexcept;

}  // namespace keld
