#pragma once
// Read-write lock for state shared between the audio thread and the main or editor thread.
//
// The try paths never wait and make no system call: one atomic word holds the reader count
// and a writer bit, and a failed compare-exchange on a changed reader count retries at once
// (lock-free, bounded by the number of readers arriving meanwhile). The blocking paths, for
// the main thread only, retry with a short sleep, so a release never has to wake anyone.
//
// Broken state: when a writer leaves its scope by an exception, or a holder calls
// `mark_broken()`, the lock is broken for good: every acquisition then returns an empty guard,
// and callers use the documented default in place of the guarded value.

#include <atomic>
#include <cstdint>
#include <exception>

namespace fw {

class RwLock {
  public:
    // Shared access while it lives; empty (false) when not acquired. [same thread as acquired]
    class ReadGuard {
      public:
        ReadGuard() noexcept = default;
        ReadGuard(ReadGuard&& other) noexcept : lock_(other.lock_) { other.lock_ = nullptr; }
        ReadGuard& operator=(ReadGuard&& other) noexcept;
        ~ReadGuard() { release(); }
        explicit operator bool() const noexcept { return lock_ != nullptr; }
        void release() noexcept;

      private:
        friend class RwLock;
        explicit ReadGuard(RwLock* lock) noexcept : lock_(lock) {}
        RwLock* lock_ = nullptr;
    };

    // Exclusive access while it lives; empty (false) when not acquired. Leaving its scope by
    // an exception breaks the lock. [same thread as acquired]
    class WriteGuard {
      public:
        WriteGuard() noexcept = default;
        WriteGuard(WriteGuard&& other) noexcept;
        WriteGuard& operator=(WriteGuard&& other) noexcept;
        ~WriteGuard() { release(); }
        explicit operator bool() const noexcept { return lock_ != nullptr; }
        void release() noexcept;

      private:
        friend class RwLock;
        explicit WriteGuard(RwLock* lock) noexcept : lock_(lock), exceptions_(std::uncaught_exceptions()) {}
        RwLock* lock_ = nullptr;
        int exceptions_ = 0;
    };

    RwLock() noexcept = default;
    RwLock(const RwLock&) = delete;
    RwLock& operator=(const RwLock&) = delete;

    // Shared access unless a writer holds the lock or it is broken; never waits. [audio-thread ok]
    [[nodiscard]] ReadGuard try_read() noexcept;
    // Exclusive access only when nobody holds the lock and it is not broken; never waits.
    // [audio-thread ok]
    [[nodiscard]] WriteGuard try_write() noexcept;
    // Waits for shared / exclusive access; empty only when the lock is (or becomes) broken.
    // [main-thread; never on the audio thread]
    [[nodiscard]] ReadGuard read() noexcept;
    [[nodiscard]] WriteGuard write() noexcept;

    // Breaks the lock for good. [thread-safe]
    void mark_broken() noexcept { broken_.store(true, std::memory_order_release); }
    [[nodiscard]] bool broken() const noexcept { return broken_.load(std::memory_order_acquire); }

  private:
    static constexpr std::uint32_t WRITER = 0x8000'0000u;  // high bit; the rest counts readers

    void unlock_shared() noexcept { state_.fetch_sub(1, std::memory_order_release); }
    void unlock() noexcept { state_.store(0, std::memory_order_release); }

    std::atomic<std::uint32_t> state_{0};
    std::atomic<bool> broken_{false};
};

}  // namespace fw
