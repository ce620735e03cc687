#pragma once
// Reference vocals: a WAV file the user picks, analysed into a Profile that the editor's reference
// match compares the live vocal with. The pick, the read and the analysis run as one job on a
// worker thread; the outcome reaches the editor through a mutex-guarded slot that it polls.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "keld/records/voice_profile.h"

namespace fw {
class TaskExecutor;
}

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

// The open-file dialog: a path, nothing on cancel, an error text when no dialog can be shown.
using ReferenceDialog =
    std::function<std::expected<std::optional<std::filesystem::path>, std::string>(std::string_view title)>;

// The desktop's file chooser with the reference title and the WAV and all-files filters.
// [worker thread]
std::expected<std::optional<std::filesystem::path>, std::string> wav_open_dialog(std::string_view title);

// The profile of a WAV file's first four minutes, or the text to show: the reader's messages,
// or too little voice (under 3 s). [worker thread]
std::expected<Profile, std::string> analyze_reference_wav(std::span<const std::uint8_t> bytes);

// The job: asks `dialog` for a file, reads and analyses it, and puts the outcome into `slot`,
// replacing what it held. [worker thread]
void reference_vocal_job(const std::shared_ptr<ReferenceSlot>& slot, const ReferenceDialog& dialog);

// Posts the job with the desktop's dialog to the instance's background thread. The dialog keeps
// that thread busy until the user closes it. [main-thread, editor]
void start_reference_vocal_job(fw::TaskExecutor& tasks, std::shared_ptr<ReferenceSlot> slot);

}  // namespace keld
