// The audio thread of a playing instance while its PITCH EDIT tab toggles CAPTURE and edits notes:
// it allocates nothing.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <imgui.h>

#include "keld/editor/frame/new_editor_state.h"
#include "keld/editor/pitchedit/pitch_editor_panel.h"
#include "keld/editor/pitchedit/pitch_roll.h"
#include "keld/pitchedit/take_render_job.h"
#include "keld/plugin/descriptor.h"
#include "keld/plugin/keld_plugin.h"
#include "support/alloc_counter.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

constexpr float RATE = 48000.0f;
constexpr std::uint32_t BLOCK = 256;
constexpr std::size_t LOOP_BLOCKS = 200;  // about a second of song, inside the take's first page

class NoHost final : public fw::HostServices {
  public:
    bool is_main_thread() const noexcept override { return true; }
    bool is_audio_thread() const noexcept override { return true; }
    void log(fw::LogSeverity, std::string_view) const noexcept override {}
};

class PitchEditRealtime : public UiFixture, public ::testing::Test {
  protected:
    PitchEditRealtime() {
        fw::InitContext init{latency_, services_};
        EXPECT_TRUE(plugin_->initialize(
            keld_audio_port_configs()[1],
            {.sample_rate = RATE, .max_block = BLOCK, .process_mode = fw::ProcessMode::Realtime}, init));
        plugin_->reset();
        // The editor works on the plug-in's own parameters and cells.
        state_ = new_editor_state(std::shared_ptr<KeldParams>(std::shared_ptr<void>{}, &plugin_->params()),
                                  plugin_->shared());
        host_ = std::make_unique<RecordingHost>(state_->param_list);
        setter_ = std::make_unique<HostSetter>(*host_, state_->edit_log);
        set("pe_on", 1.0f);
    }

    // Plays `passes` loops of the song's first second: a 220 Hz tone with the transport running.
    void play(std::size_t passes, std::atomic<bool>* done) {
        fw::Transport transport{.playing = true, .tempo = 120.0};
        std::uint64_t n = 0;
        for (std::size_t b = 0; b < passes * LOOP_BLOCKS; ++b) {
            for (std::size_t k = 0; k < BLOCK; ++k, ++n)
                left_[k] = right_[k] =
                    0.3f * std::sin(2.0f * 3.14159265f * 220.0f * static_cast<float>(n) / RATE);
            transport.song_pos_beats = static_cast<double>((b % LOOP_BLOCKS) * BLOCK) / RATE * 2.0;
            std::array<float*, 2> channels{left_.data(), right_.data()};
            fw::ProcessContext context{transport, {}, out_, latency_};
            out_.clear();
            plugin_->process(fw::Buffer{channels, BLOCK}, {}, context);
        }
        if (done) done->store(true);
    }

    // Made before the audio thread counts.
    std::vector<float> left_ = std::vector<float>(BLOCK), right_ = std::vector<float>(BLOCK);
    fw::OutputEvents out_;
    fw::LatencyReport latency_;
    NoHost services_;
    std::unique_ptr<KeldPlugin> plugin_ = keld_plugin_default();
};

TEST_F(PitchEditRealtime, CaptureToggledAndNotesEditedWhilePlayingAllocateNothingOnTheAudioThread) {
    // A first pass captures the song's first second, so the take's page exists and notes show.
    plugin_->shared()->capture_on.store(1);
    play(1, nullptr);
    plugin_->shared()->capture_on.store(0);
    ASSERT_FALSE(notes_in_view(plugin_->shared()->take->cells, state_->pitch_edit.view).empty());
    state_->pitch_edit.follow = false;
    state_->pitch_edit.tool = TOOL_DRAW;

    std::atomic<bool> done{false};
    std::size_t allocations = 0;
    std::thread audio([&] {
        test::AllocationCounter counter;
        play(8, &done);
        allocations = counter.count();
    });
    const ControlRect area{0, 0, 1000, 700};
    std::size_t frames = 0;
    for (bool down = false; !done.load(); ++frames) {
        // CAPTURE at (43, 13) every 20 frames; otherwise Draw strokes over the first beats.
        const bool capture_click = frames % 20 < 2;
        down = capture_click ? frames % 20 == 0 : (frames % 6 < 4);
        const float x = capture_click ? 43.0f : 40.0f + static_cast<float>(frames % 40);
        const float y = capture_click ? 13.0f : 300.0f + static_cast<float>(frames % 7) * 20.0f;
        frame(x, y, down, [&] { pitch_editor_panel(ui_, *setter_, *state_, area); });
    }
    audio.join();
    EXPECT_GT(frames, 20u) << "the editor ran while the audio played";
    EXPECT_FALSE(state_->params->fields.pitch_edits.read()->empty()) << "the strokes edited notes";
    EXPECT_EQ(allocations, 0u);
}

TEST_F(PitchEditRealtime, ThirtySecondsOfCaptureWithPagesReadiedAndPreviewPlaybackAllocateNothing) {
    SharedState& sh = *plugin_->shared();
    // The preview that plays afterwards, made before the audio thread counts.
    {
        auto lock = sh.take_holder.lock.write();
        sh.take_holder.take = std::make_shared<const RenderedTake>(
            RenderedTake{.audio = std::vector<float>(2 * 48000, 0.25f), .sample_rate = RATE});
    }
    const ControlRect area{0, 0, 1000, 700};
    frame(-10, -10, false, [&] { pitch_editor_panel(ui_, *setter_, *state_, area); });
    play(1, nullptr);  // the first blocks after activation, before the count
    sh.capture_on.store(1);
    state_->pitch_edit.follow = false;

    // The audio runs ahead of real time, so after each second of song it waits for one editor frame
    // (outside the plug-in) rather than outrun the readying.
    constexpr std::size_t SECOND = static_cast<std::size_t>(RATE) / BLOCK;
    std::atomic<std::uint64_t> frames_drawn{0};
    std::atomic<bool> done{false};
    std::size_t allocations = 0;
    std::thread audio([&] {
        test::AllocationCounter counter;
        fw::Transport transport{.playing = true, .tempo = 120.0};
        std::uint64_t n = 0;
        for (std::size_t b = 0; b < 31 * SECOND; ++b) {
            if (b == 30 * SECOND) {
                sh.capture_on.store(0);
                sh.take_pos.store(0);
                sh.take_end.store(~std::uint64_t{0});
                sh.take_listen.store(1);  // the last second plays the preview
            }
            if (b % SECOND == 0) {
                const std::uint64_t seen = frames_drawn.load();
                while (frames_drawn.load() < seen + 2) std::this_thread::yield();
            }
            for (std::size_t k = 0; k < BLOCK; ++k, ++n)
                left_[k] = right_[k] =
                    0.3f * std::sin(2.0f * 3.14159265f * 220.0f * static_cast<float>(n) / RATE);
            transport.song_pos_beats = static_cast<double>(b * BLOCK) / RATE * 2.0;
            std::array<float*, 2> channels{left_.data(), right_.data()};
            fw::ProcessContext context{transport, {}, out_, latency_};
            out_.clear();
            plugin_->process(fw::Buffer{channels, BLOCK}, {}, context);
        }
        allocations = counter.count();
        done.store(true);
    });
    while (!done.load()) {
        frame(-10, -10, false, [&] { pitch_editor_panel(ui_, *setter_, *state_, area); });
        frames_drawn.fetch_add(1);
    }
    audio.join();
    EXPECT_GE(sh.take->store.end.load(), static_cast<std::uint64_t>(29 * RATE)) << "30 s were captured";
    EXPECT_EQ(left_[0], 0.25f) << "the preview played";
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
}  // namespace keld::test_editor
