#pragma once
// What travels with one sample through the positions of a segment, and what a section sees of its
// block. ControlLanes store the record between segments; RecordLanes hold a chunk of records.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "keld/dsp/stereo_sample.h"
#include "keld/engine/lanes.h"
#include "keld/records/settings.h"

namespace keld {

// The three flags side by side and the two beats last: 72 bytes, where each flag padded to a word
// of its own and the beats to their alignment made 88, and every walk over a chunk's records read
// and wrote the padding with them.
struct SampleRecord {
    float left = 0.0f, right = 0.0f;
    bool stereo = false;                   // channels may differ; sections that widen the signal set it
    bool space_active = false;             // a space section ran since the last other section
    bool harmony_pending = false;          // harmony voices wait to be added
    float capture = 0.0f;                  // signal entering the take's tap section
    float mono_at_tap = 0.0f;              // signal leaving it
    float space_l = 0.0f, space_r = 0.0f;  // wet output of the current group of space sections
    float space_send = 0.0f;
    float duck_level = -1.0f;  // -1: not yet computed for this sample
    float harmony_l = 0.0f, harmony_r = 0.0f;
    std::int32_t step = -1;          // 1/16-beat grid step at the tune section's output, -1 none
    std::int32_t step_aligned = -1;  // the same at the pitch-edit section's input
    // The tuner's note as the sections read it here (MIDI number; NaN while unvoiced): as the tune
    // section published it for this sample once it has run, else as the sample started.
    float pitch = std::numeric_limits<float>::quiet_NaN();
    double beat = 0.0;     // transport position of this sample, beats
    double fx_beat = 0.0;  // position on the effects' beat clock
};
static_assert(sizeof(SampleRecord) == 72);

// One record per sample of a chunk, for running the positions one after another over the chunk,
// with what a position's run hands its common step.
struct RecordLanes {
    std::array<SampleRecord, MAX_CHUNK> samples{};
    Lane<StereoSample> dry{};
    Lane<float> sidechain{};     // the chunk's mono sidechain, 0 without one
    Lane<StereoSample> input{};  // the input stage's pair, before the records start
};

// One section over a run of samples of a chunk: their records, and for each the pair the common
// step mixes against (the section's input, or its input delayed by the section's latency).
struct RecordRun {
    std::span<SampleRecord> records;
    std::span<StereoSample> dry;
    std::size_t first = 0;             // index of records[0] in the chunk
    std::span<const float> sidechain;  // the chunk's mono sidechain, indexed by sample
};

// Each record's own pair as the one its common step mixes against.
inline void keep_inputs(const RecordRun& run) noexcept {
#pragma GCC unroll 4
    for (std::size_t k = 0; k < run.records.size(); ++k)
        run.dry[k] = {run.records[k].left, run.records[k].right};
}

struct SectionContext {
    const Settings& settings;
    std::size_t index = 0;   // sample within the chunk
    float sidechain = 0.0f;  // mono sidechain, 0 without one
    bool has_sidechain = false;
    double tempo = 120.0;  // the host's, BPM
    bool playing = false;  // the host's transport runs
};

}  // namespace keld
