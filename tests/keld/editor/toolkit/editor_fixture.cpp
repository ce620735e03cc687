/*
 * Builds an editor state over default parameters, then a recording host on that state's parameter
 * list and a setter that joins the host to the state's edit log. Tests look parameters up by id
 * and change them through the setter. The construction order matters, since each object refers to
 * the one before.
 */
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include "keld/editor/assistant/tour_files.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"

namespace keld::test_editor {

EditorFixture::EditorFixture() {
    // The tour at start would lay its overlay over every frame the tests draw; its own tests
    // remove the file.
    set_tour_at_start(false);
    state_ = new_editor_state(keld_params_default(false),
                              shared_state_new(take_recorder_new(), build_pitch_histories()));
    for (std::size_t i = 0; i < ORDER_LENGTH; ++i) state_->shared->chain_order[i].store(DEFAULT_ORDER[i]);
    host_ = std::make_unique<RecordingHost>(state_->param_list);
    setter_ = std::make_unique<HostSetter>(*host_, state_->edit_log);
}

ParamRef EditorFixture::param(std::string_view id) const {
    const auto found = state_->param_list.find(id);
    EXPECT_TRUE(found.has_value()) << id;
    return found.value_or(ParamRef{});
}

void EditorFixture::set(std::string_view id, float normalized) {
    set_param_normalized(*setter_, param(id), normalized);
    // Clears the whole record, so gestures sent before this call are gone too.
    host_->gestures.clear();
}

}  // namespace keld::test_editor
