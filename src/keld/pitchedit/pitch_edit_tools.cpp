#include "keld/pitchedit/pitch_edit_tools.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "keld/pitchedit/pitch_edit_data.h"

namespace keld {

namespace {

constexpr float NONE = std::numeric_limits<float>::quiet_NaN();

// Calls f(step) for every step of the note inside the cells.
template <class F>
void each_step(const NoteSegment& note, F f) {
    for (std::uint64_t s = note.first; s <= std::min(note.last, LAST_PITCH_STEP); ++s) f(s);
}

}  // namespace

float note_mean_edit(const PitchEditBuffers& cells, const NoteSegment& note) noexcept {
    double sum = 0.0;
    std::size_t n = 0;
    each_step(note, [&](std::uint64_t s) {
        const float e = cells.edit[s].load(std::memory_order_relaxed);
        if (std::isfinite(e)) sum += e, ++n;
    });
    return n == 0 ? 0.0f : static_cast<float>(sum / static_cast<double>(n));
}

std::optional<float> note_gain(const PitchEditBuffers& cells, const NoteSegment& note) noexcept {
    if (note.first > LAST_PITCH_STEP) return std::nullopt;
    const float g = cells.gain[note.first].load(std::memory_order_relaxed);
    return std::isfinite(g) ? std::optional<float>{g} : std::nullopt;
}

bool note_muted(const PitchEditBuffers& cells, const NoteSegment& note) noexcept {
    const auto g = note_gain(cells, note);
    return g && *g <= MUTED_GAIN_DB;
}

bool is_selected(std::span<const std::uint64_t> selection, std::uint64_t first) noexcept {
    return std::ranges::find(selection, first) != selection.end();
}

std::vector<MovedNote> note_move_list(const PitchEditBuffers& cells, std::span<const NoteSegment> notes,
                                      std::span<const std::uint64_t> selection) {
    std::vector<MovedNote> out;
    for (const NoteSegment& n : notes)
        if (is_selected(selection, n.first))
            out.push_back({n.first, n.last, n.mean, note_mean_edit(cells, n)});
    return out;
}

void apply_note_move(PitchEditBuffers& cells, std::span<const MovedNote> moved, float delta,
                     bool snap) noexcept {
    for (const MovedNote& m : moved) {
        float target = m.mean + m.mean_edit + delta;
        if (snap) target = std::round(target);
        const float edit = target - m.mean;
        each_step({m.first, m.last, m.mean},
                  [&](std::uint64_t s) { cells.edit[s].store(edit, std::memory_order_relaxed); });
    }
}

void draw_pitch(PitchEditBuffers& cells, std::uint64_t step, float target, bool snap) noexcept {
    if (snap) target = std::round(target);
    const std::uint64_t from = step == 0 ? 0 : step - 1;
    for (std::uint64_t s = from; s <= std::min(step + 1, LAST_PITCH_STEP); ++s) {
        const float sung = cells.captured[s].load(std::memory_order_relaxed);
        if (sung > 0.0f) cells.edit[s].store(target - sung, std::memory_order_relaxed);
    }
}

void erase_edits(PitchEditBuffers& cells, std::uint64_t step) noexcept {
    const std::uint64_t from = step < 2 ? 0 : step - 2;
    for (std::uint64_t s = from; s <= std::min(step + 2, LAST_PITCH_STEP); ++s) {
        cells.edit[s].store(NONE, std::memory_order_relaxed);
        cells.gain[s].store(NONE, std::memory_order_relaxed);
    }
}

void set_note_gain(PitchEditBuffers& cells, const NoteSegment& note, float db) noexcept {
    each_step(note, [&](std::uint64_t s) { cells.gain[s].store(db, std::memory_order_relaxed); });
}

void toggle_mute(PitchEditBuffers& cells, const NoteSegment& note) noexcept {
    set_note_gain(cells, note, note_muted(cells, note) ? NONE : MUTE_GAIN_DB);
}

float volume_drag_gain(float start, float up, bool fine) noexcept {
    const float g = up * (fine ? 0.03f : 0.15f) + start;
    return std::clamp(std::round(g * 2.0f) / 2.0f, VOLUME_MIN_DB, VOLUME_MAX_DB);
}

float volume_start_gain(const PitchEditBuffers& cells, const NoteSegment& note) noexcept {
    const auto g = note_gain(cells, note);
    return g && *g > MUTED_GAIN_DB ? *g : 0.0f;
}

float key_target(float mean, const NoteMap& map) noexcept {
    const float r = std::round(mean);
    std::optional<float> best;
    for (int k = -6; k <= 6; ++k) {
        const float n = r + static_cast<float>(k);
        const int cls = ((static_cast<int>(n) % 12) + 12) % 12;
        if (map[static_cast<std::size_t>(cls)] != NOTE_SNAP) continue;
        // Upward, so the first of two equally near notes is the lower.
        if (!best || std::abs(n - mean) < std::abs(*best - mean)) best = n;
    }
    return best.value_or(r);
}

void notes_to_key(PitchEditBuffers& cells, std::span<const NoteSegment> notes, const NoteMap& map) noexcept {
    for (const NoteSegment& n : notes) {
        const float edit = key_target(n.mean, map) - n.mean;
        each_step(n, [&](std::uint64_t s) { cells.edit[s].store(edit, std::memory_order_relaxed); });
    }
}

void reset_notes(PitchEditBuffers& cells, std::span<const NoteSegment> notes) noexcept {
    for (const NoteSegment& n : notes)
        each_step(n, [&](std::uint64_t s) {
            cells.edit[s].store(NONE, std::memory_order_relaxed);
            cells.gain[s].store(NONE, std::memory_order_relaxed);
            cells.word_fx[s].store(0, std::memory_order_relaxed);
        });
}

void clear_edit_cells(PitchEditBuffers& cells) noexcept {
    atomic_fill(cells.edit, NONE);
    atomic_fill(cells.gain, NONE);
    atomic_fill(cells.cut, std::uint8_t{0});
    atomic_fill(cells.word_fx, std::uint16_t{0});
}

}  // namespace keld
