/*
 * Feeds generated WAV data to the reference reader, first by calling analyze_reference_wav
 * directly, then through a ReferenceJobThread. The job tests replace the file dialog with a
 * callable: the thread takes a path, a cancel or an error from it and delivers a ReferenceOutcome
 * into a ReferenceSlot it shares with the test. Both the polling and the final read of that slot
 * happen under its mutex. The last tests destroy a job whose dialog is still waiting and ask for a
 * thread that can't be created.
 */
#include "keld/assistant/reference_vocal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <numbers>
#include <thread>

#include "support/temp_folder.h"
#include "wav_file.h"

namespace keld {
namespace {

using namespace test_wav;

// `sung` seconds of a vowel-like tone (harmonics of 220 Hz with a slow vibrato) after one second
// of silence, mono.
std::vector<float> sung_tone(std::uint32_t rate, double sung) {
    // One second holds `rate` samples, so 10 s sung at 44100 Hz gives 44100 + 441000 = 485100
    // samples.
    const auto silent = static_cast<std::size_t>(rate);
    std::vector<float> v(silent + static_cast<std::size_t>(sung * rate), 0.0f);
    double phase = 0.0;
    for (std::size_t i = silent; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The phase is summed step by step, so the vibrato (217.8 to 222.2 Hz) bends the pitch
        // without jumps in the wave.
        phase +=
            2.0 * std::numbers::pi * 220.0 * (1.0 + 0.01 * std::sin(2.0 * std::numbers::pi * 5.0 * t)) / rate;
        // The three partials add up to at most 0.5 in magnitude, which leaves headroom in the
        // 16-bit file.
        v[i] = static_cast<float>(0.3 * std::sin(phase) + 0.15 * std::sin(2.0 * phase) +
                                  0.05 * std::sin(3.0 * phase));
    }
    return v;
}

TEST(ReferenceVocal, SungMonoFileGivesItsProfile) {
    const auto profile = analyze_reference_wav(pcm16(sung_tone(44100, 10.0), 44100));
    ASSERT_TRUE(profile.has_value()) << profile.error();
    // The file lasts 11 s; the leading silent second must not count as active.
    EXPECT_NEAR(profile->active_s, 10.0f, 0.1f);
    EXPECT_NEAR(profile->side_db, -90.0f, 0.01f);  // both channels equal
    EXPECT_EQ(profile->pitch_hz, 0.0f);            // no pitch estimates are fed
}

TEST(ReferenceVocal, OnlyTheFirstFourMinutesAreAnalysed) {
    const auto profile = analyze_reference_wav(pcm16(sung_tone(8000, 250.0), 8000));
    ASSERT_TRUE(profile.has_value()) << profile.error();
    // One silent second, then voice up to the 240 s limit.
    EXPECT_NEAR(profile->active_s, 239.0f, 0.1f);
}

TEST(ReferenceVocal, TooLittleVoiceAndReaderErrorsAreMessages) {
    const auto short_voice = analyze_reference_wav(pcm16(sung_tone(44100, 2.0), 44100));
    ASSERT_FALSE(short_voice.has_value());
    EXPECT_EQ(short_voice.error(),
              "There wasn't enough voice in that file (ZT KELD needs at least a few seconds of singing or "
              "rapping).");
    // Length alone isn't enough: five seconds of silence must give the same message as two seconds
    // of voice.
    const auto silence = analyze_reference_wav(pcm16(std::vector<float>(44100 * 5, 0.0f), 44100));
    EXPECT_EQ(silence.error(), short_voice.error());
    EXPECT_EQ(analyze_reference_wav(Bytes{'R', 'I', 'F', 'F'}).error(),
              "That file isn't a WAV. Export your reference as a WAV (16 or 24-bit) and try again.");
}

class ReferenceJob : public ::testing::Test {
  protected:
    std::filesystem::path write(const std::string& name, const Bytes& bytes) const {
        const auto path = folder / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before anyone opens the returned path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Runs one job whose dialog answers `answer`, checking the title it was shown.
    ReferenceOutcome run(std::expected<std::optional<std::filesystem::path>, std::string> answer) const {
        auto slot = std::make_shared<ReferenceSlot>();
        // An error that no case expects, so the loop below can tell a delivered outcome from what
        // was there before.
        slot->outcome = ReferenceOutcome(std::unexpected(std::string("stale")));
        {
            // The inner block ends the job before run returns, which matters because the dialog
            // lambda holds `answer` by reference.
            ReferenceJobThread job;
            job.dialog = [&](std::string_view title, std::stop_token) {
                EXPECT_EQ(title, "Choose a reference vocal (WAV)");
                return answer;
            };
            EXPECT_TRUE(job.start(slot));
            // The job hands its outcome over before the thread ends.
            for (;;) {
                // Locked afresh on each pass, so the job can get in between passes to store its
                // outcome. An emptied slot ends the wait too, and the EXPECT_TRUE below reports
                // it.
                const std::lock_guard lock(slot->mutex);
                if (!slot->outcome || slot->outcome->has_value() || slot->outcome->error() != "stale") break;
                std::this_thread::yield();
            }
        }
        const std::lock_guard lock(slot->mutex);
        EXPECT_TRUE(slot->outcome.has_value());
        return *slot->outcome;
    }

    ::test::TempFolder temp{"zt_reference_job"};
    // Must stay declared after temp: members are initialised in declaration order, and this one
    // reads temp.path().
    const std::filesystem::path folder = temp.path();
};

TEST_F(ReferenceJob, PickedFileArrivesNamedInTheSlot) {
    const auto path = write("Lead take 3.final.wav", pcm16(sung_tone(44100, 5.0), 44100));
    const ReferenceOutcome outcome = run(path);
    ASSERT_TRUE(outcome.has_value()) << outcome.error();
    // Only the last extension goes; the earlier dot belongs to the name.
    EXPECT_EQ(outcome->name, "Lead take 3.final");
    EXPECT_NEAR(outcome->profile.active_s, 5.0f, 0.1f);
}

TEST_F(ReferenceJob, EveryFailureReplacesTheSlotWithItsText) {
    // Twelve bytes, as long as a RIFF header with its WAVE tag, so the content is wrong and not
    // just the length.
    const auto not_wav =
        write("notes.txt", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'});
    struct Case {
        const char* name;
        // A path is a pick, an empty optional a cancelled dialog, and an error a dialog that
        // couldn't be shown.
        std::expected<std::optional<std::filesystem::path>, std::string> answer;
        std::string message;
    };
    // Cancelling is also an error outcome, but with empty text. The words in brackets are the
    // system's own error texts, so they depend on the platform's wording.
    const std::array cases{
        Case{"cancelled", std::optional<std::filesystem::path>{}, ""},
        Case{"no chooser", std::unexpected(std::string("no chooser")), "no chooser"},
        Case{"missing", folder / "gone.wav", "Couldn't open that file (No such file or directory)."},
        Case{"folder", folder, "Couldn't open that file (Is a directory)."},
        Case{"not a WAV", not_wav,
             "That file isn't a WAV. Export your reference as a WAV (16 or 24-bit) and try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReferenceOutcome outcome = run(c.answer);
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error(), c.message);
    }
}

// A stand-in chooser that never answers: it returns only when the job is stopped.
struct SilentChooser {
    // Shared because assigning the chooser to the job's dialog copies it; the test watches the
    // same flag that the copy sets.
    std::shared_ptr<std::atomic<bool>> shown = std::make_shared<std::atomic<bool>>(false);

    std::expected<std::optional<std::filesystem::path>, std::string> operator()(std::string_view,
                                                                                std::stop_token stop) const {
        std::mutex mutex;
        // The _any variant is needed because plain std::condition_variable has no wait that takes
        // a stop token.
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        shown->store(true);
        // The predicate never holds, so spurious wake-ups go back to waiting and only a stop
        // request ends the call.
        wake.wait(lock, stop, [] { return false; });
        return std::optional<std::filesystem::path>{};
    }
};

TEST(ReferenceJobThread, GoingWhileTheChooserIsOpenClosesItAtOnceAndDropsTheOutcome) {
    auto slot = std::make_shared<ReferenceSlot>();
    const SilentChooser chooser;
    auto job = std::make_unique<ReferenceJobThread>();
    job->dialog = chooser;
    ASSERT_TRUE(job->start(slot));
    while (!chooser.shown->load()) std::this_thread::yield();
    // Timed only once the chooser has been entered, so thread start-up doesn't count against the
    // one-second limit.
    const auto start = std::chrono::steady_clock::now();
    job.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    const std::lock_guard lock(slot->mutex);
    // The stopped chooser returns the same empty optional as a cancel, yet here nothing may be
    // stored, not even the empty error text.
    EXPECT_FALSE(slot->outcome.has_value());
}

TEST(ReferenceJobThread, AThreadThatCannotStartIsReported) {
    ReferenceJobThread job;
    // One byte is far too small a stack for a thread, so creation fails and start has to answer
    // false.
    job.stack_bytes = 1;
    EXPECT_FALSE(job.start(std::make_shared<ReferenceSlot>()));
}

}  // namespace
}  // namespace keld
