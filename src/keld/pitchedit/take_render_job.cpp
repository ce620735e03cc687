/*
 * Runs one take render from start to finish on a worker thread and works out how the take's words
 * move in it. The worker turns the stored shifts into sample and step segments, passes them to the
 * render callback inside the request, writes the result as a WAV, records that file with the job's
 * fingerprint and then swaps in the preview. The fingerprint hashes the render's inputs, so a
 * later hash can be compared with the recorded one. The worker reports through the cells and slots
 * it is given by reference, and the thread owner joins one worker before starting the next.
 */
#include "keld/pitchedit/take_render_job.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "keld/pitchedit/pitch_edit_data.h"
#include "keld/pitchedit/take_export.h"

namespace keld {
namespace {

// At 48 kHz this is 0.48 samples, which would round to no move at all.
constexpr double MIN_SHIFT_S = 1e-5;
constexpr double WORD_LEAD_S = 0.06;
constexpr double WORD_TAIL_S = 0.03;

// One SipHash round over the four state words. The steps feed each other, so reordering them or
// changing a rotation changes every fingerprint.
void round_trip(std::uint64_t (&v)[4]) noexcept {
    v[0] += v[1];
    v[1] = std::rotl(v[1], 13);
    v[1] ^= v[0];
    v[0] = std::rotl(v[0], 32);
    v[2] += v[3];
    v[3] = std::rotl(v[3], 16);
    v[3] ^= v[2];
    v[0] += v[3];
    v[3] = std::rotl(v[3], 21);
    v[3] ^= v[0];
    v[2] += v[1];
    v[1] = std::rotl(v[1], 17);
    v[1] ^= v[2];
    v[2] = std::rotl(v[2], 32);
}

// Song sample of the start of `step` at the take's clock, truncated, 0 for a negative result.
std::uint64_t step_sample(std::uint64_t step, double rate, double tempo) noexcept {
    // Sixteen steps make a beat: step 32 at 120 BPM and 48 kHz is 2 beats, 1 second, sample 48000.
    const double s = static_cast<double>(step) / 16.0 * 60.0 / tempo * rate;
    // Written as a negated test so that a NaN also gives 0.
    if (!(s > 0.0)) return 0;
    // The limit lies just below 2^64, because converting a larger double to the integer would be
    // undefined.
    return s >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(s);
}

}  // namespace

// [SECTION] Fingerprint

void SipHash13::add(std::span<const std::uint8_t> bytes) noexcept {
    for (std::uint8_t b : bytes) {
        // Bytes gather little-endian in tail_, and the low three bits of length_ give the next
        // free byte. The result therefore does not depend on how the input is split between calls.
        tail_ |= static_cast<std::uint64_t>(b) << (8 * (length_ & 7));
        ++length_;
        if ((length_ & 7) == 0) {
            v_[3] ^= tail_;
            round_trip(v_);
            v_[0] ^= tail_;
            tail_ = 0;
        }
    }
}

void SipHash13::add_u64(std::uint64_t v) noexcept {
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    add(b);
}

void SipHash13::add_u32(std::uint32_t v) noexcept {
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    add(b);
}

void SipHash13::add_u16(std::uint16_t v) noexcept {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    add(b);
}

std::uint64_t SipHash13::finish() const noexcept {
    std::uint64_t v[4] = {v_[0], v_[1], v_[2], v_[3]};
    // The last word holds the 0 to 7 leftover bytes, with the length modulo 256 in its top byte.
    // tail_ never fills that byte, since a full word is absorbed at once.
    const std::uint64_t last = tail_ | (length_ << 56);
    v[3] ^= last;
    round_trip(v);
    v[0] ^= last;
    v[2] ^= 0xff;
    for (int i = 0; i < 3; ++i) round_trip(v);
    return v[0] ^ v[1] ^ v[2] ^ v[3];
}

// Feeds the inputs to the hash in a fixed order. Changing the order or a field's width makes
// earlier fingerprints stop matching.
std::uint64_t take_fingerprint(std::uint64_t output_value, const TakeStore& store,
                               const PitchEditBuffers& cells, std::span<const StepValue> shifts,
                               std::string_view settings_text) {
    SipHash13 h;
    h.add_u64(output_value);
    // The range is read once, so the hashed bounds and the step loop below agree even if the store
    // changes meanwhile.
    const std::uint64_t start = store.start.load(std::memory_order_relaxed);
    const std::uint64_t end = store.end.load(std::memory_order_relaxed);
    h.add_u64(start);
    h.add_u64(end);
    h.add_u32(store.capture_point.load(std::memory_order_relaxed));
    for (const auto& [step, value] : shifts) {
        h.add_u32(step);
        // Floats are hashed by their bits, so a NaN cell matches itself while 0.0 and -0.0 differ.
        h.add_u32(std::bit_cast<std::uint32_t>(value));
    }
    if (start < end) {
        const float rate = store.sample_rate.load(std::memory_order_relaxed);
        const float tempo = store.tempo.load(std::memory_order_relaxed);
        const std::uint64_t last = take_sample_step(end, rate, tempo);
        for (std::uint64_t s = take_sample_step(start, rate, tempo); s <= last; ++s) {
            h.add_u32(std::bit_cast<std::uint32_t>(cells.edit[s].load(std::memory_order_relaxed)));
            h.add_u32(std::bit_cast<std::uint32_t>(cells.gain[s].load(std::memory_order_relaxed)));
            h.add_u16(cells.word_fx[s].load(std::memory_order_relaxed));
        }
    }
    if (!settings_text.empty()) {
        h.add({reinterpret_cast<const std::uint8_t*>(settings_text.data()), settings_text.size()});
        const std::uint8_t end_mark = 0xff;
        h.add({&end_mark, 1});
    }
    return h.finish();
}

// [SECTION] Word timing

TakeTiming word_timing_segments(const TakeStore& store, const PitchEditBuffers& cells,
                                std::span<const StepValue> shifts) {
    TakeTiming out;
    const std::uint64_t start = store.start.load(std::memory_order_relaxed);
    const std::uint64_t end = store.end.load(std::memory_order_relaxed);
    // Ends early when no shift is large enough, which saves the note search.
    const bool any = std::ranges::any_of(shifts, [](const StepValue& e) {
        return std::abs(static_cast<double>(std::get<1>(e))) >= MIN_SHIFT_S;
    });
    if (!any || start >= end) return out;
    const float rate_f = store.sample_rate.load(std::memory_order_relaxed);
    const float tempo_f = store.tempo.load(std::memory_order_relaxed);
    // The floor of 1 keeps a zero rate or tempo out of the divisions below.
    const double r = std::max(static_cast<double>(rate_f), 1.0);
    const double t = std::max(static_cast<double>(tempo_f), 1.0);
    const std::vector<NoteSegment> notes =
        find_note_segments(cells.captured, cells.cut, take_sample_step(start, rate_f, tempo_f),
                           take_sample_step(end, rate_f, tempo_f));
    std::map<std::uint32_t, float> by_step;
    for (const auto& [step, value] : shifts) by_step[step] = value;  // a later entry wins

    struct Placed {
        std::uint64_t s, e;
        std::int64_t shift;
    };
    std::vector<Placed> placed;
    placed.reserve(notes.size());
    for (const NoteSegment& n : notes) {
        // Only the entry at the note's first step counts; a shift stored at a later step of the
        // note is ignored.
        const auto found = by_step.find(static_cast<std::uint32_t>(n.first));
        const double seconds = found == by_step.end() ? 0.0 : static_cast<double>(found->second);
        // The last step is inclusive, so the note's audio ends where the following step starts.
        placed.push_back({step_sample(n.first, r, t), step_sample(n.last + 1, r, t),
                          static_cast<std::int64_t>(std::llround(seconds * r))});
    }
    const auto lead = static_cast<std::uint64_t>(std::floor(WORD_LEAD_S * r));
    const auto tail = static_cast<std::uint64_t>(std::floor(WORD_TAIL_S * r));
    for (std::size_t k = 0; k < placed.size(); ++k) {
        const Placed& p = placed[k];
        if (p.shift == 0) continue;
        // The lead and tail may use the gap beside a note but not enter the neighbouring note. At
        // 120 BPM and 48 kHz a step is 1500 samples: a note on steps 16 to 31 spans 24000 to
        // 48000, and its lead of 2880 would start at 21120. If the previous note ends with step
        // 14, the start is held at 22500.
        const std::uint64_t lower = k == 0 ? 0 : std::min(placed[k - 1].e, p.s);
        const std::uint64_t upper = k + 1 < placed.size() ? std::max(placed[k + 1].s, p.e)
                                                          : std::numeric_limits<std::uint64_t>::max();
        const std::uint64_t seg_start = std::max(lower, p.s > lead ? p.s - lead : 0);
        const std::uint64_t seg_end = std::min(p.e + tail, upper);
        if (seg_start < seg_end) out.samples.push_back({seg_start, seg_end, p.shift});
    }
    for (std::size_t k = 0; k < placed.size(); ++k) {
        if (placed[k].shift == 0) continue;
        // Converts the rounded sample shift back to steps: 6000 samples at 48 kHz and 120 BPM are
        // 0.125 s, a quarter beat, 4 steps. A shift under half a step gives 0 here although the
        // audio still moves.
        const double steps = t * (static_cast<double>(placed[k].shift) / r) / 60.0 * 16.0;
        out.steps.push_back({notes[k].first, notes[k].last, static_cast<std::int64_t>(std::llround(steps))});
    }
    return out;
}

// [SECTION] The job

void take_render_worker(const TakeRecorder& take, const TakeRenderJob& job, const TakeRenderFn& render,
                        TakeRenderCells cells) noexcept {
    try {
        // The job is const, so the timing goes into a copy of its request.
        TakeRenderRequest request = job.request;
        request.timing = word_timing_segments(take.store, take.cells, job.shifts);
        std::optional<RenderedTake> out = render(take, request, {cells.progress, cells.cancel});
        if (out) {
            auto rendered = std::make_shared<const RenderedTake>(std::move(*out));
            const std::string bytes = write_wav_f32(rendered->audio, rendered->sample_rate);
            const auto written = write_take_wav(job.folder, rendered->choice, bytes);
            {
                // Taken only after the file is written, so the editor never waits on the disk for
                // this lock. A failed write leaves the previous export record in place.
                const std::lock_guard lock(cells.exported.mutex);
                if (written) {
                    cells.exported.last = TakeExport{*written, job.fingerprint};
                } else {
                    cells.exported.failure = written.error();
                }
            }
            cells.playing.store(0, std::memory_order_relaxed);
            if (auto guard = cells.preview.lock.write()) cells.preview.take = std::move(rendered);
        }
    } catch (...) {
        // Out of memory on the way: the render is dropped as if cancelled.
    }
    // Outside the try block, so a failed render clears busy too. It comes last, and the release
    // order shows the results above to a thread that reads 0 with acquire.
    cells.busy.store(0, std::memory_order_release);
}

bool TakeRenderThread::start(std::function<void()> body) {
    // Joins without setting cancel, so calling this during a render blocks until that render ends.
    if (thread_) thread_->join();
    thread_.reset();
    constexpr std::size_t STACK_BYTES = std::size_t{8} << 20;
    thread_ = platform::NamedThread::start("ztkeld-render", STACK_BYTES, std::move(body));
    return thread_.has_value();
}

void TakeRenderThread::stop() noexcept {
    if (!thread_) return;
    // Set before the join, which would otherwise wait for the whole render. The flag stays at 1
    // afterwards, and start does not clear it.
    cancel_.store(1, std::memory_order_relaxed);
    thread_->join();
    thread_.reset();
}

}  // namespace keld
