#pragma once
// Exclusive hold of a plug-in instance between the host's threads: the audio thread tries once
// and never waits, the main thread waits for the block in process to let go.

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace fw {

// Exclusive hold of the plug-in instance for one lifecycle or process call. The guard lets go
// on every exit, exceptions included, so a failed call never locks the instance out.
class InstanceHold {
  public:
    class Guard {
      public:
        Guard() noexcept = default;
        Guard(Guard&& other) noexcept : flag_(std::exchange(other.flag_, nullptr)) {}
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if (flag_ != nullptr) flag_->clear(std::memory_order_release);
        }
        explicit operator bool() const noexcept { return flag_ != nullptr; }

      private:
        friend class InstanceHold;
        explicit Guard(std::atomic_flag* flag) noexcept : flag_(flag) {}
        std::atomic_flag* flag_ = nullptr;
    };

    // One try, never waits; empty when held elsewhere. [audio-thread]
    [[nodiscard]] Guard try_hold() noexcept {
        return flag_.test_and_set(std::memory_order_acquire) ? Guard{} : Guard{&flag_};
    }
    // Waits, sleeping between tries, until the block in process lets go. [main-thread]
    [[nodiscard]] Guard hold() noexcept {
        for (;;) {
            if (Guard g = try_hold()) return g;
            std::this_thread::sleep_for(RETRY);
        }
    }

  private:
    // The main thread's pause between tries while a block is being processed.
    static constexpr std::chrono::microseconds RETRY{100};
    std::atomic_flag flag_;  // clear
};

}  // namespace fw
