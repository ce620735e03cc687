#pragma once
// The take recorder of one instance: the per-step pitch-edit cells, the captured take in pages,
// and the meters, rings and live-analysis values that the engine publishes for the editor.
//
// Every cell is written by one side (mostly the audio thread) and read by others without a lock,
// so every cell is an atomic; loads and stores are relaxed unless a field says otherwise. Readers
// accept values of neighbouring blocks mixed in one frame.
//
// Index
// - [SECTION] Pitch-edit cells
// - [SECTION] Take store
// - [SECTION] TakeRecorder

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

#include "keld/stages/tuner/pitch_history.h"

namespace keld {

template <typename T, std::size_t N>
using AtomicArray = std::array<std::atomic<T>, N>;

// Every cell of `cells` to `value`, one relaxed store each. [any thread; no other writer]
template <typename T, std::size_t N>
void atomic_fill(AtomicArray<T, N>& cells, T value) noexcept {
    for (auto& c : cells) c.store(value, std::memory_order_relaxed);
}

// [SECTION] Pitch-edit cells

// One cell per step of 1/16 beat from song position 0: steps 0 .. PITCH_EDIT_STEPS - 1.
inline constexpr std::size_t PITCH_EDIT_STEPS = 65536;

// Written by the editor (edit, gain, cut, word effects) and the capture (captured pitch); read by
// the audio thread and the take render.
struct PitchEditBuffers {
    AtomicArray<float, PITCH_EDIT_STEPS> edit;             // semitones; NaN = no edit
    AtomicArray<float, PITCH_EDIT_STEPS> gain;             // dB; NaN = none, -100 or below = muted
    AtomicArray<std::uint8_t, PITCH_EDIT_STEPS> cut;       // 1 = a new note starts here
    AtomicArray<std::uint16_t, PITCH_EDIT_STEPS> word_fx;  // bit i = word effect i
    AtomicArray<float, PITCH_EDIT_STEPS> captured;         // MIDI note with fraction; 0 = nothing sung
};

// Empties every cell: edits and gains NaN, the rest 0. [main-thread, while no one else writes]
void pitch_edit_buffers_clear(PitchEditBuffers& cells) noexcept;

// [SECTION] Take store

// Captured audio against song position: a position p lives in page p >> 16 at frame p & 0xffff.
inline constexpr std::size_t TAKE_PAGE_COUNT = 2048;
inline constexpr std::size_t TAKE_PAGE_FRAMES = std::size_t{1} << 16;
inline constexpr std::size_t TAKE_PAGE_FLOATS = 2 * TAKE_PAGE_FRAMES;  // interleaved L, R
inline constexpr std::uint64_t TAKE_LAST_POSITION = (std::uint64_t{1} << 27) - 1;

// Frames of one page, zero when made. Atomic: the render worker reads while the capture writes.
using TakePage = std::unique_ptr<std::atomic<float>[]>;

// One page, made at most once by whoever claims it first: the editor readying pages ahead of the
// capture, or the capture itself for a page nobody readied. Nobody waits for a page being made:
// `get` reads null until it is published. The page is never freed or moved while the store lives.
struct TakePageCell {
    std::atomic<std::uint8_t> claimed{0};
    std::atomic<std::atomic<float>*> frames{nullptr};
    TakePage owner;  // written once, by the claimant, before `frames` is published

    std::atomic<float>* get() const noexcept { return frames.load(std::memory_order_acquire); }
};

// Claims and makes the page when nobody has: true when this call made it. Allocates then. Never
// waits; false when the page exists, is being made elsewhere, or memory ran out (the claim is then
// given back). [any thread; the audio thread only for a page nobody readied]
bool take_page_make(TakePageCell& cell) noexcept;

struct TakeStore {
    std::array<TakePageCell, TAKE_PAGE_COUNT> pages;
    // A page whose generation is not the current one is stale: it reads as silence, and its
    // first write in the current take zeroes and stamps it.
    AtomicArray<std::uint32_t, TAKE_PAGE_COUNT> page_generations;
    std::atomic<std::uint64_t> start{std::numeric_limits<std::uint64_t>::max()};  // first recorded position
    std::atomic<std::uint64_t> end{0};                                            // one past the last
    std::atomic<std::uint32_t> generation{1};
    std::atomic<float> sample_rate{48000.0f};
    std::atomic<float> tempo{120.0f};               // BPM
    std::atomic<std::uint8_t> capture_point{0xff};  // section id; 0xff = the chain input
};

// A zeroed page for the store, or null when memory ran out. Allocates. [any thread; the audio
// thread only for the first write into a page]
TakePage take_page_new() noexcept;

// [SECTION] TakeRecorder

inline constexpr std::size_t TAKE_EQ_RING = 4096;
inline constexpr std::size_t TAKE_SIDECHAIN_RING = 4096;
inline constexpr std::size_t TAKE_OUTPUT_RING = 1024;
inline constexpr std::size_t TAKE_SCOPE_RING = 4096;
inline constexpr std::size_t LIVE_ANALYSIS_VALUES = 52;
inline constexpr std::size_t SECTION_ACTIVITY_COUNT = 14;  // one per section id
inline constexpr std::size_t RACK_ACTIVITY_COUNT = 6;
inline constexpr std::size_t DYN_METER_COUNT = 8;      // the eight-band de-esser
inline constexpr std::size_t SMOOTH_METER_COUNT = 20;  // the SMOOTH regions
inline constexpr std::size_t POCKET_BAND_COUNT = 6;
inline constexpr float POCKET_COVER_FLOOR_DB = -60.0f;

struct TakeRecorder {
    PitchEditBuffers cells;
    TakeStore store;

    // Frame history of the main engine: HISTORY_FRAMES frames of HISTORY_FRAME_VALUES values,
    // frame-major; frame f lives at slot f mod HISTORY_FRAMES.
    AtomicArray<float, HISTORY_FRAMES * HISTORY_FRAME_VALUES> history;
    std::atomic<std::uint64_t> history_frames{0};

    AtomicArray<float, TAKE_EQ_RING> eq_ring;  // the EQ section's input
    std::atomic<std::uint64_t> eq_ring_pos{0};
    AtomicArray<float, TAKE_SIDECHAIN_RING> sidechain_ring;  // sidechain mono
    std::atomic<std::uint64_t> sidechain_ring_pos{0};
    AtomicArray<float, TAKE_OUTPUT_RING> output_left;  // the final output
    AtomicArray<float, TAKE_OUTPUT_RING> output_right;
    std::atomic<std::uint64_t> output_ring_pos{0};
    AtomicArray<float, TAKE_SCOPE_RING> scope_before;  // the visual tap chosen by `visual_selector`
    AtomicArray<float, TAKE_SCOPE_RING> scope_after;
    std::atomic<std::uint64_t> scope_ring_pos{0};

    // Live voice analysis: written and read through analysis_publication.h, so a reader gets one
    // whole publication; `analysis_updates` counts them.
    AtomicArray<float, LIVE_ANALYSIS_VALUES> analysis_values;
    std::atomic<std::uint64_t> analysis_updates{0};
    std::atomic<std::uint64_t> analysis_writes{0};      // odd while a rewrite is under way
    std::atomic<std::uint8_t> analysis_source{0};       // editor: 0 off, 1 input, 2 sidechain, 3 output
    std::atomic<std::uint64_t> analysis_generation{0};  // editor: a change restarts the analysis

    std::atomic<std::int64_t> visual_selector{-1};  // editor: tap 0..9, -1 none

    AtomicArray<float, SECTION_ACTIVITY_COUNT> section_activity;
    AtomicArray<float, RACK_ACTIVITY_COUNT> rack_activity;
    AtomicArray<float, DYN_METER_COUNT> dyn_meters;
    AtomicArray<float, DYN_METER_COUNT> dyn_meters_held;
    AtomicArray<float, SMOOTH_METER_COUNT> smooth_meters;
    AtomicArray<float, SMOOTH_METER_COUNT> smooth_meters_held;
    AtomicArray<float, POCKET_BAND_COUNT> pocket_lift;   // dB
    AtomicArray<float, POCKET_BAND_COUNT> pocket_cover;  // dB, POCKET_COVER_FLOOR_DB when idle

    std::atomic<float> sample_rate{48000.0f};
    std::atomic<float> position_offset{0.0f};  // beats since the block's reference position
    std::atomic<std::uint8_t> history_wanted{1};
    std::atomic<std::uint8_t> sidechain_connected{0};
    std::atomic<std::uint8_t> transport_running{0};
    // Whether the editor window is open; the block entry refreshes it every block.
    std::atomic<std::uint8_t> editor_open{1};
};

// A recorder with every buffer at its initial value and no page made. Allocates about 2 MB.
// [main-thread, or a render worker for its own engine]
std::unique_ptr<TakeRecorder> take_recorder_new();

}  // namespace keld
