// The PRESETS tab of the MODULATION page: what the factory side lists and counts, and SAVE, LOAD,
// UNDO LOAD, X and the star on headless frames through a recording host.
#include "keld/editor/modulation/mod_presets_tab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "framework/unicode.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/page_flags.h"
#include "keld/editor/modulation/modulation_panel.h"
#include "keld/presets/classic_mod_presets.h"
#include "keld/presets/mod_preset_files.h"
#include "page_areas.h"

namespace keld::test_editor {
namespace {

using modulation_areas::AWAY_X;
using modulation_areas::AWAY_Y;
using modulation_areas::PAGE;
// The content rectangle is (218, 84) to (1222, 684): the factory list's first row LOAD and star,
// the user side's SAVE, first row LOAD and X, and UNDO LOAD.
constexpr float ROW_Y = 158, LOAD_X = 797, STAR_X = 749;
// These are fixed pixel positions inside the content rectangle, so a change to the tab's layout
// has to be carried over here, or the clicks land beside their buttons.
constexpr float SAVE_X = 1176, SAVE_Y = 117;
constexpr float USER_Y = 153, USER_LOAD_X = 1138, USER_X_X = 1188;
// 16 above the bottom edge of the content rectangle at 684.
constexpr float UNDO_X = 955, UNDO_Y = 668;

// Joins the fields with spaces, so the end of one and the start of the next do not run together
// into a word. The text is lowercased but the word is not, so it has to be passed in lowercase.
bool mentions(const ModPreset& p, std::string_view word) {
    return fw::lower_full(p.name + " " + p.desc + " " + p.category).find(word) != std::string::npos;
}

// Calls the browser function without drawing. The query is trimmed and lowercased, so "  GaTe "
// gives the same list as "gate". It also overrides the chosen tab: FAVORITES with no favorites and
// tab 5 show the same matches.
TEST(ModPresetBrowser, SearchesEverythingCountsIgnoreTheQueryAndInitIsInEveryCategory) {
    const std::vector<ModPreset>& factory = classic_mod_presets();
    const std::vector<std::string> none;
    const ModPresetBrowser gate = mod_preset_browser("  GaTe ", MOD_TAB_FAVORITES, none);
    EXPECT_EQ(gate.query, "gate");
    ASSERT_FALSE(gate.shown.empty()) << "a query searches all presets, also under FAVORITES";
    // The list holds indices into the factory presets, not copies, so a match is looked up there.
    EXPECT_TRUE(std::ranges::all_of(gate.shown, [&](std::size_t i) { return mentions(factory[i], "gate"); }));
    EXPECT_EQ(gate.shown, mod_preset_browser("gate", 5, none).shown);
    EXPECT_EQ(gate.counts, mod_preset_browser("", 0, none).counts) << "counts ignore the query";

    EXPECT_EQ(gate.counts[MOD_TAB_ALL], factory.size());
    EXPECT_EQ(gate.counts[MOD_TAB_FAVORITES], 0u);
    // Starts at 2 to skip ALL and FAVORITES. In the categories INIT comes first and is included in
    // the count, because the count has to equal the number of rows shown.
    for (std::size_t tab = 2; tab < MOD_PRESET_TABS.size(); ++tab) {
        const ModPresetBrowser b = mod_preset_browser("", tab, none);
        ASSERT_FALSE(b.shown.empty()) << MOD_PRESET_TABS[tab];
        EXPECT_EQ(factory[b.shown.front()].name, "INIT") << MOD_PRESET_TABS[tab];
        EXPECT_EQ(b.shown.size(), b.counts[tab]);
    }

    struct Case {
        std::string_view query;
        std::size_t tab;
        std::vector<std::string> favorites;
        std::string_view empty_text;
    };
    // The hint about the star appears only when the query is empty; with a query, the same empty
    // tab says that nothing matches. One favorite gives exactly one row, so INIT is not added to
    // FAVORITES as it is to the categories, and it shows up there only when starred itself.
    for (const Case& c : {Case{"", MOD_TAB_FAVORITES, {}, "No favorites yet: click the star on any preset."},
                          Case{"zzqx", MOD_TAB_FAVORITES, {}, "Nothing matches that search."},
                          Case{"zzqx", MOD_TAB_ALL, {}, "Nothing matches that search."},
                          Case{"", MOD_TAB_FAVORITES, {"Beat-Pumped Space"}, ""},
                          Case{"", MOD_TAB_FAVORITES, {"INIT"}, ""}}) {
        const ModPresetBrowser b = mod_preset_browser(c.query, c.tab, c.favorites);
        EXPECT_EQ(b.empty_text, c.empty_text) << c.query;
        EXPECT_EQ(b.shown.size(), c.empty_text.empty() ? 1u : 0u) << c.query;
    }
}

// Draws the whole MODULATION page with its PRESETS view chosen and clicks at fixed positions.
// Results are read from the persisted configuration, the preset files and the log, not from the
// drawn frame.
class PresetsTab : public ControlsFixture, public ::testing::Test {
  protected:
    PresetsTab() {
        state_->modulation_open = true;
        state_->modulation_view = MOD_TAB_PRESETS;
    }
    PersistedFields& fields() { return state_->params->fields; }
    ModConfig stored() { return *fields().mod_cfg.read(); }
    // Without arguments the pointer rests away from the page, which makes this an idle frame.
    void draw(float x = AWAY_X, float y = AWAY_Y, bool down = false) {
        frame({.x = x, .y = y, .down = down}, [this] {
            if (state_->modulation_open) modulation_panel(ui_, *setter_, *state_, PAGE);
        });
    }
    void click(float x, float y) {
        // The idle frames let ImGui's double-click time run out, which matters where a test
        // presses the same button twice, such as UNDO LOAD or the star.
        for (int i = 0; i < 30; ++i) draw();  // no double click with an earlier press
        draw(x, y);
        draw(x, y, true);
        draw(x, y);
    }
    // Replaces the routes alone; the rest of the stored configuration stays as it was.
    void set_routes(std::vector<ModRoute> routes) { fields().mod_cfg.write()->routes = std::move(routes); }
    // The first factory row shows exactly this preset.
    void search(std::string_view name) {
        // The category is set to ALL as well, so the list does not depend on a tab chosen earlier.
        // The row constants point at the first row, so the name has to bring its preset there.
        state_->mod_preset_search = std::string(name);
        state_->mod_preset_category = MOD_TAB_ALL;
    }
    std::string last_line() const { return state_->assist_log.empty() ? "" : state_->assist_log.back().text; }
};

// After a successful save the name field is emptied and the file holds the trimmed name with the
// stored routes. Without routes the button is unlit, and a click leaves the file, the typed name
// and the log untouched.
TEST_F(PresetsTab, SaveTrimsTheNameAndNeedsARoute) {
    set_routes({{"air", 0, 0.3f, {}}});
    state_->mod_preset_name = " x ";
    click(SAVE_X, SAVE_Y);
    const std::vector<ModPreset> mine = read_user_mod_presets();
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].name, "x");
    EXPECT_EQ(mine[0].desc, "1 routing");
    EXPECT_EQ(mine[0].cfg.routes, stored().routes);
    EXPECT_TRUE(state_->mod_preset_name.empty());
    EXPECT_EQ(last_line(), "Modulation preset \"x\" saved.");

    set_routes({});
    state_->mod_preset_name = "y";
    const std::size_t lines = state_->assist_log.size();
    click(SAVE_X, SAVE_Y);
    EXPECT_EQ(read_user_mod_presets().size(), 1u);
    EXPECT_EQ(state_->mod_preset_name, "y");
    EXPECT_EQ(state_->assist_log.size(), lines) << "an unlit SAVE does nothing";
}

TEST_F(PresetsTab, LoadSwitchesOnWhatThePresetNeedsAndUndoLoadGoesBackOneStep) {
    set("s_on", 1.0f);
    set("rev_on", 0.0f);
    set("dly_on", 0.0f);
    const std::vector<ModRoute> first{{"air", 0, 0.3f, {}}};
    set_routes(first);
    search("Beat-Pumped Space");
    click(LOAD_X, ROW_Y);
    // s_on was already on, so the message names only the two switches that were off.
    EXPECT_EQ(last_line(), "Modulation preset \"Beat-Pumped Space\" loaded. Switched on: REVERB, DELAY.");
    EXPECT_EQ(param("rev_on").param->unmodulated_normalized(), 1.0f);
    EXPECT_EQ(param("dly_on").param->unmodulated_normalized(), 1.0f);
    // Kept as the state that the second LOAD replaces and that UNDO LOAD has to bring back.
    const ModConfig pumped = stored();
    ASSERT_EQ(pumped.routes.size(), 2u);
    EXPECT_EQ(pumped.routes[0].target, "rev");
    EXPECT_EQ(pumped.routes[0].src, 7);
    EXPECT_FLOAT_EQ(pumped.routes[0].depth, -0.2f);

    // Filled by hand so that the check after UNDO LOAD has an entry to see disappear.
    state_->last_mod_source["rev"] = 7;
    search("Trance Gate 1/16");
    click(LOAD_X, ROW_Y);
    EXPECT_EQ(last_line(), "Modulation preset \"Trance Gate 1/16\" loaded.");
    EXPECT_NE(stored().routes, pumped.routes);

    click(UNDO_X, UNDO_Y);
    EXPECT_EQ(stored(), pumped) << "UNDO LOAD brings back what the second LOAD replaced";
    EXPECT_FALSE(state_->mod_undo_load);
    EXPECT_TRUE(state_->last_mod_source.empty());
    // The first undo has emptied mod_undo_load, so this press has nothing to go back to. It must
    // not return to the "air" route that was stored before the first LOAD.
    click(UNDO_X, UNDO_Y);
    EXPECT_EQ(stored(), pumped) << "one level only";
}

TEST_F(PresetsTab, UserRowsLoadAndDeleteAndTheStarTogglesAFavorite) {
    ModConfig config;
    config.routes = {{"air", 4, 0.5f, {}}};
    // Written straight to the user's file and not through SAVE, so the row can only come from the
    // tab reading that file.
    ASSERT_TRUE(put_user_mod_preset(*user_mod_preset("Mine", config)));
    draw();
    click(USER_LOAD_X, USER_Y);
    EXPECT_EQ(stored().routes, config.routes);
    EXPECT_EQ(last_line(), "Modulation preset \"Mine\" loaded.");

    click(USER_X_X, USER_Y);
    EXPECT_TRUE(read_user_mod_presets().empty());
    // The click has already changed the file; the tab's own copy of the list is checked after one
    // more frame.
    draw();
    EXPECT_TRUE(state_->mod_preset_files.presets.items.empty());

    search("Beat-Pumped Space");
    click(STAR_X, ROW_Y);
    EXPECT_EQ(read_mod_favorites(), (std::vector<std::string>{"Beat-Pumped Space"}));
    draw();
    // Counts with the favorites the tab itself holds, which shows that the star reached its copy
    // as well as the file.
    EXPECT_EQ(mod_preset_browser("", MOD_TAB_FAVORITES, state_->mod_preset_files.favorites.items).counts[1],
              1u);
    // The same star takes the favorite off again, and the idle frames in click keep the two
    // presses from becoming a double click.
    click(STAR_X, ROW_Y);
    EXPECT_TRUE(read_mod_favorites().empty());
}

}  // namespace
}  // namespace keld::test_editor
