/*
 * Turns a WAV file the user picks into a voice profile on a worker thread.
 * ReferenceJobThread::start runs reference_vocal_job, which calls the dialog, reads a bounded
 * prefix of the file, feeds its frames through the analyser and stores the result in the slot
 * under its mutex. Failures travel as the error text of std::expected, with an empty text for a
 * cancelled dialog. One stop token reaches both the dialog and the job, so stop() can end a job
 * that is waiting for the user.
 */
#include "keld/assistant/reference_vocal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "framework/unicode.h"
#include "keld/assistant/wav_reader.h"
#include "keld/stages/analysis/voice_analyzer.h"
#include "platform/file_dialog.h"

namespace keld {

namespace {

constexpr std::string_view DIALOG_TITLE = "Choose a reference vocal (WAV)";
constexpr float MIN_VOICE_SECONDS = 3.0f;

// The first REFERENCE_MAX_FILE_BYTES of a file, or the system's description of why not.
std::expected<std::vector<std::uint8_t>, std::string> read_prefix(const std::filesystem::path& path) {
    // The deleter closes the file on each way out, also when growing the buffer throws; unique_ptr
    // doesn't call it for a null file.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return std::unexpected(std::error_code(errno, std::generic_category()).message());
    std::vector<std::uint8_t> bytes;
    std::error_code size_error;
    // The size only helps to reserve memory up front. When it can't be read, the loop still works
    // and the buffer grows as it goes.
    const std::uintmax_t size = std::filesystem::file_size(path, size_error);
    if (!size_error)
        bytes.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(size, REFERENCE_MAX_FILE_BYTES)));
    std::array<std::uint8_t, 64 * 1024> chunk{};
    while (bytes.size() < REFERENCE_MAX_FILE_BYTES) {
        // The last request shrinks to what is left, so the buffer can't pass the limit.
        const std::size_t want =
            std::min<std::uint64_t>(chunk.size(), REFERENCE_MAX_FILE_BYTES - bytes.size());
        // Cleared so that a failed read doesn't report an older error; EIO stands in below if it
        // is still 0.
        errno = 0;
        const std::size_t got = std::fread(chunk.data(), 1, want, file.get());
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
        if (got < want) {
            if (std::ferror(file.get()))
                return std::unexpected(
                    std::error_code(errno != 0 ? errno : EIO, std::generic_category()).message());
            break;
        }
    }
    return bytes;
}

std::string reference_name(const std::filesystem::path& path) {
    if (!path.has_filename()) return "Reference";
    // Invalid UTF-8 becomes U+FFFD, as everywhere a file name is shown.
    return fw::utf8_valid(path.stem().string());
}

ReferenceOutcome pick_and_analyse(const ReferenceDialog& dialog, std::stop_token stop) {
    const auto chosen = dialog(DIALOG_TITLE, std::move(stop));
    if (!chosen) return std::unexpected(chosen.error());
    // The dialog worked but gave no path: a cancel, passed on as the empty text.
    if (!*chosen) return std::unexpected(std::string());
    const std::filesystem::path& path = **chosen;
    const auto bytes = read_prefix(path);
    if (!bytes) return std::unexpected(fmt::format("Couldn't open that file ({}).", bytes.error()));
    auto profile = analyze_reference_wav(*bytes);
    if (!profile) return std::unexpected(profile.error());
    return ReferenceVocal{.name = reference_name(path), .profile = *profile};
}

}  // namespace

std::expected<std::optional<std::filesystem::path>, std::string> wav_open_dialog(std::string_view title,
                                                                                 std::stop_token stop) {
    static constexpr std::array FILTERS{platform::FileFilter{"WAV audio (*.wav)", "*.wav"},
                                        platform::FileFilter{"All files", "*.*"}};
    return platform::open_file_dialog(title, FILTERS, std::move(stop));
}

std::expected<Profile, std::string> analyze_reference_wav(std::span<const std::uint8_t> bytes) {
    const auto wav = parse_wav(bytes, REFERENCE_MAX_SECONDS);
    if (!wav) return std::unexpected(wav.error());
    // Frames go straight from the file's bytes into the analyser: nothing the size of the audio
    // is allocated.
    auto analyzer = std::make_unique<VoiceAnalyzer>(voice_analyzer_new(wav->sample_rate));
    for (std::size_t i = 0; i < wav->frame_count; ++i) {
        const WavFrame f = wav_frame(*wav, i);
        analyzer_push(*analyzer, f.left, f.right);
    }
    Profile profile = analyzer_profile(*analyzer);
    // The negated comparison also refuses a NaN; exactly 3 seconds passes.
    if (!(profile.active_s >= MIN_VOICE_SECONDS))
        return std::unexpected(
            std::string("There wasn't enough voice in that file (ZT KELD needs at least a few "
                        "seconds of singing or rapping)."));
    return profile;
}

void reference_vocal_job(const std::shared_ptr<ReferenceSlot>& slot, const ReferenceDialog& dialog,
                         std::stop_token stop) {
    ReferenceOutcome outcome = [&]() -> ReferenceOutcome {
        try {
            // The token is copied here, so it can still be asked after the work is done.
            return pick_and_analyse(dialog, stop);
        } catch (const std::bad_alloc&) {
            return std::unexpected(std::string("Couldn't open that file (not enough memory)."));
        }
    }();
    // Stopped: the instance is going, and nobody will look.
    if (stop.stop_requested()) return;
    const std::lock_guard lock(slot->mutex);
    slot->outcome = std::move(outcome);
}

bool ReferenceJobThread::start(std::shared_ptr<ReferenceSlot> slot) {
    if (thread_) thread_->join();
    thread_.reset();
    // A stop request can't be taken back. With the old source, a job started after stop() would
    // see its token stopped already and drop its outcome.
    stop_ = std::stop_source();
    thread_ = platform::NamedThread::start(
        "ztkeld-reference", stack_bytes, [slot = std::move(slot), dialog = dialog, stop = stop_.get_token()] {
            reference_vocal_job(slot, dialog, stop);
        });
    return thread_.has_value();
}

// The request has to come before the join, or an open chooser would keep this call waiting. A
// second call, such as the destructor's after an explicit stop, finds no thread and returns.
void ReferenceJobThread::stop() noexcept {
    if (!thread_) return;
    stop_.request_stop();
    thread_->join();
    thread_.reset();
}

}  // namespace keld
