#pragma once
// Reference vocals: a WAV file the user picks, analysed into a Profile that the editor's reference
// match compares the live vocal with. The pick, the read and the analysis run as one job on a
// thread the instance owns; the outcome reaches the editor through a mutex-guarded slot that it
// polls.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "keld/records/voice_profile.h"
#include "platform/thread.h"

namespace keld {

inline constexpr float REFERENCE_MAX_SECONDS = 240.0f;
// Longer files are read this far: the analysis never needs more than four minutes of audio.
inline constexpr std::uint64_t REFERENCE_MAX_FILE_BYTES = std::uint64_t{512} << 20;

struct ReferenceVocal {
    std::string name;  // the file name without its extension
    Profile profile;
};

// A job's outcome: the reference, or the text to show. An empty text means the user cancelled.
using ReferenceOutcome = std::expected<ReferenceVocal, std::string>;

// Shared by the editor and a job; whichever lets go last frees it.
struct ReferenceSlot {
    std::mutex mutex;
    std::optional<ReferenceOutcome> outcome;  // written by the job, taken by the editor
};

// The open-file dialog: a path, nothing on cancel, an error text when no dialog can be shown. A
// stop request closes it, and it returns nothing at once.
using ReferenceDialog = std::function<std::expected<std::optional<std::filesystem::path>, std::string>(
    std::string_view title, std::stop_token stop)>;

// The desktop's file chooser with the reference title and the WAV and all-files filters.
// [worker thread]
std::expected<std::optional<std::filesystem::path>, std::string> wav_open_dialog(std::string_view title,
                                                                                 std::stop_token stop);

// The profile of a WAV file's first four minutes, or the text to show: the reader's messages,
// or too little voice (under 3 s). [worker thread]
std::expected<Profile, std::string> analyze_reference_wav(std::span<const std::uint8_t> bytes);

// The job: asks `dialog` for a file, reads and analyses it, and puts the outcome into `slot`,
// replacing what it held; after a stop request it puts nothing there. [worker thread]
void reference_vocal_job(const std::shared_ptr<ReferenceSlot>& slot, const ReferenceDialog& dialog,
                         std::stop_token stop = {});

// The instance's reference job. It runs on a thread of its own, never the instance's task thread,
// where an open chooser would hold up every task behind it. Destroying it closes an open chooser,
// drops the job's outcome and waits for the thread, so no job outlives the instance.
class ReferenceJobThread {
  public:
    ReferenceJobThread() = default;
    ~ReferenceJobThread() { stop(); }
    ReferenceJobThread(const ReferenceJobThread&) = delete;
    ReferenceJobThread& operator=(const ReferenceJobThread&) = delete;

    // Waits for the previous job (it has handed over its outcome already), then runs a job with
    // `dialog` that hands its outcome to `slot`. False when no thread could start.
    // [main-thread, editor]
    bool start(std::shared_ptr<ReferenceSlot> slot);
    // Closes the chooser of a running job, drops its outcome and waits for it. [main-thread]
    void stop() noexcept;

    // The chooser a job shows: the desktop's; tests put a stand-in here. [main-thread, before start]
    ReferenceDialog dialog = wav_open_dialog;
    // The job thread's stack; a test sets one too small to start. [main-thread, before start]
    std::size_t stack_bytes = std::size_t{8} << 20;

  private:
    std::stop_source stop_;
    std::optional<platform::NamedThread> thread_;
};

}  // namespace keld
