#include "keld/pitchedit/pitch_edit_data.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "keld/stages/take/take_store.h"

namespace keld {
namespace {

constexpr auto RELAXED = std::memory_order_relaxed;
constexpr double WORD_ONSET_WINDOW = 0.05;  // seconds searched either side of a word's first step
constexpr double TEMPO_SAME_BPM = 0.01;

template <class T, class Keep, class Entry>
auto collect(const AtomicArray<T, PITCH_EDIT_STEPS>& cells, Keep keep, Entry entry) {
    std::vector<decltype(entry(std::uint32_t{0}, T{}))> out;
    for (std::uint32_t step = 0; step < PITCH_EDIT_STEPS; ++step) {
        const T v = cells[step].load(RELAXED);
        if (keep(v)) out.push_back(entry(step, v));
    }
    return out;
}

std::vector<StepValue> finite_list(const AtomicArray<float, PITCH_EDIT_STEPS>& cells) {
    return collect(
        cells, [](float v) { return std::isfinite(v); },
        [](std::uint32_t s, float v) {
            return StepValue{s, v};
        });
}

std::vector<std::uint32_t> cut_list(const PitchEditBuffers& cells) {
    return collect(
        cells.cut, [](std::uint8_t v) { return v != 0; }, [](std::uint32_t s, std::uint8_t) { return s; });
}

std::vector<StepWord> fx_list(const PitchEditBuffers& cells) {
    return collect(
        cells.word_fx, [](std::uint16_t v) { return v != 0; },
        [](std::uint32_t s, std::uint16_t v) {
            return StepWord{s, v};
        });
}

template <class T>
bool replace(fw::Persisted<T>& field, T value) {
    auto w = field.write();
    if (!w) return false;
    *w = std::move(value);
    return true;
}

bool in_cells(std::uint32_t step) noexcept {
    return step < PITCH_EDIT_STEPS;
}

}  // namespace

std::uint64_t take_sample_step(std::uint64_t sample, float rate, float tempo) noexcept {
    const double step = static_cast<double>(sample) / std::max(static_cast<double>(rate), 1.0) *
                        std::max(static_cast<double>(tempo), 1.0) / 60.0 * 16.0;
    if (!(step >= 0.0)) return 0;
    return static_cast<std::uint64_t>(std::min(std::floor(step), static_cast<double>(LAST_PITCH_STEP)));
}

double step_seconds(std::uint64_t step, float tempo) noexcept {
    return static_cast<double>(step) / 16.0 * 60.0 / std::max(static_cast<double>(tempo), 1.0);
}

std::string word_fx_badge(std::uint16_t bits) {
    std::string out;
    for (std::size_t i = 0; i < WORD_FX_COUNT; ++i) {
        if ((bits >> i & 1u) == 0) continue;
        if (!out.empty()) out += '+';
        out += WORD_FX[i].short_name;
    }
    return out;
}

bool store_pitch_edits(KeldParams& params, const PitchEditBuffers& cells) {
    return replace(params.fields.pitch_edits, finite_list(cells.edit));
}

bool store_pitch_gains(KeldParams& params, const PitchEditBuffers& cells) {
    return replace(params.fields.pitch_gains, finite_list(cells.gain));
}

bool store_pitch_cuts(KeldParams& params, const PitchEditBuffers& cells) {
    return replace(params.fields.pitch_cuts, cut_list(cells));
}

bool store_pitch_fx(KeldParams& params, const PitchEditBuffers& cells) {
    return replace(params.fields.pitch_fx, fx_list(cells));
}

std::vector<StepValue> captured_pitch_list(const PitchEditBuffers& cells) {
    return collect(
        cells.captured, [](float v) { return v > 0.0f; },
        [](std::uint32_t s, float v) {
            return StepValue{s, static_cast<float>(std::round(static_cast<double>(v) * 100.0) / 100.0)};
        });
}

std::vector<StepValue> read_pitch_shifts(const KeldParams& params) {
    const auto r = params.fields.pitch_shifts.read();
    if (!r) return {};
    return *r;
}

std::vector<TakeWord> take_words(const TakeRecorder& take, std::span<const std::uint64_t> selection) {
    const TakeStore& store = take.store;
    const std::uint64_t start = store.start.load(RELAXED), end = store.end.load(RELAXED);
    if (start >= end) return {};
    const float rate = store.sample_rate.load(RELAXED);
    const float tempo = store.tempo.load(RELAXED);
    const std::vector<NoteSegment> notes =
        find_note_segments(take.cells.captured, take.cells.cut, take_sample_step(start, rate, tempo),
                           take_sample_step(end, rate, tempo));
    const double safe_rate = std::max(static_cast<double>(rate), 1.0);
    const auto window = static_cast<std::uint64_t>(WORD_ONSET_WINDOW * safe_rate);
    std::vector<TakeWord> words;
    for (const NoteSegment& n : notes) {
        if (!selection.empty() && std::find(selection.begin(), selection.end(), n.first) == selection.end())
            continue;
        const auto at = static_cast<std::uint64_t>(step_seconds(n.first, tempo) * safe_rate);
        const std::uint64_t onset = find_take_onset(store, at, window, rate);
        words.push_back({n.first, n.last, static_cast<double>(onset) / safe_rate});
    }
    return words;
}

PitchEditSnapshot pitch_edit_snapshot(const KeldParams& params, const PitchEditBuffers& cells) {
    return {finite_list(cells.edit), finite_list(cells.gain), cut_list(cells), fx_list(cells),
            read_pitch_shifts(params)};
}

void pitch_undo_push(PitchUndo& history, const KeldParams& params, const PitchEditBuffers& cells) {
    PitchEditSnapshot now = pitch_edit_snapshot(params, cells);
    if (history.undo.empty() || !(history.undo.back() == now)) {
        history.undo.push_back(std::move(now));
        if (history.undo.size() > PITCH_UNDO_LIMIT) history.undo.erase(history.undo.begin());
    }
    history.redo.clear();
}

bool pitch_undo_redo(PitchUndo& history, KeldParams& params, PitchEditBuffers& cells, bool redo) {
    auto& from = redo ? history.redo : history.undo;
    auto& to = redo ? history.undo : history.redo;
    if (from.empty()) return true;
    PitchEditSnapshot entry = std::move(from.back());
    from.pop_back();
    to.push_back(pitch_edit_snapshot(params, cells));

    constexpr float NONE = std::numeric_limits<float>::quiet_NaN();
    atomic_fill(cells.edit, NONE);
    atomic_fill(cells.gain, NONE);
    atomic_fill(cells.cut, std::uint8_t{0});
    atomic_fill(cells.word_fx, std::uint16_t{0});
    for (const auto& [s, bits] : entry.fx)
        if (in_cells(s)) cells.word_fx[s].store(bits, RELAXED);
    for (const auto& [s, v] : entry.edits)
        if (in_cells(s)) cells.edit[s].store(v, RELAXED);
    for (const auto& [s, v] : entry.gains)
        if (in_cells(s)) cells.gain[s].store(v, RELAXED);
    for (const std::uint32_t s : entry.cuts)
        if (in_cells(s)) cells.cut[s].store(1, RELAXED);

    bool ok = replace(params.fields.pitch_shifts, std::move(entry.shifts));
    ok &= store_pitch_edits(params, cells);
    ok &= store_pitch_gains(params, cells);
    ok &= store_pitch_cuts(params, cells);
    ok &= store_pitch_fx(params, cells);
    return ok;
}

bool update_word_shifts(PitchUndo& history, KeldParams& params, const PitchEditBuffers& cells,
                        std::span<const std::pair<std::uint32_t, double>> entries, bool add) {
    pitch_undo_push(history, params, cells);
    std::map<std::uint32_t, float> shifts;
    for (const auto& [s, v] : read_pitch_shifts(params)) shifts[s] = v;
    for (const auto& [s, seconds] : entries) {
        const auto it = shifts.find(s);
        const double from = add && it != shifts.end() ? static_cast<double>(it->second) : 0.0;
        const double sum = std::clamp(from + seconds, -MAX_WORD_SHIFT_S, MAX_WORD_SHIFT_S);
        if (!(std::fabs(sum) >= MIN_WORD_SHIFT_S))
            shifts.erase(s);
        else
            shifts[s] = static_cast<float>(sum);
    }
    std::vector<StepValue> list;
    list.reserve(shifts.size());
    for (const auto& [s, v] : shifts) list.emplace_back(s, v);
    return replace(params.fields.pitch_shifts, std::move(list));
}

bool apply_word_fx(PitchUndo& history, KeldParams& params, PitchEditBuffers& cells,
                   std::span<const NoteSegment> notes, int request) {
    pitch_undo_push(history, params, cells);
    if (request != WORD_FX_CLEAR && (request < 0 || request >= static_cast<int>(WORD_FX_COUNT))) return true;
    const auto bit = static_cast<std::uint16_t>(request == WORD_FX_CLEAR ? 0 : 1u << request);
    const bool all_have = std::ranges::all_of(notes, [&](const NoteSegment& n) {
        return n.first < PITCH_EDIT_STEPS && (cells.word_fx[n.first].load(RELAXED) & bit) != 0;
    });
    for (const NoteSegment& n : notes) {
        for (std::uint64_t s = n.first; s <= std::min(n.last, LAST_PITCH_STEP); ++s) {
            const std::uint16_t v = cells.word_fx[s].load(RELAXED);
            const std::uint16_t next = request == WORD_FX_CLEAR ? 0 : all_have ? v & ~bit : v | bit;
            cells.word_fx[s].store(static_cast<std::uint16_t>(next), RELAXED);
        }
    }
    return store_pitch_fx(params, cells);
}

bool take_continues(const TakeStore& store, std::uint8_t capture_point, float rate, double tempo) noexcept {
    return take_has_audio(store) && store.capture_point.load(RELAXED) == capture_point &&
           store.sample_rate.load(RELAXED) == rate &&
           std::fabs(static_cast<double>(store.tempo.load(RELAXED)) - tempo) <= TEMPO_SAME_BPM;
}

void capture_pass_begin(TakeStore& store, std::uint8_t capture_point, float rate, double tempo) noexcept {
    if (!take_continues(store, capture_point, rate, tempo)) take_begin_new(store);
}

}  // namespace keld
