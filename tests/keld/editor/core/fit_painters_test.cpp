/*
 * Draws captions in a real Dear ImGui frame kept in memory and checks the reported rectangles, the
 * growth of the vertex buffer and the layer orders. The fixture opens a frame and a window over
 * the whole display in its constructor and closes them in its destructor, so a test body always
 * draws inside that window. window_painter describes whichever window is current when it is
 * called, which is why the layer test calls it again between each Begin and End.
 */
#include "keld/editor/core/fit_painters.h"

#include <gtest/gtest.h>

#include <imgui.h>

namespace keld {
namespace {

// A headless Dear ImGui context with its default font: frames run without a window or GL.
class HeadlessFrame : public ::testing::Test {
  protected:
    HeadlessFrame() {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(800, 600);
        // Without a file name ImGui neither loads nor saves window settings, so runs do not
        // influence each other.
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Asking for the pixels builds the font atlas, which has to exist before NewFrame. The
        // pixels themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("##central", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBringToFrontOnFocus);
    }
    ~HeadlessFrame() override {
        // The window has to be ended before Render closes the frame, and the context can go only
        // after both.
        ImGui::End();
        ImGui::Render();
        ImGui::DestroyContext(context_);
    }
    ImGuiContext* context_;
    EditorFonts fonts_;  // empty: captions fall back to ImGui's current font
};

TEST_F(HeadlessFrame, CaptionsPaintAndReportTheirRectangle) {
    const Painter painter = window_painter(fonts_);
    EXPECT_EQ(painter.fit.layer.order, 0);
    const int before = painter.draw_list->VtxBuffer.Size;
    const FitFont font{FontFamily::Proportional, 13.0f};
    const FitRect rect = painter_fit_text(painter, 100, 50, {1, 1}, "GAIN", font, Rgba{255, 255, 255, 255});
    const ImVec2 size = ImGui::GetFont()->CalcTextSizeA(13.0f, FLT_MAX, 0.0f, "GAIN");
    EXPECT_FLOAT_EQ(rect.max_x - rect.min_x, size.x);
    // An alignment of 1 centres the text on the x given, so half its width lies left of 100.
    EXPECT_FLOAT_EQ(rect.min_x, 100 - size.x / 2);
    // More vertices in the draw list are the evidence that something was painted.
    EXPECT_GT(painter.draw_list->VtxBuffer.Size, before);

    // Limited to a third of its width: drawn smaller, never below 6.5 points.
    const int painted = painter.draw_list->VtxBuffer.Size;
    draw_fit_text_display(painter, 10, 10, {0, 0}, 12345, font, Rgba{}, size.x / 3);
    EXPECT_GT(painter.draw_list->VtxBuffer.Size, painted);
    const int empty_before = painter.draw_list->VtxBuffer.Size;
    draw_fit_text(painter, 10, 10, {0, 0}, "", font, Rgba{}, 0);
    // An empty caption adds no vertices at all.
    EXPECT_EQ(painter.draw_list->VtxBuffer.Size, empty_before);
}

TEST_F(HeadlessFrame, PopupsAndTooltipsAreLayersAboveThePanel) {
    const auto panel = window_painter(fonts_).fit.layer;
    ImGui::OpenPopup("menu");
    ASSERT_TRUE(ImGui::BeginPopup("menu"));
    const auto popup = window_painter(fonts_).fit.layer;
    ImGui::EndPopup();
    ImGui::BeginTooltip();
    const auto tooltip = window_painter(fonts_).fit.layer;
    ImGui::EndTooltip();
    ImGui::BeginChild("child", ImVec2(100, 100));
    const auto child = window_painter(fonts_).fit.layer;
    ImGui::EndChild();
    // The panel is order 0, so a popup covers it and a tooltip covers both.
    EXPECT_EQ(popup.order, 3);
    EXPECT_EQ(tooltip.order, 4);
    EXPECT_EQ(child, panel);  // a child window draws on its root's layer
    EXPECT_NE(popup.id, panel.id);
}

TEST(ImColor, PacksStraightRgba) {
    // Four different bytes expose swapped channels, and the alpha of 0x44 shows that the colours
    // are not multiplied by it.
    EXPECT_EQ(im_color(Rgba{0x11, 0x22, 0x33, 0x44}), IM_COL32(0x11, 0x22, 0x33, 0x44));
}

}  // namespace
}  // namespace keld
