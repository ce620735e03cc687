// The voices' stage, its controls and the DOUBLER tab on headless frames.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "keld/editor/panels/doubler_panel.h"
#include "keld/editor/panels/doubler_rules.h"
#include "keld/editor/panels/voice_stage.h"
#include "keld/editor/toolkit/time_sync.h"
#include "keld/editor/visuals/ring_band_levels.h"
#include "panel_areas.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

constexpr float PANEL_C = (TAB_BODY.x1 - TAB_BODY.x0 - 24) / 3;
constexpr ControlRect STAGE{TAB_BODY.x0, TAB_BODY.y0, TAB_BODY.x0 + PANEL_C, TAB_BODY.y0 + 196};

class Doubler : public UiFixture, public ::testing::Test {
  protected:
    float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    void put(std::string_view id, float plain) { param(id).param->set_plain(plain); }
    // One frame of the tab; `before` runs ahead of it (input the fixture does not set).
    template <typename Before>
    void tab(float x, float y, bool down, Before&& before) {
        state_->hint.clear();
        ++state_->frame_count;
        before();
        frame(x, y, down, [&] { doubler_panel(ui_, *setter_, *state_, TAB_BODY); });
        ImGuiIO& io = ImGui::GetIO();
        io.KeyShift = false;
        io.MouseDown[1] = false;
    }
    void tab(float x, float y, bool down) {
        tab(x, y, down, [] {});
    }
    // Where double n's dot is drawn while the stage shows `shape` (no height).
    ImVec2 dot(std::size_t n, std::uint64_t shape) const {
        const StageGeometry g = stage_geometry(STAGE, shape);
        const auto id = [&](std::string_view base) { return fmt::format("{}_{}", base, n + 1); };
        const float y = plain(id("vback")) > 0.5f ? -1.0f : plain(id("vfb")) / 100;
        const StagePoint p = stage_floor_point(shape, plain(id("vpan")) / 100, y);
        const float raise =
            shape == 0 ? 0.0f : std::clamp(plain(id("vz")) / 100, -1.0f, 1.0f) * g.scale_y * 0.3f;
        return {g.cx + p.x * g.scale_x, g.cy - p.y * g.scale_y - raise};
    }
    void place(std::size_t n, float pan, float fb) {
        put(fmt::format("vpan_{}", n + 1), pan);
        put(fmt::format("vfb_{}", n + 1), fb);
        put(fmt::format("vz_{}", n + 1), 0);
        put(fmt::format("von_{}", n + 1), 1);
    }
    // Doubles 1-4 spread along the front so their dots do not overlap.
    void spread() {
        for (std::size_t n = 0; n < 4; ++n) place(n, -75.0f + 50.0f * static_cast<float>(n), 60);
    }
};

// [SECTION] The filter response

TEST(DoublerFilterGain, CutsFollowTheirAnalogPrototypes) {
    constexpr float FAR_HIGH = 1e9f, FAR_LOW = 1e-3f;
    struct Case {
        std::string_view name;
        DoublerFilter f;
        float hz, want_db;
    };
    const std::array cases{
        Case{"low cut alone, 12 dB, at its cutoff",
             {.low_slope = 1, .low_hz = 200, .high_hz = FAR_HIGH},
             200,
             -3.01f},
        Case{"low cut alone, 6 dB, at its cutoff",
             {.low_slope = 0, .low_hz = 200, .high_hz = FAR_HIGH},
             200,
             -3.01f},
        Case{"low cut, 48 dB, at its cutoff",
             {.low_slope = 3, .low_hz = 200, .high_hz = FAR_HIGH},
             200,
             -3.01f},
        Case{"low cut, 12 dB, an octave below",
             {.low_slope = 1, .low_hz = 200, .high_hz = FAR_HIGH},
             100,
             -12.30f},
        Case{"high cut, 24 dB, at its cutoff",
             {.high_slope = 2, .low_hz = FAR_LOW, .high_hz = 5000},
             5000,
             -3.01f},
        Case{"a slope past the list is 48 dB",
             {.low_slope = 9, .low_hz = 200, .high_hz = FAR_HIGH},
             100,
             -48.16f},
        Case{"both far away: flat",
             {.low_slope = 1, .high_slope = 1, .low_hz = 20, .high_hz = 20000},
             1000,
             0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(20.0f * std::log10(doubler_filter_gain(c.f, c.hz)), c.want_db, 0.02f);
    }
    const DoublerFilter resonant{.low_slope = 1, .low_hz = 200, .high_hz = FAR_HIGH, .low_resonance = 1.0f};
    EXPECT_GT(doubler_filter_gain(resonant, 200), 1.0f) << "resonance lifts the cutoff";
}

// A 1 kHz sine through the doubler's spectrum: the loudest band reads 0 dB, far bands the
// -48 dB floor, and a low cut at 2 kHz takes its own response off what is kept.
TEST(DoublerSpectrum, ShowsTheInputRelativeToItsPeakAndWhatTheFilterKeeps) {
    constexpr float RATE = 48000.0f;
    std::array<std::atomic<float>, 4096> ring{};
    for (std::size_t i = 0; i < ring.size(); ++i)
        ring[i] = 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 1000.0f * static_cast<float>(i) / RATE);
    std::array<float, DOUBLER_SPECTRUM_BANDS> levels{};
    ASSERT_EQ(magnitude_spectrum(ring, ring.size(), 2048, RATE, doubler_spectrum_edges(), levels),
              levels.size());
    const DoublerFilter cut{.low_slope = 3, .low_hz = 2000, .high_hz = 20000};
    std::vector<DoublerSpectrumPoint> points;
    doubler_spectrum_points(levels, cut, points);
    ASSERT_EQ(points.size(), DOUBLER_SPECTRUM_BANDS);
    EXPECT_GT(points.front().hz, 20.0f);
    EXPECT_LT(points.back().hz, 20000.0f);
    const auto loudest = std::ranges::max_element(points, {}, &DoublerSpectrumPoint::raw_db);
    EXPECT_FLOAT_EQ(loudest->raw_db, 0.0f);
    EXPECT_NEAR(loudest->hz, 1000.0f, 100.0f) << "within a band (bands are a tenth wide)";
    EXPECT_NEAR(loudest->kept_db, 20.0f * std::log10(doubler_filter_gain(cut, loudest->hz)), 1e-3f);
    EXPECT_LT(loudest->kept_db, -20.0f) << "an octave under a 48 dB cut";
    EXPECT_FLOAT_EQ(points.front().raw_db, -48.0f);

    std::ranges::fill(levels, -95.0f);
    doubler_spectrum_points(levels, cut, points);
    EXPECT_TRUE(points.empty()) << "a voice this quiet is not drawn";
}

// [SECTION] The follow rule

TEST_F(Doubler, FollowMovesADoubleByItsDelayButNeverOnTheFirstFrame) {
    struct Case {
        std::string_view name;
        float pan, fb, want;
    };
    constexpr std::array cases{Case{"centre", 0, 20, 56}, Case{"hard left", -100, 20, 0},
                               Case{"hard right", 100, 20, 0},
                               Case{"behind the line stays behind", 0, -30, -56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("vpan_1", c.pan);
        put("vfb_1", c.fb);
        put("vdel_1", 30);
        tab(-100, -100, false);  // stores what it sees
        EXPECT_FLOAT_EQ(plain("vfb_1"), c.fb) << "a frame without a delay change moves nothing";
        put("vdel_1", 12);
        tab(-100, -100, false);
        EXPECT_FLOAT_EQ(plain("vfb_1"), c.want);
    }
    EXPECT_FLOAT_EQ(follow_front_back(12, 0, 0), 56.0f);
}

TEST_F(Doubler, FollowLeavesADoubleWhosePlaceMovedWithItsDelay) {
    put("vpan_2", 0);
    put("vfb_2", 20);
    put("vdel_2", 30);
    tab(-100, -100, false);
    put("vdel_2", 12);
    put("vfb_2", 10);
    tab(-100, -100, false);
    EXPECT_FLOAT_EQ(plain("vfb_2"), 10.0f);
}

// [SECTION] The mirror rule

class DoublerMirror : public Doubler {
  protected:
    void SetUp() override {
        if (auto w = state_->params->fields.dbl_mirror.write()) *w = true;
        place(0, -30, 40);
        place(1, 30, 40);
        place(2, -60, 10);
        place(3, 60, 10);
        for (int n = 1; n <= 4; ++n) put(fmt::format("vdel_{}", n), 20);  // the follow rule stays still
        tab(-100, -100, false);                                           // the first snapshot
    }
    // A frame in which the user holds a button (far from every control).
    void acting() { tab(TAB_BODY.x0 + 5, TAB_BODY.y1 + 40, true); }
};

TEST_F(DoublerMirror, AMovedDoubleMovesItsPartnerOppositeInThatFrame) {
    put("vpan_1", -50);
    put("vdet_1", 12);
    put("vgain_1", -4);
    put("vz_1", 30);
    put("vdep_1", 40);
    acting();
    EXPECT_FLOAT_EQ(plain("vpan_2"), 50);
    EXPECT_FLOAT_EQ(plain("vdet_2"), -12);
    EXPECT_FLOAT_EQ(plain("vgain_2"), -4);
    EXPECT_FLOAT_EQ(plain("vz_2"), 30);
    EXPECT_FLOAT_EQ(plain("vdep_2"), 40);
    EXPECT_FLOAT_EQ(plain("vfb_2"), 40);
    EXPECT_FLOAT_EQ(plain("vpan_3"), -60) << "the other pair did not move";
}

TEST_F(DoublerMirror, TheFirstOfAPairWinsAndLocksAndIdleChangesStopIt) {
    put("vpan_3", -20);
    put("vpan_4", 90);
    acting();
    EXPECT_FLOAT_EQ(plain("vpan_4"), 20) << "when both change, the first wins";

    put("vlock_2", 1);
    put("vpan_1", -10);
    acting();
    EXPECT_FLOAT_EQ(plain("vpan_2"), 30) << "a locked partner is not moved";
    put("vpan_2", 70);
    acting();
    EXPECT_FLOAT_EQ(plain("vpan_1"), -10) << "a locked double does not move its partner";
    put("vlock_2", 0);

    put("vpan_1", -80);
    tab(-100, -100, false);  // automation while the user is idle
    acting();
    EXPECT_FLOAT_EQ(plain("vpan_2"), 70) << "an idle change is never mirrored";
}

TEST_F(DoublerMirror, ModulationIsNeitherComparedNorCopied) {
    param("vpan_1").param->set_modulation_offset(0.1f);
    acting();
    EXPECT_FLOAT_EQ(plain("vpan_2"), 30) << "an LFO's offset is no change";
    put("vgain_1", -3);
    acting();
    EXPECT_FLOAT_EQ(plain("vpan_2"), 30) << "the stored pan is copied, not the modulated one";
    param("vpan_1").param->set_modulation_offset(0.0f);
}

// [SECTION] The stage

TEST_F(Doubler, StageGeometryIsWideOnOffAndSquareInARoom) {
    const StageGeometry off = stage_geometry(STAGE, 0), room = stage_geometry(STAGE, 3);
    EXPECT_GT(off.half_w, off.half_h);
    EXPECT_FLOAT_EQ(room.half_w, room.half_h);
    EXPECT_FLOAT_EQ(off.scale_x, 0.9f * off.half_w);
    EXPECT_FLOAT_EQ(room.scale_x, room.scale_y);
}

TEST_F(Doubler, DraggingADotMovesItsVoiceAndKeepsItInTheRoom) {
    spread();
    put("droom", 5);  // triangle
    put("vback_2", 1);
    put("vfb_2", -100);
    const StageGeometry g = stage_geometry(STAGE, 5);
    const ImVec2 from = dot(1, 5);
    tab(from.x, from.y, true);
    EXPECT_FLOAT_EQ(plain("vback_2"), 1.0f);
    tab(from.x + 10, from.y - 10, true);
    EXPECT_FLOAT_EQ(plain("vback_2"), 0.0f) << "a drag from behind switches behind off";
    // Far out to the left and front: outside the triangle's walls.
    tab(g.cx - 0.98f * g.scale_x, g.cy - 0.98f * g.scale_y, true);
    tab(g.cx - 0.98f * g.scale_x, g.cy - 0.98f * g.scale_y, false);
    EXPECT_EQ(state_->selected_double, 1);
    EXPECT_TRUE(point_in_stage(5, plain("vpan_2") / 100 * 0.999f, plain("vfb_2") / 100 * 0.999f))
        << plain("vpan_2") << ", " << plain("vfb_2");
    EXPECT_LT(plain("vpan_2"), -10.0f);
}

TEST_F(Doubler, ShapeOffIgnoresHeightAndShiftDragMovesTheDot) {
    spread();
    put("droom", 0);
    put("vz_1", 80);
    const ImVec2 from = dot(0, 0);  // shape Off draws no raise
    const auto shift = [] { ImGui::GetIO().KeyShift = true; };
    tab(from.x, from.y, true, shift);
    tab(from.x + 20, from.y, true, shift);
    tab(from.x + 20, from.y, false, shift);
    EXPECT_GT(plain("vpan_1"), -75.0f) << "Shift+drag on Off moves the dot";
    EXPECT_FLOAT_EQ(plain("vz_1"), 80.0f);

    put("droom", 3);
    put("vz_1", 0);
    const ImVec2 at = dot(0, 3);
    const float pan = plain("vpan_1");
    tab(at.x, at.y, true, shift);
    tab(at.x, at.y - 20, true, shift);
    tab(at.x, at.y - 20, false, shift);
    EXPECT_GT(plain("vz_1"), 0.0f) << "in a room Shift+drag up raises the voice";
    EXPECT_FLOAT_EQ(plain("vpan_1"), pan);
}

TEST_F(Doubler, ClicksWheelAndDoubleClickOnADot) {
    spread();
    put("droom", 3);
    put("vgain_3", -6);
    const ImVec2 d = dot(2, 3);

    // Two wheel notches in one frame: 1 dB.
    tab(d.x, d.y, false, [] { ImGui::GetIO().MouseWheel = 2.0f; });
    EXPECT_FLOAT_EQ(plain("vgain_3"), -5.0f);

    // A right-click only flips the voice.
    const float pan = plain("vpan_3");
    tab(d.x, d.y, false, [] { ImGui::GetIO().MouseDown[1] = true; });
    tab(d.x, d.y, false);
    EXPECT_FLOAT_EQ(plain("von_3"), 0.0f);
    EXPECT_FLOAT_EQ(plain("vpan_3"), pan);
    EXPECT_EQ(state_->selected_double, 2);

    // A click on an off voice turns it on.
    tab(d.x, d.y, true);
    tab(d.x, d.y, false);
    EXPECT_FLOAT_EQ(plain("von_3"), 1.0f);

    // A double-click resets place and behind only.
    put("vback_3", 1);
    put("vz_3", 40);
    const ImVec2 at = dot(2, 3);
    for (bool down : {true, false, true, false}) tab(at.x, at.y, down);
    EXPECT_FLOAT_EQ(plain("vpan_3"), param("vpan_3").param->default_plain());
    EXPECT_FLOAT_EQ(plain("vfb_3"), param("vfb_3").param->default_plain());
    EXPECT_FLOAT_EQ(plain("vz_3"), param("vz_3").param->default_plain());
    EXPECT_FLOAT_EQ(plain("vback_3"), param("vback_3").param->default_plain());
    EXPECT_FLOAT_EQ(plain("vgain_3"), -5.0f) << "level is left";
    EXPECT_FLOAT_EQ(plain("von_3"), 1.0f) << "on is left";
}

// [SECTION] The map and the table

TEST_F(Doubler, MapDragSetsDelayAndDetuneWithinThePlot) {
    put("vdel_1", 150.0f);  // beyond the map: drawn at its right edge
    put("vdet_1", 0);
    const float pl = TAB_BODY.x0 + PANEL_C + 12 + 22, wp = PANEL_C - 44, y0 = TAB_BODY.y0 + 98;
    const float x = pl + std::min(plain("vdel_1") / 100.0f, 1.0f) * wp;
    tab(x, y0, true);
    tab(x + 30, y0 - 40, true);
    tab(pl + wp + 50, y0 - 40, true);
    tab(pl + wp + 50, y0 - 40, false);
    EXPECT_FLOAT_EQ(plain("vdel_1"), 100.0f) << "never past 100 ms";
    EXPECT_NEAR(plain("vdet_1"), 50.0f, 0.5f);
}

TEST_F(Doubler, TableCellsFlipOnLockAndSlope) {
    const float top = TAB_BODY.y0 + 208 + 14 + 5;
    const std::size_t steps = state_->history.steps.size();
    put("von_2", 0);
    tab(TAB_BODY.x0 + 24, top + 29 + 12, true);
    tab(TAB_BODY.x0 + 24, top + 29 + 12, false);
    EXPECT_FLOAT_EQ(plain("von_2"), 1.0f);
    EXPECT_EQ(state_->selected_double, 1);
    EXPECT_EQ(state_->history.steps.size(), steps + 1);

    tab(TAB_BODY.x0 + 54 + 10, top + 12, true);
    tab(TAB_BODY.x0 + 54 + 10, top + 12, false);
    EXPECT_FLOAT_EQ(plain("vlock_1"), 1.0f);
    EXPECT_EQ(state_->history.steps.size(), steps + 1) << "the lock pushes no undo step";

    // The low cut's slope button is on double 2's row, after the ten cells and a 12-point gap.
    const float low = TAB_BODY.x0 + 48 + 6 + 20 + 6 + (68 + 68 + 74 + 68 + 62 + 56 + 68 + 68) + 8 * 6 + 12;
    put("dbllcs", 3);
    tab(low + 35, top + 29 + 12, true);
    tab(low + 35, top + 29 + 12, false);
    EXPECT_FLOAT_EQ(plain("dbllcs"), 0.0f) << "48 dB steps round to 6 dB";
}

TEST_F(Doubler, DelayHeaderSwitchesAllFourDelaysToNoteValues) {
    const float x = TAB_BODY.x0 + 48 + 6 + 20 + 6 + 68 + 6 + 68 + 6 + 37, y = TAB_BODY.y0 + 208 + 7;
    for (std::size_t row = 7; row < 11; ++row) set_time_sync(*state_, row, -1);  // as the audio side starts
    tab(x, y, true);
    tab(x, y, false);
    for (int n = 1; n <= 4; ++n) {
        const auto row = time_sync_index(*state_, param(fmt::format("vdel_{}", n)));
        ASSERT_TRUE(row);
        EXPECT_EQ(time_sync_division(*state_, *row), 2);
    }
    tab(x, y, true);
    tab(x, y, false);
    EXPECT_LT(time_sync_division(*state_, *time_sync_index(*state_, param("vdel_1"))), 0);
}

}  // namespace
}  // namespace keld::test_editor
