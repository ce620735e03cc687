#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "keld/editor/visuals/before_after_scope.h"
#include "keld/editor/visuals/fx_rack_model.h"
#include "keld/editor/visuals/scope_window.h"
#include "keld/editor/visuals/visual_params.h"
#include "visual_view_fixture.h"

namespace keld {
namespace {

using ScopeRing = std::array<std::atomic<float>, 4096>;

// The ring as the audio side leaves it after writing samples 0 .. write - 1 of `f`.
template <typename F>
void fill(ScopeRing& ring, std::uint64_t write, F f) {
    for (std::uint64_t p = write - ring.size(); p < write; ++p) ring[p % ring.size()].store(f(p));
}

TEST(ScopeWindow, TriggerStartsAtARisingCrossingOrHalfTheRingBack) {
    static ScopeRing before, after;
    // Silence: no crossing, the floor peak, every point on the centre line.
    fill(before, 5000, [](std::uint64_t) { return 0.0f; });
    fill(after, 5000, [](std::uint64_t) { return 0.0f; });
    ScopeWindow w;
    scope_window(before, after, 5000, w);
    EXPECT_EQ(scope_trigger(before, 5000), 0u);
    EXPECT_FLOAT_EQ(w.peak, SCOPE_PEAK_FLOOR);
    const ControlRect plot{0, 0, 1024, 100};
    std::array<ImVec2, SCOPE_WINDOW> pts{};
    scope_points(w.after, plot, w.peak, pts);
    for (const ImVec2& p : pts) ASSERT_FLOAT_EQ(p.y, 50.0f);
    EXPECT_FLOAT_EQ(pts[512].x, 512.0f);

    // A DC offset that creeps up: no crossing, so the window starts 2048 samples before the write
    // position; the peak is the window's largest magnitude of both rings.
    fill(before, 5000, [](std::uint64_t p) { return 0.3f + 1e-6f * static_cast<float>(p); });
    fill(after, 5000, [](std::uint64_t p) { return -0.5f - 1e-6f * static_cast<float>(p); });
    scope_window(before, after, 5000, w);
    EXPECT_FLOAT_EQ(w.before[0], 0.3f + 1e-6f * (5000 - 2048));
    EXPECT_FLOAT_EQ(w.after[1023], -0.5f - 1e-6f * (5000 - 2048 + 1023));
    EXPECT_FLOAT_EQ(w.peak, 0.5f + 1e-6f * (5000 - 2048 + 1023));
    // The peak reaches 45 % of the plot's height from its centre.
    scope_points(w.after, plot, w.peak, pts);
    EXPECT_NEAR(pts[1023].y, 50.0f + 45.0f, 1e-3f);
}

TEST(ScopeWindow, SteadySineStartsEveryFrameAtTheSamePhase) {
    static ScopeRing before, after;
    const auto sine = [](std::uint64_t p) {
        return 0.7f * static_cast<float>(
                          std::sin(2.0 * std::numbers::pi * 220.0 * static_cast<double>(p) / 48000.0));
    };
    std::array<float, 3> first{};
    std::size_t k = 0;
    for (const std::uint64_t write : {std::uint64_t{10000}, std::uint64_t{10437}, std::uint64_t{23011}}) {
        SCOPED_TRACE(write);
        fill(before, write, sine);
        fill(after, write, sine);
        ScopeWindow w;
        scope_window(before, after, write, w);
        // The first positive sample after the crossing: one sample's step of 220 Hz at most.
        EXPECT_GT(w.before[0], 0.0f);
        EXPECT_LT(w.before[0], 0.7f * 2.0f * std::numbers::pi_v<float> * 220.0f / 48000.0f + 1e-6f);
        EXPECT_LT(w.before[1], w.before[5]);  // rising
        first[k++] = w.before[100];
        EXPECT_NEAR(w.peak, 0.7f, 1e-3f);
    }
    EXPECT_NEAR(first[0], first[1], 0.03f);
    EXPECT_NEAR(first[0], first[2], 0.03f);
}

TEST(FxRows, SyncedRatesClampTheTempoAndOnlyModulatedEffectsMove) {
    struct Case {
        float host, want_hz;
    };
    // "1/4" (index 7) is one beat.
    constexpr std::array cases{Case{0.0f, 2.0f}, Case{1.0f, 2.0f}, Case{20.0f, 0.5f}, Case{90.0f, 1.5f},
                               Case{400.0f, 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_FLOAT_EQ(fx_synced_rate(c.host > 1.0f ? c.host : 120.0f, 7.0f), c.want_hz);
    }
    // Division indexes out of the table clamp to its ends: 4 Bars and 1/32.
    EXPECT_FLOAT_EQ(fx_synced_rate(120.0f, -3.0f), 2.0f / 16.0f);
    EXPECT_FLOAT_EQ(fx_synced_rate(120.0f, 40.0f), 2.0f / 0.125f);
    EXPECT_FLOAT_EQ(fx_synced_rate(120.0f, std::numeric_limits<float>::quiet_NaN()), 2.0f / 16.0f);

    // The wave: depth below 0.15 counts as 0.15, two cycles across, travelling at the rate.
    const FxRow still{"Chorus", 0.5f, 2.0f, 0.0f};
    EXPECT_NEAR(fx_wave_offset(still, 0, 0.0, 100.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(fx_wave_offset(still, 0, 0.125, 100.0f), 100.0f * 0.15f * 0.45f,
                1e-3f);  // sin(-2 pi x -0.25)
    EXPECT_NEAR(fx_wave_offset(still, 7, 1000.25, 100.0f), fx_wave_offset(still, 7, 0.25, 100.0f), 1e-3f);
    EXPECT_NEAR(fx_wave_offset(still, 22, 0.25, 100.0f), fx_wave_offset(still, 7, 0.0, 100.0f), 1e-3f);
    const FxRow deep{"Ensemble", 0.5f, 2.0f, 0.9f};
    EXPECT_NEAR(fx_wave_offset(deep, 0, 0.125, 100.0f), 100.0f * 0.9f * 0.45f, 1e-3f);
}

class FxView : public test_editor::VisualViewFixture {
  protected:
    FxView() : VisualViewFixture(6) {}
};

TEST_F(FxView, RowsFromTheParametersAtTheHostTempo) {
    plain("chosync", 1.0f);
    plain("chodiv", 7.0f);
    plain("phasync", 0.0f);
    plain("pharate", 0.7f);
    plain("ensdep", 0.0f);
    for (const auto& [host, want] :
         std::array{std::pair{0.0f, 2.0f}, std::pair{20.0f, 0.5f}, std::pair{400.0f, 5.0f}}) {
        state_->shared->host_tempo.store(host);
        const auto rows = whats_moving_rows(*state_, visual_tempo(*state_));
        EXPECT_FLOAT_EQ(rows[2].rate, want) << host;
        EXPECT_FLOAT_EQ(rows[0].rate, 0.0f);
        EXPECT_FLOAT_EQ(rows[1].rate, 0.0f);
        EXPECT_FLOAT_EQ(rows[3].depth, 0.0f);
        EXPECT_FLOAT_EQ(rows[4].depth, 0.8f);  // the Phaser's wave always at 0.8
        EXPECT_FLOAT_EQ(rows[4].rate, 0.7f);
    }
}

TEST_F(FxView, AnAmountOfHalfAPercentIsOffAndDrawsNothing) {
    // The card titles are Accent 1 too: count the Chorus row's colour against FX switched off.
    const Rgba distortion = current_palette()[HIGHLIGHT], chorus = current_palette()[ACCENT_1];
    for (const char* id : {"dist", "lofi", "cho", "ens", "pha"}) plain(id, 40.0f);
    plain("f_on", 0.0f);
    panel();
    const int titles = vertices_of(chorus);
    EXPECT_EQ(vertices_of(distortion), 0);
    EXPECT_EQ(take().visual_selector.load(), 5);
    plain("f_on", 1.0f);
    for (const char* id : {"lofi", "cho", "ens", "pha"}) plain(id, 0.0f);
    plain("dist", 0.5f);
    panel();
    EXPECT_EQ(vertices_of(distortion), 0);
    EXPECT_EQ(vertices_of(chorus), titles);
    plain("dist", 0.6f);
    plain("cho", 40.0f);
    panel();
    EXPECT_GT(vertices_of(distortion), 0);
    EXPECT_GT(vertices_of(chorus), titles);
}

TEST(RackHold, DecaysByAFrameJumpsToPeaksAndIgnoresNaN) {
    std::vector<float> hold{0.5f};  // not six: starts again from zeros
    const float nan = std::numeric_limits<float>::quiet_NaN();
    rack_hold_update(hold, std::array<float, 6>{1.0f, 0.0f, nan, 0.2f, 0.0f, 0.0f});
    EXPECT_EQ(hold, (std::vector<float>{1.0f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f}));
    rack_hold_update(hold, std::array<float, 6>{nan, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(hold[0], 0.85f);
    EXPECT_FLOAT_EQ(hold[3], 0.5f);

    struct Case {
        float hold, want;
    };
    constexpr std::array cases{Case{1.0f, 1.0f}, Case{2.0f, 1.0f}, Case{0.0630957f, 0.5f},
                               Case{0.00398107f, 0.0f}, Case{0.0f, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(rack_bar_fill(c.hold), c.want, 1e-4f) << c.hold;
}

class RackView : public test_editor::VisualViewFixture {
  protected:
    RackView() : VisualViewFixture(7) {}
    [[nodiscard]] int slot1_bar() const { return vertices_of(with_alpha(current_palette()[ACCENT_1], 190)); }
};

TEST_F(RackView, OnlyActiveSlotsShowTheirHoldAndTheScopeFollowsTheSwitch) {
    plain("rk_on", 1.0f);
    plain("rko_1", 1.0f);
    plain("rkk_1", 1.0f);  // Flanger
    take().rack_activity[0].store(1.0f);
    panel();
    EXPECT_GT(slot1_bar(), 0);
    EXPECT_FLOAT_EQ(state_->rack_activity_hold[0], 1.0f);
    // Switched off: no bar, the hold keeps falling.
    plain("rko_1", 0.0f);
    take().rack_activity[0].store(0.0f);
    panel();
    EXPECT_EQ(slot1_bar(), 0);
    EXPECT_FLOAT_EQ(state_->rack_activity_hold[0], 0.85f);
    // Active again at -48 dB and below: no bar (its alpha would be 70, which the selected switch
    // button also uses, so the count equals that of the slot switched off).
    const Rgba empty_bar = with_alpha(current_palette()[ACCENT_1], 70);
    const int switch_only = vertices_of(empty_bar);
    plain("rko_1", 1.0f);
    state_->rack_activity_hold[0] = 0.0f;
    take().rack_activity[0].store(0.00398f);
    panel();
    EXPECT_EQ(vertices_of(empty_bar), switch_only);

    // RACK IN/OUT: BOTH draws both lines, AFTER only the after line, BEFORE only the before one.
    for (std::size_t i = 0; i < 4096; ++i) {
        const float v = std::sin(static_cast<float>(i) * 0.05f);
        take().scope_before[i].store(v);
        take().scope_after[i].store(0.5f * v);
    }
    take().scope_ring_pos.store(4096);
    const Rgba before_line = with_alpha(current_palette()[TEXT], 110),
               after_line = current_palette()[ACCENT_2];
    struct Case {
        VisualView view;
        bool before, after;
    };
    for (const Case& c : {Case{VisualView::Both, true, true}, Case{VisualView::After, false, true},
                          Case{VisualView::Before, true, false}}) {
        SCOPED_TRACE(static_cast<int>(c.view));
        state_->visual_view = c.view;
        panel();
        EXPECT_EQ(vertices_of(before_line) > 0, c.before);
        EXPECT_EQ(vertices_of(after_line) > 0, c.after);
    }
}

}  // namespace
}  // namespace keld
