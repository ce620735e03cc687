#include "framework/rw_lock.h"

#include <chrono>
#include <thread>

namespace fw {

namespace {

// Blocking paths: a few yields for a holder that is about to release, then short sleeps.
void back_off(int& attempt) {
    constexpr int YIELDS = 64;
    constexpr auto SLEEP = std::chrono::microseconds(100);
    if (++attempt < YIELDS)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(SLEEP);
}

}  // namespace

RwLock::ReadGuard& RwLock::ReadGuard::operator=(ReadGuard&& other) noexcept {
    if (this != &other) {
        release();
        lock_ = other.lock_;
        other.lock_ = nullptr;
    }
    return *this;
}

void RwLock::ReadGuard::release() noexcept {
    if (lock_ != nullptr) lock_->unlock_shared();
    lock_ = nullptr;
}

RwLock::WriteGuard::WriteGuard(WriteGuard&& other) noexcept
    : lock_(other.lock_), exceptions_(other.exceptions_) {
    other.lock_ = nullptr;
}

RwLock::WriteGuard& RwLock::WriteGuard::operator=(WriteGuard&& other) noexcept {
    if (this != &other) {
        release();
        lock_ = other.lock_;
        exceptions_ = other.exceptions_;
        other.lock_ = nullptr;
    }
    return *this;
}

void RwLock::WriteGuard::release() noexcept {
    if (lock_ == nullptr) return;
    // Unwinding through a writer: the guarded value may be half-written.
    if (std::uncaught_exceptions() > exceptions_) lock_->mark_broken();
    lock_->unlock();
    lock_ = nullptr;
}

RwLock::ReadGuard RwLock::try_read() noexcept {
    if (broken()) return {};
    std::uint32_t state = state_.load(std::memory_order_relaxed);
    while ((state & WRITER) == 0 && ((state + 1) & WRITER) == 0) {
        if (state_.compare_exchange_weak(state, state + 1, std::memory_order_acquire,
                                         std::memory_order_relaxed))
            return ReadGuard{this};
    }
    return {};
}

RwLock::WriteGuard RwLock::try_write() noexcept {
    if (broken()) return {};
    std::uint32_t expected = 0;
    if (state_.compare_exchange_strong(expected, WRITER, std::memory_order_acquire,
                                       std::memory_order_relaxed))
        return WriteGuard{this};
    return {};
}

RwLock::ReadGuard RwLock::read() noexcept {
    for (int attempt = 0;; back_off(attempt)) {
        if (broken()) return {};
        if (ReadGuard guard = try_read()) return guard;
    }
}

RwLock::WriteGuard RwLock::write() noexcept {
    for (int attempt = 0;; back_off(attempt)) {
        if (broken()) return {};
        if (WriteGuard guard = try_write()) return guard;
    }
}

}  // namespace fw
