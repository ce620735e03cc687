#pragma once
// An instance's editor state on a headless ImGui context: fonts built, frames run without a
// window or painter. The host accepts gestures and does nothing else. The user's folders point at
// a fresh temporary folder, in which the tour at start is off.

#include <imgui.h>

#include <memory>

#include "framework/plugin.h"
#include "keld/editor/core/control_response.h"
#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_ref.h"
#include "support/null_editor_host.h"
#include "support/temp_user_folders.h"

namespace keld::test_frame {

class FrameFixture {
  protected:
    FrameFixture();
    ~FrameFixture();
    FrameFixture(const FrameFixture&) = delete;
    FrameFixture& operator=(const FrameFixture&) = delete;

    // ImGui::NewFrame, `body`, ImGui::Render.
    template <typename Body>
    void frame(Body&& body) {
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        body();
        ImGui::Render();
    }

    test::TempUserFolders folders_{"keld_editor_frame_test"};
    std::unique_ptr<EditorState> state_;
    EditorFonts fonts_;  // empty: captions fall back to Dear ImGui's own font
    Ui ui_{fonts_};
    test::NullEditorHost host_;
    std::unique_ptr<HostSetter> setter_;
    ImGuiContext* context_ = nullptr;
};

}  // namespace keld::test_frame
