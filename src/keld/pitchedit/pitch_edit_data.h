#pragma once
// The pitch editor's data beside the per-step cells: the six persisted lists the cells are stored
// into, the take's words and their timing shifts, the word effects' names, and the pitch-edit undo
// history. Nothing here draws; everything runs on the editor thread unless it says otherwise.
//
// A persisted list whose lock is broken reads as empty and is not written: the caller learns it
// from the returned false and goes on with its frame.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keld/params/keld_params.h"
#include "keld/pitchedit/take_timing.h"
#include "keld/stages/take/take_recorder.h"

namespace keld {

// [SECTION] Steps

inline constexpr std::uint64_t LAST_PITCH_STEP = PITCH_EDIT_STEPS - 1;
inline constexpr float MUTED_GAIN_DB = -100.0f;  // a finite gain at or below it mutes the step
inline constexpr float MUTE_GAIN_DB = -150.0f;   // what the editor writes to mute

// The step of song sample `sample` of a take recorded at `rate` and `tempo` (BPM), clamped to the
// cells; 0 for a negative or NaN result. [thread-safe]
std::uint64_t take_sample_step(std::uint64_t sample, float rate, float tempo) noexcept;
// Seconds of song time at the start of `step`. [thread-safe]
double step_seconds(std::uint64_t step, float tempo) noexcept;

// [SECTION] Word effects

inline constexpr std::size_t WORD_FX_COUNT = 9;

struct WordFx {
    std::string_view name;
    std::string_view short_name;  // on a note's badge
    std::string_view description;
};

inline constexpr std::array<WordFx, WORD_FX_COUNT> WORD_FX = {{
    {"ECHO THROW", "THROW", "a ping-pong echo that keeps ringing after the word"},
    {"REVERB WASH", "WASH", "a huge shimmering reverb tail on the word"},
    {"STUTTER", "STUTTER", "repeats the word's last 1/16"},
    {"TAPE STOP", "TAPE", "the word slows down to a stop"},
    {"FILTER", "FILTER", "the word goes dark, like it is in the next room"},
    {"PHONE", "PHONE", "telephone / walkie-talkie sound on the word"},
    {"MONSTER", "MONSTER", "the word drops an octave"},
    {"ROBOT", "ROBOT", "metallic robot voice on the word"},
    {"CHIPMUNK", "CHIPMUNK", "the word jumps an octave up"},
}};

// The short names of the bits set, in bit order, joined with "+"; empty for 0. Allocates.
std::string word_fx_badge(std::uint16_t bits);

// [SECTION] Persisted lists

// Replace "pitch-edits" / "pitch-gains" with every finite cell, "pitch-cuts" with every set cut,
// "pitch-fx" with every non-zero cell, in ascending step order. Each waits for its field's write
// lock; false when the lock is broken (nothing written). Allocates.
bool store_pitch_edits(KeldParams& params, const PitchEditBuffers& cells);
bool store_pitch_gains(KeldParams& params, const PitchEditBuffers& cells);
bool store_pitch_cuts(KeldParams& params, const PitchEditBuffers& cells);
bool store_pitch_fx(KeldParams& params, const PitchEditBuffers& cells);

// Every step whose captured pitch is above 0, the pitch rounded to the nearest 0.01: the
// "pitch-capture" list. Allocates.
std::vector<StepValue> captured_pitch_list(const PitchEditBuffers& cells);

// A copy of "pitch-shifts"; empty when its lock is broken. Allocates.
std::vector<StepValue> read_pitch_shifts(const KeldParams& params);

// [SECTION] Words

// One word of the take: a note of the whole take's range, with its onset in seconds of song time.
struct TakeWord {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    double onset = 0.0;
    bool operator==(const TakeWord&) const = default;
};

// The take's words, each onset refined on the captured audio; with a selection (first steps of
// notes) not empty, only the words that begin at a selected step. Empty without a take. Allocates.
std::vector<TakeWord> take_words(const TakeRecorder& take, std::span<const std::uint64_t> selection);

// [SECTION] Undo

inline constexpr std::size_t PITCH_UNDO_LIMIT = 100;

// The pitch edits at one moment: every finite edit and gain, every set cut, every non-zero word
// effect, and the timing shifts. The captured pitch is not part of it. Equal snapshots compare
// value by value, so one holding a NaN never equals another.
struct PitchEditSnapshot {
    std::vector<StepValue> edits;
    std::vector<StepValue> gains;
    std::vector<std::uint32_t> cuts;
    std::vector<StepWord> fx;
    std::vector<StepValue> shifts;
    bool operator==(const PitchEditSnapshot&) const = default;
};

// The pitch edits' own undo and redo stacks, apart from the parameter undo history.
struct PitchUndo {
    std::vector<PitchEditSnapshot> undo;  // oldest first
    std::vector<PitchEditSnapshot> redo;
};

// The cells and "pitch-shifts" as they stand. One pass over the cells. Allocates.
PitchEditSnapshot pitch_edit_snapshot(const KeldParams& params, const PitchEditBuffers& cells);

// Records the current state before a change: pushed unless it equals the top entry, the oldest
// dropped beyond PITCH_UNDO_LIMIT; redo emptied either way. Allocates.
void pitch_undo_push(PitchUndo& history, const KeldParams& params, const PitchEditBuffers& cells);

// One undo (redo false) or redo step: the current state goes onto the other stack, the cells and
// "pitch-shifts" take the popped entry, and the four cell lists are stored. Nothing with an empty
// stack. False when a list's lock was broken. Allocates.
bool pitch_undo_redo(PitchUndo& history, KeldParams& params, PitchEditBuffers& cells, bool redo);

// [SECTION] Timing shifts

inline constexpr double MAX_WORD_SHIFT_S = 0.25;
inline constexpr double MIN_WORD_SHIFT_S = 0.0005;

// After an undo push, each entry (a word's first step, seconds) is added to the word's shift (add)
// or replaces it, clamped to +-MAX_WORD_SHIFT_S; a shift below MIN_WORD_SHIFT_S in magnitude
// removes the word's entry. Entries are taken in order. False when the lock is broken. Allocates.
bool update_word_shifts(PitchUndo& history, KeldParams& params, const PitchEditBuffers& cells,
                        std::span<const std::pair<std::uint32_t, double>> entries, bool add);

// [SECTION] Word effects on notes

inline constexpr int WORD_FX_CLEAR = -1;  // the WORD FX menu's NO EFFECT

// After an undo push, effect `request` (0..8) goes onto every step of `notes`, or comes off them
// when every note has it on its first step; WORD_FX_CLEAR takes every effect off. "pitch-fx" is
// stored; false when its lock is broken. Allocates.
bool apply_word_fx(PitchUndo& history, KeldParams& params, PitchEditBuffers& cells,
                   std::span<const NoteSegment> notes, int request);

// [SECTION] Capture

// Whether a capture pass with this point, host rate and tempo adds to the take the store holds:
// there is one, and it was recorded at the same point and rate and within 0.01 BPM. [thread-safe]
bool take_continues(const TakeStore& store, std::uint8_t capture_point, float rate, double tempo) noexcept;

// Readies the store for a capture pass: a new take unless the pass adds to the current one.
// [the recorder's owner]
void capture_pass_begin(TakeStore& store, std::uint8_t capture_point, float rate, double tempo) noexcept;

}  // namespace keld
