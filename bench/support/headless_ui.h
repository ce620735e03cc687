#pragma once
// The headless Dear ImGui set-up of the editor benchmarks: a context of 1240 x 954 points (the
// editor's default size) with the editor's fonts, and one undecorated window over the whole
// display for a frame's drawing. Nothing is painted: Render builds the draw lists, which the
// benchmarks keep from being optimised away.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/editor_fonts.h"

namespace bench {

// The current ImGui context while it lives, with the editor's fonts built for `font_scale` at
// host scale `scale`. Neither copied nor moved: `ui` refers to `fonts`.
struct HeadlessUi {
    HeadlessUi(float font_scale, float scale)
        : context(ImGui::CreateContext()),
          io(display_io()),
          fonts(keld::editor_fonts_build(*io.Fonts, font_scale, scale)),
          ui{fonts} {}
    ~HeadlessUi() { ImGui::DestroyContext(context); }
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    ImGuiContext* context;
    ImGuiIO& io;
    const keld::EditorFonts fonts;
    const keld::Ui ui;

  private:
    static ImGuiIO& display_io() {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1240, 954);
        return io;
    }
};

// A new frame of 1/60 s and the window over the whole display.
inline void begin_display_window(const char* name = "##central", ImGuiWindowFlags flags = 0) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration | flags);
}

// Ends the window and the frame.
inline void end_display_window() {
    ImGui::End();
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData());
}

}  // namespace bench
