// The TAKE strip on headless frames with a fake render: PLAY, WAIT... and the render's completion,
// cancel, LISTEN, the output change, the AT and OUT menus, DRAG MIDI without a drag step, and the
// status text.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <imgui.h>

#include "keld/editor/pitchedit/pitch_editor_panel.h"
#include "keld/editor/pitchedit/take_playback.h"
#include "keld/pitchedit/take_render_job.h"
#include "keld/stages/take/take_store.h"
#include "pitch_panel_area.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

constexpr float STRIP_Y = 46;  // the strip's controls span 36 .. 56
constexpr float PLAY_X = 80, AT_X = 180, OUT_X = 300, RENDER_X = 480, MIDI_X = 720;
constexpr float MENU_ROW0_Y = 99;  // the take menu's first row: 88 .. 110

// A render that holds until released (or cancelled), then gives four seconds of 0.1.
struct FakeRender {
    // Atomic because the render thread counts while the test reads. The release flag below stays
    // set once finish_render() has set it, so a later render would not hold.
    std::atomic<int> calls{0};
    std::atomic<bool> release{false};
    // The returned function keeps a pointer to this object, which must therefore outlive the
    // thread running it. It looks at cancel between waits of 1 ms, and a cancelled render gives no
    // take at all.
    TakeRenderFn fn() {
        return [this](const TakeRecorder& take, const TakeRenderRequest& r,
                      TakeRenderProgress p) -> std::optional<RenderedTake> {
            ++calls;
            while (!release.load()) {
                if (p.cancel.load() != 0) return std::nullopt;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return RenderedTake{.choice = r.choice,
                                .mask = r.mask,
                                .audio = std::vector<float>(2 * 48000 * 4, 0.1f),
                                .take_start = take.store.start.load(),
                                .sample_rate = 48000.0f};
        };
    }
};

class TakePanel : public UiFixture, public ::testing::Test {
  protected:
    // Puts the fake render in place before a frame can ask for one, then sets up a take of 2 s. At
    // 120 BPM a beat is 24000 samples, so the single note, steps 32 to 47, covers samples 48000 to
    // 72000.
    TakePanel() {
        SharedState& sh = *state_->shared;
        sh.render_thread.render = render_.fn();
        TakeStore& store = sh.take->store;
        store.sample_rate = 48000.0f;
        store.tempo = 120.0f;
        store.start = 48000;  // 1 s .. 3 s: beats 2 .. 6
        store.end = 3 * 48000;
        for (std::uint64_t s = 32; s < 48; ++s) sh.take->cells.captured[s].store(60.0f);
        state_->pitch_edit.follow = false;
    }
    // The thread has to stop here: render_ is destroyed before the base class that holds state_,
    // so a render still waiting would go on reading a dead object.
    ~TakePanel() override { state_->shared->render_thread.stop(); }
    void draw(float x, float y, bool down) {
        frame(x, y, down, [&] { pitch_editor_panel(ui_, *setter_, *state_, AREA); });
    }
    void click_at(float x, float y) {
        draw(x, y, true);
        draw(x, y, false);
    }
    // Waits until the worker clears render_busy, then draws a frame, since the panel takes in a
    // finished render while drawing; without that frame the checks would still see the old status.
    void finish_render() {
        render_.release = true;
        while (state_->shared->render_busy.load() != 0) std::this_thread::yield();
        draw(-10, -10, false);
    }
    bool toast_contains(std::string_view text) const {
        for (const AssistLine& line : state_->assist_log)
            if (line.text.find(text) != std::string::npos) return true;
        return false;
    }
    static float step_x(double step) {
        return ROLL_X0 + static_cast<float>(step / 16.0 / 32.0) * (ROLL_X1 - ROLL_X0);
    }
    static float note_y(float n) { return ROLL_Y1 - (n - 53.0f) / 14.0f * (ROLL_Y1 - ROLL_Y0); }
    SharedState& sh() { return *state_->shared; }
    FakeRender render_;
};

TEST_F(TakePanel, PlayTwiceStartsOneRenderThenPlaysHalfASecondBeforeTheTake) {
    draw(-10, -10, false);
    EXPECT_EQ(state_->pitch_edit.take_status, "take 0:02 · not rendered");
    click_at(PLAY_X, STRIP_Y);
    click_at(PLAY_X, STRIP_Y);
    // The fake is still holding, so the second click finds a render under way and must not start
    // another; the call count is checked once it has finished.
    EXPECT_EQ(sh().render_busy.load(), 1);
    EXPECT_TRUE(state_->pitch_edit.play_when_done);  // the button reads WAIT...
    finish_render();
    EXPECT_EQ(render_.calls.load(), 1);
    EXPECT_EQ(state_->pitch_edit.take_status, "take 0:02 · WAV ready");
    EXPECT_EQ(sh().take_listen.load(), 1);
    // Half a second is 24000 samples, so playback starts at 24000. The end is set to the largest
    // value, which is in effect no end.
    EXPECT_EQ(sh().take_pos.load(), 48000u - 24000u) << "the view starts at 0, far before the take";
    EXPECT_EQ(sh().take_end.load(), ~std::uint64_t{0});
    click_at(PLAY_X, STRIP_Y);  // STOP
    EXPECT_EQ(sh().take_listen.load(), 0);

    // An edit makes the WAV old.
    sh().take->cells.edit[40].store(1.0f);
    draw(-10, -10, false);
    EXPECT_EQ(state_->pitch_edit.take_status, "take 0:02 · edited since last WAV");
}

TEST_F(TakePanel, CancelKeepsTheOldPreviewAndExport) {
    click_at(RENDER_X, STRIP_Y);  // RENDER WAV
    EXPECT_EQ(sh().render_busy.load(), 1);
    EXPECT_FALSE(state_->pitch_edit.play_when_done);
    // This test leaves release unset, so the fake gets out of its wait only through the cancel
    // flag.
    click_at(RENDER_X, STRIP_Y);  // the progress bar cancels
    EXPECT_EQ(sh().render_cancel.load(), 1);
    while (sh().render_busy.load() != 0) std::this_thread::yield();
    draw(-10, -10, false);
    // No render came before this one, so what the cancel has to keep is the empty state: no
    // preview and no export.
    EXPECT_EQ(sh().take_holder.take, nullptr);
    EXPECT_FALSE(sh().take_export.last);
    EXPECT_EQ(state_->pitch_edit.take_status, "take 0:02 · not rendered");
    EXPECT_EQ(sh().take_listen.load(), 0);
}

TEST_F(TakePanel, ListenRendersFirstThenPlaysTheNoteOnly) {
    draw(-10, -10, false);
    click_at(172 + 32.0f * 8 + 14, 13);  // the Listen tool
    click_at(step_x(40), note_y(60.0f));
    EXPECT_EQ(sh().render_busy.load(), 1);
    finish_render();
    // Beats 2 .. 3: 48000 .. 72000, from 50 ms before to 150 ms after.
    EXPECT_EQ(sh().take_pos.load(), 48000u - 2400u);
    // 50 ms is 2400 samples and 150 ms is 7200, so LISTEN plays 45600 to 79200, where PLAY sets no
    // end.
    EXPECT_EQ(sh().take_end.load(), 72000u + 7200u);
    EXPECT_EQ(sh().take_listen.load(), 1);
    // Nothing changed since: LISTEN plays at once.
    sh().take_listen = 0;
    // Position and listen flag are cleared by hand to show that the click sets the position anew
    // while the call count stays at 1.
    sh().take_pos = 0;
    click_at(step_x(40), note_y(60.0f));
    EXPECT_EQ(render_.calls.load(), 1);
    EXPECT_EQ(sh().take_pos.load(), 48000u - 2400u);
}

TEST_F(TakePanel, ChangingTheOutputStopsPlaybackAndMenusSwitch) {
    draw(-10, -10, false);
    sh().take_listen = 1;
    click_at(AT_X, STRIP_Y);
    EXPECT_TRUE(state_->pitch_edit.take_menu_open);
    EXPECT_EQ(state_->pitch_edit.take_menu_kind, TAKE_MENU_AT);
    click_at(OUT_X, STRIP_Y);  // OUT while AT is open: switches
    EXPECT_TRUE(state_->pitch_edit.take_menu_open);
    EXPECT_EQ(state_->pitch_edit.take_menu_kind, TAKE_MENU_OUT);
    // Opening and switching menus leaves playback alone; it takes a changed output, and the next
    // frame, to stop it.
    EXPECT_EQ(sh().take_listen.load(), 1);
    // The 13 rows of 22 points run from 88 to 374, so y 390 falls in the row after them. 0x3fff
    // has bits 0 to 13 set.
    click_at(430, 390);  // FULL CHAIN under the 13 rows
    EXPECT_EQ(*state_->params->fields.pe_out.read(), 0x3fffu);
    draw(-10, -10, false);
    EXPECT_EQ(sh().take_listen.load(), 0);
    click_at(300, 650);  // a press outside closes the menu
    EXPECT_FALSE(state_->pitch_edit.take_menu_open);
}

TEST_F(TakePanel, SectionsAlreadyInTheTakeCannotBeTicked) {
    // capture_point says where in the chain the take was recorded. CLEANUP comes before DYNAMICS,
    // so it is already in the sound and its tick is refused; TUNE comes later and can be added.
    sh().take->store.capture_point = section::DYNAMICS;
    click_at(OUT_X, STRIP_Y);
    click_at(OUT_X, MENU_ROW0_Y);  // CLEANUP: in the take
    EXPECT_EQ(*state_->params->fields.pe_out.read(), 0u);
    click_at(OUT_X, MENU_ROW0_Y + 3 * 22);  // TUNE
    EXPECT_EQ(*state_->params->fields.pe_out.read(), 1u << section::TUNE);
    EXPECT_TRUE(state_->pitch_edit.take_menu_open) << "the OUT menu stays open";
}

TEST_F(TakePanel, AtMenuWritesTheCapturePointAndCloses) {
    click_at(AT_X, STRIP_Y);
    click_at(AT_X, MENU_ROW0_Y + 22);  // AFTER CLEANUP, first of the default chain
    EXPECT_EQ(*state_->params->fields.pe_capture_at.read(), section::CLEANUP);
    EXPECT_FALSE(state_->pitch_edit.take_menu_open);
    draw(-10, -10, false);
    // The menu sets the point for the next capture, while the take in hand keeps its own, INPUT;
    // the status names both because they differ.
    EXPECT_EQ(state_->pitch_edit.take_status, "take recorded at INPUT · CAPTURE again for AFTER CLEANUP");
}

TEST_F(TakePanel, DragMidiWithoutADragStepNamesTheSavedFile) {
    // The button is held over four moves of 10 points, so the panel sees a drag and not a click.
    draw(MIDI_X, STRIP_Y, true);
    for (int i = 1; i <= 4; ++i) draw(MIDI_X + 10.0f * i, STRIP_Y, true);
    draw(MIDI_X + 40, STRIP_Y, false);
    EXPECT_TRUE(toast_contains("Couldn't start the drag here. The MIDI file is saved at:\n"));
    EXPECT_TRUE(toast_contains("ZT KELD Melody 001.mid"));
}

TEST(TakeOutput, CapturePointsAndTexts) {
    ChainOrder tune_first{3, 0, 1, 2, 12, 4, 13, 5, 6, 7, 8, 9, 10};
    // Capture points are the sections ahead of TUNE: none when TUNE leads the chain, three in the
    // default order.
    EXPECT_TRUE(capture_points(tune_first).empty());
    EXPECT_EQ(capture_points(DEFAULT_ORDER), (std::vector<SectionId>{0, 1, 2}));
    EXPECT_EQ(output_sections_text((1u << section::TUNE) | (1u << section::REVERB)), "TUNE + REVERB");
    EXPECT_EQ(output_sections_text(1u << section::PITCH_EDIT), "");

    const auto take = take_recorder_new();
    take->store.sample_rate = 48000.0f;
    take->store.start = 0;
    // 67.9 s shows as 1:07 because the seconds are cut off, not rounded.
    take->store.end = static_cast<std::uint64_t>(67.9 * 48000);
    EXPECT_EQ(take_status_text(take->store, TAKE_AT_INPUT, {.current = true, .last = "a.wav"}),
              "take 1:07 · WAV ready");
    take->store.end = 0;
    EXPECT_EQ(take_status_text(take->store, TAKE_AT_INPUT, {}), "no take recorded yet");
}

}  // namespace
}  // namespace keld::test_editor
