// The menu a right-click opens on a control, on headless frames: its rows for each kind of
// control, picking and taking off sources in the MODULATE WITH picker, the graph editor's
// routing, MIDI learn, the resets and their undo step, placement near the corner, and when a
// press closes it.
#include "keld/editor/modulation/modulate_with_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls_fixture.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/mod_source_view.h"
#include "keld/editor/core/target_routes.h"
#include "keld/editor/modulation/mod_source_picker.h"
#include "keld/plugin/shared_state.h"
#include "keld/records/mod_sources.h"

namespace keld::test_editor {
namespace {

// The area in which the menu and its picker must find room; the placement test works out its
// margins from these edges.
constexpr ControlRect SCREEN{0, 0, 1240, 954};
constexpr float ANCHOR = 100;  // the menu's top left is then (104, 104)
// 20 pixels inside the menu's left edge, so one x serves for the title and the rows.
constexpr float MENU_X = 104 + 20;
// Each row's middle: rows of 24 from 30 below the top, the separators 9 high.
constexpr std::array<float, 10> ITEM_Y{104 + 42,  104 + 66,  104 + 90, 104 + 114, 0,
                                       104 + 147, 104 + 171, 0,        104 + 204, 104 + 228};
// Used for both coordinates: (900, 900) is on the screen but outside a menu opened at ANCHOR.
constexpr float AWAY = 900;

// Puts a menu request into the state by hand, as a right click would, and then draws only the
// menu. The frame counter matters: the request carries the frame it was made in, and the menu
// compares presses with it, so frames must go through draw, which advances the counter.
class ModulateWithMenu : public ControlsFixture, public ::testing::Test {
  protected:
    ModulateWithMenu() {
        ImGuiIO& io = ImGui::GetIO();
        // With an identity map, KeysDown can be set by the ImGuiKey value, as the Escape check
        // does.
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
    }
    // The id has to exist, since the result is dereferenced without a test.
    std::size_t position(std::string_view id) const { return *state_->param_list.position(id); }
    void open(std::string_view id) {
        // Stamped with the current frame, so the first draw after it is already one frame later.
        state_->context_menu_request =
            ContextMenuRequest{position(id), ANCHOR, ANCHOR, state_->frame_count, false};
    }
    void draw(const Input& input) {
        ++state_->frame_count;
        frame(input, [this] {
            // Cleared in each frame, so a hint found afterwards comes from the row now under the
            // pointer.
            state_->hint.clear();
            modulate_with_menu(ui_, *setter_, *state_, SCREEN);
        });
    }
    // Two hover frames come before the press. After open, the press therefore falls three frames
    // after the request, past the time in which presses are ignored.
    void click(float x, float y) {
        draw({.x = x, .y = y});
        draw({.x = x, .y = y});
        draw({.x = x, .y = y, .down = true});
        draw({.x = x, .y = y});
    }
    // The middle of source s's row in the picker right of the menu.
    ImVec2 picker_row(std::uint8_t s) const {
        // The height of 246 is the one the placement test checks; the two have to change together.
        const ControlRect menu{104, 104, 104 + MOD_MENU_W, 104 + 246};
        const ControlRect picker = mod_picker_rect(menu, SCREEN);
        std::size_t column = 0;
        float y = picker.y0 + MOD_PICKER_ROWS_TOP;
        const auto groups = mod_picker_groups();
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (std::ranges::find(MOD_PICKER_COLUMN_STARTS, g) != MOD_PICKER_COLUMN_STARTS.end()) {
                ++column;
                y = picker.y0 + MOD_PICKER_ROWS_TOP;
            } else if (g > 0) {
                y += 7;
            }
            for (const std::uint8_t t : groups[g]) {
                if (t == s)
                    return {picker.x0 + 4 + (MOD_PICKER_COLUMN_W + 4) * static_cast<float>(column) + 40,
                            y + MOD_PICKER_ROW_H / 2};
                y += MOD_PICKER_ROW_H;
            }
        }
        return {-1, -1};
    }
    // Opens the menu on `id`, hovers MODULATE WITH and clicks source s in the picker.
    void pick(std::string_view id, std::uint8_t s) {
        open(id);
        draw({.x = MENU_X, .y = ITEM_Y[0]});
        draw({.x = MENU_X, .y = ITEM_Y[0]});
        // A failed ASSERT leaves only this helper, and the calling test carries on with its next
        // line.
        ASSERT_TRUE(state_->context_menu_request && state_->context_menu_request->picker_open);
        const ImVec2 at = picker_row(s);
        click(at.x, at.y);
    }
    // Takes an index into ITEM_Y. Entries 4 and 7 are separators with no usable position. For row
    // 5 the middle is 114 + 12 + 9 + 12 = 147 below the menu's top.
    void row(std::string_view id, std::size_t r) {
        open(id);
        click(MENU_X, ITEM_Y[r]);
    }
    std::vector<ModRoute> stored() { return state_->params->fields.mod_cfg.read()->routes; }
    SharedState& shared() { return *state_->shared; }
};

// Checks the rows as data, without drawing. The last argument is the number of routes on the
// control: with none, the graph and removal rows are disabled, and the removal text shows a number
// only from two upwards.
TEST_F(ModulateWithMenu, RowsFollowTheControl) {
    struct Case {
        const char* id;
        bool modulatable;
    };
    for (const Case c : {Case{"rsize", true}, Case{"scale", true}, Case{"rev_on", true}, Case{"mac1", false},
                         Case{"hlock_1", false}, Case{"byp", false}}) {
        SCOPED_TRACE(c.id);
        const auto rows = modulate_with_rows(*state_, position(c.id), 0);
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_EQ(rows[0].text, c.modulatable ? "Modulate with  >" : "Modulate with (not this control)");
        EXPECT_EQ(rows[0].enabled, c.modulatable);
        EXPECT_FALSE(rows[2].enabled || rows[3].enabled) << "no routes";
        EXPECT_EQ(rows[3].text, "Remove modulation");
        EXPECT_EQ(rows[6].text, "Clear MIDI");
    }
    // A control with discrete choices gets its own explanation of what modulation does to it.
    EXPECT_NE(modulate_with_rows(*state_, position("scale"), 0)[0].description.find("choice to choice"),
              std::string::npos);
    EXPECT_EQ(modulate_with_rows(*state_, position("rsize"), 1)[3].text, "Remove modulation");
    EXPECT_EQ(modulate_with_rows(*state_, position("rsize"), 2)[3].text, "Remove modulation (2)");

    const auto out = static_cast<std::int32_t>(position("out"));
    shared().midi_links.target[74] = out;
    EXPECT_EQ(modulate_with_rows(*state_, position("out"), 0)[6].text, "Clear MIDI (CC 74)");
    shared().midi_links.target[74] = NO_TARGET;
    // The link table holds controllers and notes in one range: slot 74 reads as CC 74, while slot
    // 188 is note 188 - 128 = 60, shown as C4. The CC link is cleared first, so the label has only
    // one link to name.
    shared().midi_links.target[188] = out;
    EXPECT_EQ(modulate_with_rows(*state_, position("out"), 0)[6].text, "Clear MIDI (Note C4)");
    EXPECT_TRUE(modulate_with_rows(*state_, position("out"), 0)[6].enabled);
}

// A first pick adds a route with depth 0.25, raises the generation by one and closes the menu.
// Picking the same source again removes the route, with no toast; neither pick records an undo
// step.
TEST_F(ModulateWithMenu, PickingAddsAQuarterAndPickingAgainTakesItOff) {
    const std::string name = param("rsize").param->name();
    const std::uint32_t g0 = shared().mod_generation.load();
    pick("rsize", SRC_ONSET);
    EXPECT_EQ(stored(), (std::vector<ModRoute>{{"rsize", SRC_ONSET, 0.25f, {}}}));
    EXPECT_EQ(shared().mod_generation.load(), g0 + 1);
    EXPECT_EQ(state_->assist_log.back().text,
              "Onset now moves " + name + ". Drag the small dial on the knob to set how much.");
    EXPECT_FALSE(state_->context_menu_request) << "a pick closes the menu";
    EXPECT_EQ(state_->last_mod_source["rsize"], SRC_ONSET);

    const std::size_t lines = state_->assist_log.size();
    open("rsize");
    draw({.x = MENU_X, .y = ITEM_Y[0]});
    draw({.x = MENU_X, .y = ITEM_Y[0]});
    const ImVec2 at = picker_row(SRC_ONSET);
    draw({.x = at.x, .y = at.y});
    draw({.x = at.x, .y = at.y});
    // On a source already in use, the hint announces the removal before the click.
    EXPECT_TRUE(state_->hint.ends_with(" \u00b7 click to take it off")) << state_->hint;
    click(at.x, at.y);
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(state_->assist_log.size(), lines) << "no toast for a removal";
    EXPECT_EQ(undo_steps(), 0u);

    open("mac1");
    draw({.x = MENU_X, .y = ITEM_Y[0]});
    draw({.x = MENU_X, .y = ITEM_Y[0]});
    // The request has to be there still, or reading its picker flag below would be invalid.
    ASSERT_TRUE(state_->context_menu_request);
    EXPECT_FALSE(state_->context_menu_request->picker_open) << "a macro knob offers no picker";
}

// Row 2 prefers the source added last, here SRC_RANDOM. Once that route is gone the remembered
// source no longer fits, and the row has to fall back to the remaining route from source 1 instead
// of opening a graph for nothing.
TEST_F(ModulateWithMenu, GraphRowOpensTheLastAddedRoutingThatStillExists) {
    pick("rsize", 1);
    pick("rsize", SRC_RANDOM);
    row("rsize", 2);
    EXPECT_TRUE(state_->modulation_open);
    EXPECT_EQ(state_->modulation_view, 3);
    EXPECT_EQ(state_->modulation_target, (GraphSelection{RouteGraph{"rsize", SRC_RANDOM}}));

    // A false result means the source is now off; the removal goes past the menu.
    EXPECT_FALSE(toggle_target_source(*state_, "rsize", SRC_RANDOM)) << "removed elsewhere";
    row("rsize", 2);
    EXPECT_EQ(state_->modulation_target, (GraphSelection{RouteGraph{"rsize", 1}}));

    row("rsize", 3);
    EXPECT_TRUE(stored().empty());
    // Set to another view so that the check below can tell that row 1 keeps the view, where row 2
    // switches to view 3.
    state_->modulation_view = 1;
    row("rsize", 1);
    EXPECT_TRUE(state_->modulation_open);
    EXPECT_EQ(state_->modulation_view, 1) << "the page as it was left";
}

// Row 5 arms MIDI learn for the control and, pressed again while armed, cancels it. Row 9 puts the
// value back to its default and removes the control's routes, its MIDI link and an armed learn,
// all as one undo step.
TEST_F(ModulateWithMenu, LearnArmsAndCancelsAndResetAllStartsClean) {
    const auto target = static_cast<std::int32_t>(position("rsize"));
    row("rsize", 5);
    EXPECT_EQ(shared().midi_links.learn_target.load(), target);
    EXPECT_EQ(modulate_with_rows(*state_, position("rsize"), 0)[5].text, "Cancel MIDI Learn");
    row("rsize", 5);
    EXPECT_EQ(shared().midi_links.learn_target.load(), NO_TARGET);

    set("rsize", 0.9f);
    pick("rsize", 0);
    pick("rsize", 4);
    // A route on another control, which the reset has to leave alone.
    pick("rev", 0);
    shared().midi_links.target[74] = target;
    shared().midi_links.learn_target.store(target);
    // Read after the setup, so only steps made by the reset itself are counted.
    const std::size_t steps = undo_steps();
    row("rsize", 9);
    EXPECT_EQ(param("rsize").param->unmodulated_normalized(), param("rsize").param->default_normalized());
    EXPECT_EQ(stored(), (std::vector<ModRoute>{{"rev", 0, 0.25f, {}}})) << "only this control's routes go";
    EXPECT_EQ(shared().midi_links.target[74].load(), NO_TARGET);
    EXPECT_EQ(shared().midi_links.learn_target.load(), NO_TARGET);
    EXPECT_EQ(undo_steps(), steps + 1);
}

TEST_F(ModulateWithMenu, BrokenConfigurationShowsNoRoutesAndWritesNothing) {
    pick("rsize", 0);
    // From here the configuration counts as broken, although a route was stored just before. The
    // lookup then returns no routes, which disables rows 2 and 3. The picker still opens, but a
    // click in it changes neither the generation nor the log.
    state_->params->fields.mod_cfg.lock().mark_broken();
    const std::size_t lines = state_->assist_log.size();
    const std::uint32_t g = shared().mod_generation.load();
    const auto rows =
        modulate_with_rows(*state_, position("rsize"), routes_for_target(*state_, "rsize").size());
    EXPECT_FALSE(rows[2].enabled || rows[3].enabled);
    pick("rsize", 4);
    EXPECT_EQ(shared().mod_generation.load(), g);
    EXPECT_EQ(state_->assist_log.size(), lines);
}

TEST_F(ModulateWithMenu, PlacementKeepsInsideAndThePickerGoesLeftNearTheEdge) {
    const auto rows = modulate_with_rows(*state_, position("rsize"), 0);
    const ControlRect corner = modulate_with_menu_rect(1235, 950, rows, SCREEN);
    // 30 above the first row, eight rows of 24 and two separators of 9 make 240, which leaves 6
    // below the last row.
    EXPECT_EQ(corner.height(), 246.0f);
    EXPECT_EQ(corner.x1, 1240.0f - 8);
    EXPECT_EQ(corner.y1, 954.0f - 8);
    // The menu ends at 1232, so a picker 528 wide has no room on its right and goes to the left
    // with the same gap of 4.
    const ControlRect left = mod_picker_rect(corner, SCREEN);
    EXPECT_EQ(left.x1, corner.x0 - 4);
    EXPECT_EQ(left.width(), 528.0f);
    EXPECT_GE(left.y0, 4.0f);
    EXPECT_LE(left.y1, 954.0f - 6);
    const ControlRect right = mod_picker_rect(modulate_with_menu_rect(ANCHOR, ANCHOR, rows, SCREEN), SCREEN);
    EXPECT_EQ(right.x0, 104 + MOD_MENU_W + 4);
}

// Presses are ignored in the frame of the request and in the one after it, so the right click that
// opens the menu cannot close it at once. From the second frame on, a press on the title closes
// it.
TEST_F(ModulateWithMenu, TheOpeningPressAndTheNextFrameCloseNothing) {
    constexpr float TITLE_Y = 104 + 12;
    open("rsize");
    // Cancels the increment in draw, so the first frame drawn has the same number as the request.
    --state_->frame_count;  // the menu is drawn in the frame of the right-click
    draw({.x = MENU_X, .y = TITLE_Y, .down = true});
    draw({.x = MENU_X, .y = TITLE_Y});
    EXPECT_TRUE(state_->context_menu_request);
    draw({.x = MENU_X, .y = TITLE_Y, .down = true});
    EXPECT_FALSE(state_->context_menu_request) << "a press on the title two frames later";

    open("rsize");
    --state_->frame_count;
    draw({.x = AWAY, .y = AWAY});
    // One frame after the request and outside the menu, where a later press would close it.
    draw({.x = AWAY, .y = AWAY, .down = true});
    EXPECT_TRUE(state_->context_menu_request) << "a press in the next frame";
    draw({.x = AWAY, .y = AWAY});
    ImGui::GetIO().KeysDown[ImGuiKey_Escape] = true;
    draw({.x = AWAY, .y = AWAY});
    ImGui::GetIO().KeysDown[ImGuiKey_Escape] = false;
    EXPECT_FALSE(state_->context_menu_request) << "Escape";

    // The size of the list is one past its last position, as if the parameter had gone while the
    // menu was open. The next frame has to drop the request instead of looking the parameter up.
    state_->context_menu_request =
        ContextMenuRequest{state_->param_list.size(), 0, 0, state_->frame_count, false};
    draw({.x = AWAY, .y = AWAY});
    EXPECT_FALSE(state_->context_menu_request) << "a parameter that is gone";
}

}  // namespace
}  // namespace keld::test_editor
