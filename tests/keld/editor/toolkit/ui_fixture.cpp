#include "ui_fixture.h"

namespace keld::test_editor {

UiFixture::UiFixture() {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1240, 954);
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // Dear ImGui finds the hovered window from the previous frame's windows: one empty frame
    // first, so the first frame of a test already sees the pointer.
    begin_frame(-1, -1, false);
    end_frame();
}

UiFixture::~UiFixture() {
    ImGui::DestroyContext(context_);
}

void UiFixture::begin_frame(float x, float y, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = ImVec2(x, y);
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##central", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBringToFrontOnFocus);
}

void UiFixture::end_frame() {
    ImGui::End();
    ImGui::Render();
}

}  // namespace keld::test_editor
