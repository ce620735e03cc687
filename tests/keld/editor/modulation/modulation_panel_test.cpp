// The MODULATION page on headless frames: opening it and changing nothing stores nothing, the
// tabs, CLOSE, and REMOVE ALL on ROUTINGS with its one write.
#include "keld/editor/modulation/modulation_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "controls_fixture.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/page_flags.h"

namespace keld::test_editor {
namespace {

constexpr ControlRect PAGE{200, 0, 1240, 700};
constexpr float AWAY_X = 700, AWAY_Y = 900;

class ModulationPage : public ControlsFixture, public ::testing::Test {
  protected:
    ModulationPage() {
        state_->modulation_open = true;
        auto config = fields().mod_cfg.write();
        config->routes = {{"g_3", 0, 0.25f, {}}, {"rsize", 4, -0.5f, {}}, {"g_3", 7, 0.1f, {}}};
    }
    PersistedFields& fields() { return state_->params->fields; }
    std::uint32_t generation() const { return state_->shared->mod_generation.load(); }
    void draw(float x = AWAY_X, float y = AWAY_Y, bool down = false) {
        frame({.x = x, .y = y, .down = down}, [this] {
            if (state_->modulation_open) modulation_panel(ui_, *state_, PAGE);
        });
    }
    void click(float x, float y) {
        draw(x, y);
        draw(x, y, true);
        draw(x, y);
    }
};

TEST_F(ModulationPage, OpenAndUnchangedStoresNothing) {
    const std::uint64_t stored_generation = fields().mod_cfg.generation();
    const std::uint32_t before = generation();
    for (std::uint8_t tab = 0; tab < 4; ++tab) {
        state_->modulation_view = tab;
        draw();
        draw();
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
    for (float x = 440; x >= 60; x -= 20) draw(x, 401, true);
    draw(60, 401);
    EXPECT_FLOAT_EQ(fields().mod_cfg.read()->env_release, 5.0f);
}

TEST_F(ModulationPage, MidiCardSwitchesItsFourSourcesOffOnceEach) {
    state_->modulation_view = MOD_TAB_SOURCES;
    state_->mod_source_page = 0;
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
    EXPECT_EQ(fields().mod_cfg.read()->rand_div, 10);
}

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

}  // namespace
}  // namespace keld::test_editor
