#pragma once
// The offline render of a captured take: the take, with the pitch editor's per-step edits, gains,
// word effects and word timing, through a fresh engine of its own (or through a tuner alone for the
// plain vocal), from song position 0 to the take's end and a tail. Runs on a worker thread, never on
// the audio thread; the live engine and recorder are only read.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "keld/pitchedit/take_timing.h"
#include "keld/records/copy_opt.h"
#include "keld/records/settings.h"
#include "keld/stages/take/take_recorder.h"

namespace keld {

// Chain choices: the vocal alone, the whole chain, or (any other value) the sections of a mask.
inline constexpr std::uint64_t TAKE_RENDER_VOCAL = 0;
inline constexpr std::uint64_t TAKE_RENDER_FULL = 1;
inline constexpr std::uint64_t TAKE_RENDER_CUSTOM = 2;
inline constexpr std::uint64_t ALL_SECTIONS_MASK = 0x3fff;  // bit k = SectionId k

// Where the render reports and where it is told to stop: cells of the waiting side (the shared
// state's render progress and cancel), read and written without locks.
struct TakeRenderProgress {
    std::atomic<std::uint32_t>& per_mille;    // written by the render
    const std::atomic<std::uint8_t>& cancel;  // set by the waiting side to stop the render
};

// Word timing: the moved words in samples (for the audio) and in steps (for the per-step cells).
struct TakeTiming {
    std::vector<TimingSegment> samples;
    std::vector<TimingSegment> steps;
};

struct TakeRenderRequest {
    std::uint64_t choice = TAKE_RENDER_FULL;
    std::uint64_t mask = 0;  // the sections of a custom choice
    Settings live{};         // the snapshot the render starts from
    // The section copies as the live engine runs them: absent while a copy is off.
    std::array<std::optional<Settings>, COPY_COUNT> copies{};
    std::array<std::array<std::uint8_t, COPY_SLOTS>, COPY_COUNT> copy_anchor{};
    std::array<std::array<CopyOpt, COPY_SLOTS>, COPY_COUNT> copy_opts{};
    std::uint64_t mode = 0;  // processing mode 0 .. 2
    bool word_effects = true;
    std::optional<TakeTiming> timing;
};

// One render's audio: frame k (samples 2k and 2k + 1) is song sample k, up to the take's end and
// a tail.
struct RenderedTake {
    std::uint64_t choice = 0;
    std::uint64_t mask = 0;
    std::vector<float> audio;
    std::uint64_t take_start = 0;
    float sample_rate = 0.0f;
};

// The settings of a render engine: the sections of the choice (all for the whole chain, none for
// the vocal, else the mask), less those the capture point already put into the take, with pitch
// edit on and profiling and capture off. [thread-safe]
Settings take_settings_snapshot(const Settings& live, std::uint64_t choice, std::uint64_t mask,
                                std::uint8_t capture_point) noexcept;

// Renders the take. Nothing when there is no take, when `progress.cancel` was seen set (checked every
// 512 samples through the chain, every 8192 for the vocal alone), or when memory ran out. Progress
// in per mille, 1000 at the end. Allocates the engine and the result; frees the engine before it
// returns. [worker thread]
std::optional<RenderedTake> render_take(const TakeStore& store, const PitchEditBuffers& cells,
                                        const TakeRenderRequest& request, TakeRenderProgress progress);

}  // namespace keld
