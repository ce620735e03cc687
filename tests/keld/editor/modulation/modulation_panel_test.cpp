// The MODULATION page on headless frames: opening it and changing nothing stores nothing, the
// tabs, CLOSE, REMOVE ALL on ROUTINGS with its one write, and the SOURCES cards' edits.
#include "keld/editor/modulation/modulation_panel.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "controls_fixture.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/mod_source_view.h"
#include "keld/editor/core/page_flags.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/modulation/source_cards.h"
#include "keld/records/mod_sources.h"
#include "page_areas.h"

namespace keld::test_editor {
namespace {

using modulation_areas::AWAY_X;
using modulation_areas::AWAY_Y;
using modulation_areas::PAGE;

// Opens the page with three routes stored, two of them for g_3. Tests set the state directly, draw
// frames at window coordinates and read the config back, so the click positions have to move with
// the page's layout.
class ModulationPage : public ControlsFixture, public ::testing::Test {
  protected:
    ModulationPage() {
        state_->modulation_open = true;
        auto config = fields().mod_cfg.write();
        config->routes = {{"g_3", 0, 0.25f, {}}, {"rsize", 4, -0.5f, {}}, {"g_3", 7, 0.1f, {}}};
    }
    PersistedFields& fields() { return state_->params->fields; }
    // Not the same counter as fields().mod_cfg.generation(): this one sits in the shared state,
    // and the tests expect one rise per edit.
    std::uint32_t generation() const { return state_->shared->mod_generation.load(); }
    // The defaults rest the pointer at y 900, below PAGE's bottom edge of 700, so a plain draw()
    // hovers nothing. After CLOSE the frame still runs, without the panel.
    void draw(float x = AWAY_X, float y = AWAY_Y, bool down = false) {
        frame({.x = x, .y = y, .down = down}, [this] {
            if (state_->modulation_open) modulation_panel(ui_, *setter_, *state_, PAGE);
        });
    }
    void click(float x, float y) {
        draw(x, y);
        draw(x, y, true);
        draw(x, y);
    }
    // Half a second of frames: the next press is no double click.
    void settle() {
        for (int i = 0; i < 30; ++i) draw();
    }
    // A press at (x, y) dragged to `to_x` in 100-point steps.
    void drag_to(float x, float y, float to_x) {
        settle();
        draw(x, y);
        draw(x, y, true);
        // The first step repeats the press position and the loop stops short of to_x, which the
        // next line reaches exactly. From 395 to -400 it draws 395, 295 and so on to -305, then
        // -400.
        for (float at = x; to_x > x ? at < to_x : at > to_x; at += to_x > x ? 100 : -100) draw(at, y, true);
        draw(to_x, y, true);
        draw(to_x, y);
    }
    // A double-click on a drag box, the text typed and Enter.
    void type_into(float x, float y, const char* text) {
        settle();
        for (const bool down : {false, true, false, true, false}) draw(x, y, down);
        ImGui::GetIO().AddInputCharactersUTF8(text);
        draw(x, y);
        // Enter is down for a single frame and up again in the next, so a second call in the same
        // test sees a new key press.
        ImGui::GetIO().KeysDown[ImGuiKey_Enter] = true;
        draw(x, y);
        ImGui::GetIO().KeysDown[ImGuiKey_Enter] = false;
        draw(x, y);
    }
    void show_sources(std::uint8_t page) {
        state_->modulation_view = MOD_TAB_SOURCES;
        state_->mod_source_page = page;
    }
    ModConfig stored() { return *fields().mod_cfg.read(); }
};

// PAGE 1's first LFO card (218..461.5 across, from 84 down): SHAPE's arrows, DRAW, SYNC / FREE,
// the free RATE box and the START box.
constexpr float SHAPE_Y = 197, SHAPE_BACK_X = 300, SHAPE_NEXT_X = 391, DRAW_X = 428;
constexpr float CHIPS_Y = 224, SYNC_X = 282, FREE_X = 397;
constexpr float RATE_X = 395, RATE_Y = 251, START_X = 346, START_Y = 278;

TEST_F(ModulationPage, OpenAndUnchangedStoresNothing) {
    {
        // Values a card shows clamped (a phase past 359 degrees, a division past the list, no
        // steps) are not edits.
        auto config = fields().mod_cfg.write();
        mod_config_fill_defaults(*config);
        // 0.9995 of a cycle is 359.82 degrees, above the 359 where the START box stops.
        config->lfo[0].phase = 0.9995f;
        config->lfo[1].div = 40;
        config->seq[0].steps = 0;
        config->ccs.resize(2);
    }
    // Both counters are read after the block has closed, so the setup's own write does not count
    // as an edit.
    const std::uint64_t stored_generation = fields().mod_cfg.generation();
    const std::uint32_t before = generation();
    for (std::uint8_t tab = 0; tab < 4; ++tab) {
        state_->modulation_view = tab;
        for (std::uint8_t page = 0; page < 4; ++page) {
            state_->mod_source_page = page;
            draw();
            draw();
        }
    }
    EXPECT_EQ(fields().mod_cfg.generation(), stored_generation);
    EXPECT_EQ(generation(), before);
}

TEST_F(ModulationPage, TabsAndClose) {
    click(218 + 120 + 6 + 75, 61);  // ROUTINGS
    EXPECT_EQ(state_->modulation_view, MOD_TAB_ROUTINGS);
    click(218 + 60, 61);  // SOURCES
    EXPECT_EQ(state_->modulation_view, MOD_TAB_SOURCES);
    click(1240 - 57, 24);
    EXPECT_FALSE(state_->modulation_open);
    EXPECT_EQ(state_->modulation_view, MOD_TAB_SOURCES);
}

// Three routes go in one click and the counter rises by one, not once per route. The
// last_mod_source entry is planted so that its clearing can be seen.
TEST_F(ModulationPage, RemoveAllEmptiesTheRoutesOnce) {
    state_->modulation_view = MOD_TAB_ROUTINGS;
    state_->last_mod_source["g_3"] = 7;
    const std::uint32_t before = generation();
    click(1222 - 75, 84 - 23);  // REMOVE ALL on the tab row
    EXPECT_TRUE(fields().mod_cfg.read()->routes.empty());
    EXPECT_TRUE(state_->last_mod_source.empty());
    EXPECT_EQ(generation(), before + 1);
    draw();
    click(1222 - 75, 84 - 23);  // no button once the list is empty
    EXPECT_EQ(generation(), before + 1);
}

// The routes from the constructor are still there, so there is a button to click. The check reads
// the counter in the shared state, which does not go through the lock marked broken.
TEST_F(ModulationPage, BrokenLockDropsTheEditsQuietly) {
    state_->modulation_view = MOD_TAB_ROUTINGS;
    fields().mod_cfg.lock().mark_broken();
    const std::uint32_t before = generation();
    click(1222 - 75, 84 - 23);
    EXPECT_EQ(generation(), before);
}

TEST_F(ModulationPage, EnvelopeReleaseDraggedDownStopsAtFive) {
    state_->modulation_view = MOD_TAB_SOURCES;
    state_->mod_source_page = 0;
    draw(460, 401);
    draw(460, 401, true);
    // Twenty moves take the pointer 400 points to the left; the value has to stop at the row's
    // lower end, 5.
    for (float x = 440; x >= 60; x -= 20) draw(x, 401, true);
    draw(60, 401);
    EXPECT_FLOAT_EQ(fields().mod_cfg.read()->env_release, 5.0f);
}

TEST_F(ModulationPage, MidiCardSwitchesItsFourSourcesOffOnceEach) {
    state_->modulation_view = MOD_TAB_SOURCES;
    state_->mod_source_page = 0;
    // One of the card's four sources, 15 to 18, is already off. A partly switched-off card still
    // counts as on: the click adds the other three without a second 16, and the next click clears
    // all four.
    fields().mod_cfg.write()->off = {16};
    const std::uint32_t before = generation();
    click(1120, 501);  // the MIDI card's ON / OFF chip
    std::vector<std::uint8_t> off = fields().mod_cfg.read()->off;
    std::sort(off.begin(), off.end());
    EXPECT_EQ(off, (std::vector<std::uint8_t>{15, 16, 17, 18}));
    EXPECT_EQ(generation(), before + 1);
    click(1120, 501);
    EXPECT_TRUE(fields().mod_cfg.read()->off.empty());
}

TEST_F(ModulationPage, RandomSyncAndFreeKeepTheDivision) {
    state_->modulation_view = MOD_TAB_SOURCES;
    state_->mod_source_page = 0;
    click(800, 536);  // FREE (Hz)
    EXPECT_FALSE(fields().mod_cfg.read()->rand_sync);
    click(600, 536);  // SYNC
    EXPECT_TRUE(fields().mod_cfg.read()->rand_sync);
    // The test never writes rand_div, so 10 is the value it held before the two clicks.
    EXPECT_EQ(fields().mod_cfg.read()->rand_div, 10);
}

// The two notes stay at least 1 apart: from 71 and 72, one step up would make them equal at 72, so
// the high note moves on to 73.
TEST_F(ModulationPage, LowNoteRaisedToTheHighNotePushesItUp) {
    state_->modulation_view = MOD_TAB_SOURCES;
    state_->mod_source_page = 0;
    {
        auto config = fields().mod_cfg.write();
        config->pitch_lo = 71;
        config->pitch_hi = 72;
    }
    click(866, 376);  // LOW NOTE's ">"
    EXPECT_EQ(fields().mod_cfg.read()->pitch_lo, 72.0f);
    EXPECT_EQ(fields().mod_cfg.read()->pitch_hi, 73.0f);
}

TEST_F(ModulationPage, TypedValuesStopAtTheRowRange) {
    show_sources(0);
    type_into(460, 401, "5000");  // the Vocal Envelope's RELEASE
    EXPECT_FLOAT_EQ(stored().env_release, 2000.0f);
    // The row takes percent but the config holds a fraction, so 50 is stored as 0.5.
    type_into(797, 586, "50");  // RANDOM's SMOOTH, a percentage
    EXPECT_FLOAT_EQ(stored().rand_smooth, 0.5f);
}

TEST_F(ModulationPage, CustomIsTheLastShapeAndOnlyDrawOpensTheGraphEditor) {
    struct Case {
        std::uint8_t shape;
        std::size_t position;
    };
    // Stored 7 is shown last, at position 15, and the shapes after it close the gap: 8 shows at 7
    // and 15 at 14. A number outside the list, such as 200, falls back to position 0.
    for (const Case c : {Case{0, 0}, Case{6, 6}, Case{7, 15}, Case{8, 7}, Case{15, 14}, Case{200, 0}})
        EXPECT_EQ(shape_picker_position(c.shape), c.position) << int(c.shape);

    show_sources(0);
    fields().mod_cfg.write()->lfo[0].shape = SHAPE_TRIPLET_STEPS;
    click(SHAPE_NEXT_X, SHAPE_Y);
    EXPECT_EQ(stored().lfo[0].shape, SHAPE_CUSTOM);
    EXPECT_FALSE(state_->pending_graph_request);
    click(SHAPE_BACK_X, SHAPE_Y);
    EXPECT_EQ(stored().lfo[0].shape, SHAPE_TRIPLET_STEPS);
    click(DRAW_X, SHAPE_Y);
    EXPECT_EQ(state_->pending_graph_request, GraphSelection{LfoGraph{0}});
    EXPECT_EQ(stored().lfo[0].shape, SHAPE_TRIPLET_STEPS) << "DRAW changes nothing by itself";
}

TEST_F(ModulationPage, LfoFreeRateStopsAtItsEndsAndSyncKeepsTheDivision) {
    show_sources(0);
    // Set to 3 so that the trip through FREE and the two rate drags can be seen to leave it alone.
    fields().mod_cfg.write()->lfo[0].div = 3;
    click(FREE_X, CHIPS_Y);
    EXPECT_FALSE(stored().lfo[0].sync);
    drag_to(RATE_X, RATE_Y, -400);
    EXPECT_FLOAT_EQ(stored().lfo[0].hz, 0.01f);
    drag_to(RATE_X, RATE_Y, 2600);
    EXPECT_FLOAT_EQ(stored().lfo[0].hz, 40.0f);
    click(SYNC_X, CHIPS_Y);
    EXPECT_TRUE(stored().lfo[0].sync);
    EXPECT_EQ(stored().lfo[0].div, 3);
}

// The box works in degrees and the config in fractions of a cycle: 90 becomes 90 / 360 = 0.25. The
// drag ends at 359, since 360 would be the same point as 0.
TEST_F(ModulationPage, StartStopsShortOfAWholeCycle) {
    show_sources(0);
    drag_to(START_X, START_Y, 1000);
    EXPECT_FLOAT_EQ(stored().lfo[0].phase, 359.0f / 360.0f);
    type_into(START_X, START_Y, "90");
    EXPECT_FLOAT_EQ(stored().lfo[0].phase, 0.25f);
}

TEST_F(ModulationPage, SequencerStepsAndThePlayingStep) {
    show_sources(1);
    const Rgba bar = with_alpha(mod_source_color(current_palette(), SEQ_SOURCE_IDS[0]), 200);
    // Counts the vertices in the bar's colour, so the count for one step serves as the unit for
    // the rest. The 32 equal values give the bars the same shape.
    const auto bar_vertices = [&](std::uint8_t steps) {
        {
            auto config = fields().mod_cfg.write();
            mod_config_fill_defaults(*config);
            config->seq[0].steps = steps;
            config->seq[0].vals.assign(32, 1.0f);
        }
        draw();
        return vertices_of(bar);
    };
    const int one = bar_vertices(1);
    EXPECT_GT(one, 0);
    EXPECT_EQ(bar_vertices(0), one) << "no steps draw as one";
    EXPECT_EQ(bar_vertices(3), 3 * one);

    // Step 2 of 3 plays; it is white only while the sequencer moves a knob.
    state_->shared->seq_positions[0].store(1.5f);
    const Rgba white{255, 255, 255, 255};
    draw();
    // Other white shapes are counted first, so the check after routing measures the difference
    // alone.
    const int white_unrouted = vertices_of(white);
    EXPECT_EQ(vertices_of(bar), 3 * one);
    fields().mod_cfg.write()->routes.push_back({"rsize", SEQ_SOURCE_IDS[0], 0.5f, {}});
    draw();
    // One bar has changed colour and none was added: position 1.5 lies in the step with index 1,
    // whose vertices move from the bar's colour to white.
    EXPECT_EQ(vertices_of(bar), 2 * one);
    EXPECT_EQ(vertices_of(white), white_unrouted + one);

    click(534, 406);  // EDIT 3 STEPS
    EXPECT_EQ(state_->pending_graph_request, GraphSelection{SeqGraph{0}});
}

TEST_F(ModulationPage, CcRowsPickTheirOwnControllerNumbers) {
    show_sources(1);
    // Row 1 edits cc, and row 3 edits ccs[1], two places lower. Drawing alone stores no filled
    // list, so the six defaults arrive with the click's edit. The step to 73 equals the next
    // entry, and the duplicate is kept.
    fields().mod_cfg.write()->ccs = {71};  // the page fills the missing six with their defaults
    click(1140, 435);                      // row 3 (MIDI CC 3): ccs[1] 72 -> 73
    EXPECT_EQ(stored().ccs, (std::vector<std::uint8_t>{71, 73, 73, 75, 76, 77, 78}));
    click(1140, 377);  // row 1: cc
    EXPECT_EQ(stored().cc, 75);
    EXPECT_EQ(stored().ccs[0], 71);
}

}  // namespace
}  // namespace keld::test_editor
