// The window shell's input queue feeding a headless ImGui context: what a user does between two
// frames reaches the widgets as it was done.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "platform/input_queue.h"

namespace {

using platform::InputEvent;
using platform::InputQueue;

// A context without a window: the font atlas is built, frames run without a painter.
class HeadlessImGui : public ::testing::Test {
  protected:
    void SetUp() override {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(400, 300);
        io.DeltaTime = 1.0f / 60.0f;
        platform::input_key_map_init(io);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    void TearDown() override { ImGui::DestroyContext(context_); }

    // One frame: the queue's share of events, then `body` inside a window at (0, 0).
    template <typename Body>
    void frame(Body&& body) {
        queue.apply(ImGui::GetIO());
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoDecoration);
        body();
        ImGui::End();
        ImGui::Render();
    }

    void click_at(float x, float y) {
        queue.push({.kind = InputEvent::Kind::Move, .x = x, .y = y});
        queue.push({.kind = InputEvent::Kind::Button, .code = 0, .down = true});
        queue.push({.kind = InputEvent::Kind::Button, .code = 0, .down = false});
    }

    void key(int imgui_key) {
        queue.push({.kind = InputEvent::Kind::Key, .code = imgui_key, .down = true});
        queue.push({.kind = InputEvent::Kind::Key, .code = imgui_key, .down = false});
    }

    InputQueue queue;

  private:
    ImGuiContext* context_ = nullptr;
};

TEST_F(HeadlessImGui, PressAndReleaseBetweenTwoFramesMakeOneClick) {
    int clicks = 0;
    const auto button = [&] {
        ImGui::SetCursorPos(ImVec2(10, 10));
        if (ImGui::Button("press me", ImVec2(100, 40))) ++clicks;
    };
    frame(button);
    click_at(50, 30);  // both arrive before the next frame
    for (int i = 0; i < 4; ++i) frame(button);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(queue.empty());

    // A click elsewhere misses it.
    click_at(300, 250);
    for (int i = 0; i < 4; ++i) frame(button);
    EXPECT_EQ(clicks, 1);
}

TEST_F(HeadlessImGui, ADragSeesItsLastMoveBeforeTheRelease) {
    float held_at = 0.0f;
    const auto area = [&] {
        ImGui::SetCursorPos(ImVec2(0, 0));
        ImGui::InvisibleButton("drag", ImVec2(400, 300));
        if (ImGui::IsItemActive()) held_at = ImGui::GetIO().MousePos.x;
    };
    frame(area);
    queue.push({.kind = InputEvent::Kind::Move, .x = 10, .y = 10});
    queue.push({.kind = InputEvent::Kind::Button, .code = 0, .down = true});
    for (int i = 0; i < 3; ++i) frame(area);
    EXPECT_EQ(held_at, 10.0f);
    // The last move and the release arrive before the same frame.
    queue.push({.kind = InputEvent::Kind::Move, .x = 200, .y = 10});
    queue.push({.kind = InputEvent::Kind::Button, .code = 0, .down = false});
    for (int i = 0; i < 3; ++i) frame(area);
    EXPECT_EQ(held_at, 200.0f);
    EXPECT_TRUE(queue.empty());
}

TEST_F(HeadlessImGui, TypedTextAndReturnReachTheFocusedField) {
    std::string text(32, '\0');
    int entered = 0;
    const auto field = [&] {
        ImGui::SetCursorPos(ImVec2(10, 10));
        ImGui::SetNextItemWidth(200);
        if (ImGui::InputText("##name", text.data(), text.size(), ImGuiInputTextFlags_EnterReturnsTrue))
            ++entered;
    };
    frame(field);
    click_at(50, 18);  // focus the field
    queue.push({.kind = InputEvent::Kind::Text, .code = 'a'});
    queue.push({.kind = InputEvent::Kind::Text, .code = 'b'});
    key(ImGuiKey_Enter);
    for (int i = 0; i < 6; ++i) frame(field);
    EXPECT_STREQ(text.c_str(), "ab");
    EXPECT_EQ(entered, 1);
}

TEST(InputQueue, MovesMergeTheWheelLastsOneFrameAndAFullQueueRefuses) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    InputQueue queue;
    queue.push({.kind = InputEvent::Kind::Move, .x = 1, .y = 1});
    queue.push({.kind = InputEvent::Kind::Move, .x = 2, .y = 3});
    queue.push({.kind = InputEvent::Kind::Wheel, .x = 0, .y = -1});
    queue.push({.kind = InputEvent::Kind::Wheel, .x = 0, .y = -1});
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_TRUE(queue.apply(io));
    EXPECT_EQ(io.MousePos.x, 2.0f);
    EXPECT_EQ(io.MousePos.y, 3.0f);
    EXPECT_EQ(io.MouseWheel, -2.0f);
    EXPECT_FALSE(queue.apply(io));
    EXPECT_EQ(io.MouseWheel, 0.0f);

    for (std::size_t i = 0; i < InputQueue::CAPACITY; ++i)
        ASSERT_TRUE(queue.push({.kind = InputEvent::Kind::Text, .code = 'x'}));
    EXPECT_FALSE(queue.push({.kind = InputEvent::Kind::Text, .code = 'x'}));
    ImGui::DestroyContext(context);
}

}  // namespace
