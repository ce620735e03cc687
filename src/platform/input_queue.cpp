#include "platform/input_queue.h"

#include <imgui.h>

namespace platform {

bool InputQueue::push(const InputEvent& event) {
    if (event.kind == InputEvent::Kind::Move && !events_.empty() &&
        events_.back().kind == InputEvent::Kind::Move) {
        events_.back() = event;
        return true;
    }
    if (events_.size() >= CAPACITY) return false;
    events_.push_back(event);
    return true;
}

bool InputQueue::apply(ImGuiIO& io) {
    io.MouseWheel = 0.0f;
    io.MouseWheelH = 0.0f;
    bool applied = false, moved = false;
    while (!events_.empty()) {
        const InputEvent e = events_.front();
        // A release after the pointer moved waits a frame, so that a drag sees where the pointer
        // went while the button was still held.
        if (moved && e.kind == InputEvent::Kind::Button && e.code >= 0 &&
            e.code < IM_ARRAYSIZE(io.MouseDown) && io.MouseDown[e.code] && !e.down)
            break;
        events_.pop_front();
        applied = true;
        bool change = false;
        switch (e.kind) {
            case InputEvent::Kind::Move:
                moved = moved || io.MousePos.x != e.x || io.MousePos.y != e.y;
                io.MousePos = ImVec2(e.x, e.y);
                break;
            case InputEvent::Kind::Leave:
                io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
                break;
            case InputEvent::Kind::Button:
                if (e.code >= 0 && e.code < IM_ARRAYSIZE(io.MouseDown)) {
                    change = io.MouseDown[e.code] != e.down;
                    io.MouseDown[e.code] = e.down;
                }
                break;
            case InputEvent::Kind::Wheel:
                io.MouseWheelH += e.x;
                io.MouseWheel += e.y;
                break;
            case InputEvent::Kind::Key:
                io.KeyCtrl = e.ctrl;
                io.KeyShift = e.shift;
                io.KeyAlt = e.alt;
                io.KeySuper = e.super;
                if (e.code >= 0 && e.code < ImGuiKey_COUNT) {
                    change = io.KeysDown[e.code] != e.down;
                    io.KeysDown[e.code] = e.down;
                }
                break;
            case InputEvent::Kind::Text:
                if (e.code > 0) io.AddInputCharacter(static_cast<unsigned>(e.code));
                break;
        }
        if (change) break;
    }
    return applied;
}

void input_key_map_init(ImGuiIO& io) noexcept {
    for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
}

}  // namespace platform
