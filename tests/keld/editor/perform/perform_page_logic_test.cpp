// The PERFORM page without drawing: the scene operations it calls, motion presets, path
// recording, the page geometry and playing the pads.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "editor_fixture.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/editor/perform/morph_path.h"
#include "keld/editor/perform/motion_presets.h"
#include "keld/editor/perform/pad_kits.h"
#include "keld/editor/perform/pad_playing.h"
#include "keld/editor/perform/pad_sets.h"
#include "keld/editor/perform/perform_layout.h"

namespace keld {
namespace {

using test_editor::Gesture;

// The value of `id` in a scene slot; none for an empty slot or a missing id.
std::optional<float> stored(const std::optional<ParamSnapshot>& slot, std::string_view id) {
    if (!slot) return std::nullopt;
    for (const ParamValue& v : *slot)
        if (v.id == id) return v.value;
    return std::nullopt;
}

// Only overwrites: an id the snapshot lacks stays missing, so callers start from a full one made
// by collect_scene_values.
void put(ParamSnapshot& s, std::string_view id, float v) {
    for (ParamValue& e : s)
        if (e.id == id) e.value = v;
}

// A fresh instance under an editor state, with what the checks below read and set.
class PerformInstance : public test_editor::EditorFixture {
  public:
    using EditorFixture::host_;
    using EditorFixture::param;
    using EditorFixture::set;
    using EditorFixture::setter_;
    using EditorFixture::state_;

    // `plain` reads in the parameter's own units, `normalized` on the scale that scene slots
    // store.
    float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    float normalized(std::string_view id) const { return param(id).param->unmodulated_normalized(); }
    // The fixture's `set` takes a normalized value, so the plain one is converted first; a case
    // that needs an exact stored number, such as 0.9 for "revsec", calls `set` directly.
    void set_plain(std::string_view id, float v) {
        set(id, static_cast<float>(param(id).param->plain_to_normalized(v)));
    }
    PersistedFields& fields() const { return state_->params->fields; }
    SceneSet scenes() const { return *fields().scenes.read(); }
    // The ids whose value a gesture changed since the last clear, in order, once each.
    std::vector<std::string> changed_ids() const {
        // A linear search keeps the order of first change, which a set would lose. Begin and End
        // gestures are skipped, so a parameter that was only touched does not count.
        std::vector<std::string> ids;
        for (const Gesture& g : host_->gestures) {
            if (g.kind != Gesture::Set) continue;
            const std::string& id = state_->param_list.entries[g.index].id;
            if (std::ranges::find(ids, id) == ids.end()) ids.push_back(id);
        }
        return ids;
    }
};

class PerformLogic : public PerformInstance, public ::testing::Test {};

// [SECTION] Scenes

TEST(PerformScenes, SceneSavesKeepTheirEdgeCases) {
    struct Case {
        std::string name;
        std::function<void(PerformInstance&)> check;
    };
    const std::vector<Case> cases{
        {"no scene filled, MORPH on: the whole sound becomes the nearest scene",
         [](PerformInstance& t) {
             // At the centre the four scenes weigh 25% each, so this is also the tie case: the
             // last slot, index 3, takes the save.
             t.set_plain("mphon", 1);
             t.set_plain("mphx", 0.5f);
             t.set_plain("mphy", 0.5f);
             save_edits_to_nearest_scene(*t.state_);
             const SceneSet s = t.scenes();
             ASSERT_EQ(s.size(), 4u);
             EXPECT_FALSE(s[0] || s[1] || s[2]);
             EXPECT_EQ(s[3], collect_scene_values(*t.state_));  // (0.5, 0.5) is nearest to Ad-Lib
         }},
        {"a difference of exactly the tolerance is not written, one step beyond is",
         [](PerformInstance& t) {
             t.set_plain("mphon", 1);  // the dot at (0, 0): Verse weighs 1
             const float now = t.normalized("hpf");
             // The farthest stored value still within the tolerance, and the next one past it.
             float at = now - SCENE_EDIT_TOLERANCE;
             while (std::abs(now - at) > SCENE_EDIT_TOLERANCE) at = std::nextafter(at, now);
             // Float rounding can put `now - SCENE_EDIT_TOLERANCE` on either side of the limit.
             // The loop above moves up until the distance is within it, and this one moves down
             // while the next float still is. After both, `at` is the last float inside and its
             // lower neighbour the first outside.
             while (std::abs(now - std::nextafter(at, -1.0f)) <= SCENE_EDIT_TOLERANCE)
                 at = std::nextafter(at, -1.0f);
             const std::array<std::pair<float, bool>, 2> rows{
                 {{at, false}, {std::nextafter(at, -1.0f), true}}};
             // Each row writes its own Verse, alike in all but "hpf", so that one difference
             // decides whether the save writes.
             for (const auto& [scene_value, written] : rows) {
                 ParamSnapshot verse = collect_scene_values(*t.state_);
                 put(verse, "hpf", scene_value);
                 *t.fields().scenes.write() = SceneSet{verse, std::nullopt, std::nullopt, std::nullopt};
                 save_edits_to_nearest_scene(*t.state_);
                 EXPECT_EQ(stored(t.scenes()[0], "hpf"), written ? now : scene_value);
             }
         }},
        {"REVERB on in Verse and off in Hook: neither its switch nor its mix is written",
         [](PerformInstance& t) {
             t.set_plain("mphon", 1);
             t.set_plain("mphx", 0.5f);  // Hook is nearest
             ParamSnapshot verse = collect_scene_values(*t.state_);
             ParamSnapshot hook = verse;
             put(verse, "rev_on", 1.0f);
             put(hook, "rev_on", 0.0f);
             put(hook, "revsec", 0.25f);
             *t.fields().scenes.write() = SceneSet{verse, hook};
             // The live sound now has the reverb on at a mix of 0.9, against off and 0.25 in Hook.
             // A save that took this for an edit would switch the reverb on in Hook.
             t.set_plain("rev_on", 1);
             t.set("revsec", 0.9f);
             // A real edit beside the reverb: without it, a save that writes nothing at all would
             // pass too.
             t.set_plain("hpf", 350);
             save_edits_to_nearest_scene(*t.state_);
             const SceneSet s = t.scenes();
             ASSERT_EQ(s.size(), 4u);  // a stored list of two slots is padded to four
             EXPECT_EQ(stored(s[1], "rev_on"), 0.0f);
             EXPECT_EQ(stored(s[1], "revsec"), 0.25f);
             EXPECT_EQ(stored(s[1], "hpf"), t.normalized("hpf"));  // an ordinary edit is written
         }},
        {"performance and match ids: never by the edit save, always by save_active_scene",
         [](PerformInstance& t) {
             t.set_plain("mphon", 1);
             const ParamSnapshot verse = collect_scene_values(*t.state_);
             *t.fields().scenes.write() = SceneSet{verse, std::nullopt};
             t.set_plain("mphx", 0.2f);
             t.set_plain("pad1", 1);
             t.set_plain("mt_on", 1);
             save_edits_to_nearest_scene(*t.state_);
             for (const std::string_view id : {"mphx", "pad1", "mt_on"})
                 EXPECT_EQ(stored(t.scenes()[0], id), stored(verse, id)) << id;
             save_active_scene(*t.state_);
             // Comparing with a float also needs the id to be present; a missing one gives an
             // empty optional, which equals no number.
             for (const std::string_view id : {"mphx", "pad1", "mt_on"})
                 EXPECT_EQ(stored(t.scenes()[0], id), t.normalized(id)) << id;
         }},
        {"save_active_scene pads a list of two to four and writes the active slot",
         [](PerformInstance& t) {
             *t.fields().scenes.write() = SceneSet{std::nullopt, std::nullopt};
             // Index 2 lies past the end of the stored two-slot list, so padding has to come
             // before the write.
             t.set_plain("scene", 2);
             save_active_scene(*t.state_);
             const SceneSet s = t.scenes();
             ASSERT_EQ(s.size(), 4u);
             EXPECT_TRUE(s[2] && !s[0] && !s[1] && !s[3]);
             // This tests presence, not value: even a stored 0 would fail, because "scene" and
             // "scn_on" are not part of what a slot holds.
             EXPECT_FALSE(stored(s[2], "scene") || stored(s[2], "scn_on"));
         }},
        {"a \"scene\" value of 7 or -1 writes slot 3",
         [](PerformInstance&) {
             // Out of range does not clamp to the closer end: -1 gives 3, not 0. NaN ends in the
             // same slot, and 3.4 just loses its fraction.
             for (const float v : {7.0f, -1.0f, NAN, 3.4f}) EXPECT_EQ(active_scene_slot(v), 3u) << v;
             EXPECT_EQ(active_scene_slot(1.0f), 1u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PerformInstance fresh;  // every case starts from a new instance
        // An ASSERT inside a check returns from that lambda only, so the cases after it still run;
        // the trace names the one that failed.
        c.check(fresh);
    }
}

// [SECTION] Motion presets

TEST(MotionPresets, NoneComesFirstAndTheRestByLowerCaseName) {
    std::vector<std::string_view> names;
    for (const std::size_t row : motion_preset_order()) names.push_back(MOTION_PRESETS[row].name);
    // By name alone, "NONE" would fall between "Hook - Ad-Lib Lift" and "Quick Wobble"; it is put
    // in front.
    EXPECT_EQ(names, (std::vector<std::string_view>{"NONE (no motion)", "Bar Bounce", "Breathing Drift",
                                                    "Chaos Drift", "Figure-8 Dance", "Hook - Ad-Lib Lift",
                                                    "Quick Wobble", "Slow Orbit", "Stop Motion",
                                                    "Verse - Hook Swell", "Wide Orbit"}));
}

TEST_F(PerformLogic, ChoosingAPresetSetsTheMotionAndSwitchesMorphOn) {
    // The tests name a preset, while apply_motion_preset takes its row in the table. A name that
    // is not found gives the table's size, one past the last row, so the spelling has to match.
    const auto row_named = [](std::string_view name) {
        return static_cast<std::size_t>(std::ranges::find(MOTION_PRESETS, name, &MotionPreset::name) -
                                        MOTION_PRESETS.begin());
    };
    // NONE with MORPH off changes only the shape.
    set_plain("mphmot", 3);
    apply_motion_preset(*state_, *setter_, row_named("NONE (no motion)"));
    EXPECT_EQ(changed_ids(), std::vector<std::string>{"mphmot"});
    EXPECT_EQ(plain("mphmot"), 0.0f);
    EXPECT_EQ(plain("mphon"), 0.0f);
    // An empty list and a list of empty slots both count as nothing stored. With MORPH left off,
    // no blend takes over, so there is no sound to keep.
    EXPECT_FALSE(scenes().size() > 0 &&
                 std::ranges::any_of(scenes(), [](const auto& s) { return s.has_value(); }));

    struct Case {
        std::string_view name;
        float shape, division, size, x, y;
    };
    for (const Case c : {Case{"Stop Motion", 0, 2, 30, 0.5f, 0.5f}, Case{"Wide Orbit", 1, 0, 80, 0.5f, 0.5f},
                         Case{"Verse - Hook Swell", 3, 1, 100, 0.5f, 0.0f}}) {
        SCOPED_TRACE(c.name);
        // Each round starts with MORPH off, the condition for the sound to be kept. Slot 1 is
        // active, so the save must go there, whichever scene the dot is nearest to.
        set_plain("mphon", 0);
        set_plain("mphsync", 0);
        set_plain("scene", 1);
        set_plain("hpf", 420);
        apply_motion_preset(*state_, *setter_, row_named(c.name));
        EXPECT_EQ(plain("mphon"), 1.0f);
        EXPECT_EQ(plain("mphmot"), c.shape);
        EXPECT_EQ(plain("mphsync"), 1.0f);
        EXPECT_EQ(plain("mphdiv"), c.division);
        // Size and position have passed through the normalized scale and back, so rounding is
        // allowed for; the switches and choices must match exactly.
        EXPECT_NEAR(plain("mphsize"), c.size, 1e-3);
        EXPECT_NEAR(plain("mphx"), c.x, 1e-6);
        EXPECT_NEAR(plain("mphy"), c.y, 1e-6);
        // MORPH was off: the sound was kept in the active scene before the blend took over.
        EXPECT_EQ(stored(scenes()[1], "hpf"), normalized("hpf"));
    }
}

// [SECTION] Path recording

TEST(MorphPath, ResamplingEvensALoopOutToSixtyFourPoints) {
    // Five points around a square of side 0.5 (length 2): 64 points 1/32 apart along it.
    const std::vector<MorphPoint> drawn{
        {0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}, {0.25f, 0.25f}};
    const std::vector<MorphPoint> path = resample_path(drawn);
    // Point k lies k/32 along the line. The last, 63, is at 1.96875, which is (0.25, 0.28125) on
    // the fourth side, one step short of the start.
    ASSERT_EQ(path.size(), PATH_POINTS);
    EXPECT_EQ(path.front(), drawn.front());
    EXPECT_EQ(path[16], drawn[1]);  // a quarter of the length: the second corner
    const auto [x, y] = path[40];   // 40/64 of 2.0 = 1.25: half way along the third side
    EXPECT_NEAR(x, 0.5f, 1e-6);
    EXPECT_NEAR(y, 0.75f, 1e-6);
    // The end point of the loop is not repeated.
    EXPECT_NE(path.back(), drawn.back());

    // All points at one spot: kept as drawn.
    const std::vector<MorphPoint> still(6, MorphPoint{0.3f, 0.4f});
    // The total length is 0 here, so there is no distance to divide into steps. Six points come
    // back, so a caller cannot count on 64 in every case.
    EXPECT_EQ(resample_path(still), still);
}

TEST_F(PerformLogic, RecordingStoresAPathOnlyFromFivePointsAndClampsTheDrag) {
    toggle_path_recording(*state_);
    ASSERT_TRUE(state_->path_recording);
    // The last argument marks the start of a drag. This point and the three after it make four,
    // one below the minimum, and -0.3 and 1.7 are clamped to 0 and 1.
    record_path_point(*state_, -0.3f, 0.2f, true);
    for (const float x : {0.4f, 0.6f, 1.7f}) record_path_point(*state_, x, 0.5f, false);
    EXPECT_EQ(state_->path_buffer.front(), (MorphPoint{0.0f, 0.2f}));
    EXPECT_EQ(state_->path_buffer.back(), (MorphPoint{1.0f, 0.5f}));
    EXPECT_FALSE(finish_path_recording(*state_, *setter_));  // four points: still armed
    EXPECT_TRUE(state_->path_recording);
    EXPECT_TRUE(fields().morph_path.read()->empty());

    record_path_point(*state_, 0.1f, 0.1f, true);  // a new drag starts a new buffer
    // 1 + 4 = 5 points, the smallest number accepted.
    for (const float x : {0.2f, 0.3f, 0.4f, 0.5f}) record_path_point(*state_, x, x, false);
    EXPECT_TRUE(finish_path_recording(*state_, *setter_));
    EXPECT_FALSE(state_->path_recording);
    EXPECT_TRUE(state_->path_buffer.empty());
    EXPECT_EQ(fields().morph_path.read()->size(), PATH_POINTS);
    EXPECT_EQ(plain("mphon"), 1.0f);
    EXPECT_EQ(plain("mphmot"), 6.0f);
    EXPECT_EQ(state_->assist_log.back().text, PATH_RECORDED);
}

// [SECTION] Geometry

TEST(PerformLayout, PadPositionsClampInTheMarginAndStayFiniteOnShortPages) {
    const PerformLayout l = perform_layout({0, 0, 1400, 800}, false);
    const ControlRect& pad = l.pad;
    EXPECT_EQ(pad.width(), pad.height());
    struct Case {
        float px, py, x, y;
    };
    // Positions run from 0 to 1 between margins 10 pixels inside each edge, with y growing
    // downwards. The third row lies inside the margins, 2 and 3 pixels from the edges, and clamps
    // to 0 and 1.
    for (const Case c : {Case{pad.x0 + 10, pad.y0 + 10, 0, 0}, Case{pad.x1 - 10, pad.y1 - 10, 1, 1},
                         Case{pad.x0 + 2, pad.y1 - 3, 0, 1}, Case{pad.cx(), pad.cy(), 0.5f, 0.5f}}) {
        SCOPED_TRACE(fmt::format("({}, {})", c.px, c.py));
        const auto [x, y] = morph_position_at(pad, c.px, c.py);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
    }
    EXPECT_EQ(morph_readout(0.5f, 0.5f),
              "Verse 25%  \u00b7  Hook 25%  \u00b7  Bridge 25%  \u00b7  Ad-Lib 25%");

    // A page too short for the pad: no negative side, and every position finite and in range.
    const PerformLayout short_page = perform_layout({0, 0, 1400, 240}, false);
    EXPECT_EQ(short_page.side, 0.0f);
    // With a side of 0 there is no positive width left between the margins to scale by. NaN is
    // among the inputs too and must still come out as a position.
    for (const float p : {-50.0f, 0.0f, 84.0f, 400.0f, NAN}) {
        const auto [x, y] = morph_position_at(short_page.pad, p, p);
        // A comparison with NaN is false, so this one expression also turns down a result that is
        // not finite.
        EXPECT_TRUE(x >= 0 && x <= 1 && y >= 0 && y <= 1) << p;
    }

    // Eight pads in two columns, none overlapping the next.
    const ControlRect p0 = fx_pad_rect(l, 0), p1 = fx_pad_rect(l, 1), p2 = fx_pad_rect(l, 2);
    EXPECT_EQ(p0.x0, l.xf);
    EXPECT_FLOAT_EQ(p1.x1, l.xr);
    EXPECT_LT(p0.y1, p2.y0);
    EXPECT_LE(fx_pad_rect(l, 7).y1, l.area_bottom);
}

// [SECTION] Pads

TEST_F(PerformLogic, HoldPlaysAPadOnlyWhilePressedAndEndsItsGestureWhenLeft) {
    // Pad indices count from 0 and parameter ids from 1, so index 2 plays "pad3".
    const std::uint32_t pad3 = param("pad3").index;
    hold_pad(*state_, *setter_, 2, true);
    hold_pad(*state_, *setter_, 2, true);  // held on: nothing more
    EXPECT_TRUE(pad_on(*state_, 2));
    // Compared as a whole list: the second press adds nothing, and no End appears while the pad is
    // down, since one press has to reach the host as one gesture.
    EXPECT_EQ(host_->gestures, (std::vector<Gesture>{{Gesture::Begin, pad3, 0}, {Gesture::Set, pad3, 1}}));
    hold_pad(*state_, *setter_, 2, false);
    EXPECT_FALSE(pad_on(*state_, 2));
    EXPECT_EQ(host_->gestures.back(), (Gesture{Gesture::End, pad3, 0}));

    // A pad still held when the page stops drawing goes off with its gesture closed.
    host_->gestures.clear();
    hold_pad(*state_, *setter_, 5, true);
    release_held_pads(*state_, *setter_);
    EXPECT_FALSE(pad_on(*state_, 5));
    EXPECT_FALSE(state_->pads_held[5]);
    EXPECT_EQ(host_->gestures.back().kind, Gesture::End);
}

TEST_F(PerformLogic, ModeAndAllOffSwitchEveryPadThatIsOnOff) {
    // Clicks latch a pad even before the mode is flipped; pad_latch turns true only further down.
    latch_pad_click(*state_, *setter_, 0);
    latch_pad_click(*state_, *setter_, 6);
    EXPECT_TRUE(pad_on(*state_, 0) && pad_on(*state_, 6) && any_pad_on(*state_));
    host_->gestures.clear();
    flip_pad_mode(*state_, *setter_);
    EXPECT_TRUE(state_->pad_latch);
    EXPECT_FALSE(any_pad_on(*state_));
    EXPECT_EQ(changed_ids(), (std::vector<std::string>{"pad1", "pad7"}));  // the pads that were on, only
    // A pad has to be on before the call, or the last check would hold without it.
    latch_pad_click(*state_, *setter_, 3);
    switch_pads_off(*state_, *setter_);
    EXPECT_FALSE(any_pad_on(*state_));
}

TEST_F(PerformLogic, ANewInstanceShowsTheClassicBoard) {
    const std::vector<PadConfig> pads = current_pads(*state_);
    std::vector<std::string> captions;
    std::vector<int> colours;
    for (const PadConfig& p : pads) {
        captions.push_back(pad_caption(p));
        colours.push_back(p.color);
        EXPECT_TRUE(p.name.empty());
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"THROW", "WASH", "STUTTER", "TAPE STOP", "FILTER", "PHONE",
                                                  "OCT DOWN", "ROBOT"}));
    EXPECT_EQ(colours, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));
    EXPECT_EQ(pad_value_line(pads[0]), "time 1/4 \u00b7 feedback 60%");
    EXPECT_EQ(pad_value_line(pads[1]), "huge reverb \u00b7 tail rings on");
    // The hint counts pads from 1, so index 6 reads "Pad 7", and with the last argument true it
    // speaks of editing.
    EXPECT_EQ(pad_hint(pads[6], 6, true),
              "Pad 7: click to edit it (Drops the vocal one octave while held, for deep villain or "
              "pitched-down moments.)");

    // The board is the "Classic" kit; with no saved sets, "My Kits" holds nothing.
    const std::vector<PadKit> catalogue = pad_kit_catalogue(load_pad_sets());
    // The kit is found by comparing pads, with no remembered choice, so a board counts as a kit
    // only while its pads match.
    EXPECT_EQ(matching_kit(catalogue, pads), std::optional<std::size_t>{0});
    EXPECT_FALSE(std::ranges::any_of(catalogue, [](const PadKit& k) { return k.category == MY_KITS; }));
}

TEST_F(PerformLogic, ClassicKitsBuildFromTheirCompactEntriesAndLoadWhole) {
    const std::vector<PadKit> kits = classic_pad_kits();
    ASSERT_EQ(kits.size(), 9u);
    const PadKit& ad_lib = kits[1];
    EXPECT_EQ(ad_lib.name, "Ad-Lib Kit");
    // A compact entry can give a time by name; it becomes a knob value from 0 to 1, here 11 / 18 =
    // 0.611.
    EXPECT_FLOAT_EQ(ad_lib.pads[1].a, 11.0f / 18.0f);  // "1/8D"
    EXPECT_EQ(ad_lib.pads[4].color, 6);
    const PadConfig& pitch_up = ad_lib.pads[7];
    EXPECT_EQ(pad_caption(pitch_up), "Pitch Up");
    EXPECT_FLOAT_EQ(pitch_up.a, 0.7f);
    EXPECT_FLOAT_EQ(pitch_up.b, 0.5f);  // a rack effect's other knobs sit in the middle
    // Without a name the same effect shows its own, so "Pitch Up" above is the kit's name for the
    // pad.
    EXPECT_EQ(pad_caption({.effect = pitch_up.effect}), "Pitch Shifter");

    load_pad_kit(*state_, kits[5]);
    EXPECT_EQ(current_pads(*state_), kits[5].pads);
    EXPECT_EQ(state_->assist_log.back().text, "Pad kit \"DJ Transitions\" loaded: 8 new pads.");
    EXPECT_EQ(matching_kit(kits, current_pads(*state_)), std::optional<std::size_t>{5});
}

}  // namespace
}  // namespace keld
