#pragma once
// Editor gestures (begin, value, end) waiting for the next process or flush to tell the host.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "framework/process_context.h"

namespace fw {

// Editor gestures waiting for the next process or flush.
inline constexpr std::size_t GESTURE_QUEUE_CAPACITY = 1024;

// An editor gesture on its way to the host.
struct Gesture {
    EventKind kind = EventKind::ParamValue;
    std::uint32_t index = 0;
    double normalized = 0.0;
};

// Single producer (main thread), single consumer (process or flush, never both at once).
// Never allocates or waits: push fails when full.
class GestureQueue {
  public:
    bool push(const Gesture& g) noexcept {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t next = (head + 1) % GESTURE_QUEUE_CAPACITY;
        if (next == tail_.load(std::memory_order_acquire)) return false;
        slots_[head] = g;
        head_.store(next, std::memory_order_release);
        return true;
    }
    bool pop(Gesture& g) noexcept {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return false;
        g = slots_[tail];
        tail_.store((tail + 1) % GESTURE_QUEUE_CAPACITY, std::memory_order_release);
        return true;
    }

  private:
    std::array<Gesture, GESTURE_QUEUE_CAPACITY> slots_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

}  // namespace fw
