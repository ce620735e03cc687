#pragma once
// A fixed ring between two threads, one writing and one reading: how the gui session's main
// thread and the host's audio thread hand each other MIDI, recorded audio and output events
// without a lock or an allocation on the audio thread.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <span>
#include <type_traits>
#include <vector>

namespace testhost {

template <typename T>
class SpscRing {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    // Room for `capacity` items. Allocates. [constructing thread]
    explicit SpscRing(std::size_t capacity) : items_(capacity + 1) {}

    // Writer: adds all of `items`, or nothing and false when there is no room for all.
    [[nodiscard]] bool push(std::span<const T> items) noexcept {
        if (items.size() > room()) return false;
        const std::size_t w = write_.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < items.size(); ++i) items_[(w + i) % items_.size()] = items[i];
        write_.store((w + items.size()) % items_.size(), std::memory_order_release);
        return true;
    }
    [[nodiscard]] bool push(const T& item) noexcept { return push(std::span<const T>(&item, 1)); }
    // Writer: how many items push takes now.
    [[nodiscard]] std::size_t room() const noexcept {
        const std::size_t w = write_.load(std::memory_order_relaxed);
        const std::size_t r = read_.load(std::memory_order_acquire);
        return items_.size() - 1 - (w + items_.size() - r) % items_.size();
    }

    // Reader: moves up to out.size() items into `out`, oldest first; returns how many.
    std::size_t pop(std::span<T> out) noexcept {
        const std::size_t r = read_.load(std::memory_order_relaxed);
        const std::size_t w = write_.load(std::memory_order_acquire);
        const std::size_t n = std::min((w + items_.size() - r) % items_.size(), out.size());
        for (std::size_t i = 0; i < n; ++i) out[i] = items_[(r + i) % items_.size()];
        read_.store((r + n) % items_.size(), std::memory_order_release);
        return n;
    }

  private:
    std::vector<T> items_;  // one slot stays empty: equal indices mean an empty ring
    std::atomic<std::size_t> write_{0}, read_{0};
};

}  // namespace testhost
