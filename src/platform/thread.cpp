#include "platform/thread.h"

#include <cxxabi.h>

#include <algorithm>
#include <memory>

namespace platform {
namespace {

struct Launch {
    std::string name;
    std::function<void()> fn;
};

void* thread_main(void* arg) {
    std::unique_ptr<Launch> launch{static_cast<Launch*>(arg)};
    // Named from inside, so the name is in place before `fn` runs.
    name_this_thread(launch->name);
    try {
        launch->fn();
    } catch (abi::__forced_unwind&) {
        throw;  // thread cancellation unwinds by exception and must go on
    } catch (...) {
        // No one on this thread could handle it; letting it escape would end the host process.
    }
    return nullptr;
}

}  // namespace

void name_this_thread(std::string_view name) {
    // Linux shows 15 bytes of a thread's name; cutting inside a UTF-8 sequence would show garbage.
    constexpr std::size_t MAX_NAME_BYTES = 16 - 1;
    std::size_t cut = std::min(name.size(), MAX_NAME_BYTES);
    if (cut < name.size()) {
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    }
    const std::string shown(name.substr(0, cut));
    pthread_setname_np(pthread_self(), shown.c_str());
}

std::optional<NamedThread> NamedThread::start(std::string name, std::size_t stack_bytes,
                                              std::function<void()> fn) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return std::nullopt;
    std::optional<NamedThread> started;
    if (pthread_attr_setstacksize(&attr, stack_bytes) == 0) {
        auto launch = std::make_unique<Launch>(Launch{std::move(name), std::move(fn)});
        pthread_t handle;
        if (pthread_create(&handle, &attr, thread_main, launch.get()) == 0) {
            launch.release();  // the thread owns it now
            started = NamedThread{handle};
        }
    }
    pthread_attr_destroy(&attr);
    return started;
}

NamedThread::NamedThread(NamedThread&& other) noexcept
    : handle_(other.handle_), joinable_(std::exchange(other.joinable_, false)) {}

NamedThread& NamedThread::operator=(NamedThread&& other) noexcept {
    if (this != &other) {
        join();
        handle_ = other.handle_;
        joinable_ = std::exchange(other.joinable_, false);
    }
    return *this;
}

NamedThread::~NamedThread() {
    join();
}

void NamedThread::join() {
    if (!joinable_) return;
    pthread_join(handle_, nullptr);
    joinable_ = false;
}

}  // namespace platform
