#pragma once
// What the pitch editor's tools and commands do to the per-step cells: moving, drawing, erasing,
// muting and levelling notes, ALL TO KEY, Delete and CLEAR. No drawing and no undo: the editor
// pushes its undo snapshot before it calls these and stores the lists they change.
// [editor-thread] for everything that writes cells.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "keld/pitchedit/take_timing.h"
#include "keld/records/stage_settings.h"
#include "keld/stages/take/take_recorder.h"

namespace keld {

// Mean of the note's finite edit cells; 0 when it has none.
[[nodiscard]] float note_mean_edit(const PitchEditBuffers& cells, const NoteSegment& note) noexcept;
// The note's first step's gain when it is finite; none otherwise.
[[nodiscard]] std::optional<float> note_gain(const PitchEditBuffers& cells, const NoteSegment& note) noexcept;
[[nodiscard]] bool note_muted(const PitchEditBuffers& cells, const NoteSegment& note) noexcept;
[[nodiscard]] bool is_selected(std::span<const std::uint64_t> selection, std::uint64_t first) noexcept;

// A note under a Select drag: where it was when the drag began.
struct MovedNote {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    float mean = 0.0f;       // mean captured pitch
    float mean_edit = 0.0f;  // mean finite edit at the drag's start
};

// Every note whose first step is selected, as it stands now. Allocates.
[[nodiscard]] std::vector<MovedNote> note_move_list(const PitchEditBuffers& cells,
                                                    std::span<const NoteSegment> notes,
                                                    std::span<const std::uint64_t> selection);
// Each moved note's target = mean + mean edit + delta (a whole note with `snap`); every edit cell
// of it becomes target - mean, so it moves as a whole with its vibrato.
void apply_note_move(PitchEditBuffers& cells, std::span<const MovedNote> moved, float delta,
                     bool snap) noexcept;

// Draw: the sung steps among step - 1 .. step + 1 take the edit that puts them at `target`
// (a whole note with `snap`).
void draw_pitch(PitchEditBuffers& cells, std::uint64_t step, float target, bool snap) noexcept;
// Erase: the edits and gains of step - 2 .. step + 2 become none.
void erase_edits(PitchEditBuffers& cells, std::uint64_t step) noexcept;

// Every gain cell of the note to `db`; NaN clears them.
void set_note_gain(PitchEditBuffers& cells, const NoteSegment& note, float db) noexcept;
// Mute on a muted note takes its gain away, else mutes it.
void toggle_mute(PitchEditBuffers& cells, const NoteSegment& note) noexcept;

inline constexpr float VOLUME_MIN_DB = -24.0f;
inline constexpr float VOLUME_MAX_DB = 12.0f;
// The Volume drag's gain `up` points above the press from `start` dB: 0.15 dB a point (0.03 with
// `fine`), to the nearest 0.5 dB within -24..12.
[[nodiscard]] float volume_drag_gain(float start, float up, bool fine) noexcept;
// The gain a Volume drag on `note` starts from: its gain when finite and not muted, else 0.
[[nodiscard]] float volume_start_gain(const PitchEditBuffers& cells, const NoteSegment& note) noexcept;

// The whole note nearest `mean` in the key (a class whose map entry is 0) among round(mean) - 6 ..
// + 6, the lower one on a tie; round(mean) when no class is in the key.
[[nodiscard]] float key_target(float mean, const NoteMap& map) noexcept;
// ALL TO KEY: each note's edits put its centre on its key target.
void notes_to_key(PitchEditBuffers& cells, std::span<const NoteSegment> notes, const NoteMap& map) noexcept;

// Delete: every step of the notes loses its edit, gain and word effects; cuts stay.
void reset_notes(PitchEditBuffers& cells, std::span<const NoteSegment> notes) noexcept;
// CLEAR: every edit and gain to none, every cut and word effect to 0; the captured pitch stays.
void clear_edit_cells(PitchEditBuffers& cells) noexcept;

}  // namespace keld
