#pragma once
// An editor state (EditorFixture) on a headless Dear ImGui context: each frame runs one body
// inside a full-size window, with the pointer where the test put it. No window, no GL.

#include <imgui.h>

#include "editor_fixture.h"
#include "keld/editor/core/control_response.h"
#include "keld/editor/core/editor_fonts.h"

namespace keld::test_editor {

class UiFixture : public EditorFixture {
  protected:
    UiFixture();
    ~UiFixture();
    UiFixture(const UiFixture&) = delete;
    UiFixture& operator=(const UiFixture&) = delete;

    // One frame with the pointer at (x, y) and the primary button down or up; `body` runs inside
    // the window. Returns the number of vertices the body painted.
    template <typename Body>
    int frame(float x, float y, bool down, Body&& body) {
        begin_frame(x, y, down);
        const int before = ImGui::GetWindowDrawList()->VtxBuffer.Size;
        body();
        const int painted = ImGui::GetWindowDrawList()->VtxBuffer.Size - before;
        end_frame();
        return painted;
    }
    // A press then a release at (x, y), `body` run in both frames.
    template <typename Body>
    void click(float x, float y, Body&& body) {
        frame(x, y, true, body);
        frame(x, y, false, body);
    }

    EditorFonts fonts_;  // empty: captions fall back to Dear ImGui's own font
    Ui ui_{fonts_};

  private:
    void begin_frame(float x, float y, bool down);
    void end_frame();
    ImGuiContext* context_ = nullptr;
};

}  // namespace keld::test_editor
