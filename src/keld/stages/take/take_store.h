#pragma once
// The captured take: writing it from the chain, reading it back, and the onset search the pitch
// editor aligns its words with. The store itself is part of the TakeRecorder (take_recorder.h).
//
// The audio thread is the only writer of frames, pages and the recorded range; the owner of the
// recorder begins a new take; the render worker and the editor read without locks. A page's memory
// never moves once made, so a concurrent read sees an old or a new frame, never invalid memory.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "keld/dsp/stereo_sample.h"
#include "keld/stages/take/take_recorder.h"

namespace keld {

inline constexpr std::uint8_t TAKE_AT_INPUT = 0xff;  // capture point: the chain input

// Begins a new take: the generation moves on and the recorded range empties, which makes every
// page of the earlier take stale without freeing it. [the recorder's owner]
void take_begin_new(TakeStore& store) noexcept;

// Song position in samples of a block starting at `beats`: round(beats x 60 / tempo x rate),
// saturating; nothing when the capture cannot run (tempo not above 0, position before the song
// start or not a number). [thread-safe]
std::optional<std::uint64_t> take_block_position(double beats, double tempo, float rate) noexcept;

// Stamps the block's rate, tempo and capture point on the store. [audio-thread]
void take_capture_block(TakeStore& store, float rate, double tempo, std::uint8_t capture_point) noexcept;

// Records one frame at song position `p`; positions above TAKE_LAST_POSITION are not recorded. The
// first write into a page nobody readied makes it (the capture's only allocation); a page another
// thread is making just then loses the frame rather than wait; the first write into a stale page
// zeroes and stamps it. [audio-thread]
void take_write(TakeStore& store, std::uint64_t p, float left, float right) noexcept;

// Makes pages first .. last (below TAKE_PAGE_COUNT) that nobody made yet, so the capture writes
// them without allocating. Allocates; never waits for the capture. [editor]
void take_pages_ready(TakeStore& store, std::size_t first, std::size_t last) noexcept;

// The frame at `p`: silence above TAKE_LAST_POSITION, in pages never made and in stale pages.
// Never waits. [thread-safe]
StereoSample take_pair_at(const TakeStore& store, std::uint64_t p) noexcept;

// Whether the store holds a take: a recorded range that is not empty. [thread-safe]
bool take_has_audio(const TakeStore& store) noexcept;

// The onset of the loudest event within [a, a + 2b) (b = 0.05 x rate for a word): its peak, moved
// back while the level stays within 10 dB of it, never before a - b (the start for a < b). `a` when
// the window is silent. [thread-safe]
std::uint64_t find_take_onset(const TakeStore& store, std::uint64_t a, std::uint64_t b, float rate) noexcept;

}  // namespace keld
