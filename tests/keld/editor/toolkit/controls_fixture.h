#pragma once
// The toolkit controls on a headless Dear ImGui context over an editor state (EditorFixture):
// each frame sets the pointer, the primary button, the modifiers and the wheel, runs the body in
// a full-size panel window and renders. No window, no GL.

#include <imgui.h>

#include <cstdint>

#include "editor_fixture.h"
#include "keld/editor/core/control_response.h"
#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/palette.h"

namespace keld::test_editor {

struct Input {
    float x = 0.0f, y = 0.0f;
    bool down = false;
    bool shift = false, alt = false, ctrl = false;
    float wheel_notches = 0.0f;  // positive upward
};

class ControlsFixture : public EditorFixture {
  protected:
    ControlsFixture();
    ~ControlsFixture();
    ControlsFixture(const ControlsFixture&) = delete;
    ControlsFixture& operator=(const ControlsFixture&) = delete;

    // One frame with `input`; `body` runs inside the panel window.
    template <typename Body>
    void frame(const Input& input, Body&& body) {
        begin_frame(input);
        body();
        end_frame();
    }
    // The vertices of this frame's panel draw list whose colour is `color`.
    [[nodiscard]] int vertices_of(Rgba color) const;
    [[nodiscard]] std::size_t undo_steps() const { return state_->history.steps.size(); }

    EditorFonts fonts_;  // empty: captions fall back to Dear ImGui's own font
    Ui ui_{fonts_};

  private:
    void begin_frame(const Input& input);
    void end_frame();
    ImGuiContext* context_ = nullptr;
    ImDrawList* panel_list_ = nullptr;
};

}  // namespace keld::test_editor
