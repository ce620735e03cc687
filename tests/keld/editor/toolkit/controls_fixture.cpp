#include "controls_fixture.h"

#include "keld/editor/core/fit_painters.h"

namespace keld::test_editor {

ControlsFixture::ControlsFixture() {
    set_current_theme_index(0);
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1240, 954);
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
}

ControlsFixture::~ControlsFixture() {
    ImGui::DestroyContext(context_);
}

void ControlsFixture::begin_frame(const Input& input) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = ImVec2(input.x, input.y);
    io.MouseDown[0] = input.down;
    io.KeyShift = input.shift;
    io.KeyAlt = input.alt;
    io.KeyCtrl = input.ctrl;
    io.MouseWheel = input.wheel_notches;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##panel", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBringToFrontOnFocus);
    panel_list_ = ImGui::GetWindowDrawList();
}

void ControlsFixture::end_frame() {
    ImGui::End();
    ImGui::Render();
}

int ControlsFixture::vertices_of(Rgba color) const {
    int n = 0;
    for (const ImDrawVert& v : panel_list_->VtxBuffer)
        if (v.col == im_color(color)) ++n;
    return n;
}

}  // namespace keld::test_editor
