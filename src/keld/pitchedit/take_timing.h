#pragma once
// The take's notes and word timing: grouping per-step pitches into notes, and moving words in time,
// both in the per-step cells and in the captured audio. Used by the pitch editor and the take
// render; everything here is pure and may run on any thread.

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "keld/stages/take/take_recorder.h"

namespace keld {

// One sung note: steps first .. last (inclusive) and the mean pitch over them (MIDI note).
struct NoteSegment {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    float mean = 0.0f;
    bool operator==(const NoteSegment&) const = default;
};

// One moved word: in samples, [start, end) of the audio moves by `shift` samples; in steps,
// start .. end (inclusive) of the per-step cells move by `shift` steps.
struct TimingSegment {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::int64_t shift = 0;
};

// The notes of steps first .. last: a run of voiced steps (pitch above 0) ends at an unvoiced step,
// a cut step, or a voiced step more than 0.75 semitone from the run's mean, which then starts the
// next run. A run counts with two steps or more, or with one when a sung cut step ended it. `last` is
// clamped to the cells. [thread-safe]
std::vector<NoteSegment> find_note_segments(std::span<const std::atomic<float>> pitch,
                                            std::span<const std::atomic<std::uint8_t>> cut,
                                            std::uint64_t first, std::uint64_t last);

// A copy of `cells` with each word's steps moved by its shift: the steps a moved word leaves hold
// `fill` (NaN for edits and gains, 0 for word effects) unless a word lands there; steps moved
// outside the cells are dropped. [thread-safe]
template <class T>
std::vector<T> apply_timing_shifts(std::span<const T> cells, T fill, std::span<const TimingSegment> words);

// The take's frames of [start, end), interleaved L, R (silence past the recorded end), with each
// word (samples) cut out of its old place and added at its new place, both with raised-cosine
// fades of up to `fade` samples. [thread-safe]
std::vector<float> render_take_region(const TakeStore& store, std::uint64_t start, std::uint64_t end,
                                      std::span<const TimingSegment> words, std::uint64_t fade);

}  // namespace keld
