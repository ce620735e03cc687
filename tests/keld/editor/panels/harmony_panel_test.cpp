// The HARMONY tab: interval texts, the MIRROR L/R rule, backing styles, chord shapes, voicings,
// snapshots and the side view, on headless frames where the pointer matters.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "keld/editor/panels/backing_styles.h"
#include "keld/editor/panels/harmony_actions.h"
#include "keld/editor/panels/harmony_panel.h"
#include "keld/editor/panels/harmony_texts.h"
#include "panel_areas.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

// Left edge of the wide column beside the style column; the header's buttons and the voice tabs
// are measured from it.
constexpr float X2 = TAB_BODY.x0 + 248;
// Middle of the header row: 74 down to its top and 13 more, 87 below the top of the tab.
constexpr float HEADER_Y = TAB_BODY.y0 + 74 + 13;

class Harmony : public UiFixture, public ::testing::Test {
  protected:
    float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    // Writes to the parameter directly and not through setter_, so preparing a test leaves no undo
    // step of its own.
    void put(std::string_view id, float plain) { param(id).param->set_plain(plain); }
    static std::string v(std::string_view base, int n) { return fmt::format("{}_{}", base, n); }
    // Runs one frame of the tab. The hint is emptied first so a test sees only what this frame
    // shows, and the frame count moves on. The callback comes after that and before drawing, which
    // lets a test change input that this frame must already see.
    template <typename Before>
    void tab(float x, float y, bool down, Before&& before) {
        state_->hint.clear();
        ++state_->frame_count;
        before();
        frame(x, y, down, [&] { voices_stage_view(ui_, *setter_, *state_, TAB_BODY); });
        // Lets the right button go again, so a callback that presses it holds it for this frame
        // only.
        ImGui::GetIO().MouseDown[1] = false;
    }
    void tab(float x, float y, bool down) {
        tab(x, y, down, [] {});
    }
    // A hover frame first: the row's child area must exist before a press reaches it.
    void click(float x, float y) {
        tab(x, y, false);
        tab(x, y, true);
        tab(x, y, false);
    }
    // The header's snapshot slot i (0..4): after MIDI, six shapes and VOICINGS with their gaps.
    static float slot_x(std::size_t i) {
        // The widths add up to 476 before the first slot, so slot 0 has its centre at X2 + 487 and
        // slot 4 at X2 + 591. A change to the header's layout has to be repeated here.
        return X2 + 84 + 8 + 6 * 48 + 4 + 84 + 8 + 26.0f * static_cast<float>(i) + 11;
    }
    // Shapes stand 48 apart with the centre 22 in, so shape 3 is at X2 + 258.
    static float shape_x(std::size_t k) { return X2 + 84 + 8 + 48.0f * static_cast<float>(k) + 22; }
    std::vector<std::optional<ParamSnapshot>> snaps() const {
        auto r = state_->params->fields.harm_snaps.read();
        return r ? *r : std::vector<std::optional<ParamSnapshot>>{};
    }
};

// [SECTION] Texts

TEST(HarmonyTexts, IntervalNamesAndShortScales) {
    struct Case {
        std::int32_t steps;
        std::string_view want;
    };
    // Steps count from 0 and names from 1, so 2 steps are a 3rd. Up to 12 steps keep a single
    // name; from 13 on octaves of 7 are split off: 13 is 7 + 6, an octave and a 7th, and 16 is 14
    // + 2, two octaves and a 3rd.
    constexpr std::array cases{Case{0, "Unison"},  Case{2, "+3rd"},        Case{-3, "-4th"},
                               Case{7, "+Oct"},    Case{12, "+13th"},      Case{13, "+1 Oct+7th"},
                               Case{14, "+2 Oct"}, Case{16, "+2 Oct+3rd"}, Case{-14, "-2 Oct"},
                               Case{-1, "-2nd"}};
    for (const Case& c : cases) EXPECT_EQ(interval_name(c.steps), c.want) << c.steps;
    EXPECT_EQ(short_scale_text("Major"), "Maj");
    EXPECT_EQ(short_scale_text("Minor"), "Min");
    EXPECT_EQ(short_scale_text("Hijazkar"), "Hijazkar") << "8 characters are kept whole";
    EXPECT_EQ(short_scale_text("Hungarian"), "Hungari.") << "9 are cut to 7 and a dot";
    EXPECT_EQ(listener_label(false, 60.0f), "LEAD");
    // The note is rounded to the nearest semitone: 57.4 becomes 57, which is A3, and 59.6 becomes
    // 60, C4. Without a listener note the label is LEAD.
    EXPECT_EQ(listener_label(true, 57.4f), "A3");
    EXPECT_EQ(listener_label(true, 59.6f), "C4");
    EXPECT_TRUE(is_harmony_snapshot_id("hint_3"));
    EXPECT_TRUE(is_harmony_snapshot_id("h_on"));
    EXPECT_TRUE(is_harmony_snapshot_id("hbglue"));
    EXPECT_TRUE(is_harmony_snapshot_id("hmode"));
    // Starting with h is not enough to belong to a snapshot: these ids stay outside, so a recall
    // leaves them as they are.
    EXPECT_FALSE(is_harmony_snapshot_id("hroom"));
    EXPECT_FALSE(is_harmony_snapshot_id("hlead"));
    EXPECT_FALSE(is_harmony_snapshot_id("vpan_1"));
}

// hsm decides for each voice: 2 counts semitones, 1 counts scale steps and 0 follows hmode. The
// label takes the voice from 0 while the ids count from 1, so voice 0 reads hsm_1.
TEST_F(Harmony, IntervalLabelsFollowTheVoicesCountingMode) {
    put("hmode", 1);
    put("hsm_1", 2);  // Fixed: semitones even while IN SCALE is on
    EXPECT_EQ(interval_label(*state_, 0, 4), "+4 st");
    EXPECT_EQ(interval_label(*state_, 0, 0), "+0 st");
    EXPECT_EQ(interval_label(*state_, 0, -3), "-3 st");
    put("hmode", 0);
    put("hsm_2", 1);  // In Scale even under SEMITONES
    EXPECT_EQ(interval_label(*state_, 1, 2), "+3rd");
    put("hsm_3", 0);  // Global follows hmode
    EXPECT_EQ(interval_label(*state_, 2, 2), "+2 st");
}

// [SECTION] Backing styles

TEST(BackingStyles, TheListIsNoneThenByName) {
    // The order holds table indices by place in the list. NONE is kept first and the rest are
    // sorted by name, where digits come before letters.
    const auto order = backing_style_order();
    constexpr std::array<std::string_view, 5> first{"NONE (as set)", "90s R&B Group", "Afrobeats Group",
                                                    "Airy Female Backs", "Anthem Gang"};
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(BACKING_STYLES[order[i]].name, first[i]);
    EXPECT_EQ(BACKING_STYLES[order[16]].name, "Gospel Choir Behind");
    EXPECT_EQ(BACKING_STYLES[order[30]].name, "Whisper Doubles");
    // Spot checks of the table: Mass Choir's seventh voice, Dream Pop's third.
    EXPECT_TRUE(BACKING_STYLES[11].voices[6].on);
    EXPECT_FLOAT_EQ(BACKING_STYLES[11].voices[6].interval, 11);
    EXPECT_FLOAT_EQ(BACKING_STYLES[28].voices[2].delay, 50);
    EXPECT_FALSE(BACKING_STYLES[19].voices[1].on);
}

// Applying a style writes all voices except locked ones: voices it uses are set and placed, and
// one it does not use, here the seventh, is switched off. Voice 3 gets values no style would be
// expected to leave alone, so a write to it would show.
TEST_F(Harmony, GospelChoirWithALockedVoiceLeavesItAndTurnsTheSeventhOff) {
    put("h_on", 0);
    put("hon_7", 1);
    put("hlock_3", 1);
    put("hint_3", 5);
    put("hpan_3", 12);
    put("hfb_3", 33);
    apply_backing_style(*setter_, *state_, 1);
    EXPECT_FLOAT_EQ(plain("h_on"), 1.0f) << "a style turns harmony on";
    EXPECT_FLOAT_EQ(plain("hbstyle"), 1.0f);
    EXPECT_FLOAT_EQ(plain("hint_1"), 2);
    EXPECT_FLOAT_EQ(plain("hpan_2"), 70);
    EXPECT_FLOAT_EQ(plain("hint_6"), 9);
    EXPECT_FLOAT_EQ(plain("hon_7"), 0);
    EXPECT_FLOAT_EQ(plain("hint_3"), 5) << "the locked voice is left";
    EXPECT_FLOAT_EQ(plain("hpan_3"), 12);
    EXPECT_FLOAT_EQ(plain("hfb_3"), 33) << "and not placed";
    EXPECT_FLOAT_EQ(plain("hbdist"), 60);

    // Going back to NONE clears the style's own tone and distance but keeps the voices as they
    // are. h_on is put to 0 first to show that NONE does not switch harmony on.
    put("hbtone", 20);
    put("h_on", 0);
    const float hint1 = plain("hint_1");
    apply_backing_style(*setter_, *state_, 0);
    EXPECT_FLOAT_EQ(plain("hbstyle"), 0);
    EXPECT_FLOAT_EQ(plain("hbtone"), 0);
    EXPECT_FLOAT_EQ(plain("hbdist"), 0);
    EXPECT_FLOAT_EQ(plain("h_on"), 0) << "NONE touches no switch";
    EXPECT_FLOAT_EQ(plain("hint_1"), hint1);
}

TEST_F(Harmony, StyleArrowsWrapAroundTheList) {
    state_->selected_harmony_voice = 0;
    // Find ◀ by its hint: the column's strip sits below the knobs; scan the column's left edge.
    float arrow_y = -1;
    // The hint is emptied for every frame, so the first match really is the arrow's own row.
    for (float y = TAB_BODY.y0 + 200; y < TAB_BODY.y1 && arrow_y < 0; y += 2) {
        tab(TAB_BODY.x0 + 8 + 11, y, false);
        if (state_->hint.starts_with("Previous / next backing style")) arrow_y = y;
    }
    ASSERT_GT(arrow_y, 0);
    put("hbstyle", 0);
    click(TAB_BODY.x0 + 8 + 11, arrow_y);
    // hbstyle holds a table index, not a place in the list. Stepping back from NONE must therefore
    // reach the last style by name, whatever its index.
    EXPECT_EQ(BACKING_STYLES[static_cast<std::size_t>(plain("hbstyle"))].name, "Whisper Doubles");
    // The strip is 200 wide, so the other arrow's centre is 11 in from its right end; from the
    // last entry it wraps to NONE.
    click(TAB_BODY.x0 + 8 + 200 - 11, arrow_y);
    EXPECT_FLOAT_EQ(plain("hbstyle"), 0);
}

// [SECTION] Chord shapes, voicings and snapshots

TEST(HarmonyVoicings, NoneThenTheFactoryLibraryByName) {
    std::vector<std::string> names;
    for (const Voicing& v : harmony_voicings()) names.push_back(v.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"NONE (voices off)", "Add9 Shimmer", "Close Above (3rd + 5th)",
                                        "Close Below (lead on top)", "Drop 2 (4-part)", "Drop 3 (4-part)",
                                        "Gospel 4-Part", "Octaves", "Power 5ths", "R&B 9th Stack",
                                        "Spread Open", "Sus Float", "Thirds Both Ways"}));
    const auto list = harmony_voicings();
    // NONE carries just one value for each of the seven voices, and no header values.
    EXPECT_EQ(list[0].values.size(), 7u);
    // "Octaves": the header values, two voices, five voices off.
    const ParamSnapshot& octaves = list[7].values;
    // Five of the 16 are the voices switched off, which leaves 11 for the header and the two
    // voices. The places are checked too, so the order within the snapshot counts.
    ASSERT_EQ(octaves.size(), 16u);
    EXPECT_EQ(octaves[0], (ParamValue{"h_on", 1.0f}));
    EXPECT_EQ(octaves[4], (ParamValue{"hint_1", -7.0f}));
    EXPECT_EQ(octaves[6], (ParamValue{"hlev_1", -12.4f}));
    EXPECT_EQ(octaves.back(), (ParamValue{"hon_7", 0.0f}));
}

// A shape sets hmode and every unlocked voice, including those it does not list, which go off. A
// locked voice keeps its switch, interval and counting mode, and the same holds when a voicing is
// applied directly.
TEST_F(Harmony, ChordShapesLeaveLockedVoicesAlone) {
    put("hmode", 0);
    put("hlock_2", 1);
    put("hint_2", 3);
    put("hon_2", 0);
    put("hsm_2", 2);
    put("hon_5", 1);
    click(shape_x(3), HEADER_Y);  // Octaves
    EXPECT_FLOAT_EQ(plain("hmode"), 1);
    EXPECT_FLOAT_EQ(plain("hint_1"), 7);
    EXPECT_FLOAT_EQ(plain("hon_1"), 1);
    EXPECT_FLOAT_EQ(plain("hint_2"), 3);
    EXPECT_FLOAT_EQ(plain("hon_2"), 0);
    EXPECT_FLOAT_EQ(plain("hsm_2"), 2);
    EXPECT_FLOAT_EQ(plain("hon_5"), 0) << "unlisted voices go off";

    // Voice 4 starts with a mode of its own, so the reset to Global can be told from a value that
    // was 0 all along.
    put("hsm_4", 1);
    put("hon_4", 1);
    ParamSnapshot none;
    for (int n = 1; n <= 7; ++n) none.push_back({v("hon", n), 0.0f});
    apply_voicing(*setter_, *state_, none);
    EXPECT_FLOAT_EQ(plain("hon_1"), 0);
    EXPECT_FLOAT_EQ(plain("hon_4"), 0);
    EXPECT_FLOAT_EQ(plain("hsm_4"), 0) << "to Global";
    EXPECT_FLOAT_EQ(plain("hsm_2"), 2) << "locked";
    // The number is parsed, so a plus sign is accepted. Only 1 to 7 are voices; 0 means the id
    // belongs to none, which also covers ids without a number.
    EXPECT_EQ(voice_of_id("hon_+3"), 3u);
    EXPECT_EQ(voice_of_id("hon_8"), 0u);
    EXPECT_EQ(voice_of_id("hmix"), 0u);
}

TEST_F(Harmony, SnapshotSlotsStoreRecallAndEmpty) {
    if (auto w = state_->params->fields.harm_snaps.write())
        *w = {ParamSnapshot{{"hint_1", 0.5f}}, std::nullopt};
    // The stored list has only two entries, one of them empty; slots beyond its end count as empty
    // instead of being read.
    EXPECT_EQ(harmony_snapshot_filled(*state_), (std::array<bool, 5>{true, false, false, false, false}));

    put("hint_1", 4);
    // Storing in the last slot makes the list grow from two entries to five.
    click(slot_x(4), HEADER_Y);  // an empty slot stores
    auto s = snaps();
    ASSERT_EQ(s.size(), 5u);
    ASSERT_TRUE(s[4]);
    for (const ParamValue& pv : *s[4]) EXPECT_TRUE(is_harmony_snapshot_id(pv.id)) << pv.id;
    EXPECT_TRUE(
        std::any_of(s[4]->begin(), s[4]->end(), [](const ParamValue& pv) { return pv.id == "hint_1"; }));
    EXPECT_NE(state_->assist_log.back().text.find("Harmony snapshot 5 saved"), std::string::npos);

    // Changes and locks the voice, so the recall has to override the lock. It restores the whole
    // snapshot as one undo step.
    put("hint_1", -2);
    put("hlock_1", 1);
    const std::size_t steps = state_->history.steps.size();
    click(slot_x(4), HEADER_Y);  // a filled slot recalls, locks or not
    EXPECT_FLOAT_EQ(plain("hint_1"), 4);
    EXPECT_EQ(state_->history.steps.size(), steps + 1);

    tab(slot_x(4), HEADER_Y, false);
    // A right click empties the slot. The button is down in this frame only, and the next one
    // shows it released.
    tab(slot_x(4), HEADER_Y, false, [] { ImGui::GetIO().MouseDown[1] = true; });
    tab(slot_x(4), HEADER_Y, false);
    EXPECT_FALSE(snaps()[4]);

    // Entries past the fifth are kept.
    if (auto w = state_->params->fields.harm_snaps.write()) w->resize(7);
    // Writing slot 1 must not cut the list back to the five slots shown.
    store_harmony_snapshot(*state_, 1);
    EXPECT_EQ(snaps().size(), 7u);
}

// [SECTION] MIRROR L/R and the stage

TEST_F(Harmony, MirrorCopiesTheMovedVoiceToItsPartnerInThatFrame) {
    if (auto w = state_->params->fields.harm_mirror.write()) *w = true;
    put("hpan_1", -30);
    put("hpan_2", 30);
    // Gives the mirror a frame with the old values; movement is judged against the frame before,
    // so without it there would be nothing to compare with.
    tab(-100, -100, false);
    put("hpan_1", -50);
    put("hlev_1", -7);
    put("hdel_1", 20);
    put("hfor_1", 1.5f);
    put("hfb_1", -40);
    put("hz_1", 25);
    put("hback_1", 1);
    tab(TAB_BODY.x1 - 50, TAB_BODY.y1 + 30, true);  // the user holds a button somewhere
    // Pan changes its sign on the way to the partner, -50 to 50, while level, delay, depth, height
    // and the rest are copied as they are.
    EXPECT_FLOAT_EQ(plain("hpan_2"), 50);
    EXPECT_FLOAT_EQ(plain("hlev_2"), -7);
    EXPECT_FLOAT_EQ(plain("hdel_2"), 20);
    EXPECT_FLOAT_EQ(plain("hfor_2"), 1.5f);
    EXPECT_FLOAT_EQ(plain("hfb_2"), -40);
    EXPECT_FLOAT_EQ(plain("hz_2"), 25);
    EXPECT_FLOAT_EQ(plain("hback_2"), 1);

    // Moves both voices of the pair 5 and 6 in one frame to show which wins: 5 at 10 makes 6 go to
    // -10, and the 90 is lost.
    put("hpan_7", 40);
    put("hpan_5", 10);
    put("hpan_6", 90);
    tab(TAB_BODY.x1 - 50, TAB_BODY.y1 + 30, true);
    EXPECT_FLOAT_EQ(plain("hpan_6"), -10) << "the first of a pair wins";
    EXPECT_FLOAT_EQ(plain("hpan_7"), 40) << "voice 7 is never mirrored";
}

// Dragging in the side view must set hz alone, although the pointer also moves 2 points sideways.
// The press needs voice 1 in the middle of the view, which both of its zero values ensure.
TEST_F(Harmony, SideViewDragChangesOnlyHeight) {
    put("harm3d", 1);
    put("hon_1", 1);
    put("hfb_1", 0);
    put("hz_1", 0);
    put("hpan_1", -20);
    put("hlev_1", -30);                                 // the smallest dot
    // With the other six far down, the press in the middle can only take hold of voice 1.
    for (int n = 2; n <= 7; ++n) put(v("hz", n), -90);  // out of the way
    const float ys = TAB_BODY.y0 + 108, x1 = TAB_BODY.x1;
    const float cx = ((x1 - 128) + (x1 - 14)) / 2, cy = ((ys + 74) + (TAB_BODY.y1 - 40)) / 2;
    const float ph = (TAB_BODY.y1 - 40) - (ys + 74);
    tab(cx, cy, true);
    tab(cx + 2, cy - 20, true);
    // A height of 100 lies 0.45 of the view's height above the middle, so half of that distance
    // has to give 50.
    tab(cx + 2, cy - 0.45f * ph * 0.5f, true);
    tab(cx + 2, cy - 0.45f * ph * 0.5f, false);
    EXPECT_NEAR(plain("hz_1"), 50, 1);
    EXPECT_FLOAT_EQ(plain("hpan_1"), -20);
    EXPECT_FLOAT_EQ(plain("hfb_1"), 0);
}

TEST_F(Harmony, VoiceTabsSelectAndDoubleClickToggles) {
    // Not a valid voice, so the 3 read later can only come from the click.
    state_->selected_harmony_voice = 9;
    const float w = 106, y = TAB_BODY.y0 + 54;
    // Tabs are 106 wide with 4 between, so the fourth has its centre at 330 + 53 = 383 from X2.
    const float x = X2 + 3 * (w + 4) + w / 2;
    put("hon_4", 0);
    click(x, y);
    EXPECT_EQ(state_->selected_harmony_voice, 3);
    // Same spot right after the first click, so it counts as a double-click; a single click
    // selects the voice but leaves its switch alone.
    click(x, y);
    EXPECT_FLOAT_EQ(plain("hon_4"), 1) << "the second click of a double-click toggles";
}

}  // namespace
}  // namespace keld::test_editor
