#pragma once
// Threads with a name (seen in debuggers and `top -H`) and a chosen stack size, which std::thread
// cannot give.

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform {

// Names the calling thread: at most 15 bytes are shown by the OS, so a longer name is cut at a
// character boundary. [any thread]
void name_this_thread(std::string_view name);

// A started thread; join it before it goes, or its destructor joins it.
class NamedThread {
  public:
    // Starts `fn` on a new thread named `name` (at most 15 bytes shown by the OS; longer names are cut at a
    // character boundary) with a stack of `stack_bytes`. Nothing when the thread cannot be started, e.g. a
    // stack below the system minimum or no memory for it. An exception leaving `fn` ends the thread
    // quietly. [main-thread]
    static std::optional<NamedThread> start(std::string name, std::size_t stack_bytes,
                                            std::function<void()> fn);

    NamedThread(NamedThread&& other) noexcept;
    NamedThread& operator=(NamedThread&& other) noexcept;
    NamedThread(const NamedThread&) = delete;
    NamedThread& operator=(const NamedThread&) = delete;
    ~NamedThread();

    // Waits until `fn` has returned; afterwards everything it wrote is visible here. [the starting thread]
    void join();
    // True from start until join. [the starting thread]
    bool joinable() const { return joinable_; }

  private:
    explicit NamedThread(pthread_t handle) : handle_(handle), joinable_(true) {}
    pthread_t handle_{};
    bool joinable_ = false;
};

// Runs `fn` on such a thread and joins it at once; when the thread cannot start, or `fn` ends by an
// exception, runs `fn` on the calling thread instead (the failure is dropped). Returns fn's result; an
// exception from the second run reaches the caller. `fn` may thus run twice. [main-thread]
template <class F>
auto run_on_thread_or_here(std::string name, std::size_t stack_bytes, F&& fn) -> std::invoke_result_t<F> {
    using Result = std::invoke_result_t<F>;
    static_assert(!std::is_reference_v<Result>, "the result is handed back by value");
    if constexpr (std::is_void_v<Result>) {
        bool finished = false;
        auto thread = NamedThread::start(std::move(name), stack_bytes, [&] {
            std::invoke(fn);
            finished = true;
        });
        if (thread) thread->join();
        if (!finished) std::invoke(fn);
    } else {
        // optional: the result need be neither default-constructible nor copyable.
        std::optional<Result> result;
        auto thread =
            NamedThread::start(std::move(name), stack_bytes, [&] { result.emplace(std::invoke(fn)); });
        if (thread) thread->join();
        if (result) return std::move(*result);
        return std::invoke(fn);
    }
}

}  // namespace platform
