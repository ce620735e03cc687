#pragma once
// One take render as a job of the instance: what it is given, its worker body, the worker thread
// the instance owns, the preview slot the audio thread plays from, the record of the last WAV, the
// fingerprint that tells whether that WAV is still current, and the word timing it applies.
//
// Cells (progress, busy, cancel, playing) are single atomics read and written without locks. The
// preview slot is a read-write lock (the worker writes, the editor and the audio thread read, the
// audio thread only by a try); the export slot is a mutex between worker and editor.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/rw_lock.h"
#include "keld/params/persisted_fields.h"
#include "keld/pitchedit/take_render.h"
#include "platform/thread.h"

namespace keld {

// [SECTION] Slots

// The preview: the whole last render, shared by the worker, the editor and the audio thread.
struct TakeHolder {
    mutable fw::RwLock lock;
    std::shared_ptr<const RenderedTake> take;  // none until a take is rendered
};

// The last WAV written and the fingerprint of the render that wrote it.
struct TakeExport {
    std::filesystem::path path;
    std::uint64_t fingerprint = 0;
};

struct TakeExportSlot {
    mutable std::mutex mutex;
    std::optional<TakeExport> last;  // none until the first WAV was written
    std::string failure;             // the worker's message for the editor to show, then empty
};

// [SECTION] Fingerprint

// SipHash-1-3 with both keys zero, fed in pieces. [thread-safe per object]
class SipHash13 {
  public:
    void add(std::span<const std::uint8_t> bytes) noexcept;
    void add_u64(std::uint64_t v) noexcept;  // little-endian bytes, as add_u32 and add_u16
    void add_u32(std::uint32_t v) noexcept;
    void add_u16(std::uint16_t v) noexcept;
    std::uint64_t finish() const noexcept;

  private:
    std::uint64_t v_[4] = {0x736f6d6570736575ull, 0x646f72616e646f6dull, 0x6c7967656e657261ull,
                           0x7465646279746573ull};
    std::uint64_t tail_ = 0;
    std::uint64_t length_ = 0;
};

// The render's inputs as one value: the output value, the take's range and capture point, the
// shift list, every step's edit, gain and word effect over the take, and (non-empty, for a render
// through sections) the settings text followed by one 0xFF byte. Equal values mean a new render
// would sound the same. [thread-safe; tolerates edits meanwhile]
std::uint64_t take_fingerprint(std::uint64_t output_value, const TakeStore& store,
                               const PitchEditBuffers& cells, std::span<const StepValue> shifts,
                               std::string_view settings_text);

// [SECTION] Word timing

// The moved words of the shift list: a note moves by the shift stored at its first step (seconds),
// its audio from 60 ms before to 30 ms after it, kept clear of its neighbours; in steps, the note's
// steps. Both empty when no shift reaches 1e-5 s or the take is empty. Allocates. [thread-safe]
TakeTiming word_timing_segments(const TakeStore& store, const PitchEditBuffers& cells,
                                std::span<const StepValue> shifts);

// [SECTION] The job

// What a render is given when it starts; the worker owns it.
struct TakeRenderJob {
    TakeRenderRequest request;      // output mode and mask, settings with the copies, engine mode
    std::vector<StepValue> shifts;  // "pitch-shifts" as the render started
    std::uint64_t fingerprint = 0;  // of the inputs as the render started
    std::filesystem::path folder;   // where the WAV goes
};

// The cells of the instance the worker reports to.
struct TakeRenderCells {
    std::atomic<std::uint32_t>& progress;  // per mille
    std::atomic<std::uint8_t>& busy;
    std::atomic<std::uint8_t>& cancel;
    std::atomic<std::uint8_t>& playing;
    TakeHolder& preview;
    TakeExportSlot& exported;
};

using TakeRenderFn = std::function<std::optional<RenderedTake>(const TakeRecorder&, const TakeRenderRequest&,
                                                               TakeRenderProgress)>;

// The worker body: the word timing, the render, the WAV under the first free name, the export
// record (only when the WAV was written; else the failure message), then playback stopped, the
// preview replaced and busy cleared. A render that returns nothing (cancelled, no take) only
// clears busy. Allocates; never throws. [worker thread]
void take_render_worker(const TakeRecorder& take, const TakeRenderJob& job, const TakeRenderFn& render,
                        TakeRenderCells cells) noexcept;

// The instance's render thread: at most one, joinable. Destroying it asks the running render to
// stop and waits for it, so no render outlives the instance.
class TakeRenderThread {
  public:
    explicit TakeRenderThread(std::atomic<std::uint8_t>& cancel) : cancel_(cancel) {}
    ~TakeRenderThread() { stop(); }
    TakeRenderThread(const TakeRenderThread&) = delete;
    TakeRenderThread& operator=(const TakeRenderThread&) = delete;

    // Joins the previous (finished) render, then runs `body` on a new thread. False when no thread
    // could start. [main-thread, editor]
    bool start(std::function<void()> body);
    // Sets cancel and waits for the running render. [main-thread]
    void stop() noexcept;

    // The render the worker runs: render_take; tests put a fake here. [main-thread, before start]
    TakeRenderFn render = [](const TakeRecorder& take, const TakeRenderRequest& request,
                             TakeRenderProgress progress) {
        return render_take(take.store, take.cells, request, progress);
    };

  private:
    std::atomic<std::uint8_t>& cancel_;
    std::optional<platform::NamedThread> thread_;
};

}  // namespace keld
