/*
 * Writes a settings file with fitting and unfitting values, builds an editor state and checks what
 * became of each value.
 */
#include <gtest/gtest.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"
#include "platform/atomic_file.h"
#include "support/temp_user_folders.h"

namespace keld {
namespace {

TEST(NewEditorState, StartsFromTheSettingsFile) {
    test::TempUserFolders folders("keld_editor_settings_test");
    // The file has to exist before the state is built. Numbers that are too large come back
    // lowered (2 as 1.2, 9 as 4), and a number given for a switch, the 1 here, leaves it off.
    ASSERT_TRUE(platform::write_file_atomic(
        settings_path(), R"({"font_scale":2,"out_view":9,"ui_eco":true,"pad_latch":1,"theme":"x"})"));
    const auto state = new_editor_state(keld_params_default(true),
                                        shared_state_new(take_recorder_new(), build_pitch_histories()));
    EXPECT_EQ(state->font_scale, 1.2f);
    EXPECT_EQ(state->out_view, 4);
    EXPECT_TRUE(state->ui_eco);
    EXPECT_FALSE(state->pad_latch);
    EXPECT_EQ(state->param_list.size(), MAIN_PARAM_COUNT);
    EXPECT_EQ(state->param_list.entries.front().id, "in");
    EXPECT_EQ(state->param_list.find("hlock_3")->index, *state->param_list.position("hlock_3"));
}

}  // namespace
}  // namespace keld
