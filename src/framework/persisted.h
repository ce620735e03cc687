#pragma once
// Persisted non-parameter fields: values that the state record stores under a text key as
// JSON text, beside the parameter values. The framework knows nothing of their types: each
// cell is given its serialise and deserialise functions when it is made.

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "framework/rw_lock.h"

namespace fw {

// What the state writer and reader see of a persisted field.
class PersistedField {
  public:
    virtual ~PersistedField() = default;

    // Key in the state record. [thread-safe]
    [[nodiscard]] virtual std::string_view key() const noexcept = 0;
    // The value as JSON text; nothing when the field's lock is broken. Waits for the lock.
    // [main-thread]
    [[nodiscard]] virtual std::optional<std::string> save() const = 0;
    // Replaces the value with the one the text holds. Bad text, or a broken lock, is an error
    // naming the key and changes nothing. Waits for the lock. [main-thread]
    [[nodiscard]] virtual std::expected<void, std::string> load(std::string_view json) = 0;
};

// A typed cell of T behind a read-write lock.
template <typename T>
class Persisted final : public PersistedField {
  public:
    using Serialize = std::function<std::string(const T&)>;
    // Error text says what was expected; the cell prefixes the key.
    using Deserialize = std::function<std::expected<T, std::string>(std::string_view)>;

    // Shared access to the value while it lives; empty when busy or broken.
    class Reader {
      public:
        explicit operator bool() const noexcept { return static_cast<bool>(guard_); }
        const T& operator*() const noexcept { return *value_; }
        const T* operator->() const noexcept { return value_; }

      private:
        friend class Persisted;
        Reader(RwLock::ReadGuard guard, const T* value) noexcept : guard_(std::move(guard)), value_(value) {}
        RwLock::ReadGuard guard_;
        const T* value_;
    };

    // Exclusive access while it lives; empty when busy or broken. Letting go of a held writer
    // counts as a change (see `generation`).
    class Writer {
      public:
        Writer(Writer&& other) noexcept
            : guard_(std::move(other.guard_)),
              value_(other.value_),
              generation_(std::exchange(other.generation_, nullptr)) {}
        Writer& operator=(Writer&&) = delete;
        ~Writer() {
            // Before the lock is let go: whoever sees the new count reads the new value.
            if (generation_ != nullptr && guard_) generation_->fetch_add(1, std::memory_order_release);
        }
        explicit operator bool() const noexcept { return static_cast<bool>(guard_); }
        T& operator*() const noexcept { return *value_; }
        T* operator->() const noexcept { return value_; }

      private:
        friend class Persisted;
        Writer(RwLock::WriteGuard guard, T* value, std::atomic<std::uint64_t>* generation) noexcept
            : guard_(std::move(guard)), value_(value), generation_(generation) {}
        RwLock::WriteGuard guard_;
        T* value_;
        std::atomic<std::uint64_t>* generation_;
    };

    Persisted(std::string key, T initial, Serialize serialize, Deserialize deserialize)
        : key_(std::move(key)),
          value_(std::move(initial)),
          serialize_(std::move(serialize)),
          deserialize_(std::move(deserialize)) {}

    // Never wait. [audio-thread ok]
    [[nodiscard]] Reader try_read() const noexcept { return {lock_.try_read(), &value_}; }
    [[nodiscard]] Writer try_write() noexcept { return {lock_.try_write(), &value_, &generation_}; }
    // Wait for the lock. [main-thread]
    [[nodiscard]] Reader read() const noexcept { return {lock_.read(), &value_}; }
    [[nodiscard]] Writer write() noexcept { return {lock_.write(), &value_, &generation_}; }

    // Counts the writers let go so far: a reader that read the count before the value, and finds
    // it unchanged later, still holds the current value. Lets a derived table be rebuilt only when
    // its field changed. [thread-safe; audio-thread ok]
    [[nodiscard]] std::uint64_t generation() const noexcept {
        return generation_.load(std::memory_order_acquire);
    }

    // The lock itself, for tests and for a holder that must break it. [thread-safe]
    [[nodiscard]] RwLock& lock() const noexcept { return lock_; }

    std::string_view key() const noexcept override { return key_; }

    std::optional<std::string> save() const override {
        const Reader reader = read();
        if (!reader) return std::nullopt;
        return serialize_(*reader);
    }

    std::expected<void, std::string> load(std::string_view json) override {
        // Parsed before the lock is taken: a bad text never touches the value.
        std::expected<T, std::string> parsed = deserialize_(json);
        if (!parsed) return std::unexpected(key_ + ": " + parsed.error());
        Writer writer = write();
        if (!writer) return std::unexpected(key_ + ": the field's lock is broken");
        *writer = std::move(*parsed);
        return {};
    }

  private:
    std::string key_;
    mutable RwLock lock_;
    T value_;
    std::atomic<std::uint64_t> generation_{0};
    Serialize serialize_;
    Deserialize deserialize_;
};

}  // namespace fw
