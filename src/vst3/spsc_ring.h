#pragma once
// A fixed single-producer single-consumer ring for hand-overs between the host's main thread
// and its audio thread. Neither side waits or allocates.

#include <array>
#include <atomic>
#include <cstddef>

namespace vst3wrap {

template <typename T, std::size_t CAPACITY>
class SpscRing {
  public:
    // Producer: false when full (the item is dropped). [one producing thread]
    bool push(const T& item) noexcept {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t next = (head + 1) % CAPACITY;
        if (next == tail_.load(std::memory_order_acquire)) return false;
        slots_[head] = item;
        head_.store(next, std::memory_order_release);
        return true;
    }
    // Consumer: false when empty. [one consuming thread]
    bool pop(T& item) noexcept {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return false;
        item = slots_[tail];
        tail_.store((tail + 1) % CAPACITY, std::memory_order_release);
        return true;
    }

  private:
    std::array<T, CAPACITY> slots_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

}  // namespace vst3wrap
