#pragma once
// A one-byte mutex for small hand-over slots between the editor and the audio thread: the audio
// thread takes it with a single compare-and-exchange and never waits; the editor may wait. A
// holder that leaves by an exception breaks it for good, and a broken mutex is never acquired.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <thread>

namespace keld {

class ByteMutex {
  public:
    // One compare-and-exchange; false when held or broken. [audio-thread ok]
    [[nodiscard]] bool try_lock() noexcept {
        if (broken()) return false;
        std::uint8_t expected = 0;
        return locked_.compare_exchange_strong(expected, 1, std::memory_order_acquire,
                                               std::memory_order_relaxed);
    }
    // Waits until free; false when broken. [editor, main-thread; never the audio thread]
    [[nodiscard]] bool lock() noexcept {
        // The audio thread holds it for a move of one list: a short sleep is ample.
        constexpr auto RETRY = std::chrono::microseconds(50);
        while (!try_lock()) {
            if (broken()) return false;
            std::this_thread::sleep_for(RETRY);
        }
        return true;
    }
    void unlock() noexcept { locked_.store(0, std::memory_order_release); }

    void mark_broken() noexcept { broken_.store(1, std::memory_order_release); }
    [[nodiscard]] bool broken() const noexcept { return broken_.load(std::memory_order_acquire) != 0; }

  private:
    std::atomic<std::uint8_t> locked_{0};
    std::atomic<std::uint8_t> broken_{0};
};

// Holds a ByteMutex for its scope; empty (false) when not acquired. Leaving the scope by an
// exception breaks the mutex. [the acquiring thread]
class ByteLock {
  public:
    enum class Wait : std::uint8_t { Try, Block };

    ByteLock(ByteMutex& mutex, Wait wait) noexcept
        : mutex_(wait == Wait::Try ? (mutex.try_lock() ? &mutex : nullptr)
                                   : (mutex.lock() ? &mutex : nullptr)),
          exceptions_(std::uncaught_exceptions()) {}
    ~ByteLock() {
        if (mutex_ == nullptr) return;
        if (std::uncaught_exceptions() > exceptions_) mutex_->mark_broken();
        mutex_->unlock();
    }
    ByteLock(const ByteLock&) = delete;
    ByteLock& operator=(const ByteLock&) = delete;

    explicit operator bool() const noexcept { return mutex_ != nullptr; }

  private:
    ByteMutex* mutex_;
    int exceptions_;
};

}  // namespace keld
