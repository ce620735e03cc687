#pragma once
// The window shell's input on its way into Dear ImGui 1.86. ImGui 1.86 reads the mouse and
// keys as a state per frame, so a press and a release that arrive between two frames would
// cancel out: the queue hands events over in order and stops after each button or key change,
// leaving the later events for the next frame.
//
// Positions are in points (pixels divided by the window's pixels per point); the wheel is in
// notches, as ImGui counts it (one notch is WHEEL_NOTCH_POINTS points of scrolling, smoothed
// and raw alike). Keys are ImGuiKey_ values (the shell maps ImGui's key map onto themselves).

#include <cstddef>
#include <cstdint>
#include <deque>

struct ImGuiIO;

namespace platform {

// Points one wheel notch scrolls.
inline constexpr float WHEEL_NOTCH_POINTS = 40.0f;

struct InputEvent {
    enum class Kind : std::uint8_t { Move, Button, Wheel, Key, Text, Leave };
    Kind kind = Kind::Move;
    float x = 0.0f, y = 0.0f;  // Move: pointer in points; Wheel: notches right and up
    int code = 0;              // Button: 0 left, 1 right, 2 middle; Key: ImGuiKey_; Text: code point
    bool down = false;         // Button, Key
    bool ctrl = false, shift = false, alt = false, super = false;  // Key
};

class InputQueue {
  public:
    // Events beyond this many wait in the X server's queue or are dropped: a stalled editor
    // never holds more.
    static constexpr std::size_t CAPACITY = 1024;

    // Adds one event; a move right after a move replaces it. False when the queue was full.
    bool push(const InputEvent& event);
    [[nodiscard]] bool empty() const noexcept { return events_.empty(); }
    [[nodiscard]] std::size_t size() const noexcept { return events_.size(); }
    void clear() noexcept { events_.clear(); }

    // Gives this frame's events to `io`: every event up to and including the first button or
    // key change, but not a release after the pointer moved; the rest stay queued. Sets the
    // wheel to this frame's notches (0 without). True when any event was applied. [editor
    // thread, the context of `io` current]
    bool apply(ImGuiIO& io);

  private:
    std::deque<InputEvent> events_;
};

// Points the key map of `io` at ImGui's own key numbers, the codes `InputEvent::Key` carries.
void input_key_map_init(ImGuiIO& io) noexcept;

}  // namespace platform
