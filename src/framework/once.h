#pragma once
// Once-only initialisation. For a process-wide object that is simply made on first use, a function-local
// static is enough (C++ makes its initialisation thread-safe):
//     LinkRegistry& link_registry() { static LinkRegistry registry; return registry; }
// OnceCell is for what must also be asked "made yet?" without waiting, or is made with arguments known
// only at the first use.

#include <atomic>
#include <mutex>
#include <optional>

namespace fw {

// A value made at most once. When several threads ask for a missing value together, one makes it while the
// others wait until it exists; if making throws, the cell stays empty and the next caller tries again.
template <class T>
class OnceCell {
  public:
    OnceCell() = default;
    OnceCell(const OnceCell&) = delete;
    OnceCell& operator=(const OnceCell&) = delete;

    // The value when it has been made; else nullptr. Never waits. [thread-safe]
    T* get() noexcept { return ready_.load(std::memory_order_acquire) ? &*value_ : nullptr; }
    const T* get() const noexcept { return ready_.load(std::memory_order_acquire) ? &*value_ : nullptr; }

    // The value, made by `make()` (returning a T) when it does not exist yet; waits while another thread
    // makes it. [thread-safe; not for the audio thread unless the value surely exists]
    template <class F>
    T& get_or_init(F&& make) {
        if (T* value = get()) return *value;
        std::call_once(flag_, [&] {
            value_.emplace(MadeBy<F>{make});
            ready_.store(true, std::memory_order_release);
        });
        return *value_;
    }

  private:
    // Lets `emplace` build the value straight from make()'s result, so T need not be movable.
    template <class F>
    struct MadeBy {
        F& make;
        operator T() const { return make(); }
    };

    std::once_flag flag_;
    std::atomic<bool> ready_{false};
    std::optional<T> value_;
};

}  // namespace fw
