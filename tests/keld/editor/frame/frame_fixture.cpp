#include "frame_fixture.h"

#include "keld/editor/assistant/tour_files.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"

namespace keld::test_frame {

FrameFixture::FrameFixture() {
    set_tour_at_start(false);  // its overlay would take the clicks of the tests
    state_ = new_editor_state(keld_params_default(false),
                              shared_state_new(take_recorder_new(), build_pitch_histories()));
    setter_ = std::make_unique<HostSetter>(host_, state_->edit_log);
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1240, 954);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
}

FrameFixture::~FrameFixture() {
    ImGui::DestroyContext(context_);
}

}  // namespace keld::test_frame
